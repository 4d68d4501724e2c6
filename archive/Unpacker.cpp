#include "archive/Unpacker.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tovnik {

using namespace rar;

void Unpacker::resetState()
{
    currentChannel_ = 0;
    predictors_.fill(AudioPredictor{});
    crossChannelDelta_ = 0;
    recentDistances_.fill(0);
    previousLengths_.fill(0);
    recentIndex_ = 0;
    lastDistance_ = 0;
    lastLength_ = 0;
    writePos_ = 0;
    flushedPos_ = 0;
    // An entry decoded straight into its output never reads the window.
    if (windowUsed_ && !direct_) {
        std::memset(window_.get(), 0, kWindowSize);
        windowUsed_ = false;
    }
}

uint32_t Unpacker::unpackEntry(const uint8_t* packed, size_t packedSize, uint32_t unpSize, bool solidContinuation,
                               uint8_t* output)
{
    BitInput in(packed, packedSize);
    output_ = output;
    outputCount_ = 0;
    unpSize_ = unpSize;
    flushCount_ = 0;
    direct_ = output != nullptr && !solidContinuation;
    overrun_ = false;
    if (!direct_ && !window_) {
        // calloc hands out fresh zeroed pages for a block this large, so the first entry needs no clearing.
        window_.reset(static_cast<uint8_t*>(std::calloc(kWindowSize + kWindowSlack, 1)));
        if (!window_) {
            return 0;
        }
    }
    if (!solidContinuation) {
        resetState();
        readTables(in);
    }
    windowUsed_ = windowUsed_ || !direct_;
    remaining_ = static_cast<int64_t>(unpSize) - 1;
    while (remaining_ >= 0) {
        in.refill();
        if (in.exhausted()) {
            break;
        }
        if (direct_) {
            audioMode_ ? decodeAudio<true>(in) : decodeLz<true>(in);
        } else {
            audioMode_ ? decodeAudio<false>(in) : decodeLz<false>(in);
        }
    }

    // A solid continuation takes the tables that follow the end of the entry before it.
    constexpr uint64_t kLookAheadBytes = 5;
    in.refill();
    if (in.bytesLeft() >= kLookAheadBytes) {
        if (audioMode_) {
            if (decodeSymbol(in, channelTables_[currentChannel_]) == kAudioTableSwitch) {
                readTables(in);
            }
        } else if (decodeSymbol(in, mainTable_) == kTableSwitch) {
            readTables(in);
        }
    }
    if (direct_) {
        // A match past the end of the entry fails it, as the refused last piece of a flush does.
        ++flushCount_;
        return overrun_ ? 0 : outputCount_;
    }
    writePos_ &= kWindowMask;
    flush();
    return outputCount_;
}

bool Unpacker::readTables(BitInput& in)
{
    in.refill();
    const uint32_t header = in.peek16();
    audioMode_ = (header & kAudioBlockBit) != 0;
    if ((header & kKeepLengthsBit) == 0) {
        previousLengths_.fill(0);
    }
    in.skip(2);
    uint32_t tableSize = kLzTableSize;
    if (audioMode_) {
        channelCount_ = ((header >> 12) & 3) + 1;
        if (currentChannel_ >= channelCount_) {
            currentChannel_ = 0;
        }
        in.skip(2);
        tableSize = channelCount_ * kAudioSymbols;
    }

    uint8_t levelLengths[kLevelSymbols];
    for (uint8_t& length : levelLengths) {
        in.refill();
        length = static_cast<uint8_t>(in.take(4));
    }
    lengthsTable_.build(levelLengths, kLevelSymbols);

    std::array<uint8_t, kMaxTableSize> lengths{};
    uint32_t i = 0;
    while (i < tableSize) {
        in.refill();
        const uint32_t s = decodeSymbol(in, lengthsTable_);
        if (s < kRepeatPreviousLength) {
            lengths[i] = static_cast<uint8_t>((s + previousLengths_[i]) & 15);
            ++i;
        } else if (s == kRepeatPreviousLength) {
            const uint32_t n = in.take(2) + 3;
            const uint8_t previous = i > 0 ? lengths[i - 1] : 0;
            for (uint32_t k = 0; k < n && i < tableSize; ++k) {
                lengths[i++] = previous;
            }
        } else {
            const uint32_t n = s == kShortZeroRun ? in.take(3) + 3 : in.take(7) + 11;
            i = std::min(i + n, tableSize);
        }
    }

    if (audioMode_) {
        for (uint32_t c = 0; c < channelCount_; ++c) {
            channelTables_[c].build(lengths.data() + static_cast<size_t>(c) * kAudioSymbols, kAudioSymbols);
        }
    } else {
        mainTable_.build(lengths.data(), kMainSymbols);
        distanceTable_.build(lengths.data() + kMainSymbols, kDistanceSymbols);
        mainEntries_.build(mainTable_, main_entry::meaning);
        distanceEntries_.build(distanceTable_, distance_entry::meaning);
        repeatLengthTable_.build(lengths.data() + kMainSymbols + kDistanceSymbols, kRepeatLengthSymbols);
    }
    previousLengths_ = lengths;
    return !in.exhausted();
}

