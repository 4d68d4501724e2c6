#include "show/FrameClock.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tovnik {
namespace {

// Runs a clock over frames of the given durations (ms) and returns the show time, in hundredths,
// at which each frame draws: the sum of the steps up to and including it.
std::vector<double> drawTimes(FrameClock& clock, uint32_t startMs, const std::vector<uint32_t>& frameMs)
{
    clock.start(startMs);
    std::vector<double> times;
    double show = 0.0;
    uint32_t now = startMs;
    for (const uint32_t duration : frameMs) {
        show += clock.frameStep;
        times.push_back(show);
        now += duration;
        clock.frameDrawn(now);
    }
    return times;
}

TEST(FrameClock, FirstFiveFramesStandStillThenEachFrameDrawsHalfAFrameAfterItStarts)
{
    FrameClock clock;
    const std::vector<double> times = drawTimes(clock, 1000, std::vector<uint32_t>(40, 20));
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(times[frame], 0.0) << frame;
    }
    // The first sample's step catches up the frames that stood still, over the next five.
    EXPECT_NEAR(times[5], 3.8, 1e-4);
    for (size_t frame = 9; frame < times.size(); ++frame) {
        EXPECT_NEAR(times[frame], frame * 2.0 + 1.0, 1e-4) << "frame " << frame << " starts at " << frame * 20 << " ms";
    }
    EXPECT_NEAR(clock.frameStep, 2.0f, 1e-5); // at a steady 20 ms the step is the frame time
    EXPECT_EQ(clock.sampleStartMs, 1800u);
}

TEST(FrameClock, ChangesOfFrameRateAndStallsAreCaughtUpWithinTwoSamples)
{
    struct Case {
        const char* name;
        uint32_t firstMs;
        uint32_t thenMs;
        uint32_t stallMs; // the length of frame 22, when not 0
    };
    const Case cases[] = {
        {"slower", 20, 50, 0}, {"faster", 50, 20, 0}, {"steady", 33, 33, 0}, {"one stalled frame", 20, 20, 1000}};
    for (const Case& c : cases) {
        std::vector<uint32_t> durations(20, c.firstMs);
        durations.resize(45, c.thenMs);
        if (c.stallMs != 0) {
            durations[22] = c.stallMs;
        }
        FrameClock clock;
        const std::vector<double> times = drawTimes(clock, 0, durations);
        // The change falls in the sample of frames 20 to 24; from frame 34 on, every frame draws
        // half a frame after it starts again.
        double startMs = 0.0;
        for (size_t frame = 0; frame < times.size(); ++frame) {
            if (frame >= 34) {
                EXPECT_NEAR(times[frame], (startMs + durations[frame] / 2.0) * 0.1, 1e-3) << c.name << " " << frame;
            }
            if (frame > 22 && c.stallMs != 0) {
                EXPECT_LE(times[frame], (startMs + durations[frame] / 2.0) * 0.1 + 1e-3)
                    << c.name << ": catching up never runs ahead, frame " << frame;
            }
            EXPECT_GE(frame == 0 ? 0.0 : times[frame] - times[frame - 1], 0.0) << c.name << ": never runs back";
            startMs += durations[frame];
        }
    }
}

TEST(FrameClock, AClockAheadOfRealTimeStandsStillInsteadOfRunningBack)
{
    std::vector<uint32_t> durations(10, 100);
    durations.resize(20, 1); // far faster than the sample before predicted
    FrameClock clock;
    drawTimes(clock, 0, durations);
    EXPECT_GE(clock.frameStep, 0.0f);
}

TEST(FrameClock, WrapOfTheMillisecondCounterGivesTheTrueElapsedTime)
{
    FrameClock across;
    across.start(0xFFFFFFF0u);
    FrameClock plain;
    plain.start(0);
    for (int frame = 0; frame < 5; ++frame) {
        across.frameDrawn(0x00000040u);
        plain.frameDrawn(0x50u);
    }
    EXPECT_GT(plain.frameStep, 0.0f);
    EXPECT_FLOAT_EQ(across.frameStep, plain.frameStep); // 0x50 ms across the wrap
}

} // namespace
} // namespace tovnik
