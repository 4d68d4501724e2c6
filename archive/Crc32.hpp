#pragma once
// CRC-32 of the archive format: the standard reflected CRC-32 (polynomial 0xEDB88320, start value
// 0xFFFFFFFF, result complemented), the value zlib's crc32 gives. Header-only so that the packer,
// which must not link the engine, shares the same table.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tovnik {

namespace detail {

constexpr std::array<uint32_t, 256> crc32Table(uint32_t polynomial)
{
    std::array<uint32_t, 256> entries{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? (value >> 1) ^ polynomial : value >> 1;
        }
        entries[i] = value;
    }
    return entries;
}

} // namespace detail

class Crc32 {
public:
    static constexpr uint32_t kPolynomial = 0xEDB88320u;
    static constexpr uint32_t kStart = 0xFFFFFFFFu;

    // Updates a running (uncomplemented) value with n bytes.
    static uint32_t update(uint32_t crc, const uint8_t* data, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            crc = (crc >> 8) ^ table()[(crc ^ data[i]) & 0xFF];
        }
        return crc;
    }
    // The finished CRC-32 of n bytes.
    static uint32_t of(const uint8_t* data, size_t n) { return ~update(kStart, data, n); }

    static const std::array<uint32_t, 256>& table()
    {
        static constexpr std::array<uint32_t, 256> kTable = detail::crc32Table(kPolynomial);
        return kTable;
    }
};

} // namespace tovnik
