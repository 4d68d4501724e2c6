#pragma once
// Deterministic value noise for the generated pictures: an integer hash of the lattice point and a
// seed, smoothly interpolated. Coordinates are in lattice cells; `period` (in cells, > 0) makes the
// noise wrap so that pictures tile. Results lie in 0..1.
#include <cstdint>

namespace tovnik::texturegen {

class Noise {
public:
    explicit Noise(uint32_t seed) : seed_(seed) {}

    // Hash of one lattice point, 0..1.
    float lattice(int x, int y) const;
    float value(float x, float y, int period) const;
    // Sum of `octaves` layers, each of twice the frequency and half the weight of the one before,
    // normalised back to 0..1.
    float fractal(float x, float y, int period, int octaves) const;

private:
    uint32_t seed_;
};

} // namespace tovnik::texturegen
