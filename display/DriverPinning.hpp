#pragma once
// Keeps the GL driver's shared objects loaded until the process ends. The driver allocates memory
// it never frees; pinned, its frames stay readable in leak reports and tests/lsan.supp can name
// them, while leaks of our own still fail the sanitizer build.

namespace tovnik {

void pinGLDrivers();

} // namespace tovnik
