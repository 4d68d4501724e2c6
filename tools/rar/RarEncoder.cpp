/*
 * Compresses a list of entries into RAR 2.0 packed streams, one byte vector per entry. All entries
 * are joined into one buffer so that MatchFinder can reach back into earlier entries in solid
 * mode. Each entry is planned either as LZ ops, via a lazy parse priced against MatchState (the
 * unpacker's recent-distance state), or as audio deltas from AudioPredictor, whichever is
 * estimated cheaper. Then finishPlan fixes the code lengths, and a final pass sends table sets,
 * ops and table switches through one RarBitStream. That pass keeps the previous lengths flowing
 * across solid entries.
 */
#include "RarEncoder.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "HuffmanCode.hpp"
#include "RarBitStream.hpp"
#include "archive/AudioPredictor.hpp"
#include "archive/RarFormat.hpp"

namespace tovnik::rarpack {

using namespace rar;

namespace {

constexpr uint32_t kMaxMatch = 257; // codable with every match kind at every distance
constexpr uint32_t kMaxDistance = kWindowSize - 1;
// head_ has 2^17 slots, one per hash of three bytes.
constexpr uint32_t kHashBits = 17;
// Once a chain finds a match this long, the search stops.
constexpr uint32_t kNiceLength = 160;
constexpr uint32_t kLazyLimit = 96;  // a match at least this long is taken without looking one byte ahead
// Table sets are costed and split in chunks of 4096 ops, not bytes.
constexpr uint32_t kChunkOps = 4096; // the unit in which table sets are split
// The largest distance a short match can code: the last short slot codes distance - 1 up to its
// base plus 2^bits - 1.
constexpr uint32_t kMaxShortDistance =
    kShortDistanceBase[kShortMatchSlots - 1] + (1u << kShortDistanceBits[kShortMatchSlots - 1]);
constexpr uint32_t kMaxCodedLength = 255; // largest length-slot value: base 224 plus 5 extra bits
// Zero bytes after the last code of an entry: readers may look 16 bits ahead of the symbol they
// decode. Fewer than five, so that the unpacker's look-ahead for a next table set does not fire.
constexpr size_t kTrailingBytes = 2;
// Cost estimates of the parser, in bits.
constexpr int32_t kLiteralBits = 8;
// Flat guesses of code sizes. The parser uses them before any table exists; only the extra-bit
// counts are exact.
constexpr int32_t kMatchSymbolBits = 7;
constexpr int32_t kRepeatLastBits = 5;
constexpr int32_t kSlotBits = 4;

// Which second code, if any, follows an op's main symbol: a distance slot or a repeat-length slot.
enum class Second : uint8_t { None, Distance, RepeatLength };

// One coded step. symbol is the main or audio symbol with extra/extraBits. second is a slot in the
// distance or repeat-length table with its own extra bits. A literal carries only symbol.
struct Op {
    uint16_t symbol = 0;
    uint16_t second = 0;
    uint32_t extra = 0;
    uint32_t secondExtra = 0;
    uint8_t extraBits = 0;
    uint8_t secondExtraBits = 0;
    Second kind = Second::None;
    uint8_t channel = 0; // audio
};

// The match state that the unpacker keeps: recent distances and the last match.
struct MatchState {
    // A ring buffer; its mask indexing requires kRecentDistances to be a power of two.
    std::array<uint32_t, kRecentDistances> recent{};
    uint32_t recentIndex = 0;
    uint32_t lastDistance = 0;
    uint32_t lastLength = 0;

