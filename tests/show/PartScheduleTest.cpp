#include "show/PartSchedule.hpp"

#include <gtest/gtest.h>

#include <iterator>

namespace tovnik {
namespace {

TEST(ClearMode, FollowsTheTimelineWithTheLastTestWinning)
{
    struct Case {
        float time;
        ClearMode mode;
    };
    using enum ClearMode;
    const Case cases[] = {
        {0.0f, ColourAndDepth},
        {68.99f, ColourAndDepth},
        {69.0f, Tint},
        {80.5f, Tint},
        {81.0f, Nothing},
        {85.0f, Nothing},
        {90.0f, Nothing},
        {90.01f, Tint},
        {125.0f, Tint},
        {125.01f, ColourAndDepth},
        {150.0f, Trail},
        {175.0f, Trail},
        {175.01f, ColourAndDepth},
        {200.0f, Burn},
        {225.0f, Burn},
        {226.0f, ColourAndDepth},
        {323.0f, ColourAndDepth},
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
        Part part;
        float time;
        bool active;
    };
    using enum Part;
    const Case cases[] = {
        {Fall, 495.0f / 30.0f, false}, // window 500..3000 opens with frame 496
        {Fall, 496.0f / 30.0f, true},
        {Fall, 16.5334f, true},
        {Fall, 3004.0f / 30.0f, true},
        {Fall, 3005.0f / 30.0f, false},
        {Fall, 100.1667f, false},
        {Streaks, 0.0f, true},
        {Streaks, 0.1666f, true},
        {Streaks, 1.0f / 6.0f, false},
        {Unused, 0.0f, true},
        {LayersUnderScenes, 333.4f, true},
        {LayersUnderScenes, 333.5f, false},
        {CubeRain, 324.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(schedule.isPartActive(c.part, c.time), c.active) << partRow(c.part).name << " at " << c.time;
    }
}

TEST(PartTable, KindsAndScenesOfEveryPart)
{
    using enum Part;
    using enum PartKind;
    struct Case {
        Part part;
        PartKind kind;
        const char* sceneFile;
    };
    const Case cases[] = {
        {LayersUnderScenes, Effect, nullptr},
        {NoiseFar, Scene, "noise_far.qiv"},
        {NoiseClose, Scene, "noise_close.qiv"},
        {Blood, Scene, "blood.qiv"},
        {Fall, Off, "fall.qiv"},
        {Man, Scene, "man.qiv"},
        {Cube, Scene, "cube.qiv"},
        {Poems, Scene, "poems.qiv"},
        {Scrolly, Scene, "scrolly.qiv"},
        {Credits, Scene, "credits.qiv"},
        {Blanker, Scene, "blanker.qiv"},
        {Unused, Off, nullptr},
        {CubeRain, Effect, nullptr},
        {Bars, Effect, nullptr},
        {LayersVariant2, Effect, nullptr},
        {LayersVariant3, Effect, nullptr},
        {GlitchLayers, Effect, nullptr},
        {Streaks, Effect, nullptr},
    };
    ASSERT_EQ(std::size(cases), showParts().size());
    for (const Case& c : cases) {
        const PartRow& row = partRow(c.part);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_STREQ(row.sceneFile, c.sceneFile);
    }
}

TEST(TimeWindow, BoundsAreInclusive)
{
    EXPECT_TRUE(inTimeWindow(80.0f, 80, 90));
    EXPECT_TRUE(inTimeWindow(90.0f, 80, 90));
    EXPECT_FALSE(inTimeWindow(79.99f, 80, 90));
    EXPECT_FALSE(inTimeWindow(90.01f, 80, 90));
    EXPECT_FLOAT_EQ(windowProgress(85.0f, 80, 90), 0.5f);
    EXPECT_FLOAT_EQ(windowProgress(95.0f, 80, 90), 1.5f); // not clamped
}

} // namespace
} // namespace tovnik
