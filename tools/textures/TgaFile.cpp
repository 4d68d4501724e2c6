/*
 * Serialises an Image to TGA bytes: a zeroed 18-byte header with the type, size and depth filled
 * in, then every pixel as three bytes, rows from the bottom up.
 */
#include "tools/textures/TgaFile.hpp"

namespace tovnik::texturegen {

namespace {

// Writes a little-endian 16-bit field, so 512 becomes 00 02; sizes above 65535 would lose their
// high bits.
void putU16(std::vector<uint8_t>& out, size_t at, int value)
{
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::vector<uint8_t> encodeTga(const Image& image)
{
    const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    std::vector<uint8_t> out(kTgaHeaderSize, 0);
    out.reserve(kTgaHeaderSize + pixels * 3);
    out[2] = kTgaTrueColour;
    putU16(out, 12, image.width());
    putU16(out, 14, image.height());
    out[16] = kTgaDepth;
    out[17] = 0; // no alpha bits, origin bottom left
    // Starting from the last image row matches the bottom-left origin declared in byte 17.
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const Colour c = image.at(x, y);
            out.push_back(Image::toByte(c.b));
            out.push_back(Image::toByte(c.g));
            out.push_back(Image::toByte(c.r));
        }
    }
    return out;
}

} // namespace tovnik::texturegen
