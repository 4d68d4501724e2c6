#pragma once
// The effects that the show's effect parts draw: the cube rain, the noise layers and the line
// streaks. Built in one order after the GL context exists: the rain's cubes are scattered (six draws
// of the show's random sequence each) and put back at once, then the noise layers draw their
// textures, bars and angles; the order fixes the sequence for the rest of the show. Beside them, the
// levels the noise flood holds through each beat.
#include "effects/CubeRain.hpp"
#include "effects/LineStreaks.hpp"
#include "effects/NoiseLayers.hpp"
#include "show/BeatHeldLevels.hpp"

#include <memory>

namespace tovnik {

struct ShowEffects {
    static constexpr int kCubeCount = 500;
    static constexpr int kStreakCount = 300;
    static constexpr float kStreakAmplitude = 0.3f;

    ShowEffects();

    std::unique_ptr<CubeRain> cubeRain;
    std::unique_ptr<NoiseLayers> noiseLayers;
    std::unique_ptr<LineStreaks> lineStreaks;
    BeatHeldLevels floodLevels;
};

} // namespace tovnik
