#include "archive/Archive.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "archive/ArchiveReader.hpp"
#include "archive/Crc32.hpp"
#include "archive/EntryCipher.hpp"
#include "archive/OutputPages.hpp"
#include "archive/Unpacker.hpp"

namespace tovnik {

using namespace rar;

namespace {

using OutputBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Whether the entry's packed data can hold unpSize bytes at all: stored data byte for byte, and a
// compressed stream at most kMaxMatchLength bytes for every bit. A size that cannot be met is refused
// before the output buffer is allocated.
bool sizeIsPlausible(const ArchiveEntry& entry)
{
    if (entry.isStored()) {
        return entry.unpSize <= entry.packedInImage;
    }
    return entry.unpSize <= static_cast<uint64_t>(entry.packedInImage) * 8 * kMaxMatchLength;
}

// The output buffer. The decoder writes every byte of it once, so its pages are readied ahead.
uint8_t* allocateOutput(uint32_t unpSize)
{
    const size_t size = size_t{unpSize} + Unpacker::kOutputSlack;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    prepareOutputPages(buffer, size);
    return buffer;
}

bool versionIsSupported(const ArchiveEntry& entry)
{
    return entry.unpVersion >= kUnpVersionMin && entry.unpVersion <= kUnpVersion;
}

} // namespace

int extractArchiveFile(uint8_t** outBuffer, uint32_t* outSize, const char* name, const EmbeddedArchive* archive,
                       const char* password)
{
    if (outBuffer != nullptr) {
        *outBuffer = nullptr;
    }
    if (outSize != nullptr) {
        *outSize = 0;
    }
    if (outBuffer == nullptr || outSize == nullptr || name == nullptr || archive == nullptr) {
        return 0;
    }
    ArchiveReader reader(archive->data, archive->size);
    if (!reader.readMainHeader()) {
        return 0;
    }
    const bool passwordGiven = password != nullptr && password[0] != '\0';
    std::unique_ptr<Unpacker> unpacker;

    for (;;) {
        ArchiveEntry entry;
        if (reader.next(entry) != ArchiveReader::Step::Entry) {
            return 0;
        }
        const bool found = !entry.isDirectory() && archiveNamesMatch(name, entry.name);
        if (!found && !reader.isSolid()) {
            continue;
        }
        // An entry whose packed data runs past the end of the image is truncated.
        if (!versionIsSupported(entry) || !entry.packedComplete()) {
            return 0;
        }
        // An enciphered entry is deciphered into a copy when a password is given; without one it
        // decodes as it is and fails its CRC test, as does one deciphered with a wrong password.
        std::unique_ptr<uint8_t[]> deciphered;
        const uint8_t* packed = entry.packed;
        if (passwordGiven && entry.isEnciphered() && entry.packedInImage > 0) {
            deciphered.reset(new uint8_t[entry.packedInImage]); // left uninitialised: the copy fills it
            std::memcpy(deciphered.get(), entry.packed, entry.packedInImage);
            EntryCipher(password).decipher(deciphered.get(), entry.packedInImage);
            packed = deciphered.get();
        }
        OutputBuffer output;
        if (found) {
            if (!sizeIsPlausible(entry)) {
                return 0;
            }
            output.reset(allocateOutput(entry.unpSize));
            if (!output) {
                return 0;
            }
        }

        uint32_t count = 0;
        if (entry.isStored()) {
            // A stored entry ahead of the requested one in a solid archive is skipped.
            if (found && entry.unpSize > 0) {
                count = entry.unpSize;
                std::memcpy(output.get(), packed, count);
            }
        } else {
            if (!unpacker) {
                unpacker = std::make_unique<Unpacker>();
            }
            count = unpacker->unpackEntry(packed, entry.packedInImage, entry.unpSize, entry.isSolidContinuation(),
                                          output.get());
        }
        if (found) {
            if (count != entry.unpSize || Crc32::of(output.get(), count) != entry.fileCrc) {
                return 0;
            }
            *outBuffer = output.release();
            *outSize = count;
            return 1;
        }
    }
}

ExtractedEntry extractEntry(EmbeddedArchive image, const char* name)
{
    uint8_t* buffer = nullptr;
    ExtractedEntry entry;
    if (extractArchiveFile(&buffer, &entry.size, name, &image, nullptr)) {
        entry.bytes.reset(buffer);
    }
    return entry;
}

} // namespace tovnik