    // The distance that symbol 257 + k refers to.
    uint32_t recentAt(uint32_t k) const { return recent[(recentIndex - 1 - k) & (kRecentDistances - 1)]; }
    void push(uint32_t distance)
    {
        recent[recentIndex & (kRecentDistances - 1)] = distance;
        ++recentIndex;
    }
};

struct AudioState {
    std::array<AudioPredictor, kMaxChannels> predictors{};
    int32_t crossChannelDelta = 0;
    uint32_t currentChannel = 0;
};

// The last slot whose base is not above value; the bases must ascend.
uint32_t slotFor(const uint8_t* bases, uint32_t slots, uint32_t value)
{
    uint32_t slot = 0;
    while (slot + 1 < slots && bases[slot + 1] <= value) {
        ++slot;
    }
    return slot;
}
uint32_t lengthSlot(uint32_t coded) { return slotFor(kLengthBase, kLengthSlots, coded); }
uint32_t distanceSlot(uint32_t coded)
{
    // The same rule as slotFor, found by binary search over the larger distance table.
    return static_cast<uint32_t>(std::upper_bound(std::begin(kDistanceBase), std::end(kDistanceBase), coded) -
                                 std::begin(kDistanceBase) - 1);
}
uint32_t shortSlot(uint32_t coded) { return slotFor(kShortDistanceBase, kShortMatchSlots, coded); }

// Distances past kMiddleDistance and kFarDistance take 1 or 2 off the coded length. So a far match
// must be that much longer to reach the same coded value.
uint32_t longCorrection(uint32_t distance) { return (distance >= kFarDistance) + (distance >= kMiddleDistance); }
// Recent-distance matches take one more off for distances from kNearDistance on.
uint32_t recentCorrection(uint32_t distance) { return longCorrection(distance) + (distance >= kNearDistance); }

enum class Kind { RepeatLast, Recent, Short, Long, None };
struct Choice {
    Kind kind = Kind::None;
    uint32_t recent = 0;
};

// How the unpacker's state lets a match be coded, the cheapest kind first.
Choice chooseKind(uint32_t length, uint32_t distance, const MatchState& state)
{
    if (distance == state.lastDistance && length == state.lastLength) {
        return {Kind::RepeatLast, 0};
    }
    for (uint32_t k = 0; k < kRecentDistances; ++k) {
        if (state.recentAt(k) == distance) {
            const uint32_t correction = recentCorrection(distance);
            // The coded value must be neither negative nor above 255. For example, a recent match
            // at a near distance needs length at least kRecentMatchMinLength + 1.
            if (length >= kRecentMatchMinLength + correction &&
                length - kRecentMatchMinLength - correction <= kMaxCodedLength) {
                return {Kind::Recent, k};
            }
        }
    }
    if (length == kShortMatchLength && distance <= kMaxShortDistance) {
        return {Kind::Short, 0};
    }
    const uint32_t correction = longCorrection(distance);
    if (length >= kLongMatchMinLength + correction && length - kLongMatchMinLength - correction <= kMaxCodedLength) {
        return {Kind::Long, 0};
    }
    return {};
}

int32_t estimatedBits(uint32_t length, uint32_t distance, const MatchState& state)
{
    const Choice choice = chooseKind(length, distance, state);
    switch (choice.kind) {
    case Kind::RepeatLast: return kRepeatLastBits;
    case Kind::Recent:
        return kMatchSymbolBits + kSlotBits +
               kLengthBits[lengthSlot(length - kRecentMatchMinLength - recentCorrection(distance))];
    case Kind::Short: return kMatchSymbolBits + kShortDistanceBits[shortSlot(distance - 1)];
    case Kind::Long:
        return kMatchSymbolBits + kLengthBits[lengthSlot(length - kLongMatchMinLength - longCorrection(distance))] +
               kSlotBits + kDistanceBits[distanceSlot(distance - 1)];
    case Kind::None: break;
    }
    return -1;
}

// The op for a match, with the state moved on as the unpacker moves it.
Op encodeMatch(uint32_t length, uint32_t distance, MatchState& state)
{
    const Choice choice = chooseKind(length, distance, state);
    Op op;
    switch (choice.kind) {
    // Repeat-last is a bare main symbol with no extra bits.
    case Kind::RepeatLast: op.symbol = kRepeatLastMatch; break;
    case Kind::Recent: {
        // The main symbol names the recent slot, and the length follows as a repeat-length slot
        // plus extra bits.
        op.symbol = static_cast<uint16_t>(kRecentDistanceFirst + choice.recent);
        const uint32_t coded = length - kRecentMatchMinLength - recentCorrection(distance);
        const uint32_t slot = lengthSlot(coded);
        op.kind = Second::RepeatLength;
        op.second = static_cast<uint16_t>(slot);
        op.secondExtra = coded - kLengthBase[slot];
        op.secondExtraBits = kLengthBits[slot];
        break;
    }
    case Kind::Short: {
        const uint32_t slot = shortSlot(distance - 1);
        // Short matches fold the distance slot into the main symbol; their length is fixed.
        op.symbol = static_cast<uint16_t>(kShortMatchFirst + slot);
        op.extra = distance - 1 - kShortDistanceBase[slot];
        op.extraBits = kShortDistanceBits[slot];
        break;
    }
    case Kind::Long:
    // None shares the long coding. The parser never hands it here, since consider rejects a
    // negative cost.
    case Kind::None: {
        const uint32_t coded = length - kLongMatchMinLength - longCorrection(distance);
        const uint32_t slot = lengthSlot(coded);
        // A long match sends the length slot as the main symbol, then the distance slot in the
        // distance table.
        op.symbol = static_cast<uint16_t>(kLengthSlotFirst + slot);
        op.extra = coded - kLengthBase[slot];
        op.extraBits = kLengthBits[slot];
        const uint32_t dslot = distanceSlot(distance - 1);
        op.kind = Second::Distance;
        op.second = static_cast<uint16_t>(dslot);
        op.secondExtra = distance - 1 - kDistanceBase[dslot];
        op.secondExtraBits = kDistanceBits[dslot];
        break;
    }
    }
    // Repeat-last leaves the last match as it was, because it already equals this one. Every kind
    // pushes the distance, as the unpacker does.
    if (choice.kind != Kind::RepeatLast) {
        state.lastDistance = distance;
        state.lastLength = length;
    }
    state.push(distance);
    return op;
}

struct Candidate {
    uint32_t length = 0;
    uint32_t distance = 0;
    // Bits saved against sending the bytes as 8-bit literals. For example, length 10 at 20
    // estimated bits gives 80 - 20 = 60.
    int32_t value = 0; // bits saved against literals
};

// Hash chains over the whole input of an archive (all entries one after another).
class MatchFinder {
public:
    // prev_ is a ring of the window's size, or of the input's size if smaller, and at least 1 so
    // the modulo never divides by zero.
    MatchFinder(const std::vector<uint8_t>& data, uint32_t maxChain)
        : data_(data.data()), size_(data.size()), maxChain_(maxChain), head_(1u << kHashBits, -1),
          prev_(std::min<size_t>(kWindowSize, std::max<size_t>(size_, 1)), -1), pairHead_(1u << 16, -1)
    {
    }

