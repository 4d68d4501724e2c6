#pragma once
// What the main loop does to the last frame's picture before a frame's parts draw, by clear mode:
// clear colour and depth; fade it with the trail overlay; clear depth and burn or tint it; or leave
// both buffers as they are.
#include "show/PartSchedule.hpp"

namespace tovnik {

void clearFrame(ClearMode mode);

} // namespace tovnik
