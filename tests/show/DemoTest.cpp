#include "show/Demo.hpp"
#include "base/Random.hpp"
#include "scene/Scene.hpp"
#include "show/MillisecondClock.hpp"
#include "show/ShowEffects.hpp"
#include "support/DrivenShow.hpp"
#include "support/ScopedVariable.hpp"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tovnik {
namespace {

// Runs the show windowed on a driven clock of `msPerFrame` per frame and records each frame's
// show time; `onFrame` may act on a frame before its swap. The run starts at `from` with the
// given speed and ends after `frames` frames (0: at the end of the show).
struct DrivenRun {
    std::vector<float> times;
    std::function<void(const Demo&)> onFrame;
    float from = 0.0f;
    float speed = 1.0f;
    unsigned int frames = 0;

    void run(uint32_t msPerFrame)
    {
        DemoOptions options;
        options.from = from;
        options.speed = speed;
        options.frameDrawn = [this, msPerFrame](const Demo& demo) {
            times.push_back(demo.showTime());
            if (onFrame) {
                onFrame(demo);
            }
            driveMillisecondClock(static_cast<uint32_t>(demo.framesDrawn() * msPerFrame));
            return frames == 0 || demo.framesDrawn() < frames;
        };
        ASSERT_TRUE(test::runDrivenShow(std::move(options)));
    }
};

// A run whose show cannot start fails the test that made it, and the tests after it still read
// the system clock.
TEST(Demo, AFailedDrivenRunLeavesTheSystemClockBehind)
{
    testing::TestPartResultArray failures;
    {
        const test::ScopedVariable noDisplay("SDL_VIDEODRIVER", "no-such-driver");
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        DrivenRun run;
        run.run(16);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
    const uint32_t before = timeGetTime();
    SDL_Delay(5);
    EXPECT_NE(timeGetTime(), before) << "the clock still stands where the failed run drove it";
}

TEST(Demo, FirstFiveFramesDrawAtZeroThenTheClockKeepsLevelAndTheLastFrameIsFirstPastTheEnd)
{
    DrivenRun run;
    run.run(1000); // one second per frame keeps the whole show short
    ASSERT_GT(run.times.size(), 10u);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(run.times[frame], 0.0f);
    }
    EXPECT_GT(run.times[5], 0.0f);
    // From the second sample on, frame f (on screen from f s to f + 1 s) draws at f + 0.5 s.
    for (size_t frame = 9; frame < run.times.size(); ++frame) {
        EXPECT_NEAR(run.times[frame], frame + 0.5, 1e-4) << frame;
    }
    EXPECT_GT(run.times.back(), Demo::kShowEndTime);
    EXPECT_LE(run.times[run.times.size() - 2], Demo::kShowEndTime);
}

TEST(Demo, KeyPressEndsTheShowAfterTheCurrentFrame)
{
    DrivenRun run;
    run.onFrame = [](const Demo& demo) {
        if (demo.framesDrawn() == 3) {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&key);
        }
    };
    run.run(16);
    // Events the window itself queued at start-up come first, one per frame; the key follows.
    EXPECT_GE(run.times.size(), 3u);
    EXPECT_LT(run.times.size(), 16u) << "the key, not the end of the show, ended the run";
}

// Start-up draws through a one-pixel scissor that nobody sees; the frames draw the whole picture.
TEST(Demo, FramesDrawWithoutTheStartupScissor)
{
    DrivenRun run;
    run.frames = 2;
    std::vector<GLboolean> scissored;
    run.onFrame = [&scissored](const Demo&) { scissored.push_back(glIsEnabled(GL_SCISSOR_TEST)); };
    run.run(1000);
    EXPECT_EQ(scissored, (std::vector<GLboolean>{GL_FALSE, GL_FALSE}));
}

// Frames 0-4 draw at 80.5 s (tint), frame 5 at 81.5 s, where nothing is cleared: a clear chosen
// from the previous frame's time would still tint it.
TEST(Demo, EachFrameClearsByItsOwnShowTime)
{
    DrivenRun run;
    run.from = 80.5f;
    run.frames = 8;
    std::vector<ClearMode> modes;
    run.onFrame = [&modes](const Demo& demo) { modes.push_back(demo.clearMode()); };
    run.run(1000);
    ASSERT_EQ(modes.size(), 8u);
    for (size_t frame = 0; frame < modes.size(); ++frame) {
        EXPECT_EQ(modes[frame], chooseClearMode(run.times[frame])) << "frame " << frame << " at " << run.times[frame];
    }
    EXPECT_EQ(modes[4], ClearMode::Tint);
    EXPECT_EQ(modes[5], ClearMode::Nothing);
}

