#pragma once
// When each of the show's parts may run: the frame window of its row in the part table, in frames
// at 30 a second, widened by a few frames of slack. Show time is in seconds.
#include "show/ShowParts.hpp"

namespace tovnik {

constexpr int kWindowSlackFrames = 5;
constexpr float kFramesPerSecond = 30.0f;

// The window test: a part's window [start, end] is open for frames start - 4 .. end + 4.
bool isPartActive(Part part, float showTime);
// How long, in show seconds, the part's window was open between 0 and showTime.
float activeSecondsBefore(Part part, float showTime);

} // namespace tovnik
