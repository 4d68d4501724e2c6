#pragma once
// Measures frame time in samples of five frames and sets the step the show clock advances by on
// each frame of the next sample, in hundredths of a second; 0 until the first sample completes.
// The step is the sample's average frame time plus whatever the show clock still owes real time
// (the frames it stood still at the start, or a sample that ran slower than the one before),
// spread over the next sample, so that each frame draws the moment half a frame after it starts:
// the middle of its time on screen, on the clock the music started on.
#include <cstdint>

namespace tovnik {

struct FrameClock {
    unsigned int framesPerSample = 5;
    unsigned int frameCount = 0;
    uint32_t sampleStartMs = 0;
    float frameStep = 0.0f;
    // Real time measured since start, and show time given out in steps since start, both in
    // hundredths of a second.
    double measured = 0.0;
    double given = 0.0;
    // The average frame time of the sample before the last, in hundredths; 0 before it exists.
    double previousAverageStep = 0.0;

    void start(uint32_t nowMs);
    // Counts one drawn frame, which advanced the show clock by frameStep. At the end of a sample
    // takes the elapsed time (a 32-bit unsigned difference, so a wrap of the counter inside a
    // sample still gives the true elapsed time) and sets the step of the next sample so that its
    // last frame draws half a frame after it is due to start, at the frame rate of the quicker of
    // the last two samples.
    void frameDrawn(uint32_t nowMs);
};

} // namespace tovnik
