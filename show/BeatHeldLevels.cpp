/*
 * Holds the music levels at one reading per beat, changing them only when the beat index changes.
 */
#include "show/BeatHeldLevels.hpp"

#include <cmath>

namespace tovnik {

void BeatHeldLevels::take(float showTime, int left, int right)
{
    const long beat = std::lround(std::floor(showTime / kBeatSeconds));
    if (beat == beat_) {
        return;
    }
    beat_ = beat;
    left_ = left;
    right_ = right;
}

} // namespace tovnik
