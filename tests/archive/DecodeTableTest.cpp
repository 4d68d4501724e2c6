// The quick table against the slow decoding by limits, over every 16-bit window: each quick entry
// gives the code length and symbol the slow path gives, and within the code space every code no
// longer than the quick bits has its entries. Complete, incomplete and oversubscribed lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/DecodeTable.hpp"

namespace tovnik::test {
namespace {

// Lengths from shortest to 15, about one in zeroEvery of them 0.
std::vector<uint8_t> randomLengths(uint32_t n, uint32_t seed, uint32_t zeroEvery, uint32_t shortest = 1)
{
    std::vector<uint8_t> lengths(n);
    for (uint8_t& length : lengths) {
        seed = seed * 1664525u + 1013904223u;
        length = (seed >> 24) % zeroEvery == 0 ? 0 : static_cast<uint8_t>(shortest + (seed >> 8) % (16 - shortest));
    }
    return lengths;
}

bool fitsCodeSpace(const std::vector<uint8_t>& lengths)
{
    uint32_t kraft = 0;
    for (uint8_t length : lengths) {
        kraft += length == 0 ? 0 : 1u << (15 - length);
    }
    return kraft <= 1u << 15;
}

TEST(DecodeTable, QuickEntriesDecodeAsTheLimitsDo)
{
    std::vector<uint8_t> oversubscribed(rar::kMainSymbols, 0); // 256 codes of 8 bits and 42 of 9
    for (uint32_t i = 0; i < 256; ++i) {
        oversubscribed[i] = 8;
    }
    for (uint32_t i = 256; i < rar::kMainSymbols; ++i) {
        oversubscribed[i] = 9;
    }
    std::vector<uint8_t> skewed(rar::kDistanceSymbols, 0); // 1, 2, 3 ... 15, 15 bits: complete
    for (uint32_t i = 0; i < 15; ++i) {
        skewed[i] = static_cast<uint8_t>(i + 1);
    }
    skewed[15] = 15;
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"8 and 9 bits, oversubscribed", oversubscribed},
        {"one code of each length, complete", skewed},
        {"a single code", {0, 0, 1, 0}},
        {"no codes", std::vector<uint8_t>(rar::kLevelSymbols, 0)},
        {"sparse random main lengths", randomLengths(rar::kMainSymbols, 5, 2)},
        {"dense random main lengths", randomLengths(rar::kMainSymbols, 8, 50)},
        {"random main lengths of 9 bits and more, incomplete", randomLengths(rar::kMainSymbols, 3, 7, 9)},
        {"random distance lengths", randomLengths(rar::kDistanceSymbols, 13, 6)},
        {"random level lengths", randomLengths(rar::kLevelSymbols, 21, 3)},
    };
    for (const auto& [what, lengths] : cases) {
        SCOPED_TRACE(what);
        DecodeTable table;
        table.build(lengths.data(), static_cast<uint32_t>(lengths.size()));
        const bool valid = fitsCodeSpace(lengths);
        uint32_t mismatches = 0;
        uint32_t missing = 0;
        for (uint32_t window = 0; window < 0x10000; ++window) {
            const uint32_t quick = table.quick[window >> (16 - DecodeTable::kQuickBits)];
            const uint32_t length = table.lengthFor(window);
            if (quick != 0) {
                mismatches += (quick >> DecodeTable::kQuickLengthShift) != length ||
                              (quick & DecodeTable::kQuickSymbolMask) != table.symbolFor(window, length);
            } else if (valid && length <= DecodeTable::kQuickBits) {
                ++missing;
            }
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_EQ(missing, 0u);
    }
}

} // namespace
} // namespace tovnik::test
