// Loudness and true peak against the figures the broadcast loudness standard gives for its test
// signals, and the band-pass against tones inside and outside its band.
#include "tools/soundtrack/AudioMeasure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tovnik::soundtrack {
namespace {

constexpr int kRate = 44100;

Samples sine(double hz, double amplitude, double seconds, double phase = 0)
{
    Samples s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<float>(amplitude *
                                  std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate + phase));
    }
    return s;
}

TEST(AudioMeasure, LoudnessOfToneAndSilence)
{
    // A 1-kHz sine at -20 dBFS on both channels reads -20 LUFS; on one channel 3 LU less.
    const Samples tone = sine(1000, 0.1, 10);
    const Samples quiet(tone.size(), 0.0f);
    EXPECT_NEAR(Loudness(tone, tone, kRate).integrated(0, 10), -20, 0.1);
    EXPECT_NEAR(Loudness(tone, quiet, kRate).integrated(0, 10), -23.01, 0.1);
    // Gating: ten seconds of tone then ten of silence read as the tone alone.
    Samples half = tone;
    half.insert(half.end(), quiet.begin(), quiet.end());
    EXPECT_NEAR(Loudness(half, half, kRate).integrated(0, 20), -20, 0.1);
    EXPECT_LT(Loudness(quiet, quiet, kRate).integrated(0, 10), -100);
}

TEST(AudioMeasure, LoudnessRangeOfTwoLevels)
{
    // Twenty seconds at -20 dBFS, then twenty at -30: a range of about 10 LU; one level alone, none.
    Samples s = sine(1000, 0.1, 20);
    const Samples soft = sine(1000, 0.1 / std::sqrt(10.0), 20);
    s.insert(s.end(), soft.begin(), soft.end());
    EXPECT_NEAR(Loudness(s, s, kRate).range(0, 40), 10, 0.5);
    EXPECT_NEAR(Loudness(s, s, kRate).range(0, 20), 0, 0.1);
}

TEST(AudioMeasure, TruePeakFindsThePeakBetweenSamples)
{
    // A quarter-rate sine sampled 45 degrees off its crests: every sample is at 0.707 of the crest.
    const Samples s = sine(kRate / 4.0, 0.5, 1, std::numbers::pi / 4);
    float samplePeak = 0;
    for (float v : s) {
        samplePeak = std::max(samplePeak, std::abs(v));
    }
    EXPECT_NEAR(20 * std::log10(samplePeak), 20 * std::log10(0.5) - 3.01, 0.05);
    EXPECT_NEAR(truePeakDb(s), 20 * std::log10(0.5), 0.3);
}

TEST(AudioMeasure, BandPassKeepsItsBand)
{
    const double full = powerDb(sine(1000, 0.5, 1), 0, kRate);
    const Samples inside = bandPass(sine(1000, 0.5, 1), 400, 4000, kRate);
    const Samples below = bandPass(sine(50, 0.5, 1), 400, 4000, kRate);
    const Samples above = bandPass(sine(16000, 0.5, 1), 400, 4000, kRate);
    EXPECT_NEAR(powerDb(inside, kRate / 2, kRate), full, 0.5);
    EXPECT_LT(powerDb(below, kRate / 2, kRate), full - 40);
    EXPECT_LT(powerDb(above, kRate / 2, kRate), full - 30);
}

} // namespace
} // namespace tovnik::soundtrack
