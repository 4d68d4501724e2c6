/*
 * Assembles TGA byte images from an 18-byte header, a pixel body and an optional footer. The
 * constructor writes width, height and depth little-endian and sets image type 2. The chained
 * setters each overwrite one header byte. build joins header and body and, if footer() was called,
 * appends eight zero bytes and the signature with its NUL.
 */
#include "support/TgaBytes.hpp"

#include <cstring>
#include <utility>

namespace tovnik::test {
namespace {

constexpr size_t kHeaderSize = 18;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE."; // with its NUL: 18 bytes

} // namespace

std::vector<uint8_t> patternPixels(int width, int height, int bytesPerPixel)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bytesPerPixel; ++b) {
                // Each byte is x*16 + y*3 + b*85 + 1, cut to 8 bits; for example, x 1, y 2, b 0
                // gives 23.
                pixels.push_back(static_cast<uint8_t>(x * 16 + y * 3 + b * 85 + 1));
            }
        }
    }
    return pixels;
}

TgaBytes::TgaBytes(int width, int height, int bitsPerPixel) : header_(kHeaderSize, 0)
{
    header_[2] = 2;
    header_[12] = static_cast<uint8_t>(width & 0xFF);
    // The high byte comes from a shift, so sizes above 65535 lose their upper bits.
    header_[13] = static_cast<uint8_t>(width >> 8);
    header_[14] = static_cast<uint8_t>(height & 0xFF);
    header_[15] = static_cast<uint8_t>(height >> 8);
    header_[16] = static_cast<uint8_t>(bitsPerPixel);
}

TgaBytes& TgaBytes::idLength(uint8_t length)
{
    header_[0] = length;
    return *this;
}

TgaBytes& TgaBytes::colourMap(uint8_t type)
{
    header_[1] = type;
    return *this;
}

TgaBytes& TgaBytes::imageType(uint8_t type)
{
    header_[2] = type;
    return *this;
}

TgaBytes& TgaBytes::descriptor(uint8_t value)
{
    header_[17] = value;
    return *this;
}

TgaBytes& TgaBytes::pixels(const std::vector<uint8_t>& rgb)
{
    body_ = rgb;
    // Bytes per pixel come from the depth byte: 24 gives 3 and 32 gives 4. Depths under 24 leave
    // the body as given, and a trailing partial pixel is never swapped.
    const size_t bytesPerPixel = header_[16] / 8u;
    if (bytesPerPixel >= 3) {
        for (size_t i = 0; i + bytesPerPixel <= body_.size(); i += bytesPerPixel) {
            std::swap(body_[i], body_[i + 2]);
        }
    }
    return *this;
}

TgaBytes& TgaBytes::footer()
{
    footer_ = true;
    return *this;
}

std::vector<uint8_t> TgaBytes::build() const
{
    std::vector<uint8_t> file = header_;
    file.insert(file.end(), body_.begin(), body_.end());
    if (footer_) {
        file.insert(file.end(), 8, 0); // extension and developer area offsets: none
        file.insert(file.end(), kFooterSignature, kFooterSignature + sizeof kFooterSignature);
    }
    return file;
}

} // namespace tovnik::test
