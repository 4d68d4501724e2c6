#include "archive/Archive.hpp"
#include "archive/EmbeddedImages.hpp"
#include "music/MusicPlayer.hpp"
#include "scene/Scene.hpp"
#include "show/Demo.hpp"
#include "support/DrivenShow.hpp"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tovnik {
namespace {

constexpr int kFrequency = Demo::kMusicFrequency;
constexpr size_t kLevelWindowFrames = kFrequency / 50; // the 20 ms the level looks back on
constexpr size_t kHeardFrames = kFrequency / 10;       // the first 0.1 s the show plays

// The soundtrack as libopenmpt decodes it straight through from its start, without the show's
// player: the first `frames` stereo frames.
std::vector<int16_t> soundtrackFromTheStart(size_t frames)
{
    const ExtractedEntry module = extractEntry(musicImage(), "g.it");
    EXPECT_TRUE(module);
    const openmpt_module_initial_ctl settings[] = {{"dither", "0"}, {nullptr, nullptr}};
    openmpt_module* decoder =
        openmpt_module_create_from_memory2(module.bytes.get(), module.size, openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr, settings);
    EXPECT_NE(decoder, nullptr);
    std::vector<int16_t> samples(frames * 2);
    size_t done = 0;
    while (decoder != nullptr && done < frames) {
        const size_t got =
            openmpt_module_read_interleaved_stereo(decoder, kFrequency, frames - done, samples.data() + done * 2);
        if (got == 0) {
            break;
        }
        done += got;
    }
    openmpt_module_destroy(decoder);
    return samples;
}

int peakLevel(const int16_t* samples, size_t frames, int channel)
{
    int peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i * 2 + static_cast<size_t>(channel)])));
    }
    return std::min(peak, 32767) * 128 / 32767;
}

double rms(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values) {
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(values.size()));
}

struct FirstFrame {
    float showTime = -1.0f;
    int left = -1;
    int right = -1;
    float sceneTimes[kPartCount] = {};
    std::vector<int16_t> heard = std::vector<int16_t>(kHeardFrames * 2);
};

FirstFrame firstFrameFrom(float seconds)
{
    FirstFrame first;
    DemoOptions options;
    options.offlineAudio = true;
    options.from = seconds;
    options.frameDrawn = [&first](const Demo& demo) {
        first.showTime = demo.showTime();
        first.left = demo.frame().levelLeft;
        first.right = demo.frame().levelRight;
        for (const PartRow& row : showParts()) {
            first.sceneTimes[partIndex(row.part)] = demo.scene(row.part).time;
        }
        demo.music().setDSP(false); // the music as written, without the glitch noise
        demo.music().audio().pull(first.heard.data(), kHeardFrames);
        return false;
    };
    EXPECT_TRUE(test::runDrivenShow(std::move(options)));
    return first;
}

TEST(DemoFrom, InTheSecondDropTheMusicLevelsAndScenesStandWhereAFullRunHasThem)
{
    // A second into the second drop: the half bar before 150 s is silent, so its levels say nothing.
    constexpr float kFrom = 151.0f;
    const FirstFrame first = firstFrameFrom(kFrom);
    const size_t fromFrame = static_cast<size_t>(kFrom) * kFrequency;
    const std::vector<int16_t> straight = soundtrackFromTheStart(fromFrame + kHeardFrames);

    EXPECT_EQ(first.showTime, kFrom);

    // Levels from the very first frame: those of the 20 ms of music before the start.
    const int16_t* before = straight.data() + (fromFrame - kLevelWindowFrames) * 2;
    EXPECT_GT(first.left, 0);
    EXPECT_NEAR(first.left, peakLevel(before, kLevelWindowFrames, 0), 2);
    EXPECT_NEAR(first.right, peakLevel(before, kLevelWindowFrames, 1), 2);

    // The first samples heard are the music from 150 s on: a start a few milliseconds off leaves a
    // difference as loud as the music itself.
    std::vector<double> music;
    std::vector<double> difference;
    for (size_t i = 0; i < kHeardFrames * 2; ++i) {
        const double expected = straight[fromFrame * 2 + i];
        music.push_back(expected);
        difference.push_back(first.heard[i] - expected);
    }
    ASSERT_GT(rms(music), 500.0) << "the music plays at the start";
    EXPECT_LT(rms(difference), 0.05 * rms(music));

    // Every scene part ran from the show's start: 30 scene units a second. The part that is off
    // never updates.
    for (const PartRow& row : showParts()) {
        const float time = first.sceneTimes[partIndex(row.part)];
        if (row.kind == PartKind::Scene) {
            EXPECT_NEAR(time, kFrom * 30.0f, 0.01f) << row.name;
        } else {
            EXPECT_EQ(time, 0.0f) << row.name;
        }
    }
}

} // namespace
} // namespace tovnik
