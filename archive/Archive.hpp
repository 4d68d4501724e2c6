#pragma once
// Extraction of one named entry from an in-memory RAR 2.0 archive image into a new malloc'd buffer,
// with its CRC-32 checked. The caller owns the buffer and frees it with free().
#include "base/FreeDeleter.hpp"

#include <cstdint>
#include <memory>

namespace tovnik {

// One archive image: its bytes and their count.
struct EmbeddedArchive {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Returns 1 and a buffer of the entry's bytes, or 0 with a null buffer and a count of 0.
int extractArchiveFile(uint8_t** outBuffer, uint32_t* outSize, const char* name, const EmbeddedArchive* archive,
                       const char* password);

// One extracted entry: its bytes and their count, owned; empty when the entry could not be extracted.
struct ExtractedEntry {
    std::unique_ptr<uint8_t, FreeDeleter> bytes;
    uint32_t size = 0;

    explicit operator bool() const { return bytes != nullptr; }
};

// Extracts `name` (no password) from an image on the calling thread.
ExtractedEntry extractEntry(EmbeddedArchive image, const char* name);

} // namespace tovnik
