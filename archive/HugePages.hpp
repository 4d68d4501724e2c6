#pragma once
// Asks the system to back the whole 2 MiB pages inside a freshly allocated buffer with huge pages,
// so that filling it takes a few large page faults instead of hundreds of small ones. Only advice:
// where the system has no such thing it does nothing.
#include <cstddef>

namespace tovnik {

void adviseHugePages(void* buffer, size_t bytes);

} // namespace tovnik
