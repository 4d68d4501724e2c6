/*
 * Advises huge pages only for the whole 2 MiB pages lying inside a buffer, and only when there is
 * at least one.
 */
#include "archive/HugePages.hpp"

#include <cstdint>

#include <sys/mman.h>

namespace tovnik {

void adviseHugePages(void* buffer, size_t bytes)
{
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    // Begin rounds up and end rounds down, so a partial huge page at either edge is left out.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + bytes) & ~(kHugePage - 1);
    if (buffer != nullptr && end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace tovnik
