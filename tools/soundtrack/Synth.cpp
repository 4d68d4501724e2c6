/*
 * Builds every instrument sample from arithmetic alone. Each voice is computed as a
 * double-precision signal; toSample then scales its peak to kSynthPeak of 16-bit full scale and
 * sets the rate at which note C-5 plays it, and looped marks the voices that loop. The drums run
 * at 44.1 kHz and are finished as one-shots: DC is removed, then a 20 ms fade is applied. The
 * tonal voices each choose their own sample rate, so that a whole number of cycles fills a period
 * or loop, and they read a sine table by integer index. Randomness comes only from Noise with
 * fixed seeds, so repeated runs give identical samples; a score's voice name goes through
 * voiceByName, and synthesise dispatches to the matching generator.
 */
#include "tools/soundtrack/Synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tovnik::soundtrack {

namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kDrumRate = 44100;
constexpr double kMiddleC = 261.6255653; // Hz, sounded by note C-5
// The DC blocker's corner; at 44.1 kHz removeDc's pole is exp(-2π·25/44100) ≈ 0.99644.
constexpr double kDcCutoff = 25;         // Hz, for one-shots
// At 44.1 kHz this is 882 samples.
constexpr double kFadeSeconds = 0.02;    // one-shots end with this fade to silence

using Signal = std::vector<double>;

// xorshift32: the same noise on every run for a given seed.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double next() // uniform in [-1, 1)
    {
        // Three shift-xor steps of xorshift32; dividing the 32-bit state by 2^31 gives [0, 2), and
        // subtracting 1 gives [-1, 1).
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }
    // Maps next() from [-1, 1) onto [0, modulo); the final % modulo keeps the result below modulo
    // even if the product rounds up to it. With modulo 65536, next() = 0 gives 32768.
    uint32_t bits(uint32_t modulo) { return static_cast<uint32_t>((next() + 1) * 0.5 * modulo) % modulo; }

private:
    uint32_t state_;
};

// Zero-delay-feedback state-variable filter: low-, band- and high-pass outputs.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    void tune(double cutoff, double q, double rate)
    {
        // g is the prewarped integrator gain tan(π·fc/fs). Clamping the cutoff to 0.45 of the rate
        // keeps the tangent finite as fc nears Nyquist. k = 1/q is the damping, so a higher q
        // narrows the band-pass.
        g_ = std::tan(std::numbers::pi * std::min(cutoff, rate * 0.45) / rate);
        k_ = 1 / q;
    }
    Out run(double x)
    {
        // Solves the one-sample implicit loop in closed form: the high-pass comes first, then the
        // two integrators give band and low. s1_ and s2_ carry state to the next call, so one Svf
        // must see its samples in order.
        const double high = (x - (k_ + g_) * s1_ - s2_) / (1 + g_ * (k_ + g_));
        const double band = g_ * high + s1_;
        const double low = g_ * band + s2_;
        s1_ = g_ * high + band;
        s2_ = g_ * band + low;
        return {low, band, high};
    }

private:
    // The integrator states start at zero, so a filter's first output is its response from rest.
    double g_ = 0, k_ = 1, s1_ = 0, s2_ = 0;
};

double seconds(size_t n, double rate) { return static_cast<double>(n) / rate; }
// Truncates: 0.5 s at 44100 Hz is 22050 samples.
size_t length(double secondsLong, double rate) { return static_cast<size_t>(secondsLong * rate); }

// One sine cycle spread over `size` entries; entry (cycles × n + phase) mod size is exact.
std::vector<double> sineTable(size_t size)
{
    // Index arithmetic stays in integers, so a partial of k cycles per table reads entry (k·n) mod
    // size and comes back to its start after exactly size samples, with no floating phase drift.
    std::vector<double> table(size);
    for (size_t i = 0; i < size; ++i) {
        table[i] = std::sin(kTau * static_cast<double>(i) / static_cast<double>(size));
    }
    return table;
}

