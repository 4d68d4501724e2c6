#include "music/MusicPlayer.hpp"
#include "show/Demo.hpp"
#include "show/MillisecondClock.hpp"
#include "support/DrivenShow.hpp"
#include "support/ItModule.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tovnik {
namespace {

constexpr uint32_t kMsPerFrame = 1000; // one second per frame keeps the whole show short
constexpr size_t kSamplesPerFrame = 44100;

struct FrameRecord {
    float showTime;
    bool outputRunning;
    int left;
    int right;
};

// Runs the show with the offline output on a driven clock, pulling each frame's second of music.
// `prepare` acts on the music at the first frame; `stopAfter` ends the run early when non-zero.
std::vector<FrameRecord> runShow(void (*prepare)(MusicPlayer&), unsigned int stopAfter = 0)
{
    std::vector<FrameRecord> frames;
    std::vector<int16_t> samples(kSamplesPerFrame * 2);
    DemoOptions options;
    options.offlineAudio = true;
    options.frameDrawn = [&](const Demo& demo) {
        MusicPlayer& music = demo.music();
        if (demo.framesDrawn() == 1) {
            prepare(music);
        }
        frames.push_back({demo.showTime(), music.audio().started(), demo.frame().levelLeft, demo.frame().levelRight});
        // A stopped output runs again, so only a stop on this very frame can stop it before the next.
        music.audio().start();
        music.audio().pull(samples.data(), kSamplesPerFrame);
        driveMillisecondClock(demo.framesDrawn() * kMsPerFrame);
        return demo.framesDrawn() != stopAfter;
    };
    EXPECT_TRUE(test::runDrivenShow(std::move(options)));
    return frames;
}

void loadModule(MusicPlayer& music, const std::vector<uint8_t>& bytes)
{
    music.load(OpenedModule::open(bytes.data(), bytes.size()), 0);
}

TEST(DemoMusic, MusicIsStoppedOnEveryFrameOncePast322_5AndLevelsFollowIt)
{
    const auto frames = runShow([](MusicPlayer& music) {
        loadModule(music, test::makeItModule());
        music.play();
    });
    ASSERT_GT(frames.size(), 10u);
    int stoppedFrames = 0;
    for (size_t k = 1; k < frames.size(); ++k) {
        const bool stopAsked = frames[k - 1].showTime > Demo::kMusicStopTime;
        EXPECT_EQ(frames[k].outputRunning, !stopAsked) << "frame " << k << " at " << frames[k].showTime;
        if (stopAsked) {
            ++stoppedFrames;
            EXPECT_EQ(frames[k].left, 0) << k;
            EXPECT_EQ(frames[k].right, 0) << k;
        }
    }
    EXPECT_GE(stoppedFrames, 1);
    // Frame k reads the level at the end of the k-th second of music: the tone lasts 7.68 s.
    EXPECT_EQ(frames[0].left, 0) << "nothing heard yet";
    for (size_t k = 1; k <= 7; ++k) {
        EXPECT_GT(frames[k].left, 0) << k;
        EXPECT_EQ(frames[k].left, frames[k].right) << k;
    }
    EXPECT_EQ(frames[9].left, 0) << "the tone has ended";
}

TEST(DemoMusic, LevelsReadZeroWithoutMusic)
{
    const auto frames = runShow(
        [](MusicPlayer& music) {
            const std::vector<uint8_t> corrupt(300, 0x33);
            loadModule(music, corrupt);
            music.play();
        },
        12);
    ASSERT_EQ(frames.size(), 12u);
    for (const FrameRecord& frame : frames) {
        EXPECT_EQ(frame.left, 0);
        EXPECT_EQ(frame.right, 0);
    }
}

} // namespace
} // namespace tovnik
