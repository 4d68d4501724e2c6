#pragma once
// Measures of rendered stereo audio (samples as floats, full scale 1.0): loudness after the
// broadcast K-weighting (gated integrated loudness in LUFS, loudness range in LU), true peak in
// dBTP from 4× oversampling, and band-passed copies for band energies (dB of full scale).
#include <cstddef>
#include <vector>

namespace tovnik::soundtrack {

using Samples = std::vector<float>;

class Loudness {
public:
    Loudness(const Samples& left, const Samples& right, int rate);
    // Gated integrated loudness of [from, to) seconds; -999 for silence.
    double integrated(double from, double to) const;
    // Loudness range of [from, to): the 10th to 95th percentile of gated 3-s loudness.
    double range(double from, double to) const;

private:
    std::vector<double> blocks_; // mean square of the K-weighted channels, summed, per 100 ms
};

// The highest peak between samples, in dB of full scale, from 4× oversampling.
double truePeakDb(const Samples& channel);

// The signal through a 4th-order band-pass from `low` to `high` Hz (0 for no high-pass).
Samples bandPass(const Samples& in, double low, double high, int rate);

// Mean square of [from, to) samples, in dB of full scale (-999 for silence).
double powerDb(const Samples& s, size_t from, size_t to);

} // namespace tovnik::soundtrack
