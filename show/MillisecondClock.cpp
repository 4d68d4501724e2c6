/*
 * Returns SDL's tick count as a wrapping 32-bit value, or, while driven, the last driven value.
 */
#include "show/MillisecondClock.hpp"

#include <SDL_timer.h>

namespace tovnik {
namespace {
bool driven = false;
uint32_t drivenMs = 0;
} // namespace

uint32_t timeGetTime() { return driven ? drivenMs : static_cast<uint32_t>(SDL_GetTicks()); }

void driveMillisecondClock(uint32_t ms)
{
    driven = true;
    drivenMs = ms;
}

void useSystemMillisecondClock() { driven = false; }

} // namespace tovnik