// A two-pole low-pass response at partial h for a cutoff at partial `corner`.
double rolloff(double h, double corner) { return 1 / std::sqrt(1 + std::pow(h / corner, 4)); }

// A loop of `size` samples summing detuned saws: voice v makes cycles[v] whole cycles, so the
// loop closes seamlessly; partials stay below `maxPartialCycles` cycles per loop.
Signal detunedSaws(size_t size, const std::vector<uint32_t>& cycles, const std::vector<double>& gains, double corner,
                   uint32_t maxPartial, uint32_t seed)
{
    // The 1/h amplitudes make each voice a saw. The guard cycles[v]·h < size/2 keeps every partial
    // under the loop's Nyquist; with size 16384 and 195 cycles it allows h up to 42, and
    // maxPartial then caps it. Each partial takes its own start phase from the seeded Noise. The
    // 64-bit product keeps step·n from overflowing.
    const std::vector<double> table = sineTable(size);
    Noise phases(seed);
    Signal out(size, 0.0);
    for (size_t v = 0; v < cycles.size(); ++v) {
        for (uint32_t h = 1; h <= maxPartial && uint64_t{cycles[v]} * h < size / 2; ++h) {
            const double amp = gains[v] * rolloff(h, corner) / h;
            const uint64_t step = uint64_t{cycles[v]} * h;
            const uint64_t phase = phases.bits(static_cast<uint32_t>(size));
            for (size_t n = 0; n < size; ++n) {
                out[n] += amp * table[(step * n + phase) % size];
            }
        }
    }
    return out;
}

void removeDc(Signal& s, double rate)
{
    // One-pole high-pass y[n] = x[n] − x[n−1] + a·y[n−1], run in place from the first sample with
    // zeroed history.
    const double a = std::exp(-kTau * kDcCutoff / rate);
    double previousIn = 0, previousOut = 0;
    for (double& x : s) {
        const double y = x - previousIn + a * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }
}

void fadeOut(Signal& s, double rate)
{
    // Scales the last n samples by a ramp measured from the end: the final sample is multiplied by
    // 0, and the one n−1 from the end by (n−1)/n. n is 882 at 44.1 kHz, or the whole signal if it
    // is shorter.
    const size_t n = std::min(s.size(), length(kFadeSeconds, rate));
    for (size_t i = 0; i < n; ++i) {
        s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
    }
}

// A one-shot: no DC, a fade to silence at the end.
void finishOneShot(Signal& s, double rate)
{
    // DC removal must come before the fade, because a high-pass run after it would leave the last
    // samples off zero.
    removeDc(s, rate);
    fadeOut(s, rate);
}

ItSample toSample(const char* name, const Signal& s, double c5Speed)
{
    double peak = 0;
    for (double x : s) {
        peak = std::max(peak, std::abs(x));
    }
    // The largest absolute value maps to kSynthPeak·32767 ≈ 29490. An all-zero signal gets scale 0
    // and stays silent instead of dividing by zero.
    const double scale = peak > 0 ? kSynthPeak * 32767 / peak : 0;
    ItSample out;
    out.name = name;
    out.pcm.reserve(s.size());
    for (double x : s) {
        out.pcm.push_back(static_cast<int16_t>(std::lround(x * scale)));
    }
    // Rounded to whole hertz: the rate at which note C-5 plays the sample.
    out.c5Speed = static_cast<uint32_t>(std::lround(c5Speed));
    return out;
}

ItSample looped(ItSample sample, size_t begin)
{
    // The loop runs from `begin` to the sample's end, so each generator builds its loop as the
    // tail of its signal.
    sample.loop = true;
    sample.loopBegin = static_cast<uint32_t>(begin);
    sample.loopEnd = static_cast<uint32_t>(sample.pcm.size());
    return sample;
}

