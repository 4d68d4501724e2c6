#include "archive/ArchiveReader.hpp"

#include <algorithm>
#include <cstring>
#include <string>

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
    // An archive comment inside the main header is skipped.
    position_ = uint64_t{kMarkerSize} + headSize;
    return true;
}

ArchiveReader::Step ArchiveReader::next(ArchiveEntry& entry)
{
    for (;;) {
        const uint64_t blockStart = position_;
        if (blockStart + kBaseHeaderSize > size_) {
            return Step::End;
        }
        ByteReader reader(data_ + blockStart, size_ - blockStart);
        entry = ArchiveEntry{};
        reader.u16(); // headCrc, not checked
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
            return Step::End;
        }
        const uint64_t dataStart = blockStart + entry.headSize;
        const uint64_t nextBlock = dataStart + ((entry.headFlags & kLongBlock) != 0 ? entry.packSize : 0);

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
            return Step::End;
        }
        const uint32_t nameInHeader = std::min<uint32_t>(nameSize, entry.headSize - kFileHeaderSize);
        const uint32_t nameLength = std::min(nameInHeader, kMaxNameLength);
        const uint8_t* const nameField = reader.current();
        const bool wholeFieldThere = reader.remaining() >= nameInHeader;
        if (!reader.bytes(entry.name, nameLength)) {
            return Step::End;
        }
        entry.name[nameLength] = '\0';
        if ((entry.headFlags & kUnicodeName) != 0 && wholeFieldThere) {
            takeUnicodeName(entry, nameField, nameInHeader);
        }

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
