#pragma once
// Whether this session has a desktop that windows and message boxes can appear on: asked before
// SDL's video has chosen a driver, or for one named driver.

namespace tovnik {

bool desktopExists();
// Whether the display that SDL's video driver `driver` draws on is there; drivers that need none
// (the offscreen and dummy ones among them) count as having it.
bool driverDisplayExists(const char* driver);

} // namespace tovnik
