#pragma once
// The show's only image decoder: uncompressed true-colour TGA (image type 2) with 16, 24 or 32 bits
// per pixel, no ID field and no colour map. Rows stay in file order, so for the bottom-left-origin
// files of the show the first stored row becomes texture row t = 0; 24- and 32-bit pixels come out
// as R, G, B(, A). The descriptor byte and any TGA 2.0 footer after the pixels are not consulted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovnik {

struct TgaImage {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;       // 2, 3 or 4
    std::vector<uint8_t> pixels; // width x height x bytesPerPixel
};

// Nothing when the header is refused (ID field, colour map, compressed or colour-mapped type,
// depth other than 16, 24 or 32) or the file holds less pixel data than its header announces.
std::optional<TgaImage> decodeTga(const uint8_t* data, size_t size);

} // namespace tovnik
