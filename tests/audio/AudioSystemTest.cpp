/*
 * Tests the audio system by rendering a generated IT module, comparing the result with the
 * openmpt123 command-line player's render, and checking load failures, device choices, DSP hooks
 * and the level meter. OfflinePlayer runs the order a playing module needs (init, loadModule,
 * prebuffer, start, play), and the test then pulls interleaved 16-bit stereo blocks itself until
 * isPlaying turns false. The null and SDL outputs render on a thread of their own instead. Those
 * tests watch that thread through a RecordingDSP's atomic counters and waitFor's polling.
 */
#include "audio/AudioSystem.hpp"
#include "support/Commands.hpp"
#include "support/ItModule.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace tovnik {
namespace {

constexpr int kFrequency = 44100;
// One block per frame of a show running at 60 frames a second.
constexpr size_t kFramesPerShowFrame = kFrequency / 60; // 735

using Samples = std::vector<int16_t>;

// An offline system playing the test module.
struct OfflinePlayer {
    // The tests that pull samples themselves pass true; those built without an argument render on
    // their own thread.
    AudioSystem audio{true};
    // Zero until loadModule succeeds, and zero is also what a failed load returns.
    uint32_t module = 0;

    OfflinePlayer()
    {
        const auto bytes = test::makeItModule();
        EXPECT_TRUE(audio.init(AudioSystem::kDefaultDevice, kFrequency, nullptr));
        module = audio.loadModule(bytes.data(), bytes.size(), 0);
        EXPECT_NE(module, 0u);
        // Prebuffering renders ahead of the first pull; the block sizes in
        // PullsOfAnySizeGiveTheSameSamples straddle its 4410-frame end.
        EXPECT_TRUE(audio.prebuffer(module));
        EXPECT_TRUE(audio.start());
        EXPECT_TRUE(audio.play(module));
    }

    Samples pull(size_t frames)
    {
        // Filled with 0x5555 so that any sample the pull leaves unwritten shows as non-zero and
        // mismatching instead of passing as silence.
        Samples samples(frames * 2, 0x5555);
        EXPECT_TRUE(audio.pull(samples.data(), frames));
        return samples;
    }

    // Pulls the whole module in blocks of `block` frames, until it ends.
    Samples pullToEnd(size_t block)
    {
        Samples all;
        // The loop only ends once isPlaying turns false, so the last block may run past the
        // module's end, and the callers check that those extra samples are silent.
        while (audio.isPlaying(module)) {
            const Samples samples = pull(block);
            all.insert(all.end(), samples.begin(), samples.end());
        }
        return all;
    }
};

// True when every sample from index from onwards is zero; an empty range, or from at or past the
// end, counts as silent.
bool isSilent(const Samples& samples, size_t from = 0)
{
    for (size_t i = from; i < samples.size(); ++i) {
        if (samples[i] != 0) {
            return false;
        }
    }
    return true;
}

// Counts calls and the frames it saw; optionally overwrites every frame with a fixed value.
struct RecordingDSP {
    std::atomic<int> calls{0};
    std::atomic<size_t> frames{0};
    // The id of the thread that last called proc, so a test can check that rendering happened off
    // its own thread.
    std::atomic<std::thread::id> thread{};
    int16_t left = 0;
    int16_t right = 0;
    bool overwrite = false;

    // length is in bytes, four per stereo frame of two 16-bit samples: a 735-frame block arrives
    // as 2940 and the loop runs 735 times.
    static void proc(uint32_t, uint32_t, void* buffer, uint32_t length, void* user)
    {
        auto* self = static_cast<RecordingDSP*>(user);
        auto* samples = static_cast<int16_t*>(buffer);
        if (self->overwrite) {
            for (uint32_t i = 0; i < length / 4; ++i) {
                samples[2 * i] = self->left;
                samples[2 * i + 1] = self->right;
            }
        }
        self->frames += length / 4;
        self->thread = std::this_thread::get_id();
        // Counted last, so a test that sees calls above zero also sees thread and frames already
        // stored.
        ++self->calls;
    }
};

// Polls every 5 ms and returns false after 5 seconds, so a render thread that never runs fails the
// test instead of hanging it.
template <typename Condition>
bool waitFor(Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AudioSystem, OfflineOutputMatchesOpenmpt123)
{
    const test::TempFolder dir;
    const auto path = dir / "tone.it";
    const auto bytes = test::makeItModule();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // These options render 44.1 kHz integer samples without dither into a headerless path.raw, the
    // same layout pull fills, so the two compare sample by sample.
    const std::string command = "openmpt123 --quiet --render --force --samplerate 44100 --no-float --dither 0 "
                                "--output-type raw " +
                                path.string();
    ASSERT_EQ(test::runQuietly(command), 0);
    std::ifstream raw(path.string() + ".raw", std::ios::binary);
    const std::vector<char> rawBytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    // Half as many 16-bit samples as bytes; an odd trailing byte is dropped.
    Samples expected(rawBytes.size() / 2);
    std::memcpy(expected.data(), rawBytes.data(), expected.size() * 2);
    // Guards against an empty or short reference: it must cover more than kItModuleSeconds of
    // stereo audio.
    ASSERT_GT(expected.size(), static_cast<size_t>(test::kItModuleSeconds * kFrequency) * 2);

    OfflinePlayer player;
    const Samples ours = player.pullToEnd(kFramesPerShowFrame);
    // Ours may run longer, since pullToEnd stops only on a block boundary; the overlap must match
    // exactly and all that follows openmpt123's end must be silent.
    ASSERT_GE(ours.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ours.begin()));
    EXPECT_TRUE(isSilent(ours, expected.size()));
}

