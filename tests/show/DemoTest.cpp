#include "base/Random.hpp"
#include "show/Demo.hpp"
#include "show/MillisecondClock.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace tovnik {
namespace {

// Runs the show windowed on a driven clock of `msPerFrame` per frame and records each frame's
// show time; `onFrame` may act on a frame before its swap.
struct DrivenRun {
    std::vector<float> times;
    std::function<void(const Demo&)> onFrame;

    void run(uint32_t msPerFrame)
    {
        driveMillisecondClock(0);
        DemoOptions options;
        options.fullscreen = false;
        options.vsync = false;
        options.frameDrawn = [this, msPerFrame](const Demo& demo) {
            times.push_back(demo.showTime());
            if (onFrame) {
                onFrame(demo);
            }
            driveMillisecondClock(static_cast<uint32_t>(demo.framesDrawn() * msPerFrame));
            return true;
        };
        {
            Demo demo(std::move(options));
            ASSERT_TRUE(demo.init());
            demo.run();
        }
        useSystemMillisecondClock();
    }
};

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
