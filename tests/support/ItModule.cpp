#include "support/ItModule.hpp"

#include <cstring>

namespace tovnik::test {
namespace {

constexpr size_t kHeaderSize = 0xC0;
constexpr size_t kSampleHeaderSize = 0x50;
constexpr size_t kPatternHeaderSize = 8;
constexpr int kRows = 64;
constexpr int kSampleLength = 64; // one period of the square wave
constexpr int kSampleAmplitude = 100;
constexpr uint8_t kNoteC5 = 60;
constexpr uint8_t kEndOfSong = 255;
constexpr uint8_t kChannelDisabled = 0x80;
constexpr uint8_t kPanCentre = 32;

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void at(size_t offset, const char* text) { std::memcpy(&bytes_[offset], text, std::strlen(text)); }
    void u8(size_t offset, uint8_t value) { bytes_[offset] = value; }
    void u16(size_t offset, uint16_t value)
    {
        bytes_[offset] = static_cast<uint8_t>(value);
        bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    void u32(size_t offset, uint32_t value)
    {
        u16(offset, static_cast<uint16_t>(value));
        u16(offset + 2, static_cast<uint16_t>(value >> 16));
    }

private:
    std::vector<uint8_t>& bytes_;
};

} // namespace

std::vector<uint8_t> makeItModule()
{
    // Layout: header, order list, sample and pattern offsets, sample header, pattern, sample data.
    const uint8_t orders[] = {0, kEndOfSong};
    const size_t ordersAt = kHeaderSize;
    const size_t sampleOffsetAt = ordersAt + sizeof orders;
    const size_t patternOffsetAt = sampleOffsetAt + 4;
    const size_t sampleHeaderAt = patternOffsetAt + 4;
    const size_t patternAt = sampleHeaderAt + kSampleHeaderSize;

    // Row 0: channel 1 with a mask byte, note and instrument follow; every other row is empty.
    std::vector<uint8_t> pattern = {0x81, 0x03, kNoteC5, 1, 0};
    pattern.resize(pattern.size() + kRows - 1, 0);
    const size_t sampleDataAt = patternAt + kPatternHeaderSize + pattern.size();

    std::vector<uint8_t> bytes(sampleDataAt + kSampleLength, 0);
    Writer w(bytes);
    w.at(0x00, "IMPM");
    w.at(0x04, "tovnik test tone");
    w.u16(0x20, sizeof orders); // orders
    w.u16(0x22, 0);             // instruments
    w.u16(0x24, 1);             // samples
    w.u16(0x26, 1);             // patterns
    w.u16(0x28, 0x0214);        // created with
    w.u16(0x2A, 0x0200);        // compatible with
    w.u16(0x2C, 0x0009);        // stereo, linear slides, samples without instruments
    w.u8(0x30, 128);            // global volume
    w.u8(0x31, 48);             // mix volume
    w.u8(0x32, 6);              // speed
    w.u8(0x33, 125);            // tempo
    w.u8(0x34, 128);            // stereo separation
    for (int channel = 0; channel < 64; ++channel) {
        w.u8(0x40 + channel, channel == 0 ? kPanCentre : kPanCentre | kChannelDisabled);
        w.u8(0x80 + channel, 64);
    }
    std::memcpy(&bytes[ordersAt], orders, sizeof orders);
    w.u32(sampleOffsetAt, static_cast<uint32_t>(sampleHeaderAt));
    w.u32(patternOffsetAt, static_cast<uint32_t>(patternAt));

    w.at(sampleHeaderAt, "IMPS");
    w.u8(sampleHeaderAt + 0x11, 64);   // sample global volume
    w.u8(sampleHeaderAt + 0x12, 0x11); // has data, looped, 8-bit
    w.u8(sampleHeaderAt + 0x13, 64);   // default volume
    w.at(sampleHeaderAt + 0x14, "square");
    w.u8(sampleHeaderAt + 0x2E, 0x01); // signed samples
    w.u32(sampleHeaderAt + 0x30, kSampleLength);
    w.u32(sampleHeaderAt + 0x34, 0);
    w.u32(sampleHeaderAt + 0x38, kSampleLength);
    w.u32(sampleHeaderAt + 0x3C, 8363); // C-5 speed
    w.u32(sampleHeaderAt + 0x48, static_cast<uint32_t>(sampleDataAt));

    w.u16(patternAt, static_cast<uint16_t>(pattern.size()));
    w.u16(patternAt + 2, kRows);
    std::memcpy(&bytes[patternAt + kPatternHeaderSize], pattern.data(), pattern.size());

    for (int i = 0; i < kSampleLength; ++i) {
        const int value = i < kSampleLength / 2 ? kSampleAmplitude : -kSampleAmplitude;
        bytes[sampleDataAt + i] = static_cast<uint8_t>(static_cast<int8_t>(value));
    }
    return bytes;
}

} // namespace tovnik::test
