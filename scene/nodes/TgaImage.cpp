#include "scene/nodes/TgaImage.hpp"

#include "base/ByteReader.hpp"

#include <utility>

namespace tovnik {
namespace {

constexpr uint8_t kTrueColourUncompressed = 2;
constexpr size_t kColourMapAndOriginBytes = 9; // bytes 3 to 11, not consulted
constexpr int kBitsPerByte = 8;

bool acceptedDepth(uint8_t bitsPerPixel) { return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32; }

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
    reader.bytes(image.pixels.data(), byteCount);

    if (image.bytesPerPixel >= 3) {
        for (size_t i = 0; i < byteCount; i += static_cast<size_t>(image.bytesPerPixel)) {
            std::swap(image.pixels[i], image.pixels[i + 2]); // BGR(A) to RGB(A)
        }
    }
    return image;
}

} // namespace tovnik
