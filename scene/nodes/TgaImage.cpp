#include "scene/nodes/TgaImage.hpp"

#include "base/ByteReader.hpp"

#include <cstring>

namespace tovnik {
namespace {

constexpr uint8_t kTrueColourUncompressed = 2;
constexpr size_t kColourMapAndOriginBytes = 9; // bytes 3 to 11, not consulted
constexpr int kBitsPerByte = 8;

bool acceptedDepth(uint8_t bitsPerPixel) { return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32; }

// Copies byteCount bytes of kBytes-byte pixels, exchanging each pixel's first and third byte.
template <size_t kBytes>
void swapRedAndBlue(const uint8_t* source, uint8_t* target, size_t byteCount)
{
    for (size_t i = 0; i < byteCount; i += kBytes) {
        target[i] = source[i + 2];
        target[i + 1] = source[i + 1];
        target[i + 2] = source[i];
        if constexpr (kBytes == 4) {
            target[i + 3] = source[i + 3];
        }
    }
}

} // namespace

std::optional<TgaImage> decodeTga(const uint8_t* data, size_t size)
{
    ByteReader reader(data, size);
    const uint8_t idLength = reader.u8();
    const uint8_t colourMapType = reader.u8();
    const uint8_t imageType = reader.u8();
    reader.skip(kColourMapAndOriginBytes);
    const uint16_t width = reader.u16();
    const uint16_t height = reader.u16();
    const uint8_t bitsPerPixel = reader.u8();
    reader.u8(); // image descriptor: origin and alpha bits, not consulted
    if (!reader.ok() || idLength != 0 || colourMapType != 0 || imageType != kTrueColourUncompressed ||
        !acceptedDepth(bitsPerPixel)) {
        return std::nullopt;
    }

    TgaImage image;
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bitsPerPixel / kBitsPerByte;
    const size_t byteCount = size_t{width} * height * static_cast<size_t>(image.bytesPerPixel);
    if (!reader.has(byteCount)) {
        return std::nullopt;
    }
    if (byteCount == 0) {
        return image;
    }
    image.pixels.resize(byteCount);
    const uint8_t* source = reader.current();
    uint8_t* target = image.pixels.data();
    // One pass over the pixels: BGR(A) to RGB(A) on the way, 16-bit pixels as they are.
    switch (image.bytesPerPixel) {
    case 3: swapRedAndBlue<3>(source, target, byteCount); break;
    case 4: swapRedAndBlue<4>(source, target, byteCount); break;
    default: std::memcpy(target, source, byteCount); break;
    }
    return image;
}

} // namespace tovnik