ItSample kick()
{
    const size_t n = length(0.5, kDrumRate);
    Signal s(n);
    Noise noise(0x6b1c4);
    Svf clickFilter;
    clickFilter.tune(4000, 0.7, kDrumRate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = seconds(i, kDrumRate);
        // Sweeps from 426 Hz at t = 0 (46 + 130 + 250) down to a 46 Hz tail.
        const double frequency = 46 + 130 * std::exp(-t / 0.03) + 250 * std::exp(-t / 0.004);
        // The phase is accumulated sample by sample, so the changing frequency never makes the
        // waveform jump.
        phase += kTau * frequency / kDrumRate;
        // A 1 ms linear attack softens the onset.
        const double body = std::sin(phase) * std::exp(-t / 0.28) * std::min(1.0, t / 0.001);
        const double click = clickFilter.run(noise.next()).low * std::exp(-t / 0.003);
        // tanh soft-clips the 1.6× drive before normalisation.
        s[i] = std::tanh(1.6 * (body + 0.5 * click));
    }
    finishOneShot(s, kDrumRate);
    return toSample("kick", s, kDrumRate);
}

ItSample snare()
{
    const size_t n = length(0.35, kDrumRate);
    Signal s(n);
    Noise noise(0x5a4e);
    Svf band;
    band.tune(2800, 0.8, kDrumRate);
    double low = 0, high = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = seconds(i, kDrumRate);
        // Both modes start 25 % sharp and settle with a 10 ms time constant; 185 Hz begins at
        // about 231 Hz.
        const double drop = 1 + 0.25 * std::exp(-t / 0.01);
        low += kTau * 185 * drop / kDrumRate;
        high += kTau * 330 * drop / kDrumRate;
        const double tone = 0.6 * std::sin(low) * std::exp(-t / 0.05) + 0.3 * std::sin(high) * std::exp(-t / 0.03);
        const Svf::Out f = band.run(noise.next());
        const double rattle = (f.band + 0.4 * f.high) * std::exp(-t / 0.09);
        s[i] = std::tanh(1.3 * (tone + 0.8 * rattle));
    }
    finishOneShot(s, kDrumRate);
    return toSample("snare", s, kDrumRate);
}

ItSample clap()
{
    const size_t n = length(0.4, kDrumRate);
    Signal s(n);
    Noise noise(0xc1a9);
    Svf band;
    band.tune(1250, 1.6, kDrumRate);
    // Three 5 ms bursts, 11 and 23 ms apart, then a 110 ms tail from 34 ms on. Where bursts
    // overlap, the envelope is capped at 1.2.
    const std::array<double, 3> bursts = {0.0, 0.011, 0.023};
    constexpr double kTail = 0.034;
    for (size_t i = 0; i < n; ++i) {
        const double t = seconds(i, kDrumRate);
        double env = t >= kTail ? std::exp(-(t - kTail) / 0.11) : 0;
        for (double b : bursts) {
            env += t >= b ? std::exp(-(t - b) / 0.005) : 0;
        }
        const Svf::Out f = band.run(noise.next());
        s[i] = (f.band + 0.2 * f.high) * std::min(env, 1.2);
    }
    finishOneShot(s, kDrumRate);
    return toSample("clap", s, kDrumRate);
}

