#pragma once
// Canonical Huffman codes as the RAR 2.0 stream uses them: code lengths limited to 15 bits, codes
// assigned in order of length and, within one length, of symbol value.
#include <cstdint>
#include <vector>

namespace tovnik::rarpack {

// Code lengths for the given symbol frequencies, none longer than maxLength. Symbols of frequency 0
// get length 0; when only one symbol occurs, a second one gets a code too, so every table in use is
// a complete code.
std::vector<uint8_t> buildCodeLengths(const std::vector<uint32_t>& frequencies, uint32_t maxLength);

// The canonical codes for a list of code lengths (0 = no code).
std::vector<uint32_t> assignCodes(const std::vector<uint8_t>& lengths);

// Bits taken by symbols of these frequencies coded with these lengths.
uint64_t codedBits(const std::vector<uint32_t>& frequencies, const std::vector<uint8_t>& lengths);

} // namespace tovnik::rarpack
