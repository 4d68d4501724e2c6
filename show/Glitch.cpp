/*
 * Once per frame, rerolls the glitch when its timer has reached the interval, then switches the
 * music's noise effect on or off by the roll. Over 236-244 s it is turned on again whatever the
 * roll chose, which draws one more strength.
 */
#include "show/Glitch.hpp"

#include "base/Random.hpp"
#include "music/MusicPlayer.hpp"
#include "show/TimeWindow.hpp"

namespace tovnik {
namespace {

constexpr int kStrengthRange = 1000;
constexpr double kStrengthPerUnit = 0.00025;
constexpr float kForcedFrom = 236.0f;
constexpr float kForcedTo = 244.0f;

// One new strength for the music's noise effect, then the effect on.
void switchOn(MusicPlayer& music)
{
    // A remainder of 999 gives 0.24975, the largest strength.
    music.setNoiseStrength(static_cast<float>((nextShowRandom() % kStrengthRange) * kStrengthPerUnit));
    music.setDSP(true);
}

} // namespace

Glitch::Glitch() : roll(nextShowRandom()) {}

void Glitch::update(float frameStep, float showTime, MusicPlayer& music)
{
    if (timer >= interval) {
        roll = nextShowRandom();
        timer = 0.0f;
    }
    timer += frameStep;
    if (rolledOn()) {
        switchOn(music);
    } else {
        music.setDSP(false);
    }
    if (inTimeWindow(showTime, kForcedFrom, kForcedTo)) {
        switchOn(music);
    }
}

} // namespace tovnik
