/*
 * Builds the effects in a fixed order, because the rain's scatter draws from the show's random
 * sequence before the noise layers are made.
 */
#include "show/ShowEffects.hpp"

namespace tovnik {

ShowEffects::ShowEffects()
{
    cubeRain = std::make_unique<CubeRain>();
    cubeRain->buildCubeList();
    cubeRain->allocate(kCubeCount);
    cubeRain->scatter();
    cubeRain->reset();
    noiseLayers = std::make_unique<NoiseLayers>();
    lineStreaks = std::make_unique<LineStreaks>();
    lineStreaks->init(kStreakCount, kStreakAmplitude);
}

} // namespace tovnik