// The glitch counts drawn frames, not show time: a show held still by speed 0 keeps rolling anew
// once the frame clock has its first sample.
TEST(Demo, TheGlitchRollsEveryFrameWhateverTheSpeed)
{
    DrivenRun run;
    run.speed = 0.0f;
    run.frames = 16;
    std::vector<int> rolls;
    run.onFrame = [&rolls](const Demo& demo) { rolls.push_back(demo.glitch().roll); };
    run.run(100);
    ASSERT_EQ(rolls.size(), 16u);
    EXPECT_EQ(run.times.back(), 0.0f);
    std::sort(rolls.begin(), rolls.end());
    EXPECT_GT(std::unique(rolls.begin(), rolls.end()) - rolls.begin(), 4) << "one roll for the whole run";
}

TEST(Demo, SpeedScalesEveryStepOfTheShowAndSceneClocks)
{
    struct Outcome {
        std::vector<float> times;
        float sceneTime = 0.0f;
    };
    auto runAt = [](float speed) {
        DrivenRun run;
        run.speed = speed;
        run.frames = 12;
        Outcome outcome;
        run.onFrame = [&outcome](const Demo& demo) { outcome.sceneTime = demo.scene(Part::Blood).time; };
        run.run(100);
        outcome.times = run.times;
        return outcome;
    };
    const Outcome plain = runAt(1.0f);
    const Outcome fast = runAt(2.5f);
    ASSERT_EQ(plain.times.size(), 12u);
    ASSERT_EQ(fast.times.size(), 12u);
    ASSERT_GT(plain.times.back(), 0.5f);
    for (size_t frame = 0; frame < plain.times.size(); ++frame) {
        EXPECT_NEAR(fast.times[frame], 2.5f * plain.times[frame], 1e-5) << frame;
    }
    // A scene runs 30 units a second of show time, whatever the speed.
    EXPECT_NEAR(plain.sceneTime, plain.times.back() * 100 * Scene::kSceneUnitsPerStep, 1e-4);
    EXPECT_NEAR(fast.sceneTime, 2.5f * plain.sceneTime, 1e-4);
}

// Through the running loop: every scene part's scene advances by each frame's step, the part that is
// off and the parts without scenes never do; the effect parts open at 70 s draw (the cube rain
// falls, the bars and the glitch layers turn the noise layers once each per frame they run).
TEST(Demo, EachPartRunsAsItsKindSays)
{
    struct Record {
        float sceneTimes[kPartCount] = {};
        float firstCubeHeight = 0.0f;
        float spin = 0.0f;
    };
    Record first;
    Record last;
    double steps = 0.0;
    double layerTurns = 0.0;
    DrivenRun run;
    run.from = 70.0f;
    run.frames = 15;
    run.onFrame = [&](const Demo& demo) {
        Record& record = demo.framesDrawn() == 1 ? first : last;
        for (const PartRow& row : showParts()) {
            record.sceneTimes[partIndex(row.part)] = demo.scene(row.part).time;
        }
        record.firstCubeHeight = demo.effects().cubeRain->cubes[0].translation.y;
        record.spin = demo.effects().noiseLayers->spin;
        if (demo.framesDrawn() > 1) {
            steps += demo.frame().step;
            layerTurns += demo.frame().dt() * (demo.glitch().rolledOn() ? 2 : 1);
        }
    };
    run.run(100);
    ASSERT_GT(steps, 0.0);
    for (const PartRow& row : showParts()) {
        SCOPED_TRACE(row.name);
        const float advance = last.sceneTimes[partIndex(row.part)] - first.sceneTimes[partIndex(row.part)];
        EXPECT_NEAR(advance, row.kind == PartKind::Scene ? steps * Scene::kSceneUnitsPerStep : 0.0, 1e-3);
        if (row.kind != PartKind::Scene) {
            EXPECT_EQ(last.sceneTimes[partIndex(row.part)], 0.0f);
        }
    }
    EXPECT_NE(last.firstCubeHeight, first.firstCubeHeight) << "the cube rain ran";
    EXPECT_NEAR(last.spin - first.spin, layerTurns, 1e-5) << "the bars (and any glitch layers) ran";
}

TEST(Demo, EveryDemoStartsTheRandomSequenceLikeTheFirst)
{
    int firstRoll = 0;
    uint32_t stateAfterFirst = 0;
    {
        const Demo first;
        firstRoll = first.glitch().roll;
        stateAfterFirst = showRandom().state();
    }
    for (int draw = 0; draw < 5; ++draw) {
        nextShowRandom(); // as the show's effects draw while it runs
    }
    const Demo second;
    EXPECT_EQ(firstRoll, RandomGenerator(RandomGenerator::kStartSeed).next());
    EXPECT_EQ(second.glitch().roll, firstRoll);
    EXPECT_EQ(showRandom().state(), stateAfterFirst);
}

} // namespace
} // namespace tovnik
