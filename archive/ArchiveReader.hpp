#pragma once
// Walks the blocks of an in-memory RAR 2.0 archive image: the marker, the main header, then one file
// entry after another. Blocks of other types (comments, recovery records, ...) are skipped by their
// sizes; the end block, a sub-block or the end of the image ends the walk. Every size is checked
// against the image, so lying headers cannot move a read outside it. Whether the main header and each
// file header match their CRCs is found and told; the walk itself does not depend on it.
#include <cstddef>
#include <cstdint>

#include "archive/RarFormat.hpp"

namespace tovnik {

struct ArchiveEntry {
    uint8_t headType = 0;
    uint16_t headFlags = 0;
    uint16_t headSize = 0;
    uint32_t packSize = 0;
    uint32_t unpSize = 0;
    uint8_t hostOs = 0;
    uint32_t fileCrc = 0;
    uint32_t fileTime = 0;
    uint8_t unpVersion = 0;
    uint8_t method = 0;
    uint32_t fileAttributes = 0;
    // Cut at 259 bytes and at a NUL, terminated; UTF-8 decoded from the Unicode field when there is one.
    char name[rar::kMaxNameLength + 1] = {};
    const uint8_t* packed = nullptr; // the packed data, as far as the image holds it
    uint32_t packedInImage = 0;
    bool headerIntact = false; // the header matches its CRC

    bool isDirectory() const { return (headFlags & rar::kDictionaryMask) == rar::kDirectory; }
    bool isSolidContinuation() const { return (headFlags & rar::kSolidEntry) != 0; }
    bool isEnciphered() const { return (headFlags & rar::kEnciphered) != 0; }
    bool isStored() const { return method == rar::kMethodStored; }
    bool packedComplete() const { return packedInImage == packSize; }
};

class ArchiveReader {
public:
    // Cut: the image ends inside a block's header, or before a block the last one promised.
    enum class Step { Entry, End, SubBlock, Failed, Cut };

    ArchiveReader(const uint8_t* data, uint32_t size) : data_(data), size_(data ? size : 0) {}

    // Reads the marker and the main header; false when the image begins with neither marker or is
    // too short for them.
    bool readMainHeader();
    bool isSolid() const { return (mainFlags_ & rar::kArchiveSolid) != 0; }
    bool mainHeaderIntact() const { return mainHeaderIntact_; }
    // Whether every header read so far matched its CRC, the blocks passed over and the end block's too.
    bool headersIntact() const { return headersIntact_; }

    // Moves to the next file entry. Entry: the entry is filled in and the walk stands behind it.
    // End: no more entries. SubBlock: a sub-block stops the walk. Failed: a block's size is broken.
    // Cut: the image stops short.
    Step next(ArchiveEntry& entry);

private:
    const uint8_t* data_;
    uint32_t size_;
    uint64_t position_ = 0;
    uint16_t mainFlags_ = 0;
    bool mainHeaderIntact_ = false;
    bool headersIntact_ = false;
};

// Names match regardless of ASCII letter case, with backslash, slash and underscore interchangeable;
// both are cut at 259 bytes.
bool archiveNamesMatch(const char* requested, const char* entryName);

} // namespace tovnik