    void insertUpTo(size_t position)
    {
        // Positions are inserted once each, in ascending order. Calls with a smaller position do
        // nothing, so best at i sees only earlier positions.
        for (; inserted_ < position; ++inserted_) {
            const size_t i = inserted_;
            // Positions with fewer than three bytes left get no hash, and the last byte gets no
            // pair.
            if (i + 2 < size_) {
                const uint32_t h = hash(i);
                // A chain entry can only be reused by a position a full window later. The distance
                // check in best stops a walk before it reaches such an entry.
                prev_[i % prev_.size()] = head_[h];
                head_[h] = static_cast<int32_t>(i);
            }
            if (i + 1 < size_) {
                pairHead_[pair(i)] = static_cast<int32_t>(i);
            }
        }
    }

    // The most valuable match at i inside [low, end), all positions before i inserted.
    Candidate best(size_t i, size_t end, size_t low, const MatchState& state) const
    {
        Candidate best;
        // Capped at the entry end, so a match never crosses into the next entry.
        const uint32_t maxLength = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, end - i));
        if (maxLength < kShortMatchLength) {
            return best;
        }
        auto consider = [&](uint32_t length, uint32_t distance) {
            const int32_t bits = estimatedBits(length, distance, state);
            const int32_t value = static_cast<int32_t>(length) * kLiteralBits - bits;
            if (bits >= 0 && value > best.value) {
                best = {length, distance, value};
            }
        };
        auto reaches = [&](uint32_t distance) {
            // low is the earliest source byte allowed: the entry start when not solid, 0 when
            // solid.
            return distance != 0 && distance <= kMaxDistance && i >= low + distance;
        };

