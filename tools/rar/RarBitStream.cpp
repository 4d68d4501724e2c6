/*
 * Sends RAR 2.0 table sets. levelOps turns the code lengths into level-table ops: run codes for
 * zeros and repeats, and 4-bit differences from the previous set elsewhere. encodedBits builds a
 * Huffman code for those ops and prices it. writeTables prices both difference and plain coding,
 * sends the cheaper one, then stores the lengths as previous_ and splits them into the per-table
 * codes that the write* calls use. Because of that order, a table set must be written before any
 * symbol that uses it.
 */
#include "RarBitStream.hpp"

#include <algorithm>

#include "HuffmanCode.hpp"

namespace tovnik::rarpack {

using namespace rar;

namespace {

// Each level-code length is sent in 4 bits, so the kLevelSymbols lengths form a fixed-size prefix
// of every table set.
constexpr uint32_t kLevelLengthBits = 4;
constexpr uint32_t kMaxLevelLength = 15;
// Equal-length repeats cover runs of 3 to 6. Short zero runs cover 3 to 10 (3 extra bits) and long
// ones 11 to 138 (7 extra bits). Each sends the run minus its minimum.
constexpr uint32_t kMinRun = 3;
constexpr uint32_t kMaxRepeatRun = 6;
constexpr uint32_t kMinLongZeroRun = 11;
constexpr uint32_t kMaxLongZeroRun = 138;

} // namespace

std::vector<RarBitStream::LevelOp> RarBitStream::levelOps(const std::vector<uint8_t>& lengths, bool keep) const
{
    std::vector<LevelOp> ops;
    const size_t n = lengths.size();
    size_t i = 0;
    while (i < n) {
        if (lengths[i] == 0) {
            size_t run = 1;
            // Zero runs stop at 138; a longer run is split into several ops.
            while (i + run < n && lengths[i + run] == 0 && run < kMaxLongZeroRun) {
                ++run;
            }
            // Zero runs set lengths outright, so they serve both keep and fresh coding. A run of
            // 20 zeros gives one long-zero op with extra 9.
            if (run >= kMinLongZeroRun) {
                ops.push_back({kLongZeroRun, 7, static_cast<uint8_t>(run - kMinLongZeroRun)});
                i += run;
                continue;
            }
            if (run >= kMinRun) {
                ops.push_back({kShortZeroRun, 3, static_cast<uint8_t>(run - kMinRun)});
                i += run;
                continue;
            }
        } else if (i > 0 && lengths[i] == lengths[i - 1]) {
            size_t run = 1;
            while (i + run < n && lengths[i + run] == lengths[i - 1] && run < kMaxRepeatRun) {
                ++run;
            }
            if (run >= kMinRun) {
                ops.push_back({kRepeatPreviousLength, 2, static_cast<uint8_t>(run - kMinRun)});
                i += run;
                continue;
            }
        }
        // A single length is sent as its difference from the base, modulo 16. For example,
        // previous 5 and new 3 give (3 - 5) & 15 = 14; with keep off, the base is 0 and the value
        // is the length itself.
        const uint8_t base = keep ? previous_[i] : 0;
        ops.push_back({static_cast<uint8_t>((lengths[i] - base) & 15), 0, 0});
        ++i;
    }
    return ops;
}

uint64_t RarBitStream::encodedBits(const std::vector<LevelOp>& ops, std::vector<uint8_t>* levelLengths) const
{
    std::vector<uint32_t> frequencies(kLevelSymbols, 0);
    uint64_t extraBits = 0;
    for (const LevelOp& op : ops) {
        ++frequencies[op.symbol];
        extraBits += op.extraBits;
    }
    std::vector<uint8_t> lengths = buildCodeLengths(frequencies, kMaxLevelLength);
    // The fixed 4-bit-per-level prefix, plus the Huffman-coded ops, plus their run extra bits.
    const uint64_t bits = kLevelSymbols * kLevelLengthBits + codedBits(frequencies, lengths) + extraBits;
    if (levelLengths != nullptr) {
        *levelLengths = std::move(lengths);
    }
    return bits;
}

uint64_t RarBitStream::tableBits(const std::vector<uint8_t>& lengths) const
{
    // The 2 bits are the audio and keep flags that open every set. Both codings are priced, as
    // writeTables prices them.
    return 2 + std::min(encodedBits(levelOps(lengths, true), nullptr), encodedBits(levelOps(lengths, false), nullptr));
}

void RarBitStream::writeTables(const std::vector<uint8_t>& lengths, bool audio, uint32_t channels)
{
    const std::vector<LevelOp> keptOps = levelOps(lengths, true);
    const std::vector<LevelOp> freshOps = levelOps(lengths, false);
    std::vector<uint8_t> keptLevels;
    std::vector<uint8_t> freshLevels;
    // On a tie, the set is sent fresh.
    const bool keep = encodedBits(keptOps, &keptLevels) < encodedBits(freshOps, &freshLevels);
    const std::vector<LevelOp>& ops = keep ? keptOps : freshOps;
    const std::vector<uint8_t>& levels = keep ? keptLevels : freshLevels;

    // Bit 1 of the header marks audio mode and bit 0 marks difference coding against the previous
    // lengths.
    bits_.write((audio ? 2u : 0u) | (keep ? 1u : 0u), 2);
    if (audio) {
        bits_.write(channels - 1, 2);
    }
    for (uint8_t length : levels) {
        bits_.write(length, kLevelLengthBits);
    }
    // The level codes come from the same lengths that were just sent, so the unpacker can build
    // the same code.
    const std::vector<uint32_t> levelCodes = assignCodes(levels);
    for (const LevelOp& op : ops) {
        bits_.write(levelCodes[op.symbol], levels[op.symbol]);
        bits_.write(op.extra, op.extraBits);
    }

    // previous_ is replaced only after both op lists exist, because the keep ops read the old
    // values. Positions past lengths.size() become 0.
    previous_.fill(0);
    std::copy(lengths.begin(), lengths.end(), previous_.begin());
    if (audio) {
        for (uint32_t c = 0; c < channels; ++c) {
            // The audio set holds kAudioSymbols lengths per channel, one after another.
            channelLengths_[c].assign(lengths.begin() + c * kAudioSymbols, lengths.begin() + (c + 1) * kAudioSymbols);
            channelCodes_[c] = assignCodes(channelLengths_[c]);
        }
    } else {
        // The LZ set is split in the fixed order main, distance, repeat length, the same layout
        // the encoder uses to count frequencies.
        const auto main = lengths.begin();
        const auto distance = main + kMainSymbols;
        const auto repeat = distance + kDistanceSymbols;
        mainLengths_.assign(main, distance);
        distanceLengths_.assign(distance, repeat);
        repeatLengths_.assign(repeat, repeat + kRepeatLengthSymbols);
        mainCodes_ = assignCodes(mainLengths_);
        distanceCodes_ = assignCodes(distanceLengths_);
        repeatCodes_ = assignCodes(repeatLengths_);
    }
}

} // namespace tovnik::rarpack
