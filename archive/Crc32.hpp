#pragma once
// CRC-32 of the archive format: the standard reflected CRC-32 (polynomial 0xEDB88320, start value
// 0xFFFFFFFF, result complemented), the value zlib's crc32 gives. Header-only so that the packer,
// which must not link the engine, shares the same table.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tovnik {

namespace detail {

// Eight tables: table k maps a byte to its CRC contribution k bytes further on, so eight bytes fold
// in with eight lookups (slicing by eight).
constexpr std::array<std::array<uint32_t, 256>, 8> crc32Tables(uint32_t polynomial)
{
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? (value >> 1) ^ polynomial : value >> 1;
        }
        tables[0][i] = value;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (size_t k = 1; k < 8; ++k) {
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
        }
    }
    return tables;
}

} // namespace detail

class Crc32 {
public:
    static constexpr uint32_t kPolynomial = 0xEDB88320u;
    static constexpr uint32_t kStart = 0xFFFFFFFFu;

    // Updates a running (uncomplemented) value with n bytes: crc = (crc >> 8) XOR table[(crc XOR
    // byte) AND 0xFF] for each byte, eight bytes at a time where it can.
    static uint32_t update(uint32_t crc, const uint8_t* data, size_t n)
    {
        const auto& t = tables();
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const uint32_t low = crc ^ (uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16 |
                                        uint32_t{data[i + 3]} << 24);
            crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
                  t[3][data[i + 4]] ^ t[2][data[i + 5]] ^ t[1][data[i + 6]] ^ t[0][data[i + 7]];
        }
        for (; i < n; ++i) {
            crc = (crc >> 8) ^ t[0][(crc ^ data[i]) & 0xFF];
        }
        return crc;
    }
    // The finished CRC-32 of n bytes.
    static uint32_t of(const uint8_t* data, size_t n) { return ~update(kStart, data, n); }

    static const std::array<std::array<uint32_t, 256>, 8>& tables()
    {
        static constexpr std::array<std::array<uint32_t, 256>, 8> kTables = detail::crc32Tables(kPolynomial);
        return kTables;
    }
};

} // namespace tovnik
