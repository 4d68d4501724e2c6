#pragma once
// The entries of the data image that Demo::init asks for, in the order it asks: each scene file in
// load order, followed by the textures its first draw loads that no earlier scene loaded (a texture
// loaded before is shared, not extracted again). The entry prefetch extracts these ahead.
#include "archive/EntryPrefetch.hpp"

#include <vector>

namespace tovnik {

std::vector<EntryRequest> startupEntries(EmbeddedArchive content);

} // namespace tovnik
