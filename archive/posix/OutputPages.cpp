/*
 * Prepares a buffer before it is written. Huge pages are advised for the whole 2 MiB pages inside
 * it, then every 4 KiB page it touches is asked to be mapped for writing ahead.
 */
#include "archive/OutputPages.hpp"

#include <cstdint>

#include <sys/mman.h>

namespace tovnik {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it, and the pages fault in as written
#endif

void prepareOutputPages(void* buffer, size_t bytes)
{
    if (buffer == nullptr) {
        return;
    }
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    constexpr uintptr_t kPage = 4096;
    const auto first = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t hugeBegin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t hugeEnd = (first + bytes) & ~(kHugePage - 1);
    if (hugeEnd > hugeBegin) {
        madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    }
    // Begin rounds down to a page boundary, because madvise takes a page-aligned start; the length
    // still reaches the buffer's last byte.
    const uintptr_t begin = first & ~(kPage - 1);
    madvise(reinterpret_cast<void*>(begin), first + bytes - begin, MADV_POPULATE_WRITE);
}

} // namespace tovnik
