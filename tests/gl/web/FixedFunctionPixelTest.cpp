// The layer against Mesa's own fixed-function pipeline: each scene is drawn by both on the same
// context, and the pictures must match. Both rasterise with llvmpipe, so only arithmetic may differ
// (lighting in the program against Mesa's, texture filtering of the emulated border): a pixel
// counts as different when a channel is off by more than kChannelTolerance, and a scene passes with
// at most kDifferentShare of its pixels different.
//
// With TOVNIK_GL1_PICTURES naming a folder, Mesa's pictures are also written there as
// <scene>.ppm: the references the browser check (tests/gl/web/browser) compares WebGL's with.
#include "gl/web/GL1Calls.hpp"
#include "gl/web/GL1Scenes.hpp"
#include "gl/web/NativeGLES2.hpp"
#include "support/GLTestContext.hpp"

#include "gl/web/Context.hpp"
#include "gl/web/GLES2Backend.hpp"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tovnik {
namespace {

constexpr int kChannelTolerance = 2;
constexpr double kDifferentShare = 0.001;

struct Difference {
    int different = 0;
    int largest = 0;
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    for (size_t pixel = 0; pixel + 2 < a.size(); pixel += 3) {
        int worst = 0;
        for (int channel = 0; channel < 3; ++channel) {
            worst = std::max(worst, std::abs(int(a[pixel + channel]) - int(b[pixel + channel])));
        }
        d.largest = std::max(d.largest, worst);
        d.different += worst > kChannelTolerance ? 1 : 0;
    }
    return d;
}

// Binary PPM, top row first.
void writePpm(const std::string& path, const std::vector<uint8_t>& bottomUpRgb)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n640 480\n255\n";
    for (int row = 479; row >= 0; --row) {
        out.write(reinterpret_cast<const char*>(bottomUpRgb.data()) + row * 640 * 3, 640 * 3);
    }
}

using test::GL1Scene;

class FixedFunctionPixelTest : public test::GLTestContext, public testing::WithParamInterface<GL1Scene> {};

TEST_P(FixedFunctionPixelTest, LayerDrawsWhatMesaDraws)
{
    test::MesaCalls mesa;
    GetParam().draw(mesa);
    const std::vector<uint8_t> expected = mesa.read();
    if (const char* folder = std::getenv("TOVNIK_GL1_PICTURES")) {
        writePpm(std::string(folder) + "/" + GetParam().name + ".ppm", expected);
    }

    gl1::GLES2Backend backend(test::nativeGLES2Functions());
    gl1::Context context(backend);
    test::LayerCalls layer(context);
    GetParam().draw(layer);
    const std::vector<uint8_t> actual = layer.read();

    const Difference d = compare(expected, actual);
    const double share = double(d.different) / (640.0 * 480.0);
    EXPECT_LE(share, kDifferentShare) << d.different << " pixels differ, by up to " << d.largest;
    // A scene that draws nothing would match a layer that draws nothing.
    EXPECT_GT(compare(expected, std::vector<uint8_t>(expected.size(), 0)).different, 640 * 480 / 20);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FixedFunctionPixelTest, testing::ValuesIn(test::gl1Scenes()),
                         [](const testing::TestParamInfo<GL1Scene>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tovnik
