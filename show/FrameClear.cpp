#include "show/FrameClear.hpp"

#include "effects/Overlays.hpp"

#include <GL/gl.h>

namespace tovnik {

void clearFrame(ClearMode mode)
{
    switch (mode) {
    case ClearMode::ColourAndDepth: glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::Trail: trailOverlay(); break;
    case ClearMode::Burn:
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
