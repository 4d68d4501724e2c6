/*
 * Picks from the show time how the last frame's picture is treated, then applies it: a full clear,
 * an overlay alone, a depth clear under an overlay, or nothing. The mode chooseClearMode returns
 * is the one clearFrame takes.
 */
#include "show/FrameClear.hpp"

#include "effects/Overlays.hpp"
#include "show/TimeWindow.hpp"

#include <GL/gl.h>

namespace tovnik {

// A later test wins over an earlier one.
ClearMode chooseClearMode(float showTime)
{
    ClearMode mode = ClearMode::ColourAndDepth;
    if (inTimeWindow(showTime, 150, 175)) {
        mode = ClearMode::Trail;
    }
    if (inTimeWindow(showTime, 200, 225)) {
        mode = ClearMode::Burn;
    }
    if (inTimeWindow(showTime, 69, 81) || inTimeWindow(showTime, 90, 125)) {
        mode = ClearMode::Tint;
    }
    if (inTimeWindow(showTime, 81, 90)) {
        mode = ClearMode::Nothing;
    }
    return mode;
}

void clearFrame(ClearMode mode)
{
    switch (mode) {
    case ClearMode::ColourAndDepth: glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::Trail: trailOverlay(); break;
    case ClearMode::Burn:
        // Only depth is cleared, so the old colour stays for the overlay to burn while new
        // geometry still depth-tests.
        glClear(GL_DEPTH_BUFFER_BIT);
        burnOverlay();
        break;
    case ClearMode::Tint:
        glClear(GL_DEPTH_BUFFER_BIT);
        tintOverlay();
        break;
    case ClearMode::Nothing: break;
    }
}

} // namespace tovnik
