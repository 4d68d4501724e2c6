// The capture at twice the show's size against the show's own size: the same picture, only
// sharper. Each moment is rendered at both sizes from half a second before it, and the large frame,
// averaged down over 2 x 2 pixels, must match the small one.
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

using tovnik::test::runQuietly;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Renders show time `at` at width x height, starting half a second earlier, and decodes the shot.
Image captureAt(const std::filesystem::path& dir, double at, int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::filesystem::path out = dir / size;
    const std::string seconds = std::to_string(at);
    const std::string command = tovnik::test::buildProgram("tovnik-capture") + " --fps 30 --size " + size + " --from " +
                                std::to_string(at - 0.5) + " --until " + seconds + " --at " + seconds + " --out " +
                                out.string();
    EXPECT_EQ(runQuietly(command), 0) << command;
    char name[64];
    std::snprintf(name, sizeof name, "frame_%g.png", at);
    const std::filesystem::path raw = out / "frame.rgb";
    const std::string decode =
        "ffmpeg -v error -y -i " + (out / name).string() + " -f rawvideo -pix_fmt rgb24 " + raw.string();
    EXPECT_EQ(runQuietly(decode), 0) << decode;
    std::ifstream in(raw, std::ios::binary);
    Image image{width, height, std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {})};
    EXPECT_EQ(image.rgb.size(), static_cast<size_t>(width) * height * 3);
    return image;
}

struct Difference {
    double meanAbsolute = 0.0; // per channel, 0..255
    double farShare = 0.0;     // share of channel values more than 64 apart
};

// The large image averaged over 2 x 2 blocks against the small one.
Difference halvedAgainst(const Image& large, const Image& small)
{
    Difference d;
    const size_t values = small.rgb.size();
    if (large.rgb.size() != values * 4 || values == 0) {
        d.meanAbsolute = 255.0;
        d.farShare = 1.0;
        return d;
    }
    const auto at = [&](int x, int y, int c) {
        return static_cast<int>(large.rgb[(static_cast<size_t>(y) * large.width + x) * 3 + c]);
    };
    size_t far = 0;
    double total = 0.0;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int averaged = (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                      at(2 * x + 1, 2 * y + 1, c) + 2) /
                                     4;
                const int diff = std::abs(averaged - small.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c]);
                total += diff;
                far += diff > 64 ? 1 : 0;
            }
        }
    }
    d.meanAbsolute = total / static_cast<double>(values);
    d.farShare = static_cast<double>(far) / static_cast<double>(values);
    return d;
}

TEST(CaptureSize, TwiceTheSizeAveragedDownMatchesTheShowsSizeForEveryKindOfPart)
{
    const struct {
        double at;
        const char* what;
    } moments[] = {
        {60.0, "noise backdrops, the figure, bars and the lit cube"},
        {75.0, "cube rain under the tint overlay"},
        {85.0, "nothing cleared"},
        {100.0, "a poem"},
        {130.0, "the scroller"},
        {145.0, "glitch layers and the glow"},
        {160.0, "trail overlay and bars"},
        {177.0, "layer variant three and a poem"},
        {215.0, "burn overlay and layer variant two"},
        {225.0, "layer variant one under the scenes"},
        {240.0, "line streaks"},
        {312.0, "the credits"},
    };
    const tovnik::test::TempFolder dir;
    for (const auto& moment : moments) {
        const Image small = captureAt(dir.path(), moment.at, 640, 480);
        const Image large = captureAt(dir.path(), moment.at, 1280, 960);
        const Difference d = halvedAgainst(large, small);
        // Edges and texels land on other pixels at twice the resolution: measured, under 1 level on
        // average and under 0.3 % of values far apart. The picture left at half size in a corner
        // differs by 9 to 11 levels on average at 60, 75 and 85 s.
        EXPECT_LT(d.meanAbsolute, 3.0) << moment.what << " at " << moment.at;
        EXPECT_LT(d.farShare, 0.01) << moment.what << " at " << moment.at;
    }
}

} // namespace
