/*
 * Computes loudness, true peak, band-passed copies and band power of float audio. Each channel is
 * K-weighted (a high shelf, then a high-pass) and squared, and the constructor sums both channels
 * into non-overlapping 100-ms block means. integrated and range build overlapping 400-ms or 3-s
 * windows over a span of those blocks and gate them twice: first at -70 LUFS, then relative to the
 * mean of what passed. truePeakDb interpolates three extra points between samples with a windowed
 * sinc, bandPass chains Butterworth biquads, and powerDb averages the squares of a sample range.
 */
#include "tools/soundtrack/AudioMeasure.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovnik::soundtrack {

namespace {

// Returned instead of the logarithm of zero, so callers get a finite number far below any measured
// level.
constexpr double kSilenceDb = -999;
constexpr double kBlockSeconds = 0.1;
constexpr size_t kMomentaryBlocks = 4;  // 400 ms
constexpr size_t kShortTermBlocks = 30; // 3 s
// The absolute gate is in LUFS; the two relative gates are LU below the first-pass mean.
constexpr double kAbsoluteGate = -70;
constexpr double kIntegratedGate = -10;
constexpr double kRangeGate = -20;
constexpr int kOversampling = 4;
constexpr int kTapsPerPhase = 24;

// A filter's state decaying through silence turns subnormal, which the processor computes many
// times slower; far under any audible level, it is zero.
double flushed(double v) { return std::abs(v) < 1e-30 ? 0.0 : v; }

// Second-order section in transposed direct form II. The constructor divides every coefficient by
// a0, so run needs no division and a0 is not stored.
class Biquad {
public:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0)
    {
    }
    double run(double x)
    {
        // The output needs only this input and z1_; z1_ and z2_ then carry this sample's terms
        // into the next two outputs.
        const double y = b0_ * x + z1_;
        z1_ = flushed(b1_ * x - a1_ * y + z2_);
        z2_ = flushed(b2_ * x - a2_ * y);
        return y;
    }

private:
    double b0_, b1_, b2_, a1_, a2_;
    double z1_ = 0, z2_ = 0;
};

// Terms shared by the high-pass and low-pass designs: w is the corner in radians per sample, and
// alpha sets the sharpness through q. Example: 1000 Hz at 48000 gives w ≈ 0.1309.
struct Corner {
    double cosine, alpha;
    Corner(double frequency, double q, int rate)
    {
        const double w = 2 * std::numbers::pi * frequency / rate;
        cosine = std::cos(w);
        alpha = std::sin(w) / (2 * q);
    }
};

Biquad highPass(double frequency, double q, int rate)
{
    const Corner c(frequency, q, rate);
    // Arguments are in the Biquad constructor's order: b0, b1, b2, a0, a1, a2.
    return {(1 + c.cosine) / 2, -(1 + c.cosine), (1 + c.cosine) / 2, 1 + c.alpha, -2 * c.cosine, 1 - c.alpha};
}

Biquad lowPass(double frequency, double q, int rate)
{
    const Corner c(frequency, q, rate);
    return {(1 - c.cosine) / 2, 1 - c.cosine, (1 - c.cosine) / 2, 1 + c.alpha, -2 * c.cosine, 1 - c.alpha};
}

