// Placeholder until the archive reader lands: every extraction fails.
#include "archive/Archive.hpp"

namespace tovnik {

int extractArchiveFile(uint8_t** outBuffer, uint32_t* outSize, const char*, EmbeddedArchive*, const char*)
{
    *outBuffer = nullptr;
    *outSize = 0;
    return 0;
}

} // namespace tovnik
