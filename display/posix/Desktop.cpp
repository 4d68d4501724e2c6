#include "display/Desktop.hpp"

#include <SDL_stdinc.h>

namespace tovnik {

// An X11 or Wayland display named in the environment.
bool desktopExists() { return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr; }

} // namespace tovnik
