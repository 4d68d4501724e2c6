#include "display/DriverPinning.hpp"

namespace tovnik {

// The page draws through the browser's WebGL: there is no driver of ours to keep loaded.
void pinGLDrivers() {}

} // namespace tovnik
