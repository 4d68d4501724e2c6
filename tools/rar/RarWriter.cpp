/*
 * Lays out a RAR archive in memory from named entries. Their data is either copied as is or packed
 * by encodeEntries. It is then written after the marker and main header as one file header plus
 * its packed bytes per entry, and an end block closes the archive. Every header is built with a
 * zero CRC placeholder that appendHeader fills in once the header is complete. A password
 * enciphers each entry's packed bytes after packing, so the packed size in a header is that of the
 * enciphered, padded bytes.
 */
#include "RarWriter.hpp"

#include <algorithm>

#include "archive/Crc32.hpp"
#include "archive/EntryCipher.hpp"
#include "archive/RarFormat.hpp"
#include "archive/UnicodeName.hpp"

namespace tovnik::rarpack {

using namespace rar;

namespace {

// Little-endian; only the low 16 bits of value are written, higher bits are dropped.
void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
// Little-endian, low half first, as every multi-byte header field of the format is written.
void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Fills in the header CRC: the low 16 bits of the CRC-32 of the header from its type byte on.
void appendHeader(std::vector<uint8_t>& archive, std::vector<uint8_t> header)
{
    // The header must hold at least its two CRC bytes; it is taken by value, so the caller's
    // vector keeps its zero placeholder.
    const uint32_t crc = Crc32::of(header.data() + 2, header.size() - 2);
    header[0] = static_cast<uint8_t>(crc);
    header[1] = static_cast<uint8_t>(crc >> 8);
    archive.insert(archive.end(), header.begin(), header.end());
}

// Pads the packed data with zeros to whole cipher blocks and enciphers it with a freshly keyed cipher.
void encipherPadded(std::vector<uint8_t>& packed, const std::string& password)
{
    constexpr size_t kBlock = EntryCipher::kBlockSize;
    // Rounds up to a whole number of blocks: with 16-byte blocks, 21 bytes become 32 and 32 stay
    // 32.
    packed.resize((packed.size() + kBlock - 1) / kBlock * kBlock);
    EntryCipher(password.c_str()).encipher(packed.data(), packed.size());
}

} // namespace

std::vector<uint8_t> packArchive(const std::vector<PackEntry>& entries, const PackOptions& options)
{
    // One vector per entry in the same order, so packed[k] always belongs to entries[k].
    std::vector<std::vector<uint8_t>> packed;
    if (options.store) {
        for (const PackEntry& entry : entries) {
            packed.push_back(entry.data);
        }
    } else {
        std::vector<std::vector<uint8_t>> inputs;
        for (const PackEntry& entry : entries) {
            inputs.push_back(entry.data);
        }
        // The encoder gets every entry at once, which lets a solid archive carry its dictionary
        // and tables across entries.
        packed = encodeEntries(inputs, options.encoder);
    }
    const bool solid = options.encoder.solid;

    std::vector<uint8_t> archive(std::begin(kMarker), std::end(kMarker));
    std::vector<uint8_t> main;
    // CRC placeholder, filled in by appendHeader.
    put16(main, 0);
    main.push_back(kMainHeaderType);
    put16(main, solid ? kArchiveSolid : 0);
    put16(main, kMainHeaderSize);
    put16(main, 0);
    put32(main, 0);
    appendHeader(archive, main);

    bool earlierData = false;
    for (size_t k = 0; k < entries.size(); ++k) {
        const PackEntry& entry = entries[k];
        // An entry without packed data is stored; entries after the first one with data continue it.
        const bool stored = options.store || packed[k].empty();
        // Empty packed output is never enciphered, so an empty entry gains no padding block.
        const bool enciphered = !options.password.empty() && !packed[k].empty();
        if (enciphered) {
            encipherPadded(packed[k], options.password);
        }
        // Read before earlierData is updated: in a solid archive with entries of 0, 5 and 7 bytes,
        // only the third is marked as a continuation.
        const bool continuation = solid && earlierData;
        earlierData = earlierData || !entry.data.empty();
        // A name beyond ASCII is stored with its Unicode field.
        const std::optional<std::vector<uint8_t>> unicodeField = encodeUnicodeName(entry.name);
        const std::vector<uint8_t> nameField =
            unicodeField ? *unicodeField : std::vector<uint8_t>(entry.name.begin(), entry.name.end());
        // Clamped so that kFileHeaderSize plus the name still fits the 16-bit header size field.
        const auto nameSize = static_cast<uint16_t>(std::min<size_t>(nameField.size(), 0xFFFF - kFileHeaderSize));
        std::vector<uint8_t> header;
        put16(header, 0);
        header.push_back(kFileHeaderType);
        put16(header, kLongBlock | kDictionary1MiB | (continuation ? kSolidEntry : 0) | (enciphered ? kEnciphered : 0) |
                          (unicodeField ? kUnicodeName : 0));
        put16(header, kFileHeaderSize + nameSize);
        // Counts any cipher padding, while the unpacked size and the CRC below come from the
        // original data.
        put32(header, static_cast<uint32_t>(packed[k].size()));
        put32(header, static_cast<uint32_t>(entry.data.size()));
        header.push_back(kHostMsDos);
        put32(header, Crc32::of(entry.data.data(), entry.data.size()));
        // A fixed time makes the same inputs give the same archive bytes.
        put32(header, kFixedFileTime);
        header.push_back(kUnpVersion);
        header.push_back(stored ? kMethodStored : kMethodBest);
        put16(header, nameSize);
        put32(header, kAttributeArchive);
        // Only nameSize bytes are copied, matching the clamped size fields above.
        header.insert(header.end(), nameField.begin(), nameField.begin() + nameSize);
        appendHeader(archive, header);
        archive.insert(archive.end(), packed[k].begin(), packed[k].end());
    }

    std::vector<uint8_t> end;
    put16(end, 0);
    end.push_back(kEndBlockType);
    put16(end, kEndBlockFlags);
    put16(end, kEndBlockSize);
    appendHeader(archive, end);
    return archive;
}

} // namespace tovnik::rarpack
