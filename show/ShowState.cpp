/*
 * Defines the shared show values at their start-up settings, and resetShowState puts each back to
 * exactly those settings.
 */
#include "show/ShowState.hpp"

namespace tovnik {

bool quitRequested = false;
bool clampTextures = false;
int clearMode = 0;
int musicLevelLeft = 0;
int musicLevelRight = 0;
std::atomic<float> dspStrength{0.0f};

void resetShowState()
{
    quitRequested = false;
    clampTextures = false;
    clearMode = 0;
    musicLevelLeft = 0;
    musicLevelRight = 0;
    dspStrength.store(0.0f, std::memory_order_relaxed);
}

} // namespace tovnik
