#pragma once
// Which of SDL's video drivers the capture draws with, unless SDL_VIDEODRIVER names one already.

namespace tovnik {

void chooseCaptureVideoDriver();

} // namespace tovnik
