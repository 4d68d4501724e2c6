#include "show/FrameClock.hpp"

namespace tovnik {

void FrameClock::start(uint32_t nowMs)
{
    frameCount = 0;
    framesPerSample = 5;
    frameStep = 0.0f;
    sampleStartMs = nowMs;
}

void FrameClock::frameDrawn(uint32_t nowMs)
{
    ++frameCount;
    if (frameCount >= framesPerSample) {
        const uint32_t elapsedMs = nowMs - sampleStartMs;
        frameStep = static_cast<float>(elapsedMs * 0.1 / framesPerSample);
        sampleStartMs = nowMs;
        frameCount = 0;
    }
}

} // namespace tovnik
