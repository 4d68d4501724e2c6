/*
 * Exercises MusicPlayer end to end on the IT test module and on the music image when one is
 * embedded. Most tests run the player with the true flag and pull fixed blocks through
 * audio().pull, so the samples, levels and effects can be checked deterministically. They cover
 * level reading, attaching and removing the noise effect, the marker and play lines written to
 * stdout, quiet failure for every kind of bad load, and the fallback to the null output with a
 * real device. They also check that a module opened ahead through ModuleLoader plays identically
 * to one loaded in place.
 */
#include "music/MusicPlayer.hpp"

#include "archive/EmbeddedImages.hpp"
#include "base/Random.hpp"
#include "music/ModuleLoader.hpp"
#include "music/NoiseDSP.hpp"
#include "support/ItModule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace tovnik {
namespace {

// kFrames is 44100 / 60 = 735 frames, one sixtieth of a second.
constexpr int kFrequency = 44100;
constexpr size_t kFrames = kFrequency / 60;

using Samples = std::vector<int16_t>;

// The test module in a malloc'd buffer, as extraction hands it over.
uint8_t* extractedModule(uint32_t& size)
{
    // The buffer is copied into malloc'd memory and handed to loadModule. The tests never free it
    // themselves.
    const auto bytes = test::makeItModule();
    size = static_cast<uint32_t>(bytes.size());
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

// An offline player that has started the test module.
struct PlayingPlayer {
    MusicPlayer player{true};

    PlayingPlayer()
    {
        // These checks use EXPECT rather than ASSERT, so a failure is still reported from inside
        // the constructor.
        EXPECT_TRUE(player.init(true, kFrequency, nullptr));
        uint32_t size = 0;
        uint8_t* buffer = extractedModule(size);
        EXPECT_TRUE(player.loadModule(buffer, size, 0));
        player.play();
        EXPECT_EQ(player.playing, 1);
    }

    Samples pull(size_t frames = kFrames)
    {
        // The samples are interleaved stereo, so the buffer holds two int16 values per frame.
        Samples samples(frames * 2);
        player.audio().pull(samples.data(), frames);
        return samples;
    }
};

// length counts bytes, and each stereo frame is 4 bytes. The test requires the level to follow the
// sample's magnitude, so the negative right sample still gives 64.
void writeKnownSignal(uint32_t, uint32_t, void* buffer, uint32_t length, void*)
{
    auto* samples = static_cast<int16_t*>(buffer);
    for (uint32_t i = 0; i < length / 4; ++i) {
        samples[2 * i] = 8192;       // level 32
        samples[2 * i + 1] = -16384; // level 64
    }
}

using MusicPlayerTest = testing::Test;

TEST_F(MusicPlayerTest, LevelsSplitIntoLeftLowAndRightHighHalves)
{
    PlayingPlayer playing;
    // Installing this callback on the music channel replaces the module's output with the known
    // signal before the levels are taken.
    playing.player.audio().setDSP(playing.player.music, &writeKnownSignal, nullptr);
    playing.pull();
    int left = -1;
    int right = -1;
    playing.player.getLevels(&left, &right);
    EXPECT_EQ(left, 32);
    EXPECT_EQ(right, 64);
}

TEST_F(MusicPlayerTest, NoiseEffectIsAttachedOnceRemovedOnceAndUsesItsOwnGenerator)
{
    // This reference is a fresh player's first four blocks with no effect, to be compared with the
    // noisy player's output.
    const Samples plain = PlayingPlayer().pull(4 * kFrames);

    PlayingPlayer noisy;
    noisy.player.setNoiseStrength(0.2f);
    // setDSP(false) before anything is attached must leave the player unchanged.
    noisy.player.setDSP(false);
    EXPECT_FALSE(noisy.player.dspEnabled) << "removing a detached effect does nothing";
    EXPECT_EQ(noisy.player.dspHandle, 0u);
    noisy.player.setDSP(true);
    const uint32_t handle = noisy.player.dspHandle;
    EXPECT_NE(handle, 0u);
    noisy.player.setDSP(true);
    EXPECT_EQ(noisy.player.dspHandle, handle) << "attached once";
    // The effect must draw from its own generator, so the show's shared sequence stays where it
    // was.
    const uint32_t showRandomBefore = showRandom().state();
    const Samples heard = noisy.pull(4 * kFrames);
    EXPECT_EQ(showRandom().state(), showRandomBefore) << "the show's sequence is not drawn from";

    Samples expected = plain;
    RandomGenerator fresh;
    // Reproducing the noisy output with a freshly constructed generator requires the effect's
    // generator to start from the default state. The size passed is in bytes, two per int16.
    applyNoise(expected.data(), expected.size() * 2, 0.2f, fresh);
    EXPECT_EQ(heard, expected) << "the effect ran exactly once over each block";
    EXPECT_NE(heard, plain);

    noisy.player.setDSP(false);
    EXPECT_EQ(noisy.player.dspHandle, 0u);
    EXPECT_FALSE(noisy.player.dspEnabled);
    const Samples plainAgain = PlayingPlayer().pull(5 * kFrames);
    // Skipping 8 * kFrames samples skips 4 blocks of stereo frames. The noisy player's fifth block
    // must therefore equal a plain player's fifth block, which shows that removing the effect does
    // not move the playback position.
    EXPECT_EQ(noisy.pull(kFrames), Samples(plainAgain.begin() + 8 * kFrames, plainAgain.end())) << "removed";
}

TEST_F(MusicPlayerTest, TraceLinesNameTheModuleHandle)
{
    MusicPlayer player(true);
    ASSERT_TRUE(player.init(true, kFrequency, nullptr));
    uint32_t size = 0;
    uint8_t* buffer = extractedModule(size);
    // Everything loadModule and play print is captured. The handle must appear in both lines.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(player.loadModule(buffer, size, 0));
    player.play();
    const std::string out = testing::internal::GetCapturedStdout();
    const int handle = static_cast<int>(player.music);
    EXPECT_EQ(out, "marker " + std::to_string(handle) + "\nPlaying MP3 " + std::to_string(handle) + "\n");
}

TEST_F(MusicPlayerTest, RefusedModuleStillSaysItsMarker)
{
    MusicPlayer player(true);
    ASSERT_TRUE(player.init(true, kFrequency, nullptr));
    auto* garbage = static_cast<uint8_t*>(std::malloc(512));
    std::memset(garbage, 0x5A, 512);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player.loadModule(garbage, 512, 0));
    // The marker line is printed even for a refused module, carrying handle 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "marker 0\n");
}

TEST_F(MusicPlayerTest, WithoutMusicEverythingFailsQuietlyAndLevelsReadZero)
{
    struct Case {
        const char* what;
        bool (*load)(MusicPlayer&);
    };
    // Every case must make the load return false. The truncated case passes only the first 48
    // bytes of a valid module, and the taken case calls take a second time on a spent loader.
    const Case cases[] = {
        {"an entry the music image lacks", [](MusicPlayer& p) { return p.load(musicImage(), "no-such-entry.it", 0); }},
        {"an entry the music image lacks, opened ahead",
         [](MusicPlayer& p) {
             ModuleLoader loader(musicImage(), "no-such-entry.it");
             return p.load(loader.take(), 0);
         }},
        {"a loader already taken",
         [](MusicPlayer& p) {
             ModuleLoader loader(musicImage(), "g.it");
             loader.take();
             return p.load(loader.take(), 0);
         }},
        {"a corrupt module",
         [](MusicPlayer& p) {
             auto* garbage = static_cast<uint8_t*>(std::malloc(512));
             std::memset(garbage, 0x5A, 512);
             return p.loadModule(garbage, 512, 0);
         }},
        {"a truncated module",
         [](MusicPlayer& p) {
             uint32_t size = 0;
             uint8_t* buffer = extractedModule(size);
             return p.loadModule(buffer, 48, 0);
         }},
    };
    for (const Case& c : cases) {
        MusicPlayer player(true);
        ASSERT_TRUE(player.init(true, kFrequency, nullptr)) << c.what;
        EXPECT_FALSE(c.load(player)) << c.what;
        // After any failed load, play, attaching and removing the effect, pulling, stopping and
        // shutting down must all run without effect, and shutdown must still report success.
        player.play();
        EXPECT_EQ(player.playing, 0) << c.what;
        player.setDSP(true);
        player.setDSP(false);
        Samples samples(kFrames * 2, 1);
        player.audio().pull(samples.data(), kFrames);
        int left = -1;
        int right = -1;
        player.getLevels(&left, &right);
        EXPECT_EQ(left, 0) << c.what;
        EXPECT_EQ(right, 0) << c.what;
        player.stop();
        EXPECT_TRUE(player.shutdown()) << c.what;
    }
}

TEST_F(MusicPlayerTest, FallsBackToTheNullOutputAndStopsOnRequest)
{
    // The variable is restored before the ASSERT below, so a failure cannot leave the bogus driver
    // set for later tests.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // No argument is passed here, so this player opens a real device, and with no usable driver
    // that device is the null output.
    MusicPlayer player;
    const bool initialised = player.init(true, kFrequency, nullptr);
    if (driver) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_TRUE(initialised);
    EXPECT_EQ(player.audio().device(), AudioSystem::kNullDevice);

    uint32_t size = 0;
    uint8_t* buffer = extractedModule(size);
    ASSERT_TRUE(player.loadModule(buffer, size, 0));
    player.play();
    int left = 0;
    int right = 0;
    // The null output fills the levels from its own thread, so the test polls every 10 ms and
    // gives up after 5 seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (left == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        player.getLevels(&left, &right);
    }
    EXPECT_GT(left, 0) << "the music plays through the null output";
    EXPECT_EQ(left, right) << "a centred channel";

