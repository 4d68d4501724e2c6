#pragma once
// Writes the packed bit stream most significant bit first, the order in which the unpacker reads it.
#include <cstdint>
#include <vector>

namespace tovnik::rarpack {

class BitWriter {
public:
    // Appends the low n bits of value (n <= 32), highest first.
    void write(uint32_t value, uint32_t n)
    {
        for (uint32_t i = n; i > 0; --i) {
            current_ = static_cast<uint8_t>(current_ << 1 | ((value >> (i - 1)) & 1));
            if (++used_ == 8) {
                bytes_.push_back(current_);
                current_ = 0;
                used_ = 0;
            }
        }
        bits_ += n;
    }
    // Pads the last byte with zero bits.
    void alignToByte()
    {
        if (used_ != 0) {
            write(0, 8 - used_);
        }
    }
    uint64_t bitCount() const { return bits_; }
    // The finished bytes (the stream is aligned first).
    std::vector<uint8_t> take()
    {
        alignToByte();
        bits_ = 0;
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    uint8_t current_ = 0;
    uint32_t used_ = 0;
    uint64_t bits_ = 0;
};

} // namespace tovnik::rarpack
