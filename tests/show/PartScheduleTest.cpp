/*
 * Checks the show's part schedule and its part table. After fillShowWindows fills the windows,
 * isPartActive is sampled just inside and just outside window edges given in frames at 30 per
 * second. The table test pins each part's kind and scene file, and it fails when a part is added
 * to the table without a case here.
 */
#include "show/PartSchedule.hpp"

#include <gtest/gtest.h>

#include <iterator>

namespace tovnik {
namespace {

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
    // Times are frame counts over 30: Fall is active from 496/30 ≈ 16.533 up to 3004/30 ≈ 100.133,
    // and inactive at 3005/30 ≈ 100.167. Streaks is active at 0.1666 but inactive at 1/6 ≈
    // 0.16667, so its window ends just before one sixth of a second.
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
        // The part's name is streamed with the time so a failing case identifies itself.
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
    // The count of cases must match the whole table, so the loop below covers every part.
    ASSERT_EQ(std::size(cases), showParts().size());
    for (const Case& c : cases) {
        const PartRow& row = partRow(c.part);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.kind, c.kind);
        // EXPECT_STREQ treats two null pointers as equal, so effect parts and Unused pass only
        // when the table holds no scene file for them.
        EXPECT_STREQ(row.sceneFile, c.sceneFile);
    }
}

} // namespace
} // namespace tovnik
