#include "show/FrameClock.hpp"

namespace tovnik {

void FrameClock::start(uint32_t nowMs)
{
    frameCount = 0;
    framesPerSample = 5;
    frameStep = 0.0f;
    sampleStartMs = nowMs;
    measured = 0.0;
    given = 0.0;
    previousAverageStep = 0.0;
}

void FrameClock::frameDrawn(uint32_t nowMs)
{
    given += frameStep;
    ++frameCount;
    if (frameCount >= framesPerSample) {
        const uint32_t elapsedMs = nowMs - sampleStartMs;
        const double averageStep = elapsedMs * 0.1 / framesPerSample;
        measured += elapsedMs * 0.1;
        // The next frame starts now; the sample's last frame starts framesPerSample - 1 frames
        // later and is on screen for one frame from then. The frames ahead are taken to be as
        // short as the shorter of the last two samples' frames, so that one stalled frame is
        // caught up without running the clock ahead.
        const double frameAhead =
            previousAverageStep > 0.0 && previousAverageStep < averageStep ? previousAverageStep : averageStep;
        previousAverageStep = averageStep;
        const double lastFrameMiddle = measured + (framesPerSample - 0.5) * frameAhead;
        const double step = (lastFrameMiddle - given) / framesPerSample;
        // A clock ahead of real time stands still until real time catches up; it never runs back.
        frameStep = static_cast<float>(step > 0.0 ? step : 0.0);
        sampleStartMs = nowMs;
        frameCount = 0;
    }
}

} // namespace tovnik
