#pragma once
// The music's noise effect: mixes pseudo-random noise into interleaved signed 16-bit stereo output.
// One random value r (0..32767) per stereo frame serves both samples; for each sample x,
// s = the low 16 bits of (r - x) * x read as signed, and the new sample is the low 16 bits of
// (x - s) * strength + x, computed in single precision and truncated toward zero: no clipping, a
// result outside the 16-bit range wraps. Strength 0 leaves every sample as it is.
#include "base/Random.hpp"

#include <cstddef>
#include <cstdint>

namespace tovnik {

int16_t noiseSample(int r, int16_t x, float strength);

// Applies the effect to `length` bytes (whole 4-byte frames) of `samples`, front to back.
void applyNoise(int16_t* samples, size_t length, float strength, RandomGenerator& random);

} // namespace tovnik