TEST(AudioSystem, PullsOfAnySizeGiveTheSameSamples)
{
    const Samples reference = OfflinePlayer().pullToEnd(kFramesPerShowFrame);
    const size_t moduleSamples = static_cast<size_t>(test::kItModuleSeconds * kFrequency) * 2;
    // Blocks that end inside the prebuffer, exactly at its end, just past it, and far past it.
    for (size_t block : {size_t{64}, size_t{997}, size_t{4410}, size_t{4411}, size_t{44100}}) {
        const Samples samples = OfflinePlayer().pullToEnd(block);
        // Runs end at different lengths because the last block may overshoot by up to one block,
        // so only the shared prefix is compared.
        const size_t common = std::min(samples.size(), reference.size());
        // Each run must cover the whole module, so a render that stopped early cannot pass on a
        // short prefix.
        ASSERT_GT(common, moduleSamples) << block;
        EXPECT_TRUE(
            std::equal(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(common), reference.begin()))
            << block;
    }
}

TEST(AudioSystem, ModulesThatCannotLoadFailCleanly)
{
    const auto good = test::makeItModule();
    auto badMagic = good;
    badMagic[0] = 'X';
    const std::vector<uint8_t> garbage(4096, 0xA7);
    const std::vector<uint8_t> truncatedHeader(good.begin(), good.begin() + 0x40);
    struct Case {
        const char* what;
        const void* data;
        size_t size;
    };
    const Case cases[] = {
        {"no bytes", nullptr, 0},
        {"an empty buffer", good.data(), 0},
        {"a wrong magic", badMagic.data(), badMagic.size()},
        {"garbage", garbage.data(), garbage.size()},
        {"a truncated header", truncatedHeader.data(), truncatedHeader.size()},
    };
    for (const Case& c : cases) {
        AudioSystem audio(true);
        ASSERT_TRUE(audio.init(AudioSystem::kDefaultDevice, kFrequency, nullptr));
        const uint32_t module = audio.loadModule(c.data, c.size, 0);
        EXPECT_EQ(module, 0u) << c.what;
        // The failed load's handle 0 is refused by prebuffer and play, yet the system still starts
        // and pulls silence.
        EXPECT_FALSE(audio.prebuffer(module)) << c.what;
        EXPECT_FALSE(audio.play(module)) << c.what;
        EXPECT_TRUE(audio.start()) << c.what;
        // Filled with ones so that a pull writing nothing would fail isSilent.
        Samples samples(kFramesPerShowFrame * 2, 1);
        EXPECT_TRUE(audio.pull(samples.data(), kFramesPerShowFrame)) << c.what;
        EXPECT_TRUE(isSilent(samples)) << c.what;
        EXPECT_EQ(audio.level(module), 0u) << c.what;
    }
    // Without init, loading fails, start fails and level reads zero.
    AudioSystem uninitialised(true);
    EXPECT_EQ(uninitialised.loadModule(good.data(), good.size(), 0), 0u);
    EXPECT_FALSE(uninitialised.start());
    EXPECT_EQ(uninitialised.level(1), 0u);
}

TEST(AudioSystem, InitAcceptsOneOutputAtATime)
{
    struct Case {
        const char* what;
        int device;
        int frequency;
        bool ok;
    };
    const Case cases[] = {
        {"the default device", AudioSystem::kDefaultDevice, kFrequency, true},
        {"the null output", AudioSystem::kNullDevice, kFrequency, true},
        {"an unknown device", 3, kFrequency, false},
        {"another unknown device", -3, kFrequency, false},
        {"no frequency", AudioSystem::kDefaultDevice, 0, false},
        {"an absurd frequency", AudioSystem::kDefaultDevice, 1000000, false},
    };
    for (const Case& c : cases) {
        AudioSystem audio(true);
        EXPECT_EQ(audio.init(c.device, c.frequency, nullptr), c.ok) << c.what;
        // initialised() must agree with what init returned in every case.
        EXPECT_EQ(audio.initialised(), c.ok) << c.what;
    }
    AudioSystem audio(true);
    ASSERT_TRUE(audio.init(AudioSystem::kNullDevice, kFrequency, nullptr));
    // Initialising the same device again succeeds; a different one is refused until free has run.
    EXPECT_TRUE(audio.init(AudioSystem::kNullDevice, kFrequency, nullptr)) << "the same device again";
    EXPECT_FALSE(audio.init(AudioSystem::kDefaultDevice, kFrequency, nullptr)) << "another device";
    audio.free();
    EXPECT_FALSE(audio.initialised());
    EXPECT_TRUE(audio.init(AudioSystem::kDefaultDevice, kFrequency, nullptr)) << "after free";
}

