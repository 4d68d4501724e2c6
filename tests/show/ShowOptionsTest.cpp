#include "show/ShowOptions.hpp"
#include "support/Commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tovnik {
namespace {

TEST(ShowOptions, EachOptionBadValuesAndUnknownOptions)
{
    struct Case {
        std::vector<const char*> arguments;
        bool accepted;
        bool help;
        WindowKind kind;
        float from;
        bool mute;
    };
    const Case cases[] = {
        {{}, true, false, WindowKind::Show, 0.0f, false},
        {{"--help"}, true, true, WindowKind::Show, 0.0f, false},
        {{"--window"}, true, false, WindowKind::Window, 0.0f, false},
        {{"--desktop"}, true, false, WindowKind::Desktop, 0.0f, false},
        {{"--mute"}, true, false, WindowKind::Show, 0.0f, true},
        {{"--from", "150"}, true, false, WindowKind::Show, 150.0f, false},
        {{"--from", "0"}, true, false, WindowKind::Show, 0.0f, false},
        {{"--from", "323.5"}, true, false, WindowKind::Show, 323.5f, false},
        {{"--window", "--from", "12.25", "--mute"}, true, false, WindowKind::Window, 12.25f, true},
        {{"--from", "1", "--from", "2"}, true, false, WindowKind::Show, 2.0f, false},
        {{"--from"}, false},
        {{"--from", "-1"}, false},
        {{"--from", "324"}, false},
        {{"--from", "1e9"}, false},
        {{"--from", "nan"}, false},
        {{"--from", "12s"}, false},
        {{"--from", ""}, false},
        {{"--from", "--mute"}, false},
        {{"--window", "--desktop"}, false},
        {{"--window", "--window"}, false},
        {{"--fullscreen"}, false},
        {{"-h"}, false},
        {{"window"}, false},
        {{"--mute", "extra"}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"tovnik"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string joined;
        for (const char* argument : c.arguments) {
            joined += std::string(argument) + " ";
        }
        std::string error;
        const auto options = parseShowOptions(static_cast<int>(argv.size()), argv.data(), error);
        ASSERT_EQ(options.has_value(), c.accepted) << joined << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty()) << joined;
            EXPECT_EQ(error.find('\n'), std::string::npos) << joined;
            continue;
        }
        EXPECT_EQ(options->help, c.help) << joined;
        EXPECT_EQ(options->windowKind, c.kind) << joined;
        EXPECT_EQ(options->from, c.from) << joined;
        EXPECT_EQ(options->mute, c.mute) << joined;
    }
}

TEST(ShowOptions, TheShowAnswersABadCommandLineWithOneLineOfUsageAndHelpWithItsOptions)
{
    const std::string show = test::buildProgram("tovnik");
    for (const char* arguments : {"--bogus", "--from 400", "--window --desktop"}) {
        const std::string command = show + " " + arguments + " 2>&1 >/dev/null; echo \"status $?\"";
        const std::string output = test::commandOutput(command);
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << arguments << ": " << output;
        EXPECT_NE(output.find(kShowUsage), std::string::npos) << output;
        EXPECT_EQ(output.find("status 0"), std::string::npos) << output;
    }
    const std::string help = test::commandOutput(show + " --help; echo \"status $?\"");
    EXPECT_EQ(help.rfind(kShowHelp, 0), 0u) << help;
    EXPECT_NE(help.find("status 0"), std::string::npos) << help;
}

} // namespace
} // namespace tovnik
