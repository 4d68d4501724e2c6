#pragma once
// Ownership of a buffer that came from malloc: the one owner frees it with free().
#include <cstdlib>

namespace tovnik {

struct FreeDeleter {
    void operator()(void* buffer) const { std::free(buffer); }
};

} // namespace tovnik
