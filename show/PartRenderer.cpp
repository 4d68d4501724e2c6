// Placeholder until the part renderer lands: parts draw nothing, the glitch never fires.
#include "show/Demo.hpp"

namespace tovnik {

void Demo::renderPart(int) {}
void Demo::updateGlitch() {}

} // namespace tovnik
