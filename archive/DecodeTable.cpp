#include "archive/DecodeTable.hpp"

#include <algorithm>
#include <iterator>

namespace tovnik {

void DecodeTable::build(const uint8_t* lengths, uint32_t n)
{
    uint32_t count[16] = {};
    for (uint32_t i = 0; i < n; ++i) {
        ++count[lengths[i] & 15];
    }
    count[0] = 0;
    decodeLen[0] = 0;
    decodePos[0] = 0;
    uint32_t next[16] = {};
    uint32_t c = 0;
    for (uint32_t len = 1; len < 16; ++len) {
        c = 2 * (c + count[len]);
        decodeLen[len] = std::min<uint32_t>(c << (15 - len), 0xFFFF);
        decodePos[len] = decodePos[len - 1] + count[len - 1];
        next[len] = decodePos[len];
    }
    std::fill(std::begin(decodeNum), std::end(decodeNum), 0);
    for (uint32_t i = 0; i < n; ++i) {
        if (lengths[i] != 0) {
            decodeNum[next[lengths[i] & 15]++] = static_cast<uint16_t>(i);
        }
    }
    maxNum = n;

    uint32_t kraft = 0; // the code space the lengths take, in units of the longest code
    for (uint32_t len = 1; len < 16; ++len) {
        kraft += count[len] << (rar::kMaxCodeLength - len);
    }
    if (kraft <= (1u << rar::kMaxCodeLength)) {
        fillQuickCanonical(count);
    } else {
        fillQuickBySearch();
    }
}

void DecodeTable::fillQuickCanonical(const uint32_t* count)
{
    // The codes of one length are consecutive, the first of length len lying where the limit of
    // the shorter ones ends; each short code owns every prefix that starts with it.
    std::fill(std::begin(quick), std::end(quick), 0);
    for (uint32_t len = 1; len <= kQuickBits; ++len) {
        const uint32_t first = decodeLen[len - 1] >> (16 - len);
        const uint32_t span = 1u << (kQuickBits - len);
        for (uint32_t k = 0; k < count[len]; ++k) {
            const auto entry = static_cast<uint16_t>(len << kQuickLengthShift | decodeNum[decodePos[len] + k]);
            std::fill_n(quick + ((first + k) << (kQuickBits - len)), span, entry);
        }
    }
}

void DecodeTable::fillQuickBySearch()
{
    // A prefix resolves in one lookup when the lowest and the highest 16-bit windows that start with
    // it decode to the same length and index with a code no longer than the prefix: both are
    // monotonic in the window, so every window in between decodes the same way. The lengths of the
    // two ends only grow from one prefix to the next.
    constexpr uint32_t kLowBits = 16 - kQuickBits;
    uint32_t lowLength = 1;
    uint32_t highLength = 1;
    for (uint32_t prefix = 0; prefix < (1u << kQuickBits); ++prefix) {
        const uint32_t low = prefix << kLowBits;
        const uint32_t high = low | ((1u << kLowBits) - 2);
        while (lowLength < rar::kMaxCodeLength && low >= decodeLen[lowLength]) {
            ++lowLength;
        }
        while (highLength < rar::kMaxCodeLength && high >= decodeLen[highLength]) {
            ++highLength;
        }
        const bool resolved =
            lowLength <= kQuickBits && highLength == lowLength && indexFor(low, lowLength) == indexFor(high, lowLength);
        quick[prefix] =
            resolved ? static_cast<uint16_t>(lowLength << kQuickLengthShift | symbolFor(low, lowLength)) : 0;
    }
}

} // namespace tovnik