        if (reaches(state.lastDistance)) {
            const uint32_t length = matchLength(i, i - state.lastDistance, maxLength);
            // Repeat-last codes exactly the last length, so it is offered only when at least that
            // many bytes repeat.
            if (length >= state.lastLength && state.lastLength > 0) {
                consider(state.lastLength, state.lastDistance);
            }
        }
        uint32_t longest = 0;
        for (uint32_t k = 0; k < kRecentDistances; ++k) {
            const uint32_t distance = state.recentAt(k);
            if (reaches(distance)) {
                const uint32_t length = matchLength(i, i - distance, maxLength);
                // Recent distances are offered at their full match length; longest records the
                // best of them so the chain walk only looks for longer ones.
                if (length >= kShortMatchLength) {
                    consider(length, distance);
                    longest = std::max(longest, length);
                }
            }
        }
        if (i + 1 < size_) {
            // pairHead_ is keyed by the exact two bytes, so p holds the same pair; it is offered
            // as a short match when close enough.
            const int32_t p = pairHead_[pair(i)];
            if (p >= 0 && static_cast<size_t>(p) >= low && i - p <= kMaxShortDistance) {
                consider(kShortMatchLength, static_cast<uint32_t>(i - p));
            }
        }
        // The chain is skipped when a recent distance already reaches maxLength or no long match
        // can fit.
        if (maxLength >= kLongMatchMinLength && longest < maxLength && i + 2 < size_) {
            int32_t p = head_[hash(i)];
            for (uint32_t chain = maxChain_; chain > 0 && p >= 0; --chain) {
                const size_t candidate = static_cast<size_t>(p);
                // Chains run from newer to older positions, so the first candidate out of range
                // ends the walk.
                if (candidate < low || i - candidate > kMaxDistance) {
                    break;
                }
                // A candidate can only beat longest if it matches at offset longest. Checking that
                // byte first skips most candidates and all hash collisions that fail there.
                if (data_[candidate + longest] == data_[i + longest]) {
                    const uint32_t length = matchLength(i, candidate, maxLength);
                    if (length > longest) {
                        longest = length;
                        consider(length, static_cast<uint32_t>(i - candidate));
                        if (length >= kNiceLength || length == maxLength) {
                            break;
                        }
                    }
                }
                p = prev_[candidate % prev_.size()];
            }
        }
        return best;
    }

private:
    uint32_t hash(size_t i) const
    {
        const uint32_t v = uint32_t{data_[i]} << 16 | uint32_t{data_[i + 1]} << 8 | data_[i + 2];
        // A multiplicative hash of three bytes, keeping the top kHashBits bits.
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    uint32_t pair(size_t i) const { return uint32_t{data_[i]} << 8 | data_[i + 1]; }
    uint32_t matchLength(size_t a, size_t b, uint32_t maxLength) const
    {
        uint32_t n = 0;
        while (n + 8 <= maxLength) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, data_ + a + n, 8);
            std::memcpy(&y, data_ + b + n, 8);
            if (x != y) {
                // With the 8-byte loads in little-endian order, the lowest set bit of x ^ y lies
                // in the first differing byte. For example, a difference first appearing in byte 3
                // gives a trailing-zero count of 24 to 31, and 24 / 8 = 3.
                return n + static_cast<uint32_t>(__builtin_ctzll(x ^ y) / 8);
            }
            n += 8;
        }
        // The tail shorter than 8 bytes is compared one byte at a time.
        while (n < maxLength && data_[a + n] == data_[b + n]) {
            ++n;
        }
        return n;
    }

    const uint8_t* data_;
    size_t size_;
    uint32_t maxChain_;
    size_t inserted_ = 0;
    std::vector<int32_t> head_;
    std::vector<int32_t> prev_;
    std::vector<int32_t> pairHead_;
};

