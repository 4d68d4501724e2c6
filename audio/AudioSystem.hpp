#pragma once
// The audio layer the music player stands on: initialise an output, load an Impulse Tracker module
// from memory, prebuffer, play, stop, free, read the level, attach and remove DSP callbacks.
// Modules are decoded by libopenmpt to interleaved signed 16-bit stereo at the chosen frequency
// (the show uses 44100 Hz). Levels are 0..128 per channel, left in the low 16 bits, right in the
// high 16 bits. Handles are non-zero; 0 means failure. Everything is called from the main thread.
#include "audio/Mixer.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tovnik {

class AudioOutput;

class AudioSystem {
public:
    static constexpr int kDefaultDevice = -1; // SDL's default audio device
    static constexpr int kNullDevice = -2;    // no sound; samples are consumed at the real-time pace
    static constexpr int kMinFrequency = 8000;
    static constexpr int kMaxFrequency = 192000;
    static constexpr uint32_t kLoop = Mixer::kLoop;

    // An offline system has only the offline output: whichever device init asks for, samples are
    // rendered only when the owner pulls them.
    explicit AudioSystem(bool offline = false);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the output. Asking again for the device already open succeeds and changes nothing;
    // asking for another fails. `window` is the window the sound belongs to (SDL needs none).
    bool init(int device, int frequency, void* window);
    // Runs and pauses the output. A stopped output renders nothing and its level reads 0.
    bool start();
    bool stop();
    // Closes the output and releases the module; init may follow again.
    void free();

    // Copies the module; replaces any module loaded before (its handle goes stale). Returns the
    // module's handle, or 0 when not initialised or the bytes are no playable module.
    uint32_t loadModule(const void* data, size_t size, uint32_t flags);
    // The same for a module opened ahead, which is dropped when not initialised.
    uint32_t loadModule(OpenedModule module, uint32_t flags);
    bool prebuffer(uint32_t module);
    bool play(uint32_t module);
    // Moves the module to `seconds` from its start (see Mixer::seek).
    bool seek(uint32_t module, double seconds);
    // The packed level of the output while it runs; 0 for a stopped output or an unknown handle.
    uint32_t level(uint32_t module) const;
    // The callback sees every block of the module's output before it is heard.
    uint32_t setDSP(uint32_t module, DSPProc proc, void* user);
    bool removeDSP(uint32_t module, uint32_t dsp);

    // Offline output: the next `frames` stereo frames (2 samples each); false, with `samples` left
    // alone, on any other output.
    bool pull(int16_t* samples, size_t frames);

    bool initialised() const { return output_ != nullptr; }
    bool started() const { return started_; }
    bool isPlaying(uint32_t module) const { return mixer_ && mixer_->isPlaying(module); }
    int device() const { return device_; }

private:
    const bool offline_;
    int device_ = 0;
    int frequency_ = 0;
    bool started_ = false;
    std::unique_ptr<Mixer> mixer_; // declared before the output: the output goes first
    std::unique_ptr<AudioOutput> output_;
};

} // namespace tovnik
