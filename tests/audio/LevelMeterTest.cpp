/*
 * Tests the level meter, which takes interleaved stereo frames through add and reports through
 * packed each channel's peak over its recent window, scaled to 0–128, left in the low 16 bits and
 * right in the high. Each case feeds constant bursts in order to a fresh meter and checks both
 * halves. clear empties it.
 */
#include "audio/LevelMeter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tovnik {
namespace {

constexpr int kFrequency = 44100;
// 44100 × 20 / 1000 = 882, so a peak exactly 882 frames back has left the window.
constexpr size_t kWindowFrames = kFrequency * LevelMeter::kWindowMs / 1000; // 882

struct Burst {
    int16_t left;
    int16_t right;
    size_t frames;
};

struct LevelCase {
    const char* what;
    std::vector<Burst> output; // played in this order, each burst a constant value
    int left;
    int right;
};

TEST(LevelMeter, PeakOfTheLastTwentyMillisecondsScaledTo128)
{
    const LevelCase cases[] = {
        {"nothing played", {}, 0, 0},
        {"silence", {{0, 0, 2000}}, 0, 0},
        {"full scale both ways", {{32767, -32768, 10}}, 128, 128},
        {"a quarter left, a half right", {{8192, -16384, 10}}, 32, 64},
        {"just below a step", {{8191, 16383, 10}}, 31, 63},
        {"a peak 881 frames ago still counts", {{16384, 0, 1}, {0, 0, kWindowFrames - 1}}, 64, 0},
        {"a peak 882 frames ago has left", {{16384, 0, 1}, {0, 0, kWindowFrames}}, 0, 0},
        {"a long block keeps only its last window", {{32767, 32767, 5000}, {1000, 2000, kWindowFrames}}, 3, 7},
        {"channels stay apart", {{0, 32767, 5}, {-32768, 0, 5}}, 128, 128},
    };
    for (const LevelCase& c : cases) {
        LevelMeter meter(kFrequency);
        for (const Burst& burst : c.output) {
            std::vector<int16_t> samples;
            for (size_t i = 0; i < burst.frames; ++i) {
                samples.push_back(burst.left);
                samples.push_back(burst.right);
            }
            // One add per burst: in the long-block case the final 882 quiet frames fill the window
            // alone, so the earlier full-scale frames no longer count, and 1000 and 2000 read 3
            // and 7.
            meter.add(samples.data(), burst.frames);
        }
        const uint32_t level = meter.packed();
        EXPECT_EQ(level & 0xFFFF, static_cast<uint32_t>(c.left)) << c.what;
        EXPECT_EQ(level >> 16, static_cast<uint32_t>(c.right)) << c.what;
    }
}

TEST(LevelMeter, ClearForgetsEverything)
{
    LevelMeter meter(kFrequency);
    const int16_t loud[] = {32767, 32767};
    meter.add(loud, 1);
    meter.clear();
    EXPECT_EQ(meter.packed(), 0u);
}

} // namespace
} // namespace tovnik
