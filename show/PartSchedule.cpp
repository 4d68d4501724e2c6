/*
 * Holds frame windows for each part at 30 frames a second, filled one per part from the part
 * table. Answers whether a part is open at a show time, and how many seconds it was open before
 * then.
 */
#include "show/PartSchedule.hpp"

#include <algorithm>

namespace tovnik {

void PartSchedule::fillShowWindows()
{
    for (const PartRow& row : showParts()) {
        const int part = partIndex(row.part);
        windowStart[part][0] = row.windowStart;
        windowEnd[part][0] = row.windowEnd;
        windowCount[part] = 1;
    }
}

bool PartSchedule::isPartActive(Part partName, float showTime) const
{
    const int part = partIndex(partName);
    // Truncates toward zero: 16.54 s is frame 496, the first open frame of a window starting at
    // 500.
    const int frame = static_cast<int>(showTime * kFramesPerSecond);
    for (int i = 0; i < windowCount[part]; ++i) {
        if (windowStart[part][i] - kWindowSlackFrames < frame && frame < windowEnd[part][i] + kWindowSlackFrames) {
            return true;
        }
    }
    return false;
}

float PartSchedule::activeSecondsBefore(Part partName, float showTime) const
{
    // A window is open from the first frame past start - slack up to the last frame before end + slack.
    const int part = partIndex(partName);
    float seconds = 0.0f;
    if (showTime <= 0.0f) {
        return seconds;
    }
    for (int i = 0; i < windowCount[part]; ++i) {
        // Frame f begins at f/30 s. The first open frame, start - 4, begins at (start - 5 + 1)/30,
        // and the last, end + 4, ends at (end + 5)/30; for a window 500-3000 that is 16.53 s to
        // 100.17 s.
        const float opens = static_cast<float>(windowStart[part][i] - kWindowSlackFrames + 1) / kFramesPerSecond;
        const float closes = static_cast<float>(windowEnd[part][i] + kWindowSlackFrames) / kFramesPerSecond;
        const float from = std::clamp(opens, 0.0f, showTime);
        const float to = std::clamp(closes, 0.0f, showTime);
        seconds += to - from;
    }
    return seconds;
}

} // namespace tovnik
