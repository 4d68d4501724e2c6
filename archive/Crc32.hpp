#pragma once
// CRC-32 of the archive format: the standard reflected CRC-32 (polynomial 0xEDB88320, start value
// 0xFFFFFFFF, result complemented), the value zlib's crc32 gives. Header-only so that the packer,
// which must not link the engine, shares the same code. Long runs fold 64 bytes at a time with
// carry-less multiplication where the processor has it; the tables do the rest.
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOVNIK_CRC32_FOLDING 1
#include <immintrin.h>
#endif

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

#ifdef TOVNIK_CRC32_FOLDING
[[gnu::target("pclmul,sse4.1")]] inline __m128i load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// One 128-bit lane carried forward across the distance its constants k stand for, onto next.
[[gnu::target("pclmul,sse4.1")]] inline __m128i fold(__m128i lane, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}
#endif

} // namespace detail

class Crc32 {
public:
    static constexpr uint32_t kPolynomial = 0xEDB88320u;
    static constexpr uint32_t kStart = 0xFFFFFFFFu;

    // Runs shorter than this go through the tables alone.
    static constexpr size_t kFoldingMinimum = 64;

    // Updates a running (uncomplemented) value with n bytes, by folding where the processor can.
    static uint32_t update(uint32_t crc, const uint8_t* data, size_t n)
    {
#ifdef TOVNIK_CRC32_FOLDING
        if (n >= kFoldingMinimum && foldingAvailable()) {
            const size_t folded = n & ~size_t{15};
            crc = updateFolded(crc, data, folded);
            data += folded;
            n -= folded;
        }
#endif
        return updateTable(crc, data, n);
    }
    // The same by the tables only: crc = (crc >> 8) XOR table[(crc XOR byte) AND 0xFF] for each
    // byte, eight bytes at a time where it can.
    static uint32_t updateTable(uint32_t crc, const uint8_t* data, size_t n)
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

#ifdef TOVNIK_CRC32_FOLDING
    static bool foldingAvailable()
    {
        static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
        return available;
    }
    // Updates a running value with n bytes, n a multiple of 16 and at least 64, by carry-less
    // multiplication: four 128-bit lanes fold forward by 512 bits per step, then into one lane, which
    // is reduced to 64 and then to 32 bits (Barrett). The constants are powers of x modulo the
    // polynomial, bit-reflected: x^(512+32), x^(512-32), x^(128+32), x^(128-32), x^64, and the
    // polynomial with its Barrett quotient.
    [[gnu::target("pclmul,sse4.1")]] static uint32_t updateFolded(uint32_t crc, const uint8_t* data, size_t n)
    {
        using detail::fold;
        using detail::load;
        const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
        const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
        const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
        const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
        const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
        __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
        __m128i x2 = load(data + 16);
        __m128i x3 = load(data + 32);
        __m128i x4 = load(data + 48);
        data += 64;
        n -= 64;
        for (; n >= 64; data += 64, n -= 64) {
            x1 = fold(x1, k1k2, load(data));
            x2 = fold(x2, k1k2, load(data + 16));
            x3 = fold(x3, k1k2, load(data + 32));
            x4 = fold(x4, k1k2, load(data + 48));
        }
        x1 = fold(x1, k3k4, x2);
        x1 = fold(x1, k3k4, x3);
        x1 = fold(x1, k3k4, x4);
        for (; n >= 16; data += 16, n -= 16) {
            x1 = fold(x1, k3k4, load(data));
        }

        // 128 to 64 bits, then Barrett reduction to 32.
        __m128i carry = _mm_clmulepi64_si128(x1, k3k4, 0x10);
        x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), carry);
        carry = _mm_srli_si128(x1, 4);
        x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), carry);
        carry = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
        carry = _mm_clmulepi64_si128(_mm_and_si128(carry, low32), poly, 0x00);
        x1 = _mm_xor_si128(x1, carry);
        return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
    }
#endif

    static const std::array<std::array<uint32_t, 256>, 8>& tables()
    {
        static constexpr std::array<std::array<uint32_t, 256>, 8> kTables = detail::crc32Tables(kPolynomial);
        return kTables;
    }
};

} // namespace tovnik
