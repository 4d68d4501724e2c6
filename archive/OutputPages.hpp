#pragma once
// Readies a freshly allocated buffer that is about to be written whole: the system backs the whole
// 2 MiB pages inside it with huge pages and maps every page of it in one call, so filling it takes
// no page faults, each of which costs far more than the bytes it maps. Only advice: where the system
// has no such thing it does nothing.
#include <cstddef>

namespace tovnik {

void prepareOutputPages(void* buffer, size_t bytes);

} // namespace tovnik