bool Unpacker::flushWanted() const
{
    return ((flushedPos_ - writePos_) & kWindowMask) < kFlushMargin && flushedPos_ != writePos_;
}

void Unpacker::flush()
{
    ++flushCount_;
    if (output_ != nullptr) {
        const bool wraps = writePos_ < flushedPos_;
        const uint32_t first = (wraps ? kWindowSize : writePos_) - flushedPos_;
        const uint32_t second = wraps ? writePos_ : 0;
        if (static_cast<uint64_t>(outputCount_) + first + second > unpSize_) {
            remaining_ = -1;
        } else {
            std::memcpy(output_ + outputCount_, window_.get() + flushedPos_, first);
            std::memcpy(output_ + outputCount_ + first, window_.get(), second);
            outputCount_ += first + second;
        }
    }
    flushedPos_ = writePos_;
}

void Unpacker::pushDistance(uint32_t distance)
{
    recentDistances_[recentIndex_ & (kRecentDistances - 1)] = distance;
    ++recentIndex_;
}

void Unpacker::copyInWindow(uint32_t length, uint32_t distance)
{
    uint8_t* const window = window_.get();
    const uint32_t dst = writePos_;
    const uint32_t src = (dst - distance) & kWindowMask;
    constexpr uint32_t kChunk = 8;
    const uint32_t apart = std::min(distance, kWindowSize - distance); // of source and destination, either way
    if (dst + length <= kWindowSize && src + length <= kWindowSize && apart >= kChunk) {
        // Eight bytes at a time: every chunk reads bytes that are final before it writes. The bytes
        // the last chunk writes beyond the match are put back, as the window's older bytes ahead
        // of writePos may still be the source of a later match.
        uint8_t* d = window + dst;
        const uint8_t* s = window + src;
        uint8_t saved[kChunk];
        std::memcpy(saved, d + length, kChunk);
        for (uint32_t i = 0; i < length; i += kChunk) {
            uint8_t chunk[kChunk];
            std::memcpy(chunk, s + i, kChunk);
            std::memcpy(d + i, chunk, kChunk);
        }
        std::memcpy(d + length, saved, kChunk);
    } else if (distance != kWindowSize) {
        for (uint32_t i = 0; i < length; ++i) {
            window[(dst + i) & kWindowMask] = window[(src + i) & kWindowMask];
        }
    }
    writePos_ = (dst + length) & kWindowMask;
}

namespace {

// Copies a match of `length` bytes from `distance` back, kChunk bytes at a time into the output's
// slack. A distance of at least kChunk means every chunk reads bytes that are final before it writes.
template <uint32_t kChunk>
inline void copyForward(uint8_t* d, uint32_t distance, uint32_t length)
{
    const uint8_t* from = d - distance;
    for (uint32_t i = 0; i < length; i += kChunk) {
        uint8_t chunk[kChunk];
        std::memcpy(chunk, from + i, kChunk);
        std::memcpy(d + i, chunk, kChunk);
    }
}

} // namespace

// The matches that the decoding loop does not copy itself: those that reach before the entry's
// first byte and those closer than eight bytes.
void Unpacker::copyInOutput(uint32_t length, uint32_t distance)
{
    // A recent distance that was never set is 0. In the window such a match copies each byte onto
    // itself, which is what lies a whole window back.
    if (distance == 0) {
        distance = kWindowSize;
    }
    const uint32_t pos = outputCount_;
    uint8_t* const d = output_ + pos;
    if (distance > pos) {
        // Before the entry's first byte the fresh window holds zeros.
        for (uint32_t i = 0; i < length; ++i) {
            d[i] = pos + i >= distance ? d[static_cast<int64_t>(i) - distance] : 0;
        }
    } else if (distance == 1) {
        std::memset(d, d[-1], length);
    } else {
        // The bytes repeat with the period `distance`, and so with its first multiple of at least
        // eight, from which on they are copied eight at a time into the output's slack.
        const uint32_t period = distance * ((8 + distance - 1) / distance);
        const uint32_t head = std::min(length, period);
        for (uint32_t i = 0; i < head; ++i) {
            d[i] = d[static_cast<int64_t>(i) - distance];
        }
        copyForward<8>(d + head, period, length - head);
    }
    outputCount_ = pos + length;
}

