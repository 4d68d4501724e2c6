#include "show/capture/CaptureDisplay.hpp"

#include <SDL_stdinc.h>

namespace tovnik {

// The offscreen driver: GL through EGL, with no display at all.
void chooseCaptureVideoDriver()
{
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
}

} // namespace tovnik
