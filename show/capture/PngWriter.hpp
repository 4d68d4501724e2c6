#pragma once
// Writes 8-bit RGB PNG files (zlib-compressed, one IDAT chunk).
#include <cstdint>
#include <string>
#include <vector>

namespace tovnik {

// Rows are given top row first, 3 bytes per pixel. False when the file could not be written whole;
// nothing is then left under its name.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopDown);

} // namespace tovnik
