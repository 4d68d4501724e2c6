#include "display/Desktop.hpp"

#include <SDL_stdinc.h>

#include <cstring>

namespace tovnik {

// An X11 display is named by DISPLAY, a Wayland one by WAYLAND_DISPLAY.
bool driverDisplayExists(const char* driver)
{
    if (std::strcmp(driver, "x11") == 0) {
        return SDL_getenv("DISPLAY") != nullptr;
    }
    if (std::strcmp(driver, "wayland") == 0) {
        return SDL_getenv("WAYLAND_DISPLAY") != nullptr;
    }
    return true;
}

bool desktopExists() { return driverDisplayExists("x11") || driverDisplayExists("wayland"); }

} // namespace tovnik
