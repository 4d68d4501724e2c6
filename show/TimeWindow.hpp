#pragma once
// The time tests every timing decision of the show uses. Show time and bounds in seconds; a time
// window is inclusive at both ends.

namespace tovnik {

// Whether showTime lies in [from, to].
bool inTimeWindow(float showTime, float from, float to);
// How far showTime has come from `from` to `to`: 0 at from, 1 at to, not clamped outside.
float windowProgress(float showTime, float from, float to);

} // namespace tovnik
