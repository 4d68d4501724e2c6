#pragma once
// Extraction of one named entry from an in-memory RAR 2.0 archive image into a new malloc'd buffer,
// with its CRC-32 checked. The caller owns the buffer and frees it with free().
#include "base/FreeDeleter.hpp"

#include <cstdint>
#include <memory>

namespace tovnik {

// One archive image: its bytes, its length, and the read cursor (every extraction resets it to 0).
struct EmbeddedArchive {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
};

// Returns 1 and a buffer of the entry's bytes, or 0 with a null buffer and a count of 0.
int extractArchiveFile(uint8_t** outBuffer, uint32_t* outSize, const char* name, EmbeddedArchive* archive,
                       const char* password);

// One extracted entry: its bytes and their count, owned; empty when the entry could not be extracted.
struct ExtractedEntry {
    std::unique_ptr<uint8_t, FreeDeleter> bytes;
    uint32_t size = 0;

    explicit operator bool() const { return bytes != nullptr; }
};

// Extracts `name` (no password) from an image; every caller that opens content by name goes through
// here. While an EntryPrefetch lives, the entry comes from it.
ExtractedEntry extractEntry(EmbeddedArchive image, const char* name);
// The same on the calling thread, whatever is prefetched.
ExtractedEntry extractEntryNow(EmbeddedArchive image, const char* name);

} // namespace tovnik
