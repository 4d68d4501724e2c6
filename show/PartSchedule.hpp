#pragma once
// When each of the show's parts may run. A part's windows count frames at 30 a second; show time is
// in seconds.
#include "show/ShowParts.hpp"

namespace tovnik {

constexpr int kMaxScheduledParts = 22;
constexpr int kMaxWindowsPerPart = 64;
constexpr int kWindowSlackFrames = 5;
constexpr float kFramesPerSecond = 30.0f;

struct PartSchedule {
    int windowStart[kMaxScheduledParts][kMaxWindowsPerPart] = {};
    int windowEnd[kMaxScheduledParts][kMaxWindowsPerPart] = {};
    int windowCount[kMaxScheduledParts] = {};

    // One window per part, from the part table.
    void fillShowWindows();
    // The window test: window [start, end] is open for frames start - 4 .. end + 4.
    bool isPartActive(Part part, float showTime) const;
    // How long, in show seconds, the part's windows were open between 0 and showTime.
    float activeSecondsBefore(Part part, float showTime) const;
};

} // namespace tovnik
