// tovnik-qiv's own output: names from the scene file shown with their control characters escaped,
// and an output that cannot be written turned into a failure with one line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "archive/ArchiveTestSupport.hpp"
#include "scene/SceneFixtures.hpp"
#include "support/ToolRun.hpp"
#include "tools/qiv/QivWriter.hpp"

namespace tovnik::test {
namespace {

const std::string kQiv = buildProgram("tools/qiv/tovnik-qiv");

class QivOutput : public testing::Test {
protected:
    void SetUp() override
    {
        qiv::SceneDesc desc;
        desc.transforms = {unitTransform(1, "clear\x1b[2J\x1b[31mred\x07")};
        desc.curves.push_back({3, "x\x1b", 0, 0, {{0, 0, 1, 1}, {10, 1.5f, 1, 1}}});
        desc.connect(3, 1, qiv::kAttrTranslateX);
        writeFileBytes(scene_, qiv::writeScene(desc));
    }
    const TempFolder dir_;
    const std::filesystem::path scene_ = dir_ / "names.qiv";
};

TEST_F(QivOutput, NamesAreEscaped)
{
    const std::string dump = commandOutput(kQiv + " dump " + quoted(scene_) + " 2>/dev/null");
    const size_t summary = dump.find("hierarchy:\n");
    ASSERT_NE(summary, std::string::npos) << dump;
    const std::string printed = dump.substr(summary);
    EXPECT_NE(printed.find("transform 1 \"clear\\x1b[2J\\x1b[31mred\\x07\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("curve 0 3 \"x\\x1b\""), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\x1b'), std::string::npos);
}

// The loader's own report on standard error stays; the tool adds one line of its own.
TEST_F(QivOutput, AnOutputThatCannotBeWrittenFails)
{
    for (const std::string& command : {"dump " + quoted(scene_), "eval " + quoted(scene_) + " 0 5"}) {
        const std::string quiet = commandOutput(kQiv + " " + command + " 2>&1 >/dev/null; echo \"exit $?\"");
        const std::string full = commandOutput(kQiv + " " + command + " 2>&1 >/dev/full; echo \"exit $?\"");
        EXPECT_EQ(quiet.substr(quiet.size() - 7), "exit 0\n") << command;
        EXPECT_EQ(full, quiet.substr(0, quiet.size() - 7) +
                            "tovnik-qiv: cannot write standard output: " + std::strerror(ENOSPC) + "\nexit 1\n")
            << command;
    }
}

} // namespace
} // namespace tovnik::test
