#pragma once
// Bounds-checked little-endian reading of outside bytes (archive headers, scene chunks, images).
// Every read past the end fails softly: it yields zeros and sets a sticky flag, so parse code stays
// linear and one check of ok() at the end decides.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tovnik {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    size_t position() const { return position_; }
    size_t remaining() const { return ok_ ? size_ - position_ : 0; }
    const uint8_t* current() const { return data_ + position_; }

    uint8_t u8() { return static_cast<uint8_t>(little(1)); }
    uint16_t u16() { return static_cast<uint16_t>(little(2)); }
    uint32_t u32() { return static_cast<uint32_t>(little(4)); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32()
    {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Copies n bytes; on a short read copies nothing, zero-fills and fails.
    bool bytes(void* destination, size_t n)
    {
        if (n == 0) {
            return ok_;
        }
        if (!has(n)) {
            std::memset(destination, 0, n);
            return false;
        }
        std::memcpy(destination, data_ + position_, n);
        position_ += n;
        return true;
    }
    bool skip(size_t n)
    {
        if (!has(n)) {
            return false;
        }
        position_ += n;
        return true;
    }
    // True when n more bytes are there; otherwise fails the reader.
    bool has(size_t n)
    {
        if (!ok_ || n > size_ - position_) {
            ok_ = false;
            return false;
        }
        return true;
    }

private:
    uint64_t little(size_t width)
    {
        if (!has(width)) {
            return 0;
        }
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            value |= static_cast<uint64_t>(data_[position_ + i]) << (8 * i);
        }
        position_ += width;
        return value;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool ok_ = true;
};

} // namespace tovnik
