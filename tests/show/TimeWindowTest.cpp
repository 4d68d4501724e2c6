/*
 * Checks that a time window includes both of its bounds, and that progress through the window
 * grows linearly, even past its end.
 */
#include "show/TimeWindow.hpp"

#include <gtest/gtest.h>

namespace tovnik {
namespace {

TEST(TimeWindow, BoundsAreInclusive)
{
    EXPECT_TRUE(inTimeWindow(80.0f, 80, 90));
    EXPECT_TRUE(inTimeWindow(90.0f, 80, 90));
    EXPECT_FALSE(inTimeWindow(79.99f, 80, 90));
    EXPECT_FALSE(inTimeWindow(90.01f, 80, 90));
    // (85 − 80) / (90 − 80) = 0.5.
    EXPECT_FLOAT_EQ(windowProgress(85.0f, 80, 90), 0.5f);
    EXPECT_FLOAT_EQ(windowProgress(95.0f, 80, 90), 1.5f); // not clamped
}

} // namespace
} // namespace tovnik
