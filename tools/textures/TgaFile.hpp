#pragma once
// Encodes a picture as an uncompressed true-colour TGA: 18-byte header, no ID field, no colour map,
// 24-bit BGR pixels, rows stored bottom row first (bottom-left origin), no footer.
#include "tools/textures/Image.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tovnik::texturegen {

inline constexpr size_t kTgaHeaderSize = 18;
inline constexpr uint8_t kTgaTrueColour = 2;
inline constexpr uint8_t kTgaDepth = 24;

std::vector<uint8_t> encodeTga(const Image& image);

} // namespace tovnik::texturegen
