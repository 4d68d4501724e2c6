#pragma once
// The output level: per channel, the peak absolute sample of the most recent 20 ms of interleaved
// signed 16-bit stereo output, scaled to 0..128 (32767 -> 128). packed() puts the left level in
// the low 16 bits and the right level in the high 16 bits.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovnik {

class LevelMeter {
public:
    static constexpr int kWindowMs = 20;
    static constexpr int kFullScale = 128;

    explicit LevelMeter(int frequency);

    // Takes the next `frames` stereo frames of output.
    void add(const int16_t* samples, size_t frames);
    // Forgets all output: the level reads 0 until new output arrives.
    void clear();
    uint32_t packed() const;

    static int scale(int peak) { return peak * kFullScale / 32767; }
    static uint32_t pack(int left, int right)
    {
        return static_cast<uint32_t>(left) | static_cast<uint32_t>(right) << 16;
    }

private:
    // Absolute sample values of the window, left and right interleaved, oldest at `next_`.
    std::vector<uint16_t> window_;
    size_t next_ = 0;
};

} // namespace tovnik
