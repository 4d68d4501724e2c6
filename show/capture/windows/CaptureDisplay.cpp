#include "show/capture/CaptureDisplay.hpp"

namespace tovnik {

// SDL's offscreen driver draws GL only through EGL, which Windows lacks; the capture draws in a
// window of the desktop's own driver.
void chooseCaptureVideoDriver() {}

} // namespace tovnik
