#pragma once
// The writing side of the RAR 2.0 compressed stream: table sets (code lengths sent as differences
// from the previous set, with the run codes 16, 17 and 18) and symbols coded with the tables last
// sent. It mirrors the unpacker's state: the previous lengths carry from one table set to the next,
// and from one entry to a solid continuation.
#include <array>
#include <cstdint>
#include <vector>

#include "BitWriter.hpp"
#include "archive/RarFormat.hpp"

namespace tovnik::rarpack {

class RarBitStream {
public:
    // A fresh entry that is not a solid continuation: the unpacker forgets the previous lengths.
    void startIndependentEntry() { previous_.fill(0); }

    // Sends a table set. LZ mode: 374 lengths (main, distance, repeat length); audio mode:
    // 257 lengths for each of 1..4 channels. Lengths are 0..15.
    void writeTables(const std::vector<uint8_t>& lengths, bool audio, uint32_t channels);
    // Bits that writeTables would take for these lengths after the current previous lengths.
    uint64_t tableBits(const std::vector<uint8_t>& lengths) const;

    void writeMain(uint32_t symbol) { writeCode(mainCodes_, mainLengths_, symbol); }
    void writeDistance(uint32_t slot) { writeCode(distanceCodes_, distanceLengths_, slot); }
    void writeRepeatLength(uint32_t slot) { writeCode(repeatCodes_, repeatLengths_, slot); }
    void writeAudio(uint32_t channel, uint32_t symbol)
    {
        writeCode(channelCodes_[channel], channelLengths_[channel], symbol);
    }
    void writeBits(uint32_t value, uint32_t n) { bits_.write(value, n); }

    uint64_t bitCount() const { return bits_.bitCount(); }
    // The entry's packed bytes; tables and previous lengths stay for a solid continuation.
    std::vector<uint8_t> finishEntry() { return bits_.take(); }

private:
    struct LevelOp {
        uint8_t symbol;
        uint8_t extraBits;
        uint8_t extra;
    };
    std::vector<LevelOp> levelOps(const std::vector<uint8_t>& lengths, bool keep) const;
    uint64_t encodedBits(const std::vector<LevelOp>& ops, std::vector<uint8_t>* levelLengths) const;
    void writeCode(const std::vector<uint32_t>& codes, const std::vector<uint8_t>& lengths, uint32_t symbol)
    {
        bits_.write(codes[symbol], lengths[symbol]);
    }

    BitWriter bits_;
    std::array<uint8_t, rar::kMaxTableSize> previous_{};
    std::vector<uint8_t> mainLengths_, distanceLengths_, repeatLengths_;
    std::vector<uint32_t> mainCodes_, distanceCodes_, repeatCodes_;
    std::array<std::vector<uint8_t>, rar::kMaxChannels> channelLengths_;
    std::array<std::vector<uint32_t>, rar::kMaxChannels> channelCodes_;
};

} // namespace tovnik::rarpack
