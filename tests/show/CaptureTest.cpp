/*
 * Runs the built tovnik-capture, and tovnik itself, as separate processes and judges them by exit
 * status, the statistics file, a PNG header and standard error. One run covers the whole show at 5
 * frames a second. Others check that bad command lines and a missing display end with a non-zero
 * exit.
 */
#include "support/Commands.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

using tovnik::test::buildProgram;

int runCapture(const std::string& arguments)
{
    return tovnik::test::runQuietly(buildProgram("tovnik-capture") + " " + arguments);
}

// Runs a program of the build with the given environment; returns its exit status and stderr.
std::pair<int, std::string> runWithEnvironment(const std::string& environment, const std::string& program)
{
    // The folder and its stderr.txt last only until the function returns, so the text is read
    // before then.
    const tovnik::test::TempFolder dir;
    const auto errors = dir / "stderr.txt";
    const std::string command =
        "env " + environment + " " + buildProgram(program) + " > /dev/null 2> " + errors.string();
    const int status = tovnik::test::runCommand(command);
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {status, text};
}

// Blank lines are skipped, so a trailing newline does not hide the last row; an empty or missing
// file gives an empty string.
std::string lastLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

TEST(Capture, WholeShowAtACoarseRateEndsByItselfJustPastTheEnd)
{
    const tovnik::test::TempFolder dir;
    const auto stats = dir / "s.csv";
    ASSERT_EQ(runCapture("--fps 5 --stats " + stats.string() + " --at 10 --out " + dir.path().string()), 0);

    const std::string last = lastLine(stats);
    // The second column is the show time: from a row such as 1620,324.2 this reads 324.2, and stof
    // stops at any comma after it.
    const float showTime = std::stof(last.substr(last.find(',') + 1));
    // At 5 fps the frames are 0.2 s apart, so the last one lands past 324 s but within half a
    // second of it.
    EXPECT_GT(showTime, 324.0f);
    EXPECT_LT(showTime, 324.5f);

    std::ifstream png(dir / "frame_10.png", std::ios::binary);
    ASSERT_TRUE(png.good());
    // A PNG opens with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so width and height sit big-endian at bytes 16 and 20.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    const auto bigEndian = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 640);
    EXPECT_EQ(bigEndian(20), 480);
}

TEST(Capture, RefusesBadCommandLines)
{
    for (const char* arguments :
         {"--fps 0", "--fps x", "--until -1", "--bogus 1", "--at", "--size 640", "--size 0x480", "--size 640x480x2",
          "--size 9000x480", "--size 640X480", "--from -1", "--from 324", "--size 641x481 --video x.mp4"}) {
        EXPECT_NE(runCapture(arguments), 0) << arguments;
    }
}

TEST(Capture, WithoutADisplayTheShowSaysSoAndFails)
{
    // The dummy video driver has no GL; with no display at all SDL's video does not start.
    const struct {
        const char* environment;
        const char* program;
        const char* message;
    } cases[] = {
        {"SDL_VIDEODRIVER=dummy", "tovnik-capture", "ERROR: "},
        {"SDL_VIDEODRIVER=dummy", "tovnik", "ERROR: "},
        {"-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "tovnik", "ERROR: Failed To Register The Window Class."},
    };
    for (const auto& c : cases) {
        const auto [status, errors] = runWithEnvironment(c.environment, c.program);
        EXPECT_NE(status, 0) << c.program << " with " << c.environment;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

} // namespace
