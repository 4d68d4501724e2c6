// Trace lines carry names from the files loaded: their control characters reach standard output
// escaped, while the lines' own layout (line feeds, tabs) and long lines stay whole.
#include <gtest/gtest.h>

#include <string>

#include "base/Trace.hpp"

namespace tovnik {
namespace {

std::string traced(const char* format, const std::string& name)
{
    testing::internal::CaptureStdout();
    trace(format, name.c_str());
    return testing::internal::GetCapturedStdout();
}

TEST(Trace, NamesFromFilesAreEscaped)
{
    const std::string longName(1000, 'n');
    struct Case {
        const char* format;
        std::string name;
        std::string expected;
    };
    for (const Case& c : {
             Case{"Loading Texture... %s\n", "black.tga", "Loading Texture... black.tga\n"},
             Case{"Loading Texture... %s\n", "a\x1b[2J\x1b[31mb\x07", "Loading Texture... a\\x1b[2J\\x1b[31mb\\x07\n"},
             Case{"\t + %s\n", "caf\xc3\xa9\xc2\x9b\xff", "\t + caf\xc3\xa9\\xc2\\x9b\\xff\n"},
             Case{"%s\n", longName, longName + "\n"},
         }) {
        EXPECT_EQ(traced(c.format, c.name), c.expected) << c.format;
    }
}

} // namespace
} // namespace tovnik
