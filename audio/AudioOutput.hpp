#pragma once
// Where the mixed samples go: an SDL2 device, the null output (no sound, real-time pace) or the
// offline output (rendered only when its owner pulls). An output is open from construction to
// destruction; start() and stop() run and pause it. Real-time outputs render on their own thread.
#include "audio/Mixer.hpp"

#include <cstddef>
#include <cstdint>

namespace tovnik {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Offline output only: renders the next `frames` stereo frames into `samples` (silence while
    // stopped) and returns true. Real-time outputs return false and leave `samples` alone.
    virtual bool pull(int16_t* samples, size_t frames) = 0;
};

} // namespace tovnik
