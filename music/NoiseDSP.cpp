/*
 * Implements the noise formula declared in the header. applyNoise walks whole stereo frames and
 * draws one random value per frame for both samples, so the generator's sequence advances exactly
 * once per frame.
 */
#include "music/NoiseDSP.hpp"

namespace tovnik {
namespace {

constexpr size_t kBytesPerFrame = 4;

int16_t low16(int64_t value)
{
    // Masking through unsigned types keeps the conversion well-defined: values above 32767 wrap to
    // negative int16.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}

} // namespace

int16_t noiseSample(int r, int16_t x, float strength)
{
    // The product is taken in 64 bits. The largest, (32767 + 32768) * 32768, would overflow int.
    const int s = low16(static_cast<int64_t>(r - x) * x);
    const float y = static_cast<float>(x - s) * strength + static_cast<float>(x);
    return low16(static_cast<int64_t>(y));
}

void applyNoise(int16_t* samples, size_t length, float strength, RandomGenerator& random)
{
    // A trailing partial frame is left untouched. For example, length 10 gives 2 frames, and bytes
    // 8 and 9 are skipped.
    const size_t frames = length / kBytesPerFrame;
    for (size_t frame = 0; frame < frames; ++frame) {
        const int r = random.next();
        samples[2 * frame] = noiseSample(r, samples[2 * frame], strength);
        samples[2 * frame + 1] = noiseSample(r, samples[2 * frame + 1], strength);
    }
}

} // namespace tovnik
