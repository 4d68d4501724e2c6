#pragma once
// The show's soundtrack: plays an Impulse Tracker module from an archive image through the audio
// layer, reports the output level of each channel (0..128) once per frame, switches the
// noise effect on the output and stops at the end. Called from the main thread only; the noise
// effect runs on the audio thread with a random generator of its own.
#include "audio/AudioSystem.hpp"
#include "audio/OpenedModule.hpp"
#include "base/Random.hpp"

#include <atomic>
#include <cstdint>
#include <optional>

namespace tovnik {

class MusicPlayer {
public:
    static constexpr float kMaxDSPStrength = 1.0f;

    // An offline player renders only when its owner pulls: audio().pull() (capture, tests).
    explicit MusicPlayer(bool offlineOutput = false) : audio_(offlineOutput) {}

    // Opens the default device, or the null output when there is none or the player is muted;
    // then starts the output.
    bool init(bool soundEnabled, int frequency, void* window);
    // Takes the module as the one to play (the show's is opened ahead by a ModuleLoader); nothing is
    // an entry that could not be extracted, an empty module one that is no module.
    bool load(std::optional<OpenedModule> module, uint32_t flags);
    // Before play: the music starts `seconds` in, its level already that of the moment before.
    bool seek(float seconds);
    void play();
    void stop();
    bool shutdown();
    // Left and right output level, 0..128 each; 0 when no music plays.
    void getLevels(int* left, int* right) const;
    // Attaches the noise effect or removes it; the same state again does nothing.
    void setDSP(bool on);
    // The noise effect's strength, read by the audio thread on every block; clamped there to 0..1.
    void setNoiseStrength(float strength) { noise_.strength.store(strength, std::memory_order_relaxed); }
    float noiseStrength() const { return noise_.strength.load(std::memory_order_relaxed); }

    AudioSystem& audio() { return audio_; }

    bool muted = false;     // set before init: the music runs, levels and all, but is not heard
    uint32_t music = 0;     // module handle, 0 when none is loaded
    int playing = 0;        // 1 once play has succeeded
    uint32_t dspHandle = 0; // handle of the attached noise effect, 0 when none
    bool dspEnabled = false;

private:
    static void noiseDSP(uint32_t dsp, uint32_t module, void* buffer, uint32_t length, void* user);

    // What the noise effect reads on the audio thread: a generator of its own, so the show's
    // sequence stays exact, and the strength the main thread sets.
    struct NoiseState {
        RandomGenerator random;
        std::atomic<float> strength{0.0f};
    };

    AudioSystem audio_;
    NoiseState noise_;
};

} // namespace tovnik
