#pragma once
// The show's 18 parts: which kind each is, the frame windows (a 30-per-second frame count) in which
// each may run, and the time tests all timing decisions use. Show time is in seconds; every time
// window is inclusive at both ends.

namespace tovnik {

constexpr int kPartCount = 18;
constexpr int kMaxScheduledParts = 22;
constexpr int kMaxWindowsPerPart = 64;
constexpr int kWindowSlackFrames = 5;
constexpr float kFramesPerSecond = 30.0f;

enum PartType : int { kPartOff = 0, kPartEffect = 1, kPartScene = 2 };

struct PartSchedule {
    int windowStart[kMaxScheduledParts][kMaxWindowsPerPart] = {};
    int windowEnd[kMaxScheduledParts][kMaxWindowsPerPart] = {};
    int windowCount[kMaxScheduledParts] = {};

    // One window per part, as the show runs it.
    void fillShowWindows();
    // The window test: window [start, end] is open for frames start - 4 .. end + 4.
    bool isPartActive(int part, float showTime) const;
};

// The part types of the show, slot by slot.
void fillPartTypes(int* partTypes);

bool inTimeWindow(float showTime, float from, float to);
float windowProgress(float showTime, float from, float to);

// The clear mode for a frame from the previous frame's show time: 0 clear colour and depth,
// 1 trail overlay, 2 depth + burn overlay, 3 depth + tint overlay, 4 nothing cleared.
int chooseClearMode(float showTime);

} // namespace tovnik
