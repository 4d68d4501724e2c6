#include "support/Commands.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The show times of a stats file, one a frame.
std::vector<double> showTimes(const std::filesystem::path& stats)
{
    std::ifstream in(stats);
    std::vector<double> result;
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        result.push_back(std::atof(line.substr(line.find(',') + 1).c_str()));
    }
    return result;
}

// One picture decoded by ffmpeg as RGB bytes, top row first; `select` picks a frame of a video.
std::vector<unsigned char> decodedPicture(const std::filesystem::path& input, const std::filesystem::path& raw,
                                          const std::string& select = "")
{
    const std::string filter = select.empty() ? "" : " -vf \"select=eq(n\\," + select + ")\" -frames:v 1";
    EXPECT_EQ(
        runQuietly("ffmpeg -v error -y -i " + input.string() + filter + " -f rawvideo -pix_fmt rgb24 " + raw.string()),
        0);
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 255.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum / static_cast<double>(a.size());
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

// Pictures are read back while the next frame is drawn and reach ffmpeg from another thread; each
// video frame must still hold its own picture, not a neighbour's. Over this second the bars move
// far between frames, so the picture shot at 150.5 s matches one video frame closely and its
// neighbours poorly; the lossy encoding leaves a small difference even on the right one.
TEST_F(CaptureVideo, EachFrameHoldsThePictureDrawnAtItsTime)
{
    constexpr double kShotTime = 150.5;
    const auto video = dir / "show.mp4";
    const auto stats = dir / "stats.csv";
    ASSERT_EQ(runQuietly(kCapture + " --fps 10 --from 150 --until 151 --at 150.5 --out " + dir.path().string() +
                         " --video " + video.string() + " --stats " + stats.string()),
              0);
    const std::vector<double> times = showTimes(stats);
    size_t shotFrame = 0;
    while (shotFrame < times.size() && times[shotFrame] < kShotTime) {
        ++shotFrame;
    }
    ASSERT_GT(shotFrame, 0u);
    ASSERT_LT(shotFrame + 1, times.size());

    const auto shot = decodedPicture(dir / "frame_150.5.png", dir / "shot.rgb");
    std::vector<double> differences;
    for (size_t frame = shotFrame - 1; frame <= shotFrame + 1; ++frame) {
        differences.push_back(meanDifference(
            decodedPicture(video, dir / ("frame" + std::to_string(frame) + ".rgb"), std::to_string(frame)), shot));
    }
    EXPECT_LT(differences[1], 1.5) << "the frame at the shot's time";
    EXPECT_GT(differences[0], 3 * differences[1] + 1.0) << "the frame before";
    EXPECT_GT(differences[2], 3 * differences[1] + 1.0) << "the frame after";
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
