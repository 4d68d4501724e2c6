// The decoder's rules on hand-made streams: length corrections by distance, the repeat of the last
// match across a table switch, the flush point and the per-channel audio predictors.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArchiveTestSupport.hpp"
#include "RarBitStream.hpp"
#include "archive/AudioPredictor.hpp"
#include "archive/RarFormat.hpp"
#include "archive/Unpacker.hpp"

namespace tovnik::test {
namespace {

using namespace rar;

// Every main symbol 9 bits, distance slots 6 bits, repeat-length slots 5 bits: no symbol is missing.
std::vector<uint8_t> flatLzLengths()
{
    std::vector<uint8_t> lengths(kLzTableSize, 9);
    std::fill(lengths.begin() + kMainSymbols, lengths.begin() + kMainSymbols + kDistanceSymbols, 6);
    std::fill(lengths.begin() + kMainSymbols + kDistanceSymbols, lengths.end(), 5);
    return lengths;
}

// A stream writer that also keeps the bytes the stream must decode to.
struct Script {
    rarpack::RarBitStream stream;
    Bytes expected;

    Script() { stream.writeTables(flatLzLengths(), false, 1); }
    void literals(const Bytes& bytes)
    {
        for (uint8_t b : bytes) {
            stream.writeMain(b);
        }
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    void copy(uint32_t length, uint32_t distance)
    {
        for (uint32_t i = 0; i < length; ++i) {
            expected.push_back(expected[expected.size() - distance]);
        }
    }
    // A length-slot match of slot 0 (coded length 0) at the given distance.
    void shortestLongMatch(uint32_t distance)
    {
        stream.writeMain(kLengthSlotFirst);
        const uint32_t coded = distance - 1;
        uint32_t slot = 0;
        while (slot + 1 < kDistanceSymbols && kDistanceBase[slot + 1] <= coded) {
            ++slot;
        }
        stream.writeDistance(slot);
        stream.writeBits(coded - kDistanceBase[slot], kDistanceBits[slot]);
    }
    Bytes decode()
    {
        const Bytes packed = stream.finishEntry();
        Unpacker unpacker;
        // Bytes the decoder fails to write keep this filler, unlike the zeros a match before the
        // entry's first byte must give.
        Bytes out(expected.size() + Unpacker::kOutputSlack, 0xAA);
        const uint32_t count = unpacker.unpackEntry(packed.data(), packed.size(),
                                                    static_cast<uint32_t>(expected.size()), false, out.data());
        out.resize(count);
        return out;
    }
};

TEST(UnpackerRules, LengthCorrectionsFollowTheDistance)
{
    struct Case {
        uint32_t distance;
        bool recent;
        uint32_t length;
    };
    const Case cases[] = {
        {0x1FFF, false, 3}, {0x2000, false, 4}, {0x3FFFF, false, 4}, {0x40000, false, 5},
        {0x100, true, 2},   {0x101, true, 3},   {0x2000, true, 4},   {0x40000, true, 5},
    };
    const Bytes history = randomBytes(0x40000 + 64, 21);
    for (const Case& c : cases) {
        Script script;
        script.literals(history);
        script.shortestLongMatch(c.distance);
        script.copy(3 + (c.distance >= 0x2000) + (c.distance >= 0x40000), c.distance);
        if (c.recent) {
            script.stream.writeMain(kRecentDistanceFirst);
            script.stream.writeRepeatLength(0);
        }
        script.copy(c.length, c.distance);
        if (!c.recent) {
            script.expected.resize(script.expected.size() - c.length);
            script.copy(0, 1);
        }
        script.literals({0x11});
        EXPECT_EQ(script.decode(), script.expected) << c.distance << (c.recent ? " recent" : " long");
    }
}

TEST(UnpackerRules, RepeatOfTheLastMatchSurvivesATableSwitch)
{
    Script script;
    script.literals(randomBytes(100, 3));
    script.stream.writeMain(kLengthSlotFirst + 4); // length 7
    script.stream.writeDistance(9);                // distances 25..32
    script.stream.writeBits(5, 3);                 // distance 30
    script.copy(7, 30);
    script.stream.writeMain(kTableSwitch);
    std::vector<uint8_t> other = flatLzLengths();
    std::fill(other.begin(), other.begin() + 128, 10);
    script.stream.writeTables(other, false, 1);
    script.stream.writeMain(kRepeatLastMatch);
    script.copy(7, 30);
    script.literals({1, 2, 3});
    EXPECT_EQ(script.decode(), script.expected);
}

TEST(UnpackerRules, RecentDistanceNeverSetCopiesZeros)
{
    // No distance has been pushed: the recent distance is 0, which copies what lies a whole window
    // back, zeros at the start of an entry.
    Script script;
    script.literals(randomBytes(10, 5));
    script.stream.writeMain(kRecentDistanceFirst + 1);
    script.stream.writeRepeatLength(3); // length 5
    script.expected.insert(script.expected.end(), 5, 0);
    script.literals({7, 8, 9});
    EXPECT_EQ(script.decode(), script.expected);
}

TEST(UnpackerRules, EmptyEntryStillReadsItsTables)
{
    // The empty entry carries the only table set; the solid continuation after it is coded with it.
    rarpack::RarBitStream stream;
    std::vector<uint8_t> lengths(kLzTableSize, 0);
    std::fill(lengths.begin(), lengths.begin() + 256, 8);
    stream.writeTables(lengths, false, 1);
    const Bytes empty = stream.finishEntry();
    const Bytes text = textBytes(300);
    for (const uint8_t b : text) {
        stream.writeMain(b);
    }
    const Bytes continuation = stream.finishEntry();
    Unpacker unpacker;
    EXPECT_EQ(unpacker.unpackEntry(empty.data(), empty.size(), 0, false, nullptr), 0u);
    Bytes out(text.size() + Unpacker::kOutputSlack, 0xAA);
    out.resize(unpacker.unpackEntry(continuation.data(), continuation.size(), static_cast<uint32_t>(text.size()), true,
                                    out.data()));
    EXPECT_EQ(out, text);
}

TEST(UnpackerRules, FlushStartsWith269BytesOfRoomLeft)
{
    // With 269 or fewer bytes left before the window wraps onto unflushed data, the window is
    // copied out before the next symbol.
    for (const uint32_t room : {270u, 269u}) {
        rarpack::RarBitStream stream;
        std::vector<uint8_t> lengths(kLzTableSize, 0);
        std::fill(lengths.begin(), lengths.begin() + 256, 8);
        stream.writeTables(lengths, false, 1);
        const uint32_t size = kWindowSize - room + 1;
        for (uint32_t i = 0; i < size; ++i) {
            stream.writeMain(i & 0xFF);
        }
        const Bytes packed = stream.finishEntry();
        Unpacker unpacker;
        // Without an output buffer the entry goes through the window, as one before the requested
        // entry of a solid archive does.
        unpacker.unpackEntry(packed.data(), packed.size(), size, false, nullptr);
        EXPECT_EQ(unpacker.flushCount(), room == 269 ? 2u : 1u) << room;
    }
}

TEST(UnpackerRules, AudioChannelsKeepTheirOwnPredictors)
{
    // Two channels decoded by the unpacker against two predictors fed alternately here: each
    // channel adapts after its own 32nd byte, not after every 32nd byte of the output.
    rarpack::RarBitStream stream;
    std::vector<uint8_t> lengths(2 * kAudioSymbols, 9);
    stream.writeTables(lengths, true, 2);
    const Bytes symbols = randomBytes(400, 5);
    for (size_t i = 0; i < symbols.size(); ++i) {
        stream.writeAudio(static_cast<uint32_t>(i % 2), symbols[i]);
    }
    const Bytes packed = stream.finishEntry();

    AudioPredictor predictors[2];
    int32_t crossChannelDelta = 0;
    Bytes expected;
    for (size_t i = 0; i < symbols.size(); ++i) {
        expected.push_back(predictors[i % 2].decode(symbols[i], crossChannelDelta));
    }
    Unpacker unpacker;
    Bytes out(symbols.size() + Unpacker::kOutputSlack);
    EXPECT_EQ(
        unpacker.unpackEntry(packed.data(), packed.size(), static_cast<uint32_t>(symbols.size()), false, out.data()),
        symbols.size());
    out.resize(symbols.size());
    EXPECT_EQ(out, expected);
}

TEST(UnpackerRules, MatchPastTheEndFailsTheEntry)
{
    // Ten literals and a 7-byte match for an entry of 12 bytes: straight into the output and,
    // as a solid continuation, through the window alike, the entry must not come out whole.
    auto writeSymbols = [](rarpack::RarBitStream& stream) {
        for (uint32_t b = 0; b < 10; ++b) {
            stream.writeMain(b);
        }
        stream.writeMain(kLengthSlotFirst + 4); // length 7
        stream.writeDistance(4);                // distance 5
        stream.writeBits(0, 1);
    };
    rarpack::RarBitStream whole;
    whole.writeTables(flatLzLengths(), false, 1);
    writeSymbols(whole);
    const Bytes packed = whole.finishEntry();
    rarpack::RarBitStream split;
    split.writeTables(flatLzLengths(), false, 1);
    const Bytes tables = split.finishEntry();
    writeSymbols(split);
    const Bytes symbols = split.finishEntry();

    Unpacker exact;
    Bytes whole17(17 + Unpacker::kOutputSlack);
    EXPECT_EQ(exact.unpackEntry(packed.data(), packed.size(), 17, false, whole17.data()), 17u);
    Unpacker unpacker;
    Bytes out(12 + Unpacker::kOutputSlack, 0xEE);
    EXPECT_NE(unpacker.unpackEntry(packed.data(), packed.size(), 12, false, out.data()), 12u);
    EXPECT_EQ(out[12], 0xEE);

    Unpacker windowed;
    windowed.unpackEntry(tables.data(), tables.size(), 0, false, nullptr);
    Bytes second(12, 0xEE);
    EXPECT_NE(windowed.unpackEntry(symbols.data(), symbols.size(), 12, true, second.data()), 12u);
}

TEST(UnpackerRules, ExhaustedInputEndsDecoding)
{
    // A stream of repeats of an empty last match never fills the entry; decoding must stop once the
    // input is used up.
    rarpack::RarBitStream stream;
    stream.writeTables(flatLzLengths(), false, 1);
    for (int i = 0; i < 100; ++i) {
        stream.writeMain(kRepeatLastMatch);
    }
    const Bytes packed = stream.finishEntry();
    Unpacker unpacker;
    Bytes out(1000 + Unpacker::kOutputSlack);
    EXPECT_LT(unpacker.unpackEntry(packed.data(), packed.size(), 1000, false, out.data()), 1000u);
}

TEST(AudioPredictorRules, ZeroWeightsPredictThePreviousByte)
{
    AudioPredictor predictor;
    int32_t cross = 0;
    EXPECT_EQ(predictor.decode(5, cross), 251);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(predictor.decode(0, cross), 251) << i;
    }
    EXPECT_EQ(predictor.decode(1, cross), 250);
}

TEST(AudioPredictorRules, TieAtZeroLeavesTheWeightsAlone)
{
    // A run of zero symbols keeps every error sum at 0: the tie goes to index 0, which moves nothing.
    AudioPredictor predictor;
    int32_t cross = 0;
    for (int i = 0; i < 32 * 5; ++i) {
        predictor.decode(0, cross);
    }
    EXPECT_EQ(predictor.weights(), (std::array<int32_t, 5>{}));
}

TEST(AudioPredictorRules, WeightsStayBetweenMinus17And16)
{
    // Steer one predictor at each adaptation towards the lowest, another towards the highest first
    // weight; neither may leave the range.
    for (const int direction : {-1, 1}) {
        AudioPredictor predictor;
        int32_t cross = 0;
        const Bytes noise = randomBytes(32 * 400, 9);
        int32_t reached = 0;
        for (size_t i = 0; i < noise.size(); ++i) {
            if ((i & 31) != 31) {
                predictor.decode(noise[i], cross);
                continue;
            }
            AudioPredictor best = predictor;
            int32_t bestCross = cross;
            for (int s = 0; s < 256; ++s) {
                AudioPredictor trial = predictor;
                int32_t trialCross = cross;
                trial.decode(static_cast<uint8_t>(s), trialCross);
                if (direction * (trial.weights()[0] - best.weights()[0]) > 0 || s == 0) {
                    best = trial;
                    bestCross = trialCross;
                }
            }
            predictor = best;
            cross = bestCross;
            for (int32_t w : predictor.weights()) {
                ASSERT_GE(w, -17);
                ASSERT_LE(w, 16);
            }
            reached =
                direction < 0 ? std::min(reached, predictor.weights()[0]) : std::max(reached, predictor.weights()[0]);
        }
        EXPECT_EQ(reached, direction < 0 ? -17 : 16);
    }
}

} // namespace
} // namespace tovnik::test
