#include "show/PartSchedule.hpp"

#include <gtest/gtest.h>

namespace tovnik {
namespace {

TEST(ClearMode, FollowsTheTimelineWithTheLastTestWinning)
{
    struct Case {
        float time;
        int mode;
    };
    const Case cases[] = {
        {0.0f, 0},   {68.99f, 0}, {69.0f, 3},   {80.5f, 3},  {81.0f, 4},  {85.0f, 4},   {90.0f, 4},
        {90.01f, 3}, {125.0f, 3}, {125.01f, 0}, {150.0f, 1}, {175.0f, 1}, {175.01f, 0}, {200.0f, 2},
        {225.0f, 2}, {226.0f, 0}, {323.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseClearMode(c.time), c.mode) << "at " << c.time;
    }
}

TEST(PartSchedule, WindowsOpenWithFiveFramesOfSlack)
{
    PartSchedule schedule;
    schedule.fillShowWindows();
    struct Case {
        int part;
        float time;
        bool active;
    };
    const Case cases[] = {
        {4, 495.0f / 30.0f, false},  // window 500..3000 opens with frame 496
        {4, 496.0f / 30.0f, true},   {4, 16.5334f, true},       {4, 3004.0f / 30.0f, true},
        {4, 3005.0f / 30.0f, false}, {4, 100.1667f, false},     {17, 0.0f, true},
        {17, 0.1666f, true},         {17, 1.0f / 6.0f, false},  {11, 0.0f, true},
        {0, 333.4f, true},           {0, 333.5f, false},        {12, 324.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(schedule.isPartActive(c.part, c.time), c.active) << "part " << c.part << " at " << c.time;
    }
}

TEST(PartSchedule, PartsFourAndElevenAreOff)
{
    int types[kPartCount];
    fillPartTypes(types);
    EXPECT_EQ(types[4], kPartOff);
    EXPECT_EQ(types[11], kPartOff);
    EXPECT_EQ(types[0], kPartEffect);
    EXPECT_EQ(types[5], kPartScene);
    EXPECT_EQ(types[17], kPartEffect);
}

TEST(TimeWindow, BoundsAreInclusive)
{
    EXPECT_TRUE(inTimeWindow(80.0f, 80, 90));
    EXPECT_TRUE(inTimeWindow(90.0f, 80, 90));
    EXPECT_FALSE(inTimeWindow(79.99f, 80, 90));
    EXPECT_FALSE(inTimeWindow(90.01f, 80, 90));
    EXPECT_FLOAT_EQ(windowProgress(85.0f, 80, 90), 0.5f);
    EXPECT_FLOAT_EQ(windowProgress(95.0f, 80, 90), 1.5f);  // not clamped
}

} // namespace
} // namespace tovnik
