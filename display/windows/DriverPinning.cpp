#include "display/DriverPinning.hpp"

namespace tovnik {

// Pinning serves the leak checker of the sanitizer builds, which only the POSIX builds have.
void pinGLDrivers() {}

} // namespace tovnik
