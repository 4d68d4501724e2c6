/*
 * Pins the noise arithmetic to exact 16-bit results and checks how applyNoise walks a buffer. The
 * first test compares noiseSample against a table covering zero strength, wrapping and truncation
 * toward zero. The second replays a generator with the same seed to show that applyNoise makes one
 * draw per stereo frame, shares it between both channels, and goes front to back.
 */
#include "music/NoiseDSP.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tovnik {
namespace {

TEST(NoiseDSP, SampleArithmeticToTheBit)
{
    struct Case {
        const char* what;
        int r;
        int16_t x;
        float strength;
        int16_t expected;
    };
    const Case cases[] = {
        {"strength 0 leaves the sample", 12345, 1000, 0.0f, 1000},
        {"strength 0 leaves the lowest sample", 12345, -32768, 0.0f, -32768},
        {"silence stays silent", 0, 0, 0.2f, 0},
        {"small product kept whole", 100, 10, 0.25f, -212},                 // s = 900, y = -212.5
        {"product wraps to -1, result wraps", 0, 32767, 0.25f, -24577},     // y = 40959
        {"negative result truncates toward zero", 100, -302, 0.25f, -2794}, // y = -2794.5
        {"negative result wraps to positive", 0, -30000, 0.25f, 26564},     // y = -38972
        {"largest product", 32767, -32768, 0.24975f, -32768},
        {"the show's largest strength", 31000, 20000, 0.24975f, 26081},
        {"a strength with no exact binary form", 7, -12345, 0.1f, -15262},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noiseSample(c.r, c.x, c.strength), c.expected) << c.what;
    }
}

TEST(NoiseDSP, OneRandomValuePerStereoFrameFrontToBack)
{
    const std::vector<int16_t> original = {100, 100, -5000, -5000, 32767, 32767, 7, -7};
    std::vector<int16_t> samples = original;
    RandomGenerator random(99);
    RandomGenerator expected(99);
    // The length is given as samples.size() * 2, which is 16 for these 8 samples, and all four
    // frames are checked, so the length counts bytes, four per stereo frame.
    applyNoise(samples.data(), samples.size() * 2, 0.2f, random);
    for (size_t frame = 0; frame < 4; ++frame) {
        const int r = expected.next();
        EXPECT_EQ(samples[2 * frame], noiseSample(r, original[2 * frame], 0.2f)) << frame;
        EXPECT_EQ(samples[2 * frame + 1], noiseSample(r, original[2 * frame + 1], 0.2f)) << frame;
    }
    // Equal generator states after four draws rule out a separate draw for the right channel.
    EXPECT_EQ(random.state(), expected.state()) << "exactly one draw per frame";

    std::vector<int16_t> untouched = original;
    applyNoise(untouched.data(), 0, 0.2f, random);
    EXPECT_EQ(untouched, original) << "length 0";
    EXPECT_EQ(random.state(), expected.state()) << "length 0 draws nothing";
}

} // namespace
} // namespace tovnik
