#pragma once
// What the main loop does to the last frame's picture before a frame's parts draw, by clear mode:
// clear colour and depth; fade it with the trail overlay; clear depth and burn or tint it; or leave
// both buffers as they are. Show time in seconds.

namespace tovnik {

enum class ClearMode : int {
    ColourAndDepth, // the usual frame
    Trail,          // the trail overlay fades the last frame
    Burn,           // depth, then the burn overlay
    Tint,           // depth, then the tint overlay
    Nothing,        // the last frame stays as it is
};

// The clear mode for a frame at this show time.
ClearMode chooseClearMode(float showTime);

void clearFrame(ClearMode mode);

} // namespace tovnik
