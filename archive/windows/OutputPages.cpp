#include "archive/OutputPages.hpp"

namespace tovnik {

// Windows hands out large pages only to VirtualAlloc callers holding the lock-memory privilege,
// never to a malloc'd buffer, and has no call that maps a range of pages ahead.
void prepareOutputPages(void*, size_t) {}

} // namespace tovnik
