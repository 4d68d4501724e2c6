/*
 * Drives the soundtrack through AudioSystem. The calls run in this order: init opens a device and
 * starts output; load turns a module into a handle; seek, if used, comes before play; stop or
 * shutdown comes last. setDSP attaches noiseDSP with noise_ as its user pointer. The audio thread
 * then clamps the strength and hands each block to applyNoise.
 */
#include "music/MusicPlayer.hpp"

#include "base/Trace.hpp"
#include "music/NoiseDSP.hpp"

#include <cassert>
#include <cstdio>
#include <optional>
#include <utility>

namespace tovnik {
namespace {

// The level word carries the left level in its low 16 bits and the right in its high 16. For
// example, 0x00400080 gives left 128 and right 64.
constexpr uint32_t kLevelMask = 0xFFFFu;
constexpr int kLevelShift = 16;

} // namespace

bool MusicPlayer::init(bool soundEnabled, int frequency, void* window)
{
    if (soundEnabled) {
        // A muted player, or a failed default device, falls back to the null output.
        if (muted || !audio_.init(AudioSystem::kDefaultDevice, frequency, window)) {
            if (!audio_.init(AudioSystem::kNullDevice, frequency, window)) {
                return false;
            }
            // The fallback is confirmed by asking for the same output again, which succeeds only
            // while that output is the one open.
            if (!audio_.init(AudioSystem::kNullDevice, frequency, window)) {
                return false;
            }
        }
    }
    playing = 0;
    dspHandle = 0;
    dspEnabled = false;
    audio_.start();
    return true;
}

bool MusicPlayer::load(std::optional<OpenedModule> module, uint32_t flags)
{
    if (!module) {
        return false;
    }
    // The module is moved into the audio layer. The handle is 0 when the layer refused it.
    music = audio_.loadModule(std::move(*module), flags);
    audio_.prebuffer(music);
    // The marker line names the handle, 0 for a module the audio layer refused.
    trace("marker %i\n", static_cast<int>(music));
    return music != 0;
}

bool MusicPlayer::seek(float seconds)
{
    // The assert is checked only in debug builds; a release build seeks regardless.
    assert(playing == 0 && "the music is sought before it plays");
    return audio_.seek(music, seconds);
}

void MusicPlayer::play()
{
    if (audio_.play(music)) {
        trace("Playing MP3 %i\n", static_cast<int>(music));
        playing = 1;
    }
}

void MusicPlayer::stop()
{
    // When play never succeeded, stop leaves the output running.
    if (playing) {
        audio_.stop();
    }
}

bool MusicPlayer::shutdown()
{
    audio_.stop();
    audio_.free();
    return true;
}

void MusicPlayer::getLevels(int* left, int* right) const
{
    const uint32_t level = audio_.level(music);
    *left = static_cast<int>(level & kLevelMask);
    *right = static_cast<int>(level >> kLevelShift);
}

void MusicPlayer::setDSP(bool on)
{
    // The guard keeps the effect from being attached twice, and from being removed when none is
    // attached.
    if (on == dspEnabled) {
        return;
    }
    dspEnabled = on;
    if (on) {
        // noise_ is passed as the user pointer. It lives as long as the player.
        dspHandle = audio_.setDSP(music, &MusicPlayer::noiseDSP, &noise_);
    } else {
        audio_.removeDSP(music, dspHandle);
        dspHandle = 0;
    }
}

void MusicPlayer::noiseDSP(uint32_t, uint32_t, void* buffer, uint32_t length, void* user)
{
    auto& noise = *static_cast<NoiseState*>(user);
    float strength = noise.strength.load(std::memory_order_relaxed);
    if (!(strength > 0.0f)) {
        strength = 0.0f; // also a NaN
    } else if (strength > kMaxDSPStrength) {
        strength = kMaxDSPStrength;
    }
    // length is in bytes, as applyNoise expects.
    applyNoise(static_cast<int16_t*>(buffer), length, strength, noise.random);
}

} // namespace tovnik
