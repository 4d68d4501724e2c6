#include "show/PartSchedule.hpp"

namespace tovnik {
namespace {

struct PartRow {
    int type;
    int windowStart;
    int windowEnd;
};

// Part index = scene slot index.
constexpr PartRow kShowParts[kPartCount] = {
    {kPartEffect, 0, 10000},  //  0 noise layers, variant 1
    {kPartScene, 0, 10000},   //  1 noise_far
    {kPartScene, 0, 10000},   //  2 noise_close
    {kPartScene, 0, 10000},   //  3 blood
    {kPartOff, 500, 3000},    //  4 fall: loaded, never shown
    {kPartScene, 0, 10000},   //  5 man
    {kPartScene, 0, 10000},   //  6 cube
    {kPartScene, 0, 10000},   //  7 poems
    {kPartScene, 0, 10000},   //  8 scrolly
    {kPartScene, 0, 10000},   //  9 credits
    {kPartScene, 0, 10000},   // 10 blanker
    {kPartOff, 0, 0},         // 11 nothing
    {kPartEffect, 0, 10000},  // 12 cube rain
    {kPartEffect, 0, 10000},  // 13 bars
    {kPartEffect, 0, 10000},  // 14 noise layers, variant 2
    {kPartEffect, 0, 10000},  // 15 noise layers, variant 3
    {kPartEffect, 0, 10000},  // 16 noise layers, variant 1
    {kPartEffect, 0, 0},      // 17 line streaks
};

} // namespace

void PartSchedule::fillShowWindows()
{
    for (int part = 0; part < kPartCount; ++part) {
        windowStart[part][0] = kShowParts[part].windowStart;
        windowEnd[part][0] = kShowParts[part].windowEnd;
        windowCount[part] = 1;
    }
}

bool PartSchedule::isPartActive(int part, float showTime) const
{
    const int frame = static_cast<int>(showTime * kFramesPerSecond);
    for (int i = 0; i < windowCount[part]; ++i) {
        if (windowStart[part][i] - kWindowSlackFrames < frame && frame < windowEnd[part][i] + kWindowSlackFrames) {
            return true;
        }
    }
    return false;
}

void fillPartTypes(int* partTypes)
{
    for (int part = 0; part < kPartCount; ++part) {
        partTypes[part] = kShowParts[part].type;
    }
}

bool inTimeWindow(float showTime, float from, float to)
{
    return from <= showTime && showTime <= to;
}

float windowProgress(float showTime, float from, float to)
{
    return (showTime - from) / (to - from);
}

int chooseClearMode(float showTime)
{
    int mode = 0;
    if (inTimeWindow(showTime, 150, 175)) {
        mode = 1;
    }
    if (inTimeWindow(showTime, 200, 225)) {
        mode = 2;
    }
    if (inTimeWindow(showTime, 69, 81) || inTimeWindow(showTime, 90, 125)) {
        mode = 3;
    }
    if (inTimeWindow(showTime, 81, 90)) {
        mode = 4;
    }
    return mode;
}

} // namespace tovnik