// Six square partials (odd harmonics below Nyquist only) at inharmonic ratios, high-passed,
// with high-passed noise on top.
ItSample hat(const char* name, double decay, double secondsLong)
{
    constexpr std::array<double, 6> kPartials = {317, 465, 540, 712, 838, 1020};
    const size_t n = length(secondsLong, kDrumRate);
    Signal metal(n, 0.0);
    for (double f : kPartials) {
        // Odd harmonics at 1/h make each partial a square. Each stops below 22.05 kHz: 317 Hz runs
        // to h = 69 (21 873 Hz).
        for (int h = 1; f * h < kDrumRate / 2; h += 2) {
            const double step = kTau * f * h / kDrumRate;
            for (size_t i = 0; i < n; ++i) {
                metal[i] += std::sin(step * static_cast<double>(i)) / h;
            }
        }
    }
    Signal s(n);
    Noise noise(0x4a7);
    Svf metalFilter, noiseFilter;
    metalFilter.tune(7500, 0.9, kDrumRate);
    noiseFilter.tune(9000, 0.7, kDrumRate);
    for (size_t i = 0; i < n; ++i) {
        const double t = seconds(i, kDrumRate);
        const double x = 0.5 * metalFilter.run(metal[i] * 0.2).high + 0.6 * noiseFilter.run(noise.next()).high;
        // Both layers are high-passed (7.5 and 9 kHz) and mixed. The 0.5 ms ramp keeps the onset
        // from clicking.
        s[i] = x * std::exp(-t / decay) * std::min(1.0, t / 0.0005);
    }
    finishOneShot(s, kDrumRate);
    return toSample(name, s, kDrumRate);
}

// Saw and square blend at home note C-3 (65.4 Hz), 512 samples a cycle. The low-pass opens
// on the attack and settles; the last cycles, where it is still, form the loop.
ItSample bass()
{
    constexpr size_t kPeriod = 512;
    constexpr size_t kCycles = 48;
    constexpr size_t kLoopCycles = 8;
    constexpr double kHome = kMiddleC / 4;
    constexpr double kOctavesBelowC5 = 2;
    // rate = 65.406 · 512 ≈ 33 488 Hz, so each 512-sample period is one cycle of C-3.
    const double rate = kHome * kPeriod;
    const std::vector<double> table = sineTable(kPeriod);
    const size_t n = kPeriod * kCycles;
    const size_t loopBegin = n - kPeriod * kLoopCycles;
    Signal s(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        // Time stops advancing at loopBegin (sample 20 480 of 24 576), so the last 8 cycles are
        // identical and the loop closes without a seam. The corner falls from 31 toward 5 partials
        // with a 70 ms time constant.
        const double t = seconds(std::min(i, loopBegin), rate);
        const double corner = 5 + 26 * std::exp(-t / 0.07);
        for (uint32_t h = 1; h <= 64; ++h) {
            // Odd partials get full weight and even partials 0.55: a saw, which has every partial,
            // blended with a square, which has only odd ones.
            const double blend = h % 2 == 1 ? 1.0 : 0.55;
            s[i] += blend * rolloff(h, corner) / h * table[(h * i) % kPeriod];
        }
    }
    // The home note lies two octaves under C-5, so C-5's rate is rate·4 ≈ 133 952 Hz.
    return looped(toSample("bass", s, rate * std::exp2(kOctavesBelowC5)), loopBegin);
}

ItSample pad()
{
    constexpr size_t kLoop = 65536;
    constexpr uint32_t kCentre = 389; // cycles of middle C in the loop
    // rate = 261.626 · 65536 / 389 ≈ 44 077 Hz, so the 65 536-sample loop lasts about 1.49 s.
    const double rate = kMiddleC * kLoop / kCentre;
    // Voices at 387..391 cycles beat against each other at whole cycles per loop, so the beating
    // closes with the loop too. The 779-cycle voice is an octave plus one cycle. Corner 6 keeps
    // the pad soft.
    const Signal s = detunedSaws(kLoop, {kCentre - 2, kCentre - 1, kCentre, kCentre + 1, kCentre + 2, 2 * kCentre + 1},
                                 {0.8, 1.0, 1.0, 1.0, 0.8, 0.35}, 6, 48, 0x9ad);
    return looped(toSample("pad", s, rate), 0);
}

ItSample lead()
{
    constexpr size_t kLoop = 16384;
    constexpr uint32_t kCentre = 194; // cycles of C-6 in the loop
    // rate ≈ 523.25 · 16384 / 194 ≈ 44 190 Hz. Because the loop holds C-6, halving the rate in
    // toSample makes C-5 sound middle C.
    const double rate = 2 * kMiddleC * kLoop / kCentre;
    const Signal s = detunedSaws(kLoop, {kCentre - 1, kCentre, kCentre + 1}, {0.8, 1.0, 0.8}, 9, 20, 0x1ead);
    return looped(toSample("lead", s, rate / 2), 0);
}

