#pragma once
// The whole show run from a test, windowed and without vsync, on the millisecond clock driven by
// hand from 0 ms: options.frameDrawn sees each frame and drives the clock on. The system clock is
// back when the run ends, however it ends.
#include "show/Demo.hpp"

namespace tovnik::test {

// False when the show could not start; the run is over either way.
bool runDrivenShow(DemoOptions options);

} // namespace tovnik::test
