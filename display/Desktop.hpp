#pragma once
// Whether this session has a desktop that windows and message boxes can appear on, asked before
// SDL's video has chosen a driver.

namespace tovnik {

bool desktopExists();

} // namespace tovnik
