/*
 * Keeps a ring of absolute sample values one window long and reports the peak of each channel over
 * it.
 */
#include "audio/LevelMeter.hpp"

#include <algorithm>
#include <cstdlib>

namespace tovnik {

// The window holds two slots per frame; 44100 Hz gives 882 frames, or 1764 slots. The max keeps at
// least one frame at rates under 50 Hz.
LevelMeter::LevelMeter(int frequency) : window_(static_cast<size_t>(std::max(1, frequency * kWindowMs / 1000)) * 2, 0)
{
}

void LevelMeter::add(const int16_t* samples, size_t frames)
{
    const size_t windowFrames = window_.size() / 2;
    // Only the last window's worth of the new output can matter.
    if (frames > windowFrames) {
        samples += (frames - windowFrames) * 2;
        frames = windowFrames;
    }
    for (size_t i = 0; i < frames * 2; ++i) {
        // The abs of -32768 is 32768, which still fits a uint16_t and scales to 128.
        window_[next_] = static_cast<uint16_t>(std::abs(static_cast<int>(samples[i])));
        next_ = next_ + 1 == window_.size() ? 0 : next_ + 1;
    }
}

void LevelMeter::clear()
{
    std::fill(window_.begin(), window_.end(), 0);
    next_ = 0;
}

uint32_t LevelMeter::packed() const
{
    int left = 0;
    int right = 0;
    for (size_t i = 0; i < window_.size(); i += 2) {
        left = std::max(left, static_cast<int>(window_[i]));
        right = std::max(right, static_cast<int>(window_[i + 1]));
    }
    return pack(scale(left), scale(right));
}

} // namespace tovnik
