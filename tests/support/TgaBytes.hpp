#pragma once
// Hand-built TGA files for the image tests: an 18-byte header with settable fields, pixels given
// in R, G, B(, A) order and stored as the format keeps them (B, G, R(, A)), and an optional
// 26-byte TGA 2.0 footer.
#include <cstdint>
#include <vector>

namespace tovnik::test {

// width x height pixels of bytesPerPixel bytes, every byte different along a row and a column.
std::vector<uint8_t> patternPixels(int width, int height, int bytesPerPixel);

class TgaBytes {
public:
    TgaBytes(int width, int height, int bitsPerPixel);

    TgaBytes& idLength(uint8_t length);
    TgaBytes& colourMap(uint8_t type);
    TgaBytes& imageType(uint8_t type);
    TgaBytes& descriptor(uint8_t value);
    // Stored with bytes 0 and 2 of every 3- or 4-byte pixel exchanged.
    TgaBytes& pixels(const std::vector<uint8_t>& rgb);
    TgaBytes& footer();

    std::vector<uint8_t> build() const;

private:
    std::vector<uint8_t> header_;
    std::vector<uint8_t> body_;
    bool footer_ = false;
};

} // namespace tovnik::test