// Lazy parse of [begin, end): a match is put off by one byte when the next position offers more.
std::vector<Op> parseLz(MatchFinder& finder, const std::vector<uint8_t>& data, size_t begin, size_t end, size_t low,
                        MatchState& state)
{
    std::vector<Op> ops;
    ops.reserve((end - begin) / 2);
    std::optional<Candidate> pending;
    size_t i = begin;
    while (i < end) {
        finder.insertUpTo(i);
        // A pending candidate was found at this position on the previous step with the same state,
        // since a literal does not change MatchState, so it is used without searching again.
        Candidate current = pending ? *pending : finder.best(i, end, low, state);
        pending.reset();
        if (current.length == 0) {
            Op op;
            op.symbol = data[i];
            ops.push_back(op);
            ++i;
            continue;
        }
        // A match shorter than kLazyLimit is put off when the next position's value beats it by
        // more than a literal costs. For example, current 30 and next 45: 45 > 38, so a literal is
        // sent and the match at i + 1 is taken.
        if (current.length < kLazyLimit && i + 1 < end) {
            finder.insertUpTo(i + 1);
            const Candidate next = finder.best(i + 1, end, low, state);
            if (next.value > current.value + kLiteralBits) {
                Op op;
                op.symbol = data[i];
                ops.push_back(op);
                ++i;
                pending = next;
                continue;
            }
        }
        ops.push_back(encodeMatch(current.length, current.distance, state));
        i += current.length;
    }
    return ops;
}

std::vector<Op> audioOps(const std::vector<uint8_t>& data, size_t begin, size_t end, uint32_t channels,
                         AudioState& state)
{
    std::vector<Op> ops;
    ops.reserve(end - begin);
    if (state.currentChannel >= channels) {
        state.currentChannel = 0;
    }
    for (size_t i = begin; i < end; ++i) {
        const uint32_t c = state.currentChannel;
        AudioPredictor& predictor = state.predictors[c];
        // The symbol is the prediction minus the byte, modulo 256. decode then steps the predictor
        // as the unpacker will after reading that symbol, which keeps both in step.
        const auto symbol = static_cast<uint8_t>(predictor.prediction(state.crossChannelDelta) - data[i]);
        predictor.decode(symbol, state.crossChannelDelta);
        Op op;
        op.symbol = symbol;
        op.channel = static_cast<uint8_t>(c);
        ops.push_back(op);
        // Channels take turns byte by byte. The channel carries into the next entry, and it
        // restarts at 0 if the channel count shrank.
        state.currentChannel = c + 1 == channels ? 0 : c + 1;
    }
    return ops;
}

// begin and end index ops, not bytes. frequencies follow the table layout: main, distance and
// repeat length, or channel * kAudioSymbols + symbol.
struct Block {
    size_t begin = 0;
    size_t end = 0;
    std::vector<uint32_t> frequencies;
    std::vector<uint8_t> lengths;
};

// One entry's coding: LZ blocks or one audio block, and the state after it.
struct EntryPlan {
    bool audio = false;
    uint32_t channels = 1;
    uint32_t endChannel = 0; // audio: the channel whose table codes the symbol after the last byte
    std::vector<Op> ops;
    std::vector<Block> blocks;
    // The estimated total size, used to choose between LZ and audio coding.
    uint64_t bits = 0;
};

void countLz(std::vector<uint32_t>& frequencies, const Op& op)
{
    ++frequencies[op.symbol];
    if (op.kind == Second::Distance) {
        // Second codes are counted in the distance or repeat-length part of the combined table.
        ++frequencies[kMainSymbols + op.second];
    } else if (op.kind == Second::RepeatLength) {
        ++frequencies[kMainSymbols + kDistanceSymbols + op.second];
    }
}

std::vector<uint8_t> lengthsFor(const std::vector<uint32_t>& frequencies, bool audio, uint32_t channels)
{
    std::vector<uint8_t> lengths;
    auto part = [&](size_t from, size_t n) {
        const std::vector<uint32_t> slice(frequencies.begin() + from, frequencies.begin() + from + n);
        // Each table gets its own code, limited to kMaxCodeLength. The results are concatenated in
        // the order writeTables splits them.
        const std::vector<uint8_t> partLengths = buildCodeLengths(slice, kMaxCodeLength);
        lengths.insert(lengths.end(), partLengths.begin(), partLengths.end());
    };
    if (audio) {
        for (uint32_t c = 0; c < channels; ++c) {
            part(c * kAudioSymbols, kAudioSymbols);
        }
    } else {
        part(0, kMainSymbols);
        part(kMainSymbols, kDistanceSymbols);
        part(kMainSymbols + kDistanceSymbols, kRepeatLengthSymbols);
    }
    return lengths;
}

