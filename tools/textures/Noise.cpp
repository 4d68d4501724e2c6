/*
 * Value noise: each integer lattice point is hashed with the seed to a value in 0..1, and value
 * interpolates the four corners of a cell with smoothstep weights. Lattice indices are wrapped by
 * the period before hashing, so the noise repeats every period cells. fractal sums octaves while
 * doubling both the coordinates and the period, so every octave repeats at the same distance.
 */
#include "tools/textures/Noise.hpp"

#include <cmath>

namespace tovnik::texturegen {

namespace {

constexpr float kHashScale = 1.0f / 16777215.0f; // 24 bits of the hash

uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

int wrap(int v, int period)
{
    // C++ % keeps the sign of v, so negatives are shifted up: wrap(-1, 8) gives 7.
    const int r = v % period;
    return r < 0 ? r + period : r;
}

// The smoothstep weight has zero slope at 0 and 1, so no creases show at cell edges.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

} // namespace

float Noise::lattice(int x, int y) const
{
    const uint32_t h = hash(static_cast<uint32_t>(x) * 0x9E3779B1u ^ hash(static_cast<uint32_t>(y) ^ seed_));
    // The top 24 bits are scaled so that the largest, 0xFFFFFF, maps to exactly 1.
    return static_cast<float>(h >> 8) * kHashScale;
}

float Noise::value(float x, float y, int period) const
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float tx = smooth(x - fx);
    const float ty = smooth(y - fy);
    const int ax = wrap(x0, period);
    const int bx = wrap(x0 + 1, period);
    const int ay = wrap(y0, period);
    const int by = wrap(y0 + 1, period);
    const float top = lattice(ax, ay) + (lattice(bx, ay) - lattice(ax, ay)) * tx;
    const float bottom = lattice(ax, by) + (lattice(bx, by) - lattice(ax, by)) * tx;
    return top + (bottom - top) * ty;
}

float Noise::fractal(float x, float y, int period, int octaves) const
{
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += value(x, y, period) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        // Doubling the period with the coordinates keeps the wrap at the same place in the
        // caller's units.
        period *= 2;
        weight *= 0.5f;
    }
    // Dividing by the summed weights (1 + 0.5 + 0.25 = 1.75 for three octaves) keeps the result in
    // 0..1.
    return sum / total;
}

} // namespace tovnik::texturegen
