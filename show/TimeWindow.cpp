/*
 * Computes both time tests as plain comparisons and one linear ratio.
 */
#include "show/TimeWindow.hpp"

namespace tovnik {

bool inTimeWindow(float showTime, float from, float to) { return from <= showTime && showTime <= to; }

// For example, the window 10 to 20 gives 0.5 at 15 and 1.5 at 25.
float windowProgress(float showTime, float from, float to) { return (showTime - from) / (to - from); }

} // namespace tovnik
