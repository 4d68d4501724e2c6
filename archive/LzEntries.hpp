#pragma once
// What the LZ decoding loop needs of a main or distance symbol, resolved when a table set is read:
// one 32-bit entry per quick-table prefix that holds the code length, the count of extra bits that
// follow, and the symbol's meaning (the literal byte, the base length of a match, the base of a
// distance), so that a match takes no further table lookups. A zero entry means the prefix does
// not determine the symbol and the table's slow path must decode it.
#include <cstdint>

#include "archive/DecodeTable.hpp"
#include "archive/RarFormat.hpp"

namespace tovnik {

// Both kinds of entry keep the code length in their lowest four bits.
inline constexpr uint32_t kEntryCodeLengthMask = 15;

// Main entries: code length in bits 0-3, extra bits in 4-7, value in 8-23, kind in 24-31. Literals
// have kind 0, so an entry below kLongMatch is a literal.
namespace main_entry {
inline constexpr uint32_t kLongMatch = 1u << 24;  // value: length before its extra bits
inline constexpr uint32_t kShortMatch = 2u << 24; // value: distance before its extra bits
inline constexpr uint32_t kOther = 3u << 24;      // value: the symbol (repeats and the table switch)

inline constexpr uint32_t extraBits(uint32_t e) { return (e >> 4) & 15; }
inline constexpr uint32_t value(uint32_t e) { return (e >> 8) & 0xFFFF; }

// The entry of a main symbol, without its code length.
inline constexpr uint32_t meaning(uint32_t symbol)
{
    using namespace rar;
    if (symbol < kRepeatLastMatch) {
        return symbol << 8;
    }
    if (symbol >= kLengthSlotFirst) {
        const uint32_t slot = symbol - kLengthSlotFirst;
        return kLongMatch | (kLengthBase[slot] + kLongMatchMinLength) << 8 | uint32_t{kLengthBits[slot]} << 4;
    }
    if (symbol >= kShortMatchFirst && symbol < kTableSwitch) {
        const uint32_t slot = symbol - kShortMatchFirst;
        return kShortMatch | (kShortDistanceBase[slot] + 1u) << 8 | uint32_t{kShortDistanceBits[slot]} << 4;
    }
    return kOther | symbol << 8;
}
} // namespace main_entry

// Distance entries: code length in bits 0-3, extra bits in 4-8, distance before its extra bits in 9-31.
namespace distance_entry {
inline constexpr uint32_t extraBits(uint32_t e) { return (e >> 4) & 31; }
inline constexpr uint32_t value(uint32_t e) { return e >> 9; }

inline constexpr uint32_t meaning(uint32_t symbol)
{
    return (rar::kDistanceBase[symbol] + 1) << 9 | uint32_t{rar::kDistanceBits[symbol]} << 4;
}
} // namespace distance_entry

// A quick table of entries made from a built DecodeTable by a meaning function.
struct LzEntries {
    uint32_t quick[1u << DecodeTable::kQuickBits] = {};

    template <typename Meaning>
    void build(const DecodeTable& table, Meaning meaning)
    {
        for (uint32_t i = 0; i < (1u << DecodeTable::kQuickBits); ++i) {
            const uint32_t q = table.quick[i];
            quick[i] = q == 0 ? 0 : meaning(q & DecodeTable::kQuickSymbolMask) | q >> DecodeTable::kQuickLengthShift;
        }
    }
};

} // namespace tovnik
