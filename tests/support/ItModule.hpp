#pragma once
// A small Impulse Tracker module built byte by byte for the audio tests: one channel, one looped
// 8-bit square-wave sample, one 64-row pattern with a C-5 on row 0 at speed 6, tempo 125, so it
// plays a steady tone for 64 rows (7.68 s) and then ends.
#include <cstdint>
#include <vector>

namespace tovnik::test {

constexpr double kItModuleSeconds = 7.68;

std::vector<uint8_t> makeItModule();

} // namespace tovnik::test
