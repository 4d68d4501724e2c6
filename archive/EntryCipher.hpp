#pragma once
// The block cipher of enciphered archive entries (file header flag 0x0004): 16-byte blocks seen as four
// little-endian 32-bit words, 32 rounds through a byte substitution that the password permutes, and
// key words folded with every ciphertext block. Header-only, so that the packer enciphers with it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/Crc32.hpp"

namespace tovnik::rar {

// Zeroes n bytes through a volatile pointer, so that the stores are never dropped as dead.
inline void wipeSecret(void* data, size_t n)
{
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = 0;
    }
}

class EntryCipher {
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kMaxPasswordLength = 255;

    // Keys the cipher with the password's bytes (at most 255 of them are used). Every entry is
    // enciphered from a freshly keyed cipher.
    explicit EntryCipher(const char* password)
    {
        uint8_t padded[kMaxPasswordLength + 1] = {};
        const size_t length = strnlen(password, kMaxPasswordLength);
        std::memcpy(padded, password, length);

        const auto& crc = Crc32::tables()[0];
        table_ = kInitialTable;
        for (uint32_t round = 0; round < 256; ++round) {
            for (size_t i = 0; i < length; i += 2) {
                const uint32_t stop = crc[(padded[i + 1] + round) & 0xFF] & 0xFF;
                uint32_t at = crc[(padded[i] - round) & 0xFF] & 0xFF;
                for (uint32_t step = 1; (at & 0xFF) != stop; ++at, ++step) {
                    std::swap(table_[at & 0xFF], table_[(at + i + step) & 0xFF]);
                }
            }
        }
        // The password, enciphered in place, stirs the key.
        for (size_t i = 0; i < length; i += kBlockSize) {
            crypt<true>(padded + i);
        }
        wipeSecret(padded, sizeof padded);
    }
    ~EntryCipher()
    {
        wipeSecret(key_.data(), sizeof key_);
        wipeSecret(table_.data(), sizeof table_);
    }
    EntryCipher(const EntryCipher&) = delete;
    EntryCipher& operator=(const EntryCipher&) = delete;

    // Whole blocks in place, first to last; a partial block at the end is left as it is.
    void encipher(uint8_t* data, size_t size)
    {
        for (size_t i = 0; i + kBlockSize <= size; i += kBlockSize) {
            crypt<true>(data + i);
        }
    }
    void decipher(uint8_t* data, size_t size)
    {
        for (size_t i = 0; i + kBlockSize <= size; i += kBlockSize) {
            crypt<false>(data + i);
        }
    }

private:
    static constexpr int kRounds = 32;
    static constexpr std::array<uint32_t, 4> kInitialKey = {0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u};
    // A permutation of 0..255, before the password shuffles it.
    static constexpr std::array<uint8_t, 256> kInitialTable = {
        0xD7, 0x13, 0x95, 0x23, 0x49, 0xC5, 0xC0, 0xCD, 0xF9, 0x1C, 0x10, 0x77, 0x30, 0xDD, 0x02, 0x2A, 0xE8, 0x01,
        0xB1, 0xE9, 0x0E, 0x58, 0xDB, 0x19, 0xDF, 0xC3, 0xF4, 0x5A, 0x57, 0xEF, 0x99, 0x89, 0xFF, 0xC7, 0x93, 0x46,
        0x5C, 0x42, 0xF6, 0x0D, 0xD8, 0x28, 0x3E, 0x1D, 0xD9, 0xE6, 0x56, 0x06, 0x47, 0x18, 0xAB, 0xC4, 0x65, 0x71,
        0xDA, 0x7B, 0x5D, 0x5B, 0xA3, 0xB2, 0xCA, 0x43, 0x2C, 0xEB, 0x6B, 0xFA, 0x4B, 0xEA, 0x31, 0xA7, 0x7D, 0xD3,
        0x53, 0x72, 0x9D, 0x90, 0x20, 0xC1, 0x8F, 0x24, 0x9E, 0x7C, 0xF7, 0xBB, 0x59, 0xD6, 0x8D, 0x2F, 0x79, 0xE4,
        0x3D, 0x82, 0xD5, 0xC2, 0xAE, 0xFB, 0x61, 0x6E, 0x36, 0xE5, 0x73, 0x39, 0x98, 0x5E, 0x69, 0xF3, 0xD4, 0x37,
        0xD1, 0xF5, 0x3F, 0x0B, 0xA4, 0xC8, 0x1F, 0x9C, 0x51, 0xB0, 0xE3, 0x15, 0x4C, 0x63, 0x8B, 0xBC, 0x7F, 0x11,
        0xF8, 0x33, 0xCF, 0x78, 0xBD, 0xD2, 0x08, 0xE2, 0x29, 0x48, 0xB7, 0xCB, 0x87, 0xA5, 0xA6, 0x3C, 0x62, 0x07,
        0x7A, 0x26, 0x9B, 0xAA, 0x45, 0xAC, 0xFC, 0xEE, 0x27, 0x86, 0x3B, 0x80, 0xEC, 0x1B, 0xF0, 0x50, 0x83, 0x03,
        0x55, 0xCE, 0x91, 0x4F, 0x9A, 0x8E, 0x9F, 0xDC, 0xC9, 0x85, 0x4A, 0x40, 0x14, 0x81, 0xE0, 0xB9, 0x8A, 0x67,
        0xAD, 0xB6, 0x2B, 0x22, 0xFE, 0x52, 0xC6, 0x97, 0xE7, 0xB4, 0x3A, 0x0A, 0x76, 0x1A, 0x66, 0x0C, 0x32, 0x84,
        0x16, 0xBF, 0x88, 0x6F, 0xA2, 0xB3, 0x2D, 0x04, 0x94, 0x6C, 0xA1, 0x38, 0x4E, 0x7E, 0xF2, 0xDE, 0x0F, 0xAF,
        0x92, 0x17, 0x21, 0xF1, 0xB5, 0xBE, 0x4D, 0xE1, 0x00, 0x2E, 0xA9, 0xBA, 0x44, 0x5F, 0xED, 0x41, 0x35, 0xD0,
        0xFD, 0xA8, 0x09, 0x12, 0x64, 0x34, 0x74, 0xB8, 0xA0, 0x60, 0x6D, 0x25, 0x1E, 0x6A, 0x8C, 0x68, 0x96, 0x05,
        0xCC, 0x75, 0x70, 0x54,
    };

