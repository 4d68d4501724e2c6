#include "show/PartSchedule.hpp"

#include <algorithm>

namespace tovnik {

bool isPartActive(Part part, float showTime)
{
    const PartRow& row = partRow(part);
    const int frame = static_cast<int>(showTime * kFramesPerSecond);
    return row.windowStart - kWindowSlackFrames < frame && frame < row.windowEnd + kWindowSlackFrames;
}

float activeSecondsBefore(Part part, float showTime)
{
    // The window is open from the first frame past start - slack up to the last frame before end + slack.
    if (showTime <= 0.0f) {
        return 0.0f;
    }
    const PartRow& row = partRow(part);
    const float opens = static_cast<float>(row.windowStart - kWindowSlackFrames + 1) / kFramesPerSecond;
    const float closes = static_cast<float>(row.windowEnd + kWindowSlackFrames) / kFramesPerSecond;
    return std::clamp(closes, 0.0f, showTime) - std::clamp(opens, 0.0f, showTime);
}

} // namespace tovnik
