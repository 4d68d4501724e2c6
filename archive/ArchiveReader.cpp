#include "archive/ArchiveReader.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/Crc32.hpp"
#include "archive/UnicodeName.hpp"
#include "base/ByteReader.hpp"

namespace tovnik {

using namespace rar;

namespace {

// A name field with a Unicode part gives the entry its decoded name, as UTF-8 cut at 259 bytes on a
// character boundary. A field without the zero byte, or with nothing decodable, keeps the byte name.
void takeUnicodeName(ArchiveEntry& entry, const uint8_t* field, uint32_t fieldSize)
{
    const auto* zero = static_cast<const uint8_t*>(std::memchr(field, 0, fieldSize));
    if (zero == nullptr) {
        return;
    }
    const auto byteNameSize = static_cast<size_t>(zero - field);
    std::string name = decodeUnicodeName(field, byteNameSize, zero + 1, fieldSize - byteNameSize - 1, kMaxNameLength);
    if (name.empty()) {
        return;
    }
    size_t cut = std::min<size_t>(name.size(), kMaxNameLength);
    while (cut < name.size() && cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::memcpy(entry.name, name.data(), cut);
    entry.name[cut] = '\0';
}

// A header's CRC is the low 16 bits of the CRC-32 of its bytes from the type on. A main header's
// covers its fixed fields, and a file header's its fields and name, without the comment either may
// hold; a header that reaches past the image cannot match.
bool headerMatchesCrc(const uint8_t* header, uint64_t available, uint64_t covered)
{
    if (covered > available) {
        return false;
    }
    const uint16_t crc = static_cast<uint16_t>(header[0] | header[1] << 8);
    return static_cast<uint16_t>(Crc32::of(header + 2, static_cast<size_t>(covered - 2))) == crc;
}

} // namespace

bool ArchiveReader::readMainHeader()
{
    position_ = 0;
    ByteReader reader(data_, size_);
    uint8_t marker[kMarkerSize];
    if (!reader.bytes(marker, kMarkerSize) ||
        (std::memcmp(marker, kMarker, kMarkerSize) != 0 && std::memcmp(marker, kAlternateMarker, kMarkerSize) != 0)) {
        return false;
    }
    reader.u16(); // headCrc
    reader.u8();  // headType
    mainFlags_ = reader.u16();
    const uint16_t headSize = reader.u16();
    reader.skip(kMainHeaderSize - kBaseHeaderSize);
    if (!reader.ok() || headSize < kMainHeaderSize) {
        return false;
    }
    mainHeaderIntact_ = headerMatchesCrc(data_ + kMarkerSize, size_ - kMarkerSize, kMainHeaderSize);
    headersIntact_ = mainHeaderIntact_;
    // An archive comment inside the main header is skipped.
    position_ = uint64_t{kMarkerSize} + headSize;
    return true;
}

ArchiveReader::Step ArchiveReader::next(ArchiveEntry& entry)
{
    for (;;) {
        const uint64_t blockStart = position_;
        if (blockStart == size_) {
            return Step::End;
        }
        if (blockStart + kBaseHeaderSize > size_) {
            return Step::Cut;
        }
        ByteReader reader(data_ + blockStart, size_ - blockStart);
        entry = ArchiveEntry{};
        reader.u16(); // headCrc
        entry.headType = reader.u8();
        entry.headFlags = reader.u16();
        entry.headSize = reader.u16();
        if (entry.headSize < kBaseHeaderSize) {
            return Step::Failed;
        }
        if ((entry.headFlags & kLongBlock) != 0 || entry.headType == kFileHeaderType) {
            entry.packSize = reader.u32();
        }
        if (!reader.ok()) {
            return Step::Cut;
        }
        const uint64_t dataStart = blockStart + entry.headSize;
        const uint64_t nextBlock = dataStart + ((entry.headFlags & kLongBlock) != 0 ? entry.packSize : 0);

        if (entry.headType != kFileHeaderType) {
            // A sub-block's CRC covers its data too; any other block's covers its header.
            const uint64_t covered = entry.headType == kSubBlockType ? nextBlock - blockStart : entry.headSize;
            headersIntact_ = headersIntact_ && headerMatchesCrc(data_ + blockStart, size_ - blockStart, covered);
        }
        if (entry.headType == kEndBlockType) {
            return Step::End;
        }
        if (entry.headType == kSubBlockType) {
            return Step::SubBlock;
        }
        if (entry.headType != kFileHeaderType) {
            position_ = nextBlock;
            continue;
        }

        // A file header must hold its 32 fixed bytes; its name may not reach past the header.
        if (entry.headSize < kFileHeaderSize) {
            return Step::Failed;
        }
        entry.unpSize = reader.u32();
        entry.hostOs = reader.u8();
        entry.fileCrc = reader.u32();
        entry.fileTime = reader.u32();
        entry.unpVersion = reader.u8();
        entry.method = reader.u8();
        const uint16_t nameSize = reader.u16();
        entry.fileAttributes = reader.u32();
        if (!reader.ok()) {
            return Step::Cut;
        }
        const uint32_t nameInHeader = std::min<uint32_t>(nameSize, entry.headSize - kFileHeaderSize);
        const uint32_t nameLength = std::min(nameInHeader, kMaxNameLength);
        const uint8_t* const nameField = reader.current();
        const bool wholeFieldThere = reader.remaining() >= nameInHeader;
        if (!reader.bytes(entry.name, nameLength)) {
            return Step::Cut;
        }
        entry.name[nameLength] = '\0';
        if ((entry.headFlags & kUnicodeName) != 0 && wholeFieldThere) {
            takeUnicodeName(entry, nameField, nameInHeader);
        }

        // A file comment after the name is not covered.
        const uint64_t covered =
            (entry.headFlags & kFileComment) != 0 ? uint64_t{kFileHeaderSize} + nameSize : uint64_t{entry.headSize};
        entry.headerIntact = headerMatchesCrc(data_ + blockStart, size_ - blockStart, covered);
        headersIntact_ = headersIntact_ && entry.headerIntact;

        const uint64_t packedEnd = std::min<uint64_t>(dataStart + entry.packSize, size_);
        if ((entry.headFlags & kLongBlock) != 0 && dataStart <= size_) {
            entry.packed = data_ + dataStart;
            entry.packedInImage = static_cast<uint32_t>(packedEnd - dataStart);
        } else {
            entry.packSize = 0;
        }
        position_ = nextBlock;
        return Step::Entry;
    }
}

namespace {

// The comparable form of a name: at most 259 bytes, upper case, slashes turned into underscores.
size_t normaliseName(const char* name, char (&out)[kMaxNameLength + 1])
{
    size_t n = 0;
    for (; n < kMaxNameLength && name[n] != '\0'; ++n) {
        char c = name[n];
        if (c == '\\' || c == '/') {
            c = '_';
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        out[n] = c;
    }
    out[n] = '\0';
    return n;
}

} // namespace

bool archiveNamesMatch(const char* requested, const char* entryName)
{
    char a[kMaxNameLength + 1];
    char b[kMaxNameLength + 1];
    const size_t lengthA = normaliseName(requested, a);
    const size_t lengthB = normaliseName(entryName, b);
    return lengthA == lengthB && std::memcmp(a, b, lengthA) == 0;
}

} // namespace tovnik
