// Whole-file outputs in a folder others can write to: a link or a file planted where a temporary name
// used to be is never written through, emptied or removed; a name as long as a name may be works; a
// device is written in place and stays a device; a failed write leaves nothing new beside the output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/WholeFile.hpp"
#include "support/TempFolder.hpp"
#include "support/ToolRun.hpp"

namespace tovnik::test {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kBytes = {'n', 'e', 'w', '\n'};

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<fs::path> folderListing(const fs::path& folder)
{
    std::set<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename());
    }
    return names;
}

// A character device made beside the test (never one under /dev): 1,3 takes every byte, 1,7 is full.
fs::path makeDevice(const fs::path& path, unsigned minor)
{
    EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0) << "mknod needs root, as the tests run";
    return path;
}

TEST(OutputFile, PlantedNamesBesideTheOutputAreLeftAlone)
{
    struct Case {
        const char* label;
        bool linkToVictim; // the planted name is a link to the victim, else a file of its own
        const char* planted;
    };
    for (const Case& c :
         {Case{"link at OUT.partial", true, "o.partial"}, Case{"file at OUT.partial", false, "o.partial"},
          Case{"link at the output itself", true, "o"}}) {
        TempFolder dir;
        std::ofstream(dir / "victim") << "victim's own";
        if (c.linkToVictim) {
            fs::create_symlink(dir / "victim", dir / c.planted);
        } else {
            std::ofstream(dir / c.planted) << "someone's own";
        }
        std::string reason;
        ASSERT_TRUE(writeWholeFile(dir / "o", kBytes, reason)) << c.label << ": " << reason;
        EXPECT_EQ(contents(dir / "victim"), "victim's own") << c.label;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "o"))) << c.label;
        EXPECT_EQ(contents(dir / "o"), "new\n") << c.label;
        if (std::string(c.planted) != "o") {
            EXPECT_TRUE(fs::exists(fs::symlink_status(dir / c.planted))) << c.label;
            EXPECT_EQ(contents(dir / c.planted), c.linkToVictim ? "victim's own" : "someone's own") << c.label;
        }
        EXPECT_EQ(folderListing(dir.path()).size(), c.planted == std::string("o") ? 2u : 3u) << c.label;
    }
}

TEST(OutputFile, NamesAsLongAsAFolderAllows)
{
    TempFolder dir;
    for (const size_t length : {248u, 251u, 255u}) {
        const fs::path out = dir / std::string(length, 'n');
        std::string reason;
        ASSERT_TRUE(writeWholeFile(out, kBytes, reason)) << length << ": " << reason;
        EXPECT_EQ(contents(out), "new\n");
    }
}

TEST(OutputFile, DevicesAreWrittenInPlaceAndStayDevices)
{
    TempFolder dir;
    const fs::path null = makeDevice(dir / "null", 3);
    const fs::path full = makeDevice(dir / "full", 7);
    std::string reason;
    EXPECT_TRUE(writeWholeFile(null, kBytes, reason)) << reason;
    EXPECT_FALSE(writeWholeFile(full, kBytes, reason));
    EXPECT_EQ(reason, std::strerror(ENOSPC));
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(null)));
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(full)));
    EXPECT_EQ(folderListing(dir.path()), (std::set<fs::path>{"null", "full"}));
}

TEST(OutputFile, AFailedWriteLeavesNothingNew)
{
    TempFolder dir;
    SmallDisk small(dir / "small");
    ASSERT_TRUE(small.mounted()) << "a 64 KiB tmpfs could not be mounted (the tests run as root)";
    std::ofstream(small.path() / "o") << "older";
    const std::set<fs::path> before = folderListing(small.path());
    std::string reason;
    EXPECT_FALSE(writeWholeFile(small.path() / "o", std::vector<uint8_t>(128 * 1024, 'x'), reason));
    EXPECT_EQ(reason, std::strerror(ENOSPC));
    EXPECT_EQ(folderListing(small.path()), before);
    EXPECT_EQ(contents(small.path() / "o"), "older");
}

} // namespace
} // namespace tovnik::test
