/*
 * Builds a whole PNG in memory and writes it with one writeWholeFile call. Each row gets a leading
 * filter byte, all rows are deflated as one zlib stream, and the result is wrapped in IHDR, IDAT
 * and IEND chunks after the 8-byte signature.
 */
#include "show/capture/PngWriter.hpp"

#include "base/WholeFile.hpp"

#include <zlib.h>

namespace tovnik {
namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body)
{
    putBigEndian32(out, static_cast<uint32_t>(body.size()));
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    // The CRC covers the 4 type bytes and the body, not the length field; for the empty IEND body
    // it is the CRC of the type alone.
    const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(body.size() + 4));
    putBigEndian32(out, static_cast<uint32_t>(crc));
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopDown)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> filtered;
    // Each row gains one filter byte: at width 2, rowBytes is 6 and each row takes 7 bytes.
    // `rgbTopDown` must hold at least width * height * 3 bytes.
    filtered.reserve((rowBytes + 1) * height);
    for (int row = 0; row < height; ++row) {
        filtered.push_back(0); // filter type: none
        const auto begin = rgbTopDown.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        filtered.insert(filtered.end(), begin, begin + static_cast<std::ptrdiff_t>(rowBytes));
    }
    // compressBound gives the worst-case size, and compress2 then lowers packedSize to the bytes
    // actually written.
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 6) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    putBigEndian32(header, static_cast<uint32_t>(width));
    putBigEndian32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter set, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});

    std::string reason;
    // The failure reason is dropped, so callers learn only true or false.
    return writeWholeFile(path, file, reason);
}

} // namespace tovnik
