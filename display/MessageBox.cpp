#include "display/MessageBox.hpp"

#include "display/Desktop.hpp"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace tovnik {
namespace {

bool displayCanShowBoxes()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        driver = SDL_getenv("SDL_VIDEODRIVER");
    }
    if (driver == nullptr) {
        return desktopExists();
    }
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

} // namespace

void showMessage(MessageKind kind, const char* title, const char* text)
{
    const Uint32 flags = kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (displayCanShowBoxes() && SDL_ShowSimpleMessageBox(flags, title, text, nullptr) == 0) {
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title, text);
}

} // namespace tovnik
