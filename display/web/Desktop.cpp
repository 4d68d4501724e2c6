#include "display/Desktop.hpp"

namespace tovnik {

// A web page has no desktop to put a box on.
bool driverDisplayExists(const char*) { return false; }

bool desktopExists() { return false; }

} // namespace tovnik