// Home note C-6; the upper partials die away faster, as on a plucked string.
ItSample pluck()
{
    constexpr size_t kPeriod = 128;
    // One 128-sample period is a cycle of C-6 at rate ≈ 66 976 Hz; 0.8 s is then 53 580 samples.
    const double rate = 2 * kMiddleC * kPeriod;
    const std::vector<double> table = sineTable(kPeriod);
    const size_t n = length(0.8, rate);
    Signal s(n, 0.0);
    for (uint32_t h = 1; h <= 19; ++h) {
        // Decay rates per second grow with the partial, from 3.9 for h = 1 to 29.1 for h = 19, so
        // the tone darkens as it rings.
        const double decay = 2.5 + 1.4 * h;
        for (size_t i = 0; i < n; ++i) {
            s[i] += std::exp(-seconds(i, rate) * decay) / h * table[(h * i) % kPeriod];
        }
    }
    finishOneShot(s, rate);
    return toSample("pluck", s, rate / 2);
}

// Noise through a band-pass whose centre drifts once around the loop. The filter runs twice
// around the loop so that its state at the end meets its state at the start.
ItSample texture()
{
    // 2 s at 44.1 kHz is 88 200 samples.
    const size_t n = length(2.0, kDrumRate);
    Noise noise(0x7e47);
    Signal white(n);
    for (double& x : white) {
        x = noise.next();
    }
    Svf band;
    Signal s(n);
    // The first pass only warms the filter, and the second overwrites every sample. The second
    // pass starts from the state left at the loop's end, which is what makes the end and the start
    // meet.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const double turn = kTau * static_cast<double>(i) / static_cast<double>(n);
            // The centre swings once a loop between 700/2^1.2 ≈ 305 Hz and 700·2^1.2 ≈ 1608 Hz.
            band.tune(700 * std::exp2(1.2 * std::sin(turn)), 2.5, kDrumRate);
            // The second factor swells the level twice a loop, between 0.5 and 1.
            s[i] = band.run(white[i]).band * (0.75 + 0.25 * std::sin(2 * turn + 1));
        }
    }
    return looped(toSample("texture", s, kDrumRate), 0);
}

struct Named {
    std::string_view name;
    Voice voice;
};
// The score's voice names. voiceByName matches them exactly, case included.
constexpr std::array<Named, 10> kVoices = {{
    {"kick", Voice::Kick},
    {"snare", Voice::Snare},
    {"clap", Voice::Clap},
    {"closedhat", Voice::ClosedHat},
    {"openhat", Voice::OpenHat},
    {"bass", Voice::Bass},
    {"pad", Voice::Pad},
    {"lead", Voice::Lead},
    {"pluck", Voice::Pluck},
    {"texture", Voice::Texture},
}};

} // namespace

std::optional<Voice> voiceByName(std::string_view name)
{
    // Linear search; an unknown name gives nullopt.
    for (const Named& v : kVoices) {
        if (v.name == name) {
            return v.voice;
        }
    }
    return std::nullopt;
}

ItSample synthesise(Voice voice)
{
    switch (voice) {
    case Voice::Kick: return kick();
    case Voice::Snare: return snare();
    case Voice::Clap: return clap();
    case Voice::ClosedHat: return hat("closedhat", 0.03, 0.15);
    case Voice::OpenHat: return hat("openhat", 0.22, 0.7);
    case Voice::Bass: return bass();
    case Voice::Pad: return pad();
    case Voice::Lead: return lead();
    case Voice::Pluck: return pluck();
    case Voice::Texture: return texture();
    }
    // Every Voice has a case above, so this is reached only by a value outside the enumerators.
    return {};
}

} // namespace tovnik::soundtrack
