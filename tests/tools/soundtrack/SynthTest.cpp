// The synthesiser's voices: repeatable, centred, seamless where they loop, silent where they end;
// the kick in tune with the key, the cymbals quiet in the top octave.
#include "tools/soundtrack/Synth.hpp"

#include "tools/soundtrack/AudioMeasure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tovnik::soundtrack {
namespace {

constexpr const char* kVoiceNames[] = {"kick", "snare", "clap",  "closedhat", "openhat", "bass",
                                       "pad",  "lead",  "pluck", "texture",   "crash",   "impact"};
constexpr double kFullScale = 32767;

// How far sample i departs from the straight line through the two before it.
int curvature(const std::vector<int16_t>& pcm, size_t before2, size_t before1, size_t at)
{
    return std::abs(pcm[at] - (2 * pcm[before1] - pcm[before2]));
}

class SynthVoice : public testing::TestWithParam<const char*> {};

TEST_P(SynthVoice, IsRepeatableCentredAndClean)
{
    const std::optional<Voice> voice = voiceByName(GetParam());
    ASSERT_TRUE(voice.has_value());
    const ItSample s = synthesise(*voice);
    ASSERT_GT(s.pcm.size(), 1000u);
    EXPECT_EQ(synthesise(*voice).pcm, s.pcm) << "same voice, same samples";

    int peak = 0;
    for (int16_t v : s.pcm) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_NEAR(peak, kSynthPeak * kFullScale, 2);

    // The mean over what keeps sounding (the loop, or the whole one-shot) is nearly zero.
    const size_t from = s.loop ? s.loopBegin : 0;
    const size_t to = s.loop ? s.loopEnd : s.pcm.size();
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += s.pcm[i];
    }
    EXPECT_LT(std::abs(sum / static_cast<double>(to - from)), 0.001 * kFullScale);

    if (s.loop) {
        // Jumping from the loop's end to its start bends the wave no more than the loop does inside.
        ASSERT_LE(s.loopEnd, s.pcm.size());
        ASSERT_GT(s.loopEnd - s.loopBegin, 2u);
        int inside = 0;
        for (size_t i = s.loopBegin + 2; i < s.loopEnd; ++i) {
            inside = std::max(inside, curvature(s.pcm, i - 2, i - 1, i));
        }
        const size_t end = s.loopEnd;
        EXPECT_LE(curvature(s.pcm, end - 2, end - 1, s.loopBegin), inside);
        EXPECT_LE(curvature(s.pcm, end - 1, s.loopBegin, s.loopBegin + 1), inside);
    } else {
        EXPECT_LT(std::abs(s.pcm.back()), 0.001 * kFullScale) << "a one-shot ends in silence";
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, SynthVoice, testing::ValuesIn(kVoiceNames));

TEST(Synth, TonalVoicesSoundMiddleCAtNoteC5)
{
    // The loop of a tonal voice holds whole cycles; its length over the rate is a whole
    // number of middle-C periods (within a cent).
    struct Case {
        const char* name;
        double cyclesOfC; // middle-C cycles the loop holds at the C-5 rate
    };
    const Case cases[] = {{"pad", 389}, {"lead", 194}, {"bass", 8}};
    for (const Case& c : cases) {
        const ItSample s = synthesise(*voiceByName(c.name));
        const double loopSeconds = static_cast<double>(s.loopEnd - s.loopBegin) / s.c5Speed;
        const double hz = c.cyclesOfC / loopSeconds;
        EXPECT_NEAR(1200 * std::log2(hz / 261.6255653), 0, 1) << c.name;
    }
    EXPECT_FALSE(voiceByName("kazoo").has_value());
}

TEST(Synth, KickSettlesOnA1)
{
    // Zero crossings of the body after the sweep: 55 Hz (A1), the key's root.
    const ItSample kick = synthesise(Voice::Kick);
    const size_t from = kick.c5Speed * 15 / 100, to = kick.c5Speed * 35 / 100;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        crossings += (kick.pcm[i - 1] < 0) != (kick.pcm[i] < 0);
    }
    EXPECT_NEAR(crossings / 2.0 / 0.2, 55, 1);
}

TEST(Synth, CymbalsAreQuietAbove16kHz)
{
    for (Voice voice : {Voice::ClosedHat, Voice::OpenHat, Voice::Crash}) {
        const ItSample s = synthesise(voice);
        const Samples x(s.pcm.begin(), s.pcm.end());
        const double top = powerDb(bandPass(x, 16000, 22050, static_cast<int>(s.c5Speed)), 0, x.size());
        const double body = powerDb(bandPass(x, 3000, 12000, static_cast<int>(s.c5Speed)), 0, x.size());
        EXPECT_LT(top, body - 15) << s.name;
    }
}

} // namespace
} // namespace tovnik::soundtrack