template <bool kDirect>
void Unpacker::decodeLz(BitInput& input)
{
    // The hot state lives in locals: stores into the window could otherwise alias the members. The
    // bit reader is only ever copied field by field, which keeps it in registers.
    BitInput in(input.data, input.size);
    in.moveTo(input);
    uint8_t* const target = kDirect ? output_ : window_.get();
    uint32_t pos = kDirect ? outputCount_ : writePos_;
    // Straight into the output, the count of bytes still to come follows from pos.
    int64_t remaining = remaining_;
    const uint32_t end = unpSize_;
    auto store = [&] {
        input.moveTo(in);
        (kDirect ? outputCount_ : writePos_) = pos;
        if constexpr (kDirect) {
            remaining_ = overrun_ ? -1 : static_cast<int64_t>(end) - 1 - pos;
        } else {
            remaining_ = remaining;
        }
    };
    while (kDirect ? pos < end : remaining >= 0) {
        // Only near the end of the data can the bits run out.
        if (!in.refillFast()) [[unlikely]] {
            in.refillSlow();
            if (in.exhausted()) {
                break;
            }
        }
        if constexpr (!kDirect) {
            pos &= kWindowMask;
            if (((flushedPos_ - pos) & kWindowMask) < kFlushMargin && flushedPos_ != pos) {
                store();
                flush();
                remaining = remaining_;
                if (remaining < 0) {
                    break;
                }
            }
        }
        uint32_t e = mainEntry(in);
        if (e < main_entry::kLongMatch) {
            target[pos++] = static_cast<uint8_t>(main_entry::value(e));
            if constexpr (!kDirect) {
                --remaining;
                continue;
            } else {
                // A refill leaves at least 56 bits, enough for three symbols of at most 15. Only
                // a match needs the bits topped up for its length and distance.
                if (end - pos < 3) [[unlikely]] {
                    continue;
                }
                e = mainEntry(in);
                if (e < main_entry::kLongMatch) {
                    target[pos++] = static_cast<uint8_t>(main_entry::value(e));
                    e = mainEntry(in);
                    if (e < main_entry::kLongMatch) {
                        target[pos++] = static_cast<uint8_t>(main_entry::value(e));
                        continue;
                    }
                }
                if (!in.refillFast()) {
                    in.refillSlow();
                }
            }
        }
        uint32_t length;
        uint32_t distance;
        if (e < main_entry::kShortMatch) {
            length = main_entry::value(e) + in.take(main_entry::extraBits(e));
            const uint32_t d = distanceEntry(in);
            distance = distance_entry::value(d) + in.take(distance_entry::extraBits(d));
            length += (distance >= kFarDistance) + (distance >= kMiddleDistance);
            lastDistance_ = distance;
            lastLength_ = length;
        } else if (e < main_entry::kOther) {
            distance = main_entry::value(e) + in.take(main_entry::extraBits(e));
            length = kShortMatchLength;
            lastDistance_ = distance;
            lastLength_ = length;
        } else {
            const uint32_t s = main_entry::value(e);
            if (s == kTableSwitch) {
                input.moveTo(in);
                readTables(input);
                in.moveTo(input);
                if (audioMode_) {
                    break;
                }
                continue;
            }
            if (s == kRepeatLastMatch) {
                length = lastLength_;
                distance = lastDistance_;
            } else {
                distance = recentDistances_[(recentIndex_ - (s - kRepeatLastMatch)) & (kRecentDistances - 1)];
                const uint32_t slot = decodeSymbol(in, repeatLengthTable_);
                length = kLengthBase[slot] + kRecentMatchMinLength + in.take(kLengthBits[slot]);
                length += (distance >= kFarDistance) + (distance >= kMiddleDistance) + (distance >= kNearDistance);
                lastDistance_ = distance;
                lastLength_ = length;
            }
        }
        pushDistance(distance);
        if constexpr (kDirect) {
            if (length > end - pos) {
                overrun_ = true;
                break;
            }
            if (distance >= 16 && distance <= pos) [[likely]] {
                copyForward<16>(target + pos, distance, length);
                pos += length;
            } else if (distance >= 8 && distance <= pos) {
                copyForward<8>(target + pos, distance, length);
                pos += length;
            } else {
                outputCount_ = pos;
                copyInOutput(length, distance);
                pos = outputCount_;
            }
        } else {
            remaining -= length;
            writePos_ = pos;
            copyInWindow(length, distance);
            pos = writePos_;
        }
    }
    store();
}

template <bool kDirect>
void Unpacker::decodeAudio(BitInput& in)
{
    uint8_t* const target = kDirect ? output_ : window_.get();
    uint32_t& pos = kDirect ? outputCount_ : writePos_;
    while (remaining_ >= 0) {
        in.refill();
        if (in.exhausted()) {
            return;
        }
        if constexpr (!kDirect) {
            writePos_ &= kWindowMask;
            if (flushWanted()) {
                flush();
                if (remaining_ < 0) {
                    return;
                }
            }
        }
        const uint32_t s = decodeSymbol(in, channelTables_[currentChannel_]);
        if (s == kAudioTableSwitch) {
            readTables(in);
            if (!audioMode_) {
                return;
            }
            continue;
        }
        target[pos++] = predictors_[currentChannel_].decode(static_cast<uint8_t>(s), crossChannelDelta_);
        if (++currentChannel_ == channelCount_) {
            currentChannel_ = 0;
        }
        --remaining_;
    }
}

} // namespace tovnik
