#include "display/Desktop.hpp"

namespace tovnik {

// Every Windows session that runs a GUI program has its desktop.
bool desktopExists() { return true; }

bool driverDisplayExists(const char*) { return true; }

} // namespace tovnik
