#pragma once
// Measures frame time in samples of five frames. frameStep is the averaged duration of one frame
// in hundredths of a second, 0 until the first sample completes; the show clock advances by it.
#include <cstdint>

namespace tovnik {

struct FrameClock {
    unsigned int framesPerSample = 5;
    unsigned int frameCount = 0;
    uint32_t sampleStartMs = 0;
    float frameStep = 0.0f;

    void start(uint32_t nowMs);
    // Counts one drawn frame; at the end of a sample takes the elapsed time (a 32-bit unsigned
    // difference, so a wrap of the counter inside a sample still gives the true elapsed time).
    void frameDrawn(uint32_t nowMs);
};

} // namespace tovnik
