#pragma once
// The frame clock's time source: a 32-bit millisecond counter that wraps. The show reads the
// system's; the capture program and the tests drive it by hand, one frame's worth at a time.
#include <cstdint>

namespace tovnik {

uint32_t timeGetTime();

// Replaces the system clock with a driven one that reads `ms` until it is driven again.
void driveMillisecondClock(uint32_t ms);
// Returns to the system clock.
void useSystemMillisecondClock();

} // namespace tovnik
