#pragma once
// When each of the show's parts may run, and the time tests every timing decision uses. A part's
// windows count frames at 30 a second; show time is in seconds; every time window is inclusive at
// both ends.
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

bool inTimeWindow(float showTime, float from, float to);
float windowProgress(float showTime, float from, float to);

// What the main loop clears before a frame's parts draw.
enum class ClearMode : int {
    ColourAndDepth, // the usual frame
    Trail,          // the trail overlay fades the last frame
    Burn,           // depth, then the burn overlay
    Tint,           // depth, then the tint overlay
    Nothing,        // the last frame stays as it is
};

// The clear mode for a frame at this show time.
ClearMode chooseClearMode(float showTime);

} // namespace tovnik
