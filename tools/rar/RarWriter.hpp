#pragma once
// Writes RAR 2.0 archives: the marker, the main header, one file header and its packed data per
// entry, and the end block, with file CRCs and header CRCs filled in. Entries are compressed
// (method 0x35, 1 MiB dictionary) or stored (0x30); file times are fixed, so the same input always
// gives the same bytes. A password enciphers the entries; names beyond ASCII get the Unicode name field.
#include <cstdint>
#include <string>
#include <vector>

#include "RarEncoder.hpp"

namespace tovnik::rarpack {

struct PackEntry {
    std::string name; // as stored, backslashes between path parts
    std::vector<uint8_t> data;
};

struct PackOptions {
    bool store = false;
    EncoderOptions encoder;
    // When not empty, every entry with data is enciphered with it (its packed data padded with zeros
    // to whole 16-byte blocks).
    std::string password;
};

// 2000-01-01 00:00:00 as an MS-DOS date and time.
inline constexpr uint32_t kFixedFileTime = 0x28210000;

std::vector<uint8_t> packArchive(const std::vector<PackEntry>& entries, const PackOptions& options);

} // namespace tovnik::rarpack