// Coded bits of a block with its own tables, the table set included.
uint64_t blockBits(const std::vector<uint32_t>& frequencies, bool audio, uint32_t channels)
{
    const std::vector<uint8_t> lengths = lengthsFor(frequencies, audio, channels);
    // A fresh stream has all previous lengths at zero, so the table set is priced as if nothing
    // came before. Extra bits are not included.
    return codedBits(frequencies, lengths) + RarBitStream().tableBits(lengths);
}

uint64_t extraBits(const std::vector<Op>& ops)
{
    uint64_t bits = 0;
    for (const Op& op : ops) {
        bits += op.extraBits + op.secondExtraBits;
    }
    return bits;
}

// Splits the ops into table sets: neighbouring chunks share one set while that costs no more than
// two sets would.
std::vector<Block> splitLz(const std::vector<Op>& ops)
{
    std::vector<Block> blocks;
    Block current;
    current.frequencies.assign(kLzTableSize, 0);
    // Each chunk joins the current block when one shared set costs no more than two sets. For
    // example, merged 5000 bits against 3000 + 2100 merges, while 5200 against 3000 + 2100 starts
    // a new block.
    for (size_t chunkBegin = 0; chunkBegin < ops.size(); chunkBegin += kChunkOps) {
        const size_t chunkEnd = std::min(ops.size(), chunkBegin + kChunkOps);
        std::vector<uint32_t> chunk(kLzTableSize, 0);
        for (size_t i = chunkBegin; i < chunkEnd; ++i) {
            countLz(chunk, ops[i]);
        }
        if (current.end > current.begin) {
            std::vector<uint32_t> merged = current.frequencies;
            for (size_t s = 0; s < kLzTableSize; ++s) {
                merged[s] += chunk[s];
            }
            if (blockBits(merged, false, 1) <= blockBits(current.frequencies, false, 1) + blockBits(chunk, false, 1)) {
                current.frequencies = std::move(merged);
                current.end = chunkEnd;
                continue;
            }
            blocks.push_back(std::move(current));
        }
        current.begin = chunkBegin;
        current.end = chunkEnd;
        current.frequencies = std::move(chunk);
    }
    // Empty ops give no blocks; otherwise the blocks cover the ops in order with no gaps.
    if (current.end > current.begin) {
        blocks.push_back(std::move(current));
    }
    return blocks;
}

EntryPlan planLz(MatchFinder& finder, const std::vector<uint8_t>& data, size_t begin, size_t end, size_t low,
                 MatchState& state)
{
    EntryPlan plan;
    plan.ops = parseLz(finder, data, begin, end, low, state);
    plan.blocks = splitLz(plan.ops);
    for (const Block& block : plan.blocks) {
        // Table and code bits per block, plus the extra bits of all ops, counted once.
        plan.bits += blockBits(block.frequencies, false, 1);
    }
    plan.bits += extraBits(plan.ops);
    return plan;
}

EntryPlan planAudio(const std::vector<uint8_t>& data, size_t begin, size_t end, uint32_t channels, AudioState& state)
{
    EntryPlan plan;
    plan.audio = true;
    plan.channels = channels;
    plan.ops = audioOps(data, begin, end, channels, state);
    // The channel after the last byte, whose table will code any switch or harmless code that
    // follows.
    plan.endChannel = state.currentChannel;
    // An empty entry gets no block and a cost of 0.
    if (!plan.ops.empty()) {
        Block block;
        block.end = plan.ops.size();
        block.frequencies.assign(channels * kAudioSymbols, 0);
        for (const Op& op : plan.ops) {
            ++block.frequencies[op.channel * kAudioSymbols + op.symbol];
        }
        plan.bits = blockBits(block.frequencies, true, channels);
        plan.blocks.push_back(std::move(block));
    }
    return plan;
}

