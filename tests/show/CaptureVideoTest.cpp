#include "support/Commands.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tovnik::test::commandOutput;
using tovnik::test::runQuietly;

const std::string kCapture = tovnik::test::buildProgram("tovnik-capture");

// The level columns of a stats file.
std::vector<std::string> levels(const std::filesystem::path& stats)
{
    std::ifstream in(stats);
    std::vector<std::string> result;
    std::string line;
    while (std::getline(in, line)) {
        size_t at = 0;
        for (int comma = 0; comma < 3; ++comma) {
            at = line.find(',', at) + 1;
        }
        result.push_back(line.substr(at));
    }
    return result;
}

class CaptureVideo : public testing::Test {
protected:
    const tovnik::test::TempFolder dir;
};

TEST_F(CaptureVideo, CarriesEveryFrameAndTheFramesSound)
{
    const auto video = dir / "show.mp4";
    const auto withVideo = dir / "with.csv";
    ASSERT_EQ(runQuietly(kCapture + " --fps 10 --until 1 --video " + video.string() + " --stats " + withVideo.string()),
              0);
    const auto statsLines = levels(withVideo);
    ASSERT_GT(statsLines.size(), 10u);
    const long frames = static_cast<long>(statsLines.size()) - 1; // after the header line

    const std::string probe = "ffprobe -v error -count_frames -show_entries "
                              "stream=codec_type,width,height,nb_read_frames,sample_rate,channels,duration "
                              "-of compact=nokey=0 " +
                              video.string();
    const std::string streams = commandOutput(probe);
    EXPECT_NE(streams.find("codec_type=video|width=640|height=480"), std::string::npos) << streams;
    EXPECT_NE(streams.find("nb_read_frames=" + std::to_string(frames) + "\n"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_type=audio|sample_rate=44100|channels=2"), std::string::npos) << streams;

    // The sound lasts as long as the pictures: 4410 samples a frame.
    const std::string samples = commandOutput("ffmpeg -v error -i " + video.string() + " -map 0:a -f s16le - | wc -c");
    EXPECT_NEAR(std::stol(samples) / 4, frames * 4410, 1024) << "AAC pads less than one of its frames";

    // The music's levels do not depend on whether a video is written.
    const auto withoutVideo = dir / "without.csv";
    ASSERT_EQ(runQuietly(kCapture + " --fps 10 --until 1 --stats " + withoutVideo.string()), 0);
    EXPECT_EQ(levels(withVideo), levels(withoutVideo));
}

TEST_F(CaptureVideo, FailsWhenFfmpegCannotWriteTheFile)
{
    EXPECT_NE(runQuietly(kCapture + " --fps 10 --until 2 --video " + (dir / "missing" / "show.mp4").string()), 0);
}

TEST_F(CaptureVideo, SaysSoWhenNoFfmpegIsOnThePath)
{
    const std::string output = commandOutput("PATH=" + dir.path().string() + " " + kCapture + " --until 0 --video " +
                                             (dir / "show.mp4").string() + " 2>&1; echo status $?");
    EXPECT_NE(output.find("tovnik-capture: --video needs ffmpeg, and there is none on the PATH"), std::string::npos)
        << output;
    EXPECT_NE(output.find("status 1"), std::string::npos) << output;
}

} // namespace
