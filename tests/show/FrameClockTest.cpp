#include "show/FrameClock.hpp"

#include <gtest/gtest.h>

namespace tovnik {
namespace {

TEST(FrameClock, StepIsTheAverageOfFiveFramesInHundredths)
{
    FrameClock clock;
    clock.start(1000);
    for (int frame = 0; frame < 4; ++frame) {
        clock.frameDrawn(1000 + 20 * (frame + 1));
        EXPECT_EQ(clock.frameStep, 0.0f);
    }
    clock.frameDrawn(1100);
    EXPECT_FLOAT_EQ(clock.frameStep, 2.0f); // 100 ms over 5 frames = 20 ms = 2 hundredths
    EXPECT_EQ(clock.frameCount, 0u);
    EXPECT_EQ(clock.sampleStartMs, 1100u);
}

TEST(FrameClock, WrapOfTheMillisecondCounterGivesTheTrueElapsedTime)
{
    FrameClock clock;
    clock.start(0xFFFFFFF0u);
    for (int frame = 0; frame < 5; ++frame) {
        clock.frameDrawn(0x00000040u);
    }
    EXPECT_FLOAT_EQ(clock.frameStep, 80 * 0.1f / 5); // 0x50 ms across the wrap
}

} // namespace
} // namespace tovnik
