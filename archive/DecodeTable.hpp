#pragma once
// A canonical Huffman decoding table of the RAR 2.0 stream: for each code length the 16-bit
// left-justified limit below which codes of at most that length lie, the index of its first symbol,
// the symbols ordered by code length and value, and a quick table that resolves the first kQuickBits
// bits in one lookup whenever they determine the symbol.
#include <cstdint>

#include "archive/RarFormat.hpp"

namespace tovnik {

struct DecodeTable {
    static constexpr uint32_t kQuickBits = 10;
    static constexpr uint32_t kQuickLengthShift = 9; // quick entry: code length << 9 | symbol; 0 = look up slowly
    static constexpr uint32_t kQuickSymbolMask = (1u << kQuickLengthShift) - 1;

    uint32_t maxNum = 0;
    uint32_t decodeLen[16] = {};
    uint32_t decodePos[16] = {};
    uint16_t decodeNum[rar::kMainSymbols] = {};
    uint16_t quick[1u << kQuickBits] = {};

    // Builds the table from n code lengths (only their low 4 bits count).
    void build(const uint8_t* lengths, uint32_t n);

    // The code length for a 16-bit window of input bits (its lowest bit ignored): the first length
    // whose limit lies above the window, or the longest. The limits never decrease, so that is one
    // more than the count of limits at or below the window, which needs no branch.
    uint32_t lengthFor(uint32_t bits) const
    {
        const uint32_t v = bits & 0xFFFE;
        uint32_t below = 0;
        for (uint32_t len = 1; len < rar::kMaxCodeLength; ++len) {
            below += v >= decodeLen[len] ? 1u : 0u;
        }
        return below + 1;
    }
    // The position in decodeNum for a 16-bit window of input bits whose code length is len; it may
    // lie at or beyond maxNum in a table whose lengths do not form a complete code.
    uint32_t indexFor(uint32_t bits, uint32_t len) const
    {
        return decodePos[len] + (((bits & 0xFFFE) - decodeLen[len - 1]) >> (16 - len));
    }
    // The symbol for a 16-bit window of input bits whose code length is len.
    uint32_t symbolFor(uint32_t bits, uint32_t len) const
    {
        const uint32_t i = indexFor(bits, len);
        return i < maxNum ? decodeNum[i] : decodeNum[0];
    }

private:
    // The quick table of lengths that fit the code space, straight from the canonical codes.
    void fillQuickCanonical(const uint32_t* count);
    // The quick table of any lengths, oversubscribed ones included, by decoding each prefix's ends.
    void fillQuickBySearch();
};

} // namespace tovnik
