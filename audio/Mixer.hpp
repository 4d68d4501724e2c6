#pragma once
// One Impulse Tracker module, decoded by libopenmpt into interleaved signed 16-bit stereo at the
// output frequency, with its prebuffer, its DSP callbacks and its output level. An output calls
// render() on its own thread; everything else is called from the main thread. One mutex keeps the
// two apart, so a DSP callback is never running once removeDSP has returned.
#include "audio/LevelMeter.hpp"
#include "audio/OpenedModule.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct openmpt_module;

namespace tovnik {

// A DSP callback: DSP handle, module handle, interleaved 16-bit stereo samples (left first), their
// length in bytes (a multiple of 4) and the user value given when it was attached.
using DSPProc = void (*)(uint32_t dsp, uint32_t module, void* buffer, uint32_t length, void* user);

class Mixer {
public:
    static constexpr int kPrebufferMs = 100;
    static constexpr size_t kMaxDSPs = 8;
    static constexpr uint32_t kLoop = 1u; // load flag: the module repeats forever

    explicit Mixer(int frequency);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Takes a copy of the module's bytes and replaces any module loaded before. Returns its
    // handle, or 0 when the bytes are not a module libopenmpt can play.
    uint32_t load(const void* data, size_t size, uint32_t flags);
    // The same for a module opened ahead; 0 for an empty one.
    uint32_t load(OpenedModule module, uint32_t flags);
    // Decodes the first kPrebufferMs of the module ahead of play.
    bool prebuffer(uint32_t module);
    bool play(uint32_t module);
    // Moves the module to `seconds` from its start and decodes the prebuffer from there; the level
    // reads as it would have just before that point. False for an unknown module.
    bool seek(uint32_t module, double seconds);
    bool isPlaying(uint32_t module) const;
    uint32_t level(uint32_t module) const;
    // Returns the DSP handle, or 0 when the module is unknown or every slot is taken.
    uint32_t addDSP(uint32_t module, DSPProc proc, void* user);
    bool removeDSP(uint32_t module, uint32_t dsp);

    // Output side: fills `frames` stereo frames (silence where no module plays), runs the DSP
    // callbacks over them and measures the level.
    void render(int16_t* samples, size_t frames);

private:
    struct DSP {
        uint32_t handle = 0;
        DSPProc proc = nullptr;
        void* user = nullptr;
    };
    size_t decode(int16_t* samples, size_t frames);
    void unload();

    const int frequency_;
    mutable std::mutex mutex_;
    openmpt_module* module_ = nullptr;
    uint32_t moduleHandle_ = 0;
    uint32_t lastHandle_ = 0;
    bool playing_ = false;
    std::vector<int16_t> prebuffer_; // room for kPrebufferMs, allocated at load
    size_t prebufferFrames_ = 0;     // frames decoded into it
    size_t prebufferRead_ = 0;       // of those, frames already played
    std::array<DSP, kMaxDSPs> dsps_{};
    LevelMeter meter_;
    std::atomic<uint32_t> level_{0};
};

} // namespace tovnik
