#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kCapture = std::string(TOVNIK_BINARY_DIR) + "/tovnik-capture";

int runCapture(const std::string& arguments)
{
    const std::string command = kCapture + " " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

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
    const auto dir = std::filesystem::temp_directory_path() / "tovnik-capture-test";
    std::filesystem::create_directories(dir);
    const auto stats = dir / "s.csv";
    ASSERT_EQ(runCapture("--fps 5 --stats " + stats.string() + " --at 10 --out " + dir.string()), 0);

    const std::string last = lastLine(stats);
    const float showTime = std::stof(last.substr(last.find(',') + 1));
    EXPECT_GT(showTime, 324.0f);
    EXPECT_LT(showTime, 324.5f);

    std::ifstream png(dir / "frame_10.png", std::ios::binary);
    ASSERT_TRUE(png.good());
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    const auto bigEndian = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 640);
    EXPECT_EQ(bigEndian(20), 480);
    std::filesystem::remove_all(dir);
}

TEST(Capture, RefusesBadCommandLines)
{
    for (const char* arguments : {"--fps 0", "--fps x", "--until -1", "--bogus 1", "--at"}) {
        EXPECT_NE(runCapture(arguments), 0) << arguments;
    }
}

} // namespace
