#pragma once
// What the main loop knows about the frame it is drawing, computed once and handed to every part:
// the show time in seconds, the step it advanced by in hundredths of a second, and the music's
// output levels (0..128 per channel) read at the frame's start.

namespace tovnik {

struct FrameTime {
    float showTime = 0.0f;
    float step = 0.0f;
    int levelLeft = 0;
    int levelRight = 0;

    // The step in seconds.
    float dt() const { return static_cast<float>(step * 0.01); }
};

} // namespace tovnik
