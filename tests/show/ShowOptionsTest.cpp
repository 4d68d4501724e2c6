/*
 * Tests parseShowOptions directly, and then the built program as a whole. Each accepted argument
 * list must give the expected help, window kind, start time and mute flags. Each refused list must
 * return no options together with a non-empty, single-line error. The last test runs the binary
 * through a shell, capturing only its stderr and exit status.
 */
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
    using Arguments = std::vector<const char*>;
    // The program name goes first, so the options under test start at argv[1] as they do on a real
    // command line.
    const auto parse = [](const Arguments& arguments, std::string& error) {
        Arguments argv{"tovnik"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return parseShowOptions(static_cast<int>(argv.size()), argv.data(), error);
    };
    // Builds a space-separated copy of the arguments for failure messages only.
    const auto joined = [](const Arguments& arguments) {
        std::string text;
        for (const char* argument : arguments) {
            text += std::string(argument) + " ";
        }
        return text;
    };

    // The last case shows that a repeated --from is accepted, and the later value (2) wins.
    const struct {
        Arguments arguments;
        bool help;
        WindowKind kind;
        float from;
        bool mute;
    } accepted[] = {
        {{}, false, WindowKind::Show, 0.0f, false},
        {{"--help"}, true, WindowKind::Show, 0.0f, false},
        {{"--window"}, false, WindowKind::Window, 0.0f, false},
        {{"--desktop"}, false, WindowKind::Desktop, 0.0f, false},
        {{"--mute"}, false, WindowKind::Show, 0.0f, true},
        {{"--from", "150"}, false, WindowKind::Show, 150.0f, false},
        {{"--from", "0"}, false, WindowKind::Show, 0.0f, false},
        {{"--from", "323.5"}, false, WindowKind::Show, 323.5f, false},
        {{"--window", "--from", "12.25", "--mute"}, false, WindowKind::Window, 12.25f, true},
        {{"--from", "1", "--from", "2"}, false, WindowKind::Show, 2.0f, false},
    };
    for (const auto& c : accepted) {
        std::string error;
        const auto options = parse(c.arguments, error);
        ASSERT_TRUE(options.has_value()) << joined(c.arguments) << error;
        EXPECT_EQ(options->help, c.help) << joined(c.arguments);
        EXPECT_EQ(options->windowKind, c.kind) << joined(c.arguments);
        EXPECT_EQ(options->from, c.from) << joined(c.arguments);
        EXPECT_EQ(options->mute, c.mute) << joined(c.arguments);
    }

    // Refused cases: --from without a value, out of range (-1 and 324 fail while 323.5 passes),
    // not a plain number ("1e9", "nan", "12s", empty) or another option. Also refused are a second
    // window-kind flag, even the same one twice, plus an unknown long option, a short option, a
    // bare word and a stray argument after --mute.
    const Arguments refused[] = {
        {"--from"},        {"--from", "-1"}, {"--from", "324"},    {"--from", "1e9"},         {"--from", "nan"},
        {"--from", "12s"}, {"--from", ""},   {"--from", "--mute"}, {"--window", "--desktop"}, {"--window", "--window"},
        {"--fullscreen"},  {"-h"},           {"window"},           {"--mute", "extra"},
    };
    for (const Arguments& arguments : refused) {
        std::string error;
        EXPECT_FALSE(parse(arguments, error).has_value()) << joined(arguments);
        EXPECT_FALSE(error.empty()) << joined(arguments);
        // The error must fit on one line so the program can print it as a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << joined(arguments);
    }
}

TEST(ShowOptions, TheShowAnswersABadCommandLineWithOneLineOfUsageAndHelpWithItsOptions)
{
    const std::string show = test::buildProgram("tovnik");
    for (const char* arguments : {"--bogus", "--from 400", "--window --desktop"}) {
        // "2>&1 >/dev/null" points stderr at the pipe before stdout goes to /dev/null, so only
        // stderr is captured, and then the echo appends the exit status.
        const std::string command = show + " " + arguments + " 2>&1 >/dev/null; echo \"status $?\"";
        const std::string output = test::commandOutput(command);
        // Two newlines in total: one for the usage line and one for the status line.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << arguments << ": " << output;
        EXPECT_NE(output.find(kShowUsage), std::string::npos) << output;
        EXPECT_EQ(output.find("status 0"), std::string::npos) << output;
    }
    const std::string help = test::commandOutput(show + " --help; echo \"status $?\"");
    // rfind with position 0 returning 0 means stdout begins with the full help text, and the
    // status check requires exit 0.
    EXPECT_EQ(help.rfind(kShowHelp, 0), 0u) << help;
    EXPECT_NE(help.find("status 0"), std::string::npos) << help;
}

} // namespace
} // namespace tovnik
