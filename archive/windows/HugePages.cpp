#include "archive/HugePages.hpp"

namespace tovnik {

// Windows hands out large pages only to VirtualAlloc callers holding the lock-memory privilege,
// never to a malloc'd buffer.
void adviseHugePages(void*, size_t) {}

} // namespace tovnik