// Gives the table-switch symbol a code in every block that another table set follows, then fixes the
// code lengths.
void finishPlan(EntryPlan& plan, bool switchAfterEntry)
{
    for (size_t b = 0; b < plan.blocks.size(); ++b) {
        Block& block = plan.blocks[b];
        // A switch follows every block but the last, and the last one too when a solid entry with
        // data comes later.
        const bool switchFollows = b + 1 < plan.blocks.size() || switchAfterEntry;
        if (switchFollows) {
            if (plan.audio) {
                // In audio the switch is read with the table of the channel due next.
                ++block.frequencies[plan.endChannel * kAudioSymbols + kAudioTableSwitch];
            } else {
                // The count is added before the lengths are built, so the switch symbol is sure to
                // get a code.
                ++block.frequencies[kTableSwitch];
            }
        }
        block.lengths = lengthsFor(block.frequencies, plan.audio, plan.channels);
    }
}

void writeOps(RarBitStream& out, const EntryPlan& plan, const Block& block)
{
    // Per op: main code, its extra bits, second code, its extra bits, the order the unpacker reads
    // them in. A count of 0 extra bits writes nothing.
    for (size_t i = block.begin; i < block.end; ++i) {
        const Op& op = plan.ops[i];
        if (plan.audio) {
            out.writeAudio(op.channel, op.symbol);
            continue;
        }
        out.writeMain(op.symbol);
        out.writeBits(op.extra, op.extraBits);
        if (op.kind == Second::Distance) {
            out.writeDistance(op.second);
        } else if (op.kind == Second::RepeatLength) {
            out.writeRepeatLength(op.second);
        }
        out.writeBits(op.secondExtra, op.secondExtraBits);
    }
}

// Ends an entry that a solid continuation follows with one more code of its last table, any but the
// table switch. The unpacker decodes one code after an entry's end when five or more bytes follow
// (cipher padding does that) and reads a table set if that code is the switch; this code never is.
void writeHarmlessCode(RarBitStream& out, const EntryPlan& plan)
{
    // The lowest-numbered coded symbol other than the switch is sent.
    const std::vector<uint8_t>& lengths = plan.blocks.back().lengths;
    if (plan.audio) {
        const size_t first = size_t{plan.endChannel} * kAudioSymbols;
        for (uint32_t s = 0; s < kAudioSymbols; ++s) {
            if (s != kAudioTableSwitch && lengths[first + s] != 0) {
                out.writeAudio(plan.endChannel, s);
                return;
            }
        }
        return;
    }
    for (uint32_t s = 0; s < kMainSymbols; ++s) {
        if (s != kTableSwitch && lengths[s] != 0) {
            out.writeMain(s);
            return;
        }
    }
}

void writeSwitch(RarBitStream& out, const EntryPlan& plan)
{
    // Sent with the codes of the plan's last table set, which are still current in the stream.
    if (plan.audio) {
        out.writeAudio(plan.endChannel, kAudioTableSwitch);
    } else {
        out.writeMain(kTableSwitch);
    }
}

} // namespace

