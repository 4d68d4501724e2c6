#pragma once
// The RAR 2.0 decoder of one extraction: canonical-Huffman literals and LZ77 matches over a 1 MiB
// circular window, and audio blocks through per-channel predictors. The window, the tables, the match
// state and the predictors carry from one entry to a solid continuation; decoded bytes are copied
// out of the window in large pieces, only for the requested entry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/AudioPredictor.hpp"
#include "archive/BitInput.hpp"
#include "archive/DecodeTable.hpp"
#include "archive/LzEntries.hpp"
#include "archive/RarFormat.hpp"
#include "base/FreeDeleter.hpp"

namespace tovnik {

class Unpacker {
public:
    // Free space ahead of writePos below which the window is copied out: the longest match is 260.
    static constexpr uint32_t kFlushMargin = 270;
    // Slack after the window, and after an output buffer, so that a match may be copied eight
    // bytes at a time.
    static constexpr uint32_t kWindowSlack = 16;
    static constexpr uint32_t kOutputSlack = 16;

    // Decodes one entry from its packed bytes. When output is not null, the entry's bytes are copied
    // there, never more than unpSize of them; returns how many were copied. The output buffer must
    // hold unpSize + kOutputSlack bytes. An entry that starts afresh is decoded straight into it;
    // the window then does not hold the entry afterwards, so nothing may continue from it. The
    // window is allocated the first time an entry goes through it; when memory is short the entry
    // yields nothing.
    uint32_t unpackEntry(const uint8_t* packed, size_t packedSize, uint32_t unpSize, bool solidContinuation,
                         uint8_t* output);

    // Window flushes of the last entry, the final one included.
    uint32_t flushCount() const { return flushCount_; }

private:
    void resetState();
    bool readTables(BitInput& in);
    static uint32_t decodeSymbol(BitInput& in, const DecodeTable& table)
    {
        const uint32_t bits = in.peek16();
        const uint32_t quick = table.quick[bits >> (16 - DecodeTable::kQuickBits)];
        if (quick != 0) [[likely]] {
            in.skip(quick >> DecodeTable::kQuickLengthShift);
            return quick & DecodeTable::kQuickSymbolMask;
        }
        const uint32_t len = table.lengthFor(bits);
        in.skip(len);
        return table.symbolFor(bits, len);
    }
    // The next main or distance symbol's entry, consumed; one the quick table does not hold comes
    // from the table's slow path, without its code length.
    uint32_t mainEntry(BitInput& in) const { return entry(in, mainEntries_, mainTable_, main_entry::meaning); }
    uint32_t distanceEntry(BitInput& in) const
    {
        return entry(in, distanceEntries_, distanceTable_, distance_entry::meaning);
    }
    template <typename Meaning>
    static uint32_t entry(BitInput& in, const LzEntries& entries, const DecodeTable& table, Meaning meaning)
    {
        const uint32_t e = entries.quick[in.peek(DecodeTable::kQuickBits)];
        if (e == 0) [[unlikely]] {
            return meaning(decodeSymbol(in, table));
        }
        in.skip(e & kEntryCodeLengthMask);
        return e;
    }
    // kDirect: decode into the output buffer (an entry that starts afresh) instead of the window.
    template <bool kDirect>
    void decodeLz(BitInput& in);
    template <bool kDirect>
    void decodeAudio(BitInput& in);
    void copyInWindow(uint32_t length, uint32_t distance);
    void copyInOutput(uint32_t length, uint32_t distance);
    void pushDistance(uint32_t distance);
    bool flushWanted() const;
    void flush();

    std::unique_ptr<uint8_t[], FreeDeleter> window_;
    bool windowUsed_ = false;
    uint32_t writePos_ = 0;
    uint32_t flushedPos_ = 0;
    int64_t remaining_ = 0;

    uint8_t* output_ = nullptr;
    uint32_t outputCount_ = 0;
    bool direct_ = false;
    bool overrun_ = false;
    uint32_t unpSize_ = 0;
    uint32_t flushCount_ = 0;

    DecodeTable lengthsTable_;
    DecodeTable mainTable_;
    DecodeTable distanceTable_;
    DecodeTable repeatLengthTable_;
    LzEntries mainEntries_;
    LzEntries distanceEntries_;
    std::array<DecodeTable, rar::kMaxChannels> channelTables_;
    std::array<uint8_t, rar::kMaxTableSize> previousLengths_{};

    std::array<uint32_t, rar::kRecentDistances> recentDistances_{};
    uint32_t recentIndex_ = 0;
    uint32_t lastDistance_ = 0;
    uint32_t lastLength_ = 0;

    bool audioMode_ = false;
    uint32_t channelCount_ = 1;
    uint32_t currentChannel_ = 0;
    std::array<AudioPredictor, rar::kMaxChannels> predictors_{};
    int32_t crossChannelDelta_ = 0;
};

} // namespace tovnik