TEST(AudioSystem, LevelOfAKnownSignalThroughTheOfflineOutput)
{
    OfflinePlayer player;
    RecordingDSP dsp;
    dsp.overwrite = true;
    dsp.left = 8192;
    dsp.right = -16384;
    const uint32_t handle = player.audio.setDSP(player.module, &RecordingDSP::proc, &dsp);
    ASSERT_NE(handle, 0u);

    const Samples samples = player.pull(kFramesPerShowFrame);
    // The DSP runs before the samples leave pull, so the block carries its constant 8192 and
    // -16384.
    EXPECT_EQ(samples[0], 8192) << "the DSP changes the block before it leaves";
    EXPECT_EQ(samples[1], -16384);
    // Left sits in the low 16 bits and right in the high: a quarter of full scale reads 32 and a
    // half reads 64, as in the LevelMeter cases, so the meter sees the samples after the DSP.
    EXPECT_EQ(player.audio.level(player.module), 32u | 64u << 16);
    EXPECT_EQ(player.audio.level(player.module + 1), 0u) << "an unknown handle";

    EXPECT_TRUE(player.audio.removeDSP(player.module, handle));
    EXPECT_FALSE(player.audio.removeDSP(player.module, handle)) << "removed once only";
    const int callsBefore = dsp.calls;
    player.pull(kFramesPerShowFrame);
    EXPECT_EQ(dsp.calls, callsBefore) << "a removed DSP is not called";
    // Only the first pull's 735 frames went through the DSP.
    EXPECT_EQ(dsp.frames, kFramesPerShowFrame);

    player.audio.stop();
    // After stop, the level reads zero and pull still succeeds, giving silence.
    EXPECT_EQ(player.audio.level(player.module), 0u) << "a stopped output";
    EXPECT_TRUE(isSilent(player.pull(kFramesPerShowFrame)));
}

TEST(AudioSystem, NullOutputPlaysOnItsOwnThreadAtTheRealTimePace)
{
    AudioSystem audio;
    ASSERT_TRUE(audio.init(AudioSystem::kNullDevice, kFrequency, nullptr));
    const auto bytes = test::makeItModule();
    const uint32_t module = audio.loadModule(bytes.data(), bytes.size(), 0);
    RecordingDSP dsp;
    ASSERT_NE(audio.setDSP(module, &RecordingDSP::proc, &dsp), 0u);
    ASSERT_TRUE(audio.play(module));
    // Taken before start, so the elapsed time is an upper bound and the pace check errs towards
    // passing.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(audio.start());

    // 4 × 44100 / 10 = 17640 frames.
    ASSERT_TRUE(waitFor([&] { return dsp.frames > 4 * kFrequency / 10; })); // 0.4 s of music
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Rendered frames may lead elapsed time by at most 1024 frames, so a thread that renders as
    // fast as it can fails.
    EXPECT_LE(static_cast<double>(dsp.frames), seconds * kFrequency + 1024) << "never ahead of real time";
    EXPECT_NE(dsp.thread.load(), std::this_thread::get_id());
    EXPECT_GT(audio.level(module), 0u);

    ASSERT_TRUE(audio.stop());
    const int calls = dsp.calls;
    // Any callback in these 60 ms would show rendering after stop returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(dsp.calls, calls) << "nothing renders once stop has returned";
    EXPECT_EQ(audio.level(module), 0u);
    audio.free();
}

TEST(AudioSystem, DefaultDeviceIsSDLsAndFailsWhereSDLHasNone)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may replace the string that driver points to; used to restore the
    // setting at the end.
    const std::string saved = driver ? driver : "";
    {
        // SDL's dummy driver opens without sound hardware, and its callbacks still come from a
        // thread other than the test's.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioSystem audio;
        ASSERT_TRUE(audio.init(AudioSystem::kDefaultDevice, kFrequency, nullptr));
        const auto bytes = test::makeItModule();
        const uint32_t module = audio.loadModule(bytes.data(), bytes.size(), 0);
        RecordingDSP dsp;
        audio.setDSP(module, &RecordingDSP::proc, &dsp);
        audio.play(module);
        audio.start();
        EXPECT_TRUE(waitFor([&] { return dsp.calls > 0; }));
        EXPECT_NE(dsp.thread.load(), std::this_thread::get_id());
    }
    {
        // An unknown driver makes the default device fail, while the null output needs no SDL
        // driver and still initialises.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        AudioSystem audio;
        EXPECT_FALSE(audio.init(AudioSystem::kDefaultDevice, kFrequency, nullptr));
        EXPECT_TRUE(audio.init(AudioSystem::kNullDevice, kFrequency, nullptr));
    }
    if (driver) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

} // namespace
} // namespace tovnik