// The K-weighting, designed for any rate from the analogue prototype of the 48-kHz filters:
// a +4 dB shelf above about 1.7 kHz, then a high-pass near 38 Hz.
std::vector<double> kWeightedSquares(const Samples& in, int rate)
{
    constexpr double kShelfHz = 1681.974450955533, kShelfDb = 3.999843853973347, kShelfQ = 0.7071752369554196;
    constexpr double kShelfBandExponent = 0.4996667741545416;
    constexpr double kLowHz = 38.13547087602444, kLowQ = 0.5003270373238773;
    // Prewarped bilinear transform: k maps the analogue corner to this rate, so the shelf keeps
    // its corner whatever the rate.
    double k = std::tan(std::numbers::pi * kShelfHz / rate);
    const double high = std::pow(10, kShelfDb / 20), band = std::pow(high, kShelfBandExponent);
    double a0 = 1 + k / kShelfQ + k * k;
    // The terms are already divided by a0 here, so the constructor gets 1 as its a0.
    Biquad shelf((high + band * k / kShelfQ + k * k) / a0, 2 * (k * k - high) / a0,
                 (high - band * k / kShelfQ + k * k) / a0, 1, 2 * (k * k - 1) / a0, (1 - k / kShelfQ + k * k) / a0);
    k = std::tan(std::numbers::pi * kLowHz / rate);
    a0 = 1 + k / kLowQ + k * k;
    // The numerator stays 1, -2, 1; only the poles depend on the rate.
    Biquad low(1, -2, 1, 1, 2 * (k * k - 1) / a0, (1 - k / kLowQ + k * k) / a0);
    std::vector<double> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Shelf first, then high-pass. Squares are kept per sample so the constructor can average
        // them in blocks.
        const double y = low.run(shelf.run(in[i]));
        out[i] = y * y;
    }
    return out;
}

// Zero mean square maps to kSilenceDb rather than minus infinity.
double toLufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : kSilenceDb; }

// Mean squares of windows of `span` blocks, one starting at every block in [first, last).
std::vector<double> windows(const std::vector<double>& blocks, size_t first, size_t last, size_t span)
{
    std::vector<double> out;
    // Windows step by one block, so 400-ms windows overlap by three quarters. Example: first 0,
    // last 10, span 4 gives 7 windows; a span longer than the range gives none.
    for (size_t b = first; b + span <= last; ++b) {
        double sum = 0;
        for (size_t i = b; i < b + span; ++i) {
            sum += blocks[i];
        }
        out.push_back(sum / static_cast<double>(span));
    }
    return out;
}

// The mean of the windows above the absolute gate and above the relative gate under that
// mean; `gate` receives the relative gate in LUFS.
double gatedMean(const std::vector<double>& windows, double relativeGate, double& gate)
{
    double sum = 0;
    size_t count = 0;
    for (double w : windows) {
        if (toLufs(w) > kAbsoluteGate) {
            sum += w;
            ++count;
        }
    }
    // If no window clears -70 LUFS, the result is 0 (silence after toLufs) and gate is left
    // untouched.
    if (count == 0) {
        return 0;
    }
    // Example: a first-pass mean of -20 LUFS with relativeGate -10 sets gate to -30 LUFS.
    gate = toLufs(sum / static_cast<double>(count)) + relativeGate;
    sum = 0;
    count = 0;
    for (double w : windows) {
        if (toLufs(w) > gate) {
            sum += w;
            ++count;
        }
    }
    return count ? sum / static_cast<double>(count) : 0;
}

} // namespace

// Right is indexed over left's length, so it must have at least as many samples. At 44100 Hz a
// block is 4410 samples; a trailing partial block is dropped.
Loudness::Loudness(const Samples& left, const Samples& right, int rate)
{
    const std::vector<double> l = kWeightedSquares(left, rate);
    const std::vector<double> r = kWeightedSquares(right, rate);
    const size_t block = static_cast<size_t>(kBlockSeconds * rate);
    for (size_t at = 0; at + block <= l.size(); at += block) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i) {
            sum += l[i] + r[i];
        }
        blocks_.push_back(sum / static_cast<double>(block));
    }
}

double Loudness::integrated(double from, double to) const
{
    // Seconds round to the nearest block. A `to` past the end is cut to the blocks measured.
    const size_t first = static_cast<size_t>(std::lround(from / kBlockSeconds));
    const size_t last = std::min(blocks_.size(), static_cast<size_t>(std::lround(to / kBlockSeconds)));
    double gate = 0;
    // Only the gated mean is used here; the gate value is discarded.
    return toLufs(gatedMean(windows(blocks_, first, last, kMomentaryBlocks), kIntegratedGate, gate));
}

