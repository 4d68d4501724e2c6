#pragma once
// Process-wide values that the show driver shares with the window, the music, the scenes and the
// effects. All belong to the main thread except dspStrength, which the music's audio thread reads.
#include <atomic>

namespace tovnik {

extern bool quitRequested;    // set by the message pump and by the end of the show
extern bool clampTextures;    // while set, textures wrap with GL_CLAMP instead of GL_REPEAT
extern int clearMode;         // 0..4, chosen each frame by the main loop
extern int musicLevelLeft;    // output level of the music this frame, 0..128
extern int musicLevelRight;
extern std::atomic<float> dspStrength;  // strength of the music's noise effect

// Back to the values at program start (a second show in one process starts like the first).
void resetShowState();

} // namespace tovnik
