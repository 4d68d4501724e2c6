#pragma once
// The unpacker's bit reader over one entry's packed bytes, most significant bit first. It keeps at
// least 56 bits ready after refill(), enough for a whole match (symbol, length bits, distance symbol
// and distance bits). Past the end of the data it reads zeros, and exhausted() tells that bits
// beyond the data were consumed, so decoding of a corrupt stream stops instead of running on.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tovnik {

struct BitInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t next = 0;   // next byte to load
    uint64_t bits = 0; // left-aligned
    uint32_t count = 0;
    size_t fastEnd = 0; // refillFast() loads eight bytes while next lies below this

    BitInput(const uint8_t* packed, size_t packedSize)
        : data(packed), size(packedSize), fastEnd(packedSize >= 8 ? packedSize - 7 : 0)
    {
    }

    // Moves this reader to where `other`, a reader of the same data, stands. Copying only the moving
    // parts lets a decoding loop keep its own reader in registers.
    void moveTo(const BitInput& other)
    {
        next = other.next;
        bits = other.bits;
        count = other.count;
    }

    void refill()
    {
        if (!refillFast()) {
            refillSlow();
        }
    }
    // Refills from eight whole bytes of data; false near the end, where refillSlow() must do.
    bool refillFast()
    {
        if (next >= fastEnd) [[unlikely]] {
            return false;
        }
        uint64_t word;
        std::memcpy(&word, data + next, 8);
        bits |= __builtin_bswap64(word) >> count;
        next += (63 - count) >> 3;
        count |= 56;
        return true;
    }
    void refillSlow()
    {
        while (count <= 56) {
            const uint64_t byte = next < size ? data[next] : 0;
            bits |= byte << (56 - count);
            ++next;
            count += 8;
        }
    }
    uint32_t peek16() const { return static_cast<uint32_t>(bits >> 48); }
    // The next n bits (1 <= n <= 32) as a value, not consumed.
    uint32_t peek(uint32_t n) const { return static_cast<uint32_t>(bits >> (64 - n)); }
    // The next n bits (n <= 16) as a value, consumed.
    uint32_t take(uint32_t n)
    {
        const auto value = static_cast<uint32_t>((bits >> 32) >> (32 - n));
        skip(n);
        return value;
    }
    void skip(uint32_t n)
    {
        bits <<= n;
        count -= n;
    }
    uint64_t consumedBits() const { return static_cast<uint64_t>(next) * 8 - count; }
    bool exhausted() const { return consumedBits() > static_cast<uint64_t>(size) * 8; }
    // Whole bytes of data not yet reached by the bits consumed.
    uint64_t bytesLeft() const
    {
        const uint64_t at = consumedBits() / 8;
        return at < size ? size - at : 0;
    }
};

} // namespace tovnik
