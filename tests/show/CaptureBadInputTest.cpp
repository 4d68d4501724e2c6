// The capture program given bad command lines, output folders and files it cannot use, outputs that
// run out of room and a video with no ffmpeg: one line on standard error, a non-zero exit, and no
// output left that looks complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.hpp"
#include "support/ToolRun.hpp"

namespace tovnik::test {
namespace {

namespace fs = std::filesystem;

const std::string kCapture = buildProgram("tovnik-capture");

TEST(CaptureBadInput, CommandLines)
{
    std::vector<BadInputCase> cases;
    for (const char* arguments : {"--size 640", "--size 0x480", "--size 640x480x2", "--size 9000x480", "--size x",
                                  "--from -1", "--from 324", "--from soon", "--from nan", "--at -1", "--at later",
                                  "--at", "--fps 0", "--bogus 1", "--size 641x481 --video x.mp4"}) {
        cases.push_back({arguments, arguments, {}});
    }
    expectCleanRefusals(kCapture, "tovnik-capture", cases);

    const std::string help = commandOutput(kCapture + " --help; echo \"status $?\"");
    EXPECT_EQ(help.rfind("usage: tovnik-capture [--size WxH]", 0), 0u) << help;
    EXPECT_NE(help.find("status 0"), std::string::npos) << help;
}

TEST(CaptureBadInput, OutputsItCannotWrite)
{
    TempFolder dir;
    const fs::path file = dir / "file";
    std::ofstream(file) << "not a folder";
    const fs::path folder = dir / "folder";
    fs::create_directories(folder);
    SmallDisk full(dir / "full");
    ASSERT_TRUE(full.mounted()) << "a 64 KiB tmpfs could not be mounted (the tests run as root)";
    full.fill(0);
    const fs::path fullShot = full.path() / "frame_0.png";
    const fs::path fullStats = full.path() / "s.csv";
    // Where the show runs, its trace lines go to a log, leaving the terminal to the capture.
    const std::string log = " --log " + quoted(dir / "show.log");

    expectCleanRefusals(
        kCapture, "tovnik-capture",
        {
            {"pictures into a file", "--until 0 --at 0 --out " + quoted(file), file / "frame_0.png"},
            {"pictures where no folder can be made", "--until 0 --at 0 --out /proc/tovnik-none", {}},
            {"pictures onto a full disk", "--until 0 --at 0 --out " + quoted(full.path()) + log, fullShot},
            {"statistics into a folder", "--until 0 --stats " + quoted(folder), {}},
            {"statistics in a missing folder", "--until 0 --stats " + quoted(dir / "none" / "s.csv"),
             dir / "none" / "s.csv"},
            {"statistics onto a full disk", "--until 0 --stats " + quoted(fullStats) + log, fullStats},
            {"log into a folder", "--until 0 --log " + quoted(folder), {}},
        });
    EXPECT_TRUE(fs::is_regular_file(file));
}

// ffmpeg says why in its own words; the capture's last line says what failed, and no video stays.
TEST(CaptureBadInput, VideoOntoAFullDiskOrWithoutFfmpeg)
{
    TempFolder dir;
    SmallDisk full(dir / "full");
    ASSERT_TRUE(full.mounted()) << "a 64 KiB tmpfs could not be mounted (the tests run as root)";
    full.fill(0);
    const fs::path video = full.path() / "show.mp4";
    const ToolOutcome onFullDisk = runTool(kCapture, "--fps 10 --until 1 --video " + quoted(video));
    EXPECT_NE(onFullDisk.exitStatus, 0);
    EXPECT_NE(onFullDisk.errors.find("tovnik-capture: ffmpeg could not write " + video.string() + "\n"),
              std::string::npos)
        << onFullDisk.errors;
    EXPECT_FALSE(fs::exists(video));

    const fs::path noPrograms = dir / "bin";
    fs::create_directories(noPrograms);
    const fs::path elsewhere = dir / "show.mp4";
    expectCleanRefusals("PATH=" + quoted(noPrograms) + " " + kCapture, "tovnik-capture",
                        {{"no ffmpeg on the PATH", "--until 0 --video " + quoted(elsewhere), elsewhere}});
}

} // namespace
} // namespace tovnik::test
