// The capture program given bad command lines, output folders and files it cannot use, outputs that
// run out of room and a video with no ffmpeg: one line on standard error, a non-zero exit, and no
// output left that looks complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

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
    for (const char* arguments :
         {"--size 640", "--size 0x480", "--size 640x480x2", "--size 9000x480", "--size x", "--from -1", "--from 324",
          "--from soon", "--from nan", "--at -1", "--at later", "--at", "--fps 0", "--bogus 1", "--bogus",
          "--size 641x481 --video x.mp4", "--from 2 --until 1"}) {
        cases.push_back({arguments, arguments, {}});
    }
    expectCleanRefusals(kCapture, "tovnik-capture", cases);
    EXPECT_EQ(runTool(kCapture, "--bogus").errors,
              "tovnik-capture: unknown option --bogus (--help lists the options)\n");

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
            {"statistics in a missing folder, with the reason",
             "--until 0 --stats " + quoted(dir / "none" / "s.csv") + log, dir / "none" / "s.csv"},
        });
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_NE(
        runTool(kCapture, "--until 0 --stats " + quoted(dir / "none" / "s.csv")).errors.find(std::strerror(ENOENT)),
        std::string::npos);
}

// A device given as an output is written in place and never replaced by a file; one that is full
// fails the capture, statistics or trace lines alike. The devices are made beside the test.
TEST(CaptureBadInput, DevicesStayDevices)
{
    TempFolder dir;
    const fs::path null = dir / "null";
    const fs::path full = dir / "full";
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "mknod needs root, as the tests run";
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const std::string log = " --log " + quoted(dir / "show.log");

    EXPECT_EQ(runTool(kCapture, "--until 0 --stats " + quoted(null) + log).exitStatus, 0);
    expectCleanRefusals(kCapture, "tovnik-capture",
                        {
                            {"statistics onto a full device", "--until 0 --stats " + quoted(full) + log, {}},
                            {"trace lines onto a full device", "--until 0 --log " + quoted(full), {}},
                        });
    EXPECT_EQ(runTool(kCapture, "--until 0 --log " + quoted(full)).errors,
              "tovnik-capture: trace lines were lost: cannot write " + full.string() + ": " + std::strerror(ENOSPC) +
                  "\n");
    for (const fs::path& device : {null, full}) {
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device))) << device;
    }
    EXPECT_EQ(temporariesBeside(null), 0);
}

// A link someone planted at an output's name is never written through: the statistics take the
// link's name as a file of their own, and a log (written under its name as it grows) refuses it.
TEST(CaptureBadInput, PlantedLinksAreNotWrittenThrough)
{
    TempFolder dir;
    std::ofstream(dir / "victim") << "victim's own";
    fs::create_symlink(dir / "victim", dir / "s.csv");
    fs::create_symlink(dir / "victim", dir / "show.log");

    EXPECT_EQ(runTool(kCapture, "--until 0 --stats " + quoted(dir / "s.csv")).exitStatus, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "s.csv")));
    expectCleanRefusals(kCapture, "tovnik-capture",
                        {{"log onto a link", "--until 0 --log " + quoted(dir / "show.log"), {}}});
    std::ifstream victim(dir / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "victim's own");
}

// A picture asked for after the capture's end is not taken, and the capture says so.
TEST(CaptureBadInput, PicturesAfterTheEndAreNamed)
{
    TempFolder dir;
    const ToolOutcome outcome =
        runTool(kCapture, "--until 0 --at 400 --out " + quoted(dir.path()) + " --log " + quoted(dir / "show.log"));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.errors, "tovnik-capture: warning: --at 400 lies after the capture's end (0 s); no picture is "
                              "taken for it\n");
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