    static uint32_t word(const uint8_t* p)
    {
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    static void putWord(uint8_t* p, uint32_t value)
    {
        for (int i = 0; i < 4; ++i) {
            p[i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    // Each byte of the word through the substitution table.
    uint32_t substitute(uint32_t value) const
    {
        return uint32_t{table_[value & 0xFF]} | uint32_t{table_[(value >> 8) & 0xFF]} << 8 |
               uint32_t{table_[(value >> 16) & 0xFF]} << 16 | uint32_t{table_[value >> 24]} << 24;
    }

    // One block in place. The rounds form a Feistel network over the word pairs (a, b) and (c, d):
    // deciphering runs the same rounds with the key words in reverse order. Afterwards every
    // ciphertext byte folds into the key word of its position modulo 4.
    template <bool kEncipher>
    void crypt(uint8_t* block)
    {
        uint8_t ciphertext[kBlockSize];
        if constexpr (!kEncipher) {
            std::memcpy(ciphertext, block, kBlockSize);
        }
        uint32_t a = word(block) ^ key_[0];
        uint32_t b = word(block + 4) ^ key_[1];
        uint32_t c = word(block + 8) ^ key_[2];
        uint32_t d = word(block + 12) ^ key_[3];
        for (int round = 0; round < kRounds; ++round) {
            const uint32_t k = key_[(kEncipher ? round : kRounds - 1 - round) & 3];
            const uint32_t nextC = a ^ substitute((c + std::rotl(d, 11)) ^ k);
            const uint32_t nextD = b ^ substitute((d ^ std::rotl(c, 17)) + k);
            a = c;
            b = d;
            c = nextC;
            d = nextD;
        }
        putWord(block, c ^ key_[0]);
        putWord(block + 4, d ^ key_[1]);
        putWord(block + 8, a ^ key_[2]);
        putWord(block + 12, b ^ key_[3]);
        if constexpr (kEncipher) {
            std::memcpy(ciphertext, block, kBlockSize);
        }
        const auto& crc = Crc32::tables()[0];
        for (size_t i = 0; i < kBlockSize; ++i) {
            key_[i & 3] ^= crc[ciphertext[i]];
        }
    }

    std::array<uint32_t, 4> key_ = kInitialKey;
    std::array<uint8_t, 256> table_{};
};

} // namespace tovnik::rar