double Loudness::range(double from, double to) const
{
    const size_t first = static_cast<size_t>(std::lround(from / kBlockSeconds));
    const size_t last = std::min(blocks_.size(), static_cast<size_t>(std::lround(to / kBlockSeconds)));
    const std::vector<double> shortTerm = windows(blocks_, first, last, kShortTermBlocks);
    // Pre-set so that the filter below falls back to the absolute gate when gatedMean finds no
    // window above it.
    double gate = kAbsoluteGate;
    gatedMean(shortTerm, kRangeGate, gate);
    std::vector<double> kept;
    for (double w : shortTerm) {
        if (toLufs(w) > gate && toLufs(w) > kAbsoluteGate) {
            kept.push_back(toLufs(w));
        }
    }
    // Fewer than two kept windows give no spread, so the range is 0.
    if (kept.size() < 2) {
        return 0;
    }
    std::sort(kept.begin(), kept.end());
    const auto at = [&](double p) {
        // Nearest-rank percentile on the sorted list. Example: 21 windows pick indices lround(0.95
        // × 20) = 19 and lround(0.10 × 20) = 2.
        return kept[static_cast<size_t>(std::lround(p * static_cast<double>(kept.size() - 1)))];
    };
    return at(0.95) - at(0.10);
}

double truePeakDb(const Samples& channel)
{
    // Values between samples from a Hann-windowed sinc over kTapsPerPhase neighbours:
    // weights[p][j] weighs sample i + j - half for the point p/4 of a sample after sample i.
    constexpr int kHalf = kTapsPerPhase / 2;
    // Row 0 is the sample itself and goes unused. Rows 1..3 give the points a quarter, a half and
    // three quarters of a sample on.
    double weights[kOversampling][kTapsPerPhase];
    for (int p = 0; p < kOversampling; ++p) {
        for (int j = 0; j < kTapsPerPhase; ++j) {
            // d is the distance from the interpolated point to the tap's sample. It stays under
            // 12.75, so the Hann factor, which reaches zero at kHalf + 1 = 13, keeps every tap
            // above zero.
            const double d = static_cast<double>(p) / kOversampling - (j - kHalf);
            const double sinc = d == 0 ? 1 : std::sin(std::numbers::pi * d) / (std::numbers::pi * d);
            weights[p][j] = sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * d / (kHalf + 1)));
        }
    }
    double peak = 0;
    const long n = static_cast<long>(channel.size());
    for (long i = 0; i < n; ++i) {
        peak = std::max(peak, static_cast<double>(std::abs(channel[static_cast<size_t>(i)])));
        for (int p = 1; p < kOversampling; ++p) {
            double sum = 0;
            for (int j = 0; j < kTapsPerPhase; ++j) {
                // Taps before the start or past the end count as zero.
                const long at = i + j - kHalf;
                if (at >= 0 && at < n) {
                    sum += weights[p][j] * channel[static_cast<size_t>(at)];
                }
            }
            peak = std::max(peak, std::abs(sum));
        }
    }
    return peak > 0 ? 20 * std::log10(peak) : kSilenceDb;
}

Samples bandPass(const Samples& in, double low, double high, int rate)
{
    // Q values of the two sections of a 4th-order Butterworth, so each side gets two cascaded
    // sections.
    constexpr double kButterworthQ[] = {0.5411961, 1.3065630};
    std::vector<Biquad> stages;
    for (double q : kButterworthQ) {
        // A low of 0 or less skips the high-pass and leaves a low-pass only.
        if (low > 0) {
            stages.push_back(highPass(low, q, rate));
        }
        // The corner is capped at 0.49 of the rate, which keeps w below π.
        stages.push_back(lowPass(std::min(high, rate * 0.49), q, rate));
    }
    Samples out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Filtering runs in double; the result is narrowed to float only on output.
        double x = in[i];
        for (Biquad& stage : stages) {
            x = stage.run(x);
        }
        out[i] = static_cast<float>(x);
    }
    return out;
}

double powerDb(const Samples& s, size_t from, size_t to)
{
    // from at or past the clamped `to` sums nothing and yields kSilenceDb.
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return sum > 0 && to > from ? 10 * std::log10(sum / static_cast<double>(to - from)) : kSilenceDb;
}

} // namespace tovnik::soundtrack
