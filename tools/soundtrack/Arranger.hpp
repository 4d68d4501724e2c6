#pragma once
// Turns a Score into an ItModule: synthesises each instrument's voice, lays every section's
// parts into rows (chord tones and roots resolved from the bar's chord, gains and fades
// applied, fades carried by fine volume slides on held rows), adds the tempo channel and cuts
// the rows into patterns of four bars (identical patterns shared).
//
// Timing: speed 6 at tempo 120 makes a row 1/8 s and a bar (16 rows) 2 s. Players that count
// whole samples per tick render 918 instead of 918.75 samples a tick at 44.1 kHz; the tempo
// channel alternates tempo 119 and 121 on the first rows of every bar so that each bar renders
// to exactly 88200 samples there too (5 × 6 × 926 + 4 × 6 × 911 + 7 × 6 × 918).
#include "tools/soundtrack/ItModule.hpp"
#include "tools/soundtrack/Score.hpp"

#include <string>

namespace tovnik::soundtrack {

constexpr int kSpeed = 6;
constexpr int kTempo = 120;
constexpr int kRowsPerPattern = 64;

class Arranger {
public:
    // On failure returns false with a message; out is then unspecified.
    static bool arrange(const Score& score, ItModule& out, std::string& error);
};

} // namespace tovnik::soundtrack