std::vector<std::vector<uint8_t>> encodeEntries(const std::vector<std::vector<uint8_t>>& entries,
                                                const EncoderOptions& options)
{
    // starts[k] and starts[k + 1] bound entry k in the joined buffer.
    std::vector<uint8_t> all;
    std::vector<size_t> starts;
    for (const auto& entry : entries) {
        starts.push_back(all.size());
        all.insert(all.end(), entry.begin(), entry.end());
    }
    starts.push_back(all.size());

    MatchFinder finder(all, options.maxChainLength);
    MatchState matchState;
    AudioState audioState;
    std::vector<EntryPlan> plans;
    for (size_t k = 0; k < entries.size(); ++k) {
        // When not solid, the unpacker starts every entry with fresh match and audio state, so the
        // encoder does too.
        if (!options.solid) {
            matchState = MatchState{};
            audioState = AudioState{};
        }
        const size_t begin = starts[k];
        const size_t end = starts[k + 1];
        const size_t low = options.solid ? 0 : begin;
        EntryPlan best;
        // Each trial works on copies; the state is committed below only for the kind that wins.
        MatchState lzState = matchState;
        AudioState bestAudio = audioState;
        if (options.audioChannels != 0) {
            // When audio is forced, the finder is still moved past the entry, so later LZ entries
            // can match into these bytes.
            finder.insertUpTo(end);
            best = planAudio(all, begin, end, options.audioChannels, bestAudio);
        } else {
            best = planLz(finder, all, begin, end, low, lzState);
            for (uint32_t channels = 1; options.audio && channels <= kMaxChannels; ++channels) {
                AudioState trial = audioState;
                EntryPlan plan = planAudio(all, begin, end, channels, trial);
                // An audio plan replaces LZ only when strictly cheaper and not empty.
                if (!plan.ops.empty() && plan.bits < best.bits) {
                    best = std::move(plan);
                    bestAudio = trial;
                }
            }
        }
        if (best.audio) {
            audioState = bestAudio;
        } else {
            matchState = lzState;
        }
        plans.push_back(std::move(best));
    }

    // The first non-empty entry from k on, whose first table set an earlier entry sends.
    auto nextWithOps = [&](size_t k) -> std::optional<size_t> {
        for (; k < plans.size(); ++k) {
            if (!plans[k].ops.empty()) {
                return k;
            }
        }
        return std::nullopt;
    };
    for (size_t k = 0; k < plans.size(); ++k) {
        // Done after all plans exist, because each one needs to know whether a later entry has
        // data.
        finishPlan(plans[k], options.solid && nextWithOps(k + 1).has_value());
    }

    // A solid continuation is any entry after the first one with data; it switches to its first
    // table set with the last code of the entry before. An empty continuation sends the next
    // entry's first set already, where the unpacker looks for it after the end of an entry.
    std::vector<std::vector<uint8_t>> packed;
    RarBitStream out;
    const EntryPlan* previousPlan = nullptr;
    bool tablesInPlace = false;
    for (size_t k = 0; k < plans.size(); ++k) {
        const EntryPlan& plan = plans[k];
        const bool continuation = options.solid && previousPlan != nullptr;
        // The first entry, and every entry when not solid, starts from zero previous lengths.
        if (!continuation) {
            out.startIndependentEntry();
        }
        if (plan.ops.empty()) {
            const std::optional<size_t> next = options.solid ? nextWithOps(k + 1) : std::nullopt;
            // Several empty entries in a row send the next set once; tablesInPlace stops a second
            // send.
            if (continuation && next && !tablesInPlace) {
                const EntryPlan& nextPlan = plans[*next];
                writeSwitch(out, *previousPlan);
                out.writeTables(nextPlan.blocks.front().lengths, nextPlan.audio, nextPlan.channels);
                tablesInPlace = true;
            }
            // An empty entry gets no trailing bytes.
            packed.push_back(out.finishEntry());
            continue;
        }
        for (size_t b = 0; b < plan.blocks.size(); ++b) {
            // Later blocks switch with their own plan's tables. A continuation's first block
            // switches with the previous entry's last tables, unless an empty entry already sent
            // the set.
            const bool switchFirst = b > 0 || (continuation && !tablesInPlace);
            if (switchFirst) {
                writeSwitch(out, b > 0 ? plan : *previousPlan);
            }
            // An independent entry opens with its first table set without a switch. A continuation
            // whose set is already in place writes no table.
            if (switchFirst || !continuation) {
                out.writeTables(plan.blocks[b].lengths, plan.audio, plan.channels);
            }
            writeOps(out, plan, plan.blocks[b]);
        }
        previousPlan = &plan;
        // previousPlan is set only by entries with data, so an empty first entry does not make the
        // next one a continuation.
        tablesInPlace = false;
        if (options.solid && nextWithOps(k + 1)) {
            // Only a later entry with data is preceded by the harmless code, which keeps its table
            // switch from being read early.
            writeHarmlessCode(out, plan);
        }
        packed.push_back(out.finishEntry());
        // The trailing zeros give readers room to look ahead past the last code.
        packed.back().resize(packed.back().size() + kTrailingBytes, 0);
    }
    return packed;
}

} // namespace tovnik::rarpack
