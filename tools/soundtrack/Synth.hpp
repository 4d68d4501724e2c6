#pragma once
// The soundtrack's synthesiser: every instrument made from nothing, the same on every run
// (fixed noise seeds, no clocks). Tonal voices are sums of sines below the Nyquist limit with
// whole cycles inside their loops, so loops are seamless and free of DC; noise voices are
// filtered around their loop so the loop's end runs into its start. Drums are one-shots
// faded to silence. Pitch: a tonal sample's note C-5 sounds middle C (261.63 Hz).
#include "tools/soundtrack/ItModule.hpp"

#include <optional>
#include <string_view>

namespace tovnik::soundtrack {

enum class Voice {
    Kick,      // pitch-swept sine with a click, 0.6 s
    Snare,     // two tuned drum modes and band-passed noise
    Clap,      // three noise bursts and a tail
    ClosedHat, // six band-limited square partials and high-passed noise, short
    OpenHat,   // the same, long
    Bass,      // saw and square blend whose low-pass closes after the attack; looped
    Pad,       // five detuned saws and an octave, soft low-pass; looped 1.5 s
    Lead,      // three detuned saws, brighter; looped
    Pluck,     // saw whose upper partials die first; one-shot
    Texture,   // band-passed noise whose band drifts, looped 2 s
};

std::optional<Voice> voiceByName(std::string_view name);
// The voice as a 16-bit sample, peak at kSynthPeak of full scale.
ItSample synthesise(Voice voice);

constexpr double kSynthPeak = 0.9;

} // namespace tovnik::soundtrack