    player.stop();
    EXPECT_FALSE(player.audio().started());
    // stop halts the device but leaves playing at 1, and afterwards the levels read zero.
    EXPECT_EQ(player.playing, 1) << "playing stays set";
    player.getLevels(&left, &right);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(player.shutdown());
    EXPECT_FALSE(player.audio().initialised());
}

// Opened on a worker while the entry prefetch's own worker races it for the same entry, the
// soundtrack plays sample for sample as the one the player extracts and opens itself.
TEST_F(MusicPlayerTest, ASoundtrackOpenedAheadPlaysAsOneLoadedInPlace)
{
    if (musicImage().size == 0) {
        GTEST_SKIP() << "this build embeds no music image";
    }
    constexpr size_t kSecond = kFrequency;
    // Both loads run through these same steps. A fresh player's first module is expected to get
    // handle 1.
    const auto play = [&](bool (*load)(MusicPlayer&)) {
        MusicPlayer player(true);
        EXPECT_TRUE(player.init(true, kFrequency, nullptr));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(load(player));
        player.play();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "marker 1\nPlaying MP3 1\n");
        Samples samples(2 * kSecond);
        player.audio().pull(samples.data(), kSecond);
        return samples;
    };
    const Samples inPlace = play([](MusicPlayer& p) { return p.load(musicImage(), "g.it", 0); });
    const Samples ahead = play([](MusicPlayer& p) {
        ModuleLoader loader(musicImage(), "g.it");
        return p.load(loader.take(), 0);
    });
    // The in-place result must not be entirely zeros, or two silent results would compare equal
    // and prove nothing.
    EXPECT_NE(std::count(inPlace.begin(), inPlace.end(), int16_t{0}), static_cast<ptrdiff_t>(inPlace.size()));
    EXPECT_EQ(ahead, inPlace);
}

TEST_F(MusicPlayerTest, LoadsTheSoundtrackFromTheMusicImage)
{
    if (musicImage().size == 0) {
        GTEST_SKIP() << "this build embeds no music image";
    }
    MusicPlayer player(true);
    ASSERT_TRUE(player.init(true, kFrequency, nullptr));
    EXPECT_TRUE(player.load(musicImage(), "g.it", 0));
    EXPECT_NE(player.music, 0u);
}

} // namespace
} // namespace tovnik
