// The Impulse Tracker writer, checked against libopenmpt as an independent reader.
#include "tools/soundtrack/ItWriter.hpp"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace tovnik::soundtrack {
namespace {

// The channel count is passed again to every ItPattern::at call, since a pattern stores its cells
// flat and needs it to find a row's start.
constexpr int kChannels = 3;
// Render rate for libopenmpt; renderPeaks reads kRate / 20 = 2205 mono samples per chunk, so each
// peak covers 1/20 s.
constexpr int kRate = 44100;

// A one-sample, one-instrument module: a looped 64-sample sine, 32 rows at speed 6, tempo 120.
ItModule fixtureModule()
{
    ItModule m;
    m.title = "fixture";
    m.channelCount = kChannels;
    m.initialSpeed = 6;
    m.initialTempo = 120;
    ItSample s;
    s.name = "sine";
    // 256 samples at 64 per cycle hold exactly four cycles, so looping back from 256 to 0 joins
    // the wave without a step.
    for (int i = 0; i < 256; ++i) {
        s.pcm.push_back(static_cast<int16_t>(12000 * std::sin(i * 2 * std::numbers::pi / 64)));
    }
    s.loop = true;
    s.loopEnd = 256;
    // At this C-5 rate the 64-sample cycle repeats 16744 / 64 ≈ 261.6 times a second, the 262-Hz
    // tone the filter test relies on.
    s.c5Speed = 16744;
    m.samples.push_back(s);
    ItInstrument ins;
    ins.name = "tone";
    m.instruments.push_back(ins);
    // One pattern of 32 rows, the fewest the writer accepts (31 is refused below), played once
    // through the single order.
    m.patterns.emplace_back(32, kChannels);
    m.orders = {0};
    return m;
}

// libopenmpt dithers its 16-bit output by default; without dither every render is the same.
std::unique_ptr<openmpt::module> load(const std::vector<uint8_t>& bytes)
{
    auto mod = std::make_unique<openmpt::module>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    mod->ctl_set_integer("dither", 0);
    return mod;
}

// A failed write is recorded with the writer's message but the test goes on with whatever bytes
// came back.
std::vector<uint8_t> writeOrFail(const ItModule& m)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ItWriter::write(m, bytes, error)) << error;
    return bytes;
}

TEST(ItWriter, CellsReadBackAsWritten)
{
    struct Case {
        int row, channel;
        ItCell cell;
        const char* shown; // libopenmpt's rendering: note, instrument, volume column (hex), effect
    };
    // Raw volume values above 64 choose other volume-column commands: 75 reads back as b00, 130 as
    // p02 and 200 as g07.
    const Case cases[] = {
        {0, 0, {60, 1, 64, kEffectTempo, 0x78}, "C-5 01v40 T78"}, // the volume column is shown in hex
        {1, 0, {kNoteOff, 0, kNoVolume, kEffectNone, 0}, "=== .. .. ..."},
        {1, 1, {48, 1, kNoVolume, kEffectArpeggio, 0x37}, "C-4 01 .. J37"},
        {2, 1, {48, 1, kNoVolume, kEffectArpeggio, 0x37}, "C-4 01 .. J37"}, // repeated: last-value bits
        {3, 1, {48, 1, kNoVolume, kEffectArpeggio, 0x37}, "C-4 01 .. J37"}, // repeated mask
        {2, 2, {kNoteCut, 0, 75, kEffectRetrigger, 0x03}, "^^^ ..b00 Q03"},
        {3, 2, {kNoNote, 0, 130, kEffectVibrato, 0x44}, "... ..p02 H44"},
        {3, 0, {61, 1, 200, kEffectSampleOffset, 0x10}, "C#5 01g07 O10"},
        {4, 0, {kNoNote, 0, kNoVolume, kEffectVolumeSlide, 0x0f}, "... .. .. D0F"},
        {5, 0, {kNoNote, 0, kNoVolume, kEffectTonePorta, 0x20}, "... .. .. G20"},
        {6, 0, {kNoNote, 0, kNoVolume, kEffectPanning, 0x80}, "... .. .. X80"},
        {7, 0, {kNoNote, 0, kNoVolume, kEffectSpeed, 0x06}, "... .. .. A06"},
        {31, 2, {119, 1, 0, kEffectNone, 0}, "B-9 01v00 ..."},
    };
    ItModule m = fixtureModule();
    for (const Case& c : cases) {
        // All cases go into one pattern before a single write, and channel 1 holds the same cell
        // on rows 1 to 3, so the packer's repeat paths are exercised.
        m.patterns[0].at(c.row, c.channel, kChannels) = c.cell;
    }
    const std::unique_ptr<openmpt::module> mod = load(writeOrFail(m));
    for (const Case& c : cases) {
        // Width 13 fits a full cell such as "C-5 01v40 T78"; padding makes empty fields print as
        // dots.
        EXPECT_EQ(mod->format_pattern_row_channel(0, c.row, c.channel, 13, true), c.shown)
            << "row " << c.row << " channel " << c.channel;
    }
    EXPECT_EQ(mod->get_num_channels(), kChannels);
    EXPECT_EQ(mod->get_instrument_names(), std::vector<std::string>{"tone"});
    EXPECT_EQ(mod->get_sample_names(), std::vector<std::string>{"sine"});
    EXPECT_EQ(mod->get_metadata("title"), "fixture");
    EXPECT_NEAR(mod->get_duration_seconds(), 4.0, 0.01); // 32 rows × 6 ticks × 2.5/120 s
}

TEST(ItWriter, PacksWithChannelMasksAndLastValues)
{
    // Only the second channel of the first three rows is filled, which isolates the mask and
    // last-value logic.
    ItPattern p(32, 2);
    const ItCell hit{60, 1, kNoVolume, kEffectNone, 0};
    p.at(0, 1, 2) = hit;
    p.at(1, 1, 2) = hit;
    p.at(2, 1, 2) = hit;
    const std::vector<uint8_t> packed = ItWriter::packPattern(p, 2);
    // The channel byte is the 0-based channel plus one, with bit 7 set when a mask byte follows;
    // each row ends with a zero byte.
    std::vector<uint8_t> expected = {
        0x82, 0x03, 60, 1, 0, // channel 2 with a mask: note and instrument
        0x82, 0x30, 0,        // same note and instrument again: "last value" bits
        0x02, 0,              // same mask as before: no mask byte
    };
    // Rows 3 to 31 hold nothing, so each is just its terminating zero.
    expected.insert(expected.end(), 29, 0); // 29 empty rows
    EXPECT_EQ(packed, expected);
}

// Renders the fixture's first channel playing one long note; returns the peak of each 1/20 s.
std::vector<int> renderPeaks(const ItModule& m)
{
    const std::unique_ptr<openmpt::module> mod = load(writeOrFail(m));
    std::vector<int16_t> buffer(kRate / 20);
    std::vector<int> peaks;
    // Stops at the first short read, so a trailing partial chunk is dropped; a four-second module
    // gives about 80 full chunks.
    while (mod->read(kRate, buffer.size(), buffer.data()) == buffer.size()) {
        int peak = 0;
        for (int16_t v : buffer) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        peaks.push_back(peak);
    }
    return peaks;
}

TEST(ItWriter, LoopsAndVolumeEnvelopesShapeTheSound)
{
    ItModule m = fixtureModule();
    m.patterns[0].at(0, 0, kChannels) = {60, 1, 64, kEffectNone, 0};
    // Without an envelope the looped 256-sample note sounds for the whole pattern.
    const std::vector<int> held = renderPeaks(m);
    // Seventy chunks is 3.5 s. The minimum is taken from the second chunk on, so the first chunk
    // plays no part in it.
    ASSERT_GE(held.size(), 70u);
    EXPECT_GT(*std::min_element(held.begin() + 1, held.begin() + 70), 1000);
    // An envelope from full to silence at tick 48 (about one second) ends it there.
    m.instruments[0].volumeEnvelope = {true, false, false, 0, 0, 0, 0, {{0, 64}, {24, 64}, {48, 0}}};
    const std::vector<int> shaped = renderPeaks(m);
    EXPECT_GT(shaped[10], 1000);
    EXPECT_EQ(*std::max_element(shaped.begin() + 25, shaped.end()), 0);
}

TEST(ItWriter, InstrumentFilterAndCutoffCommandsReachThePlayer)
{
    // The 262-Hz sine through the instrument's low-pass at cutoff 0 (about 130 Hz) is quieter;
    // Z64 on row 16 moves the cutoff to about 2.2 kHz and lets it through again.
    ItModule m = fixtureModule();
    m.patterns[0].at(0, 0, kChannels) = {60, 1, 64, kEffectNone, 0};
    // Row 16 at speed 6 is tick 96, two seconds in, which is chunk 40. Chunk 20 is sampled before
    // this command and chunk 60 after it.
    m.patterns[0].at(16, 0, kChannels) = {kNoNote, 0, kNoVolume, kEffectMacro, 0x64};
    const std::vector<int> open = renderPeaks(m);
    // The open render above uses the fixture's default filter settings; setting cutoff and
    // resonance here makes the second render go through the instrument filter.
    m.instruments[0].filterCutoff = 0;
    m.instruments[0].filterResonance = 0;
    const std::vector<int> filtered = renderPeaks(m);
    // Reloads the filtered module to check that the Z command survives writing.
    const std::unique_ptr<openmpt::module> mod = load(writeOrFail(m));
    EXPECT_EQ(mod->format_pattern_row_channel(0, 16, 0, 13, true), "... .. .. Z64");
    ASSERT_GE(filtered.size(), 70u);
    EXPECT_LT(filtered[20], open[20] / 2) << "closed in the first half";
    EXPECT_NEAR(filtered[60], open[60], open[60] / 10) << "open after Z64";
}

TEST(ItWriter, RefusesMalformedModules)
{
    using Mend = std::function<void(ItModule&)>;
    // Each case changes one thing in an otherwise valid fixture, so a refusal can only come from
    // that change.
    const std::pair<const char*, Mend> cases[] = {
        {"no orders", [](ItModule& m) { m.orders.clear(); }},
        {"order past the patterns", [](ItModule& m) { m.orders.push_back(1); }},
        {"too many channels", [](ItModule& m) { m.channelCount = 65; }},
        {"tempo below 32", [](ItModule& m) { m.initialTempo = 31; }},
        {"speed 0", [](ItModule& m) { m.initialSpeed = 0; }},
        {"long title", [](ItModule& m) { m.title = std::string(26, 'x'); }},
        {"too few rows", [](ItModule& m) { m.patterns[0] = ItPattern(31, kChannels); }},
        {"cells do not match rows", [](ItModule& m) { m.patterns[0].cells.pop_back(); }},
        {"note out of range", [](ItModule& m) { m.patterns[0].cells[0].note = 120; }},
        {"missing instrument", [](ItModule& m) { m.patterns[0].cells[0].instrument = 2; }},
        {"volume column gap", [](ItModule& m) { m.patterns[0].cells[0].volume = 126; }},
        {"unknown effect", [](ItModule& m) { m.patterns[0].cells[0].effect = 27; }},
        {"instrument without sample", [](ItModule& m) { m.instruments[0].sample = 2; }},
        {"empty sample", [](ItModule& m) { m.samples[0].pcm.clear(); }},
        {"loop past the end", [](ItModule& m) { m.samples[0].loopEnd = 257; }},
        {"empty loop", [](ItModule& m) { m.samples[0].loopBegin = 256; }},
        {"sample rate 0", [](ItModule& m) { m.samples[0].c5Speed = 0; }},
        {"envelope not from tick 0",
         [](ItModule& m) {
             m.instruments[0].volumeEnvelope = {true, false, false, 0, 0, 0, 0, {{1, 64}}};
         }},
        {"envelope ticks backwards",
         [](ItModule& m) {
             m.instruments[0].volumeEnvelope = {true, false, false, 0, 0, 0, 0, {{0, 64}, {0, 0}}};
         }},
        {"envelope value above 64",
         [](ItModule& m) {
             m.instruments[0].volumeEnvelope = {true, false, false, 0, 0, 0, 0, {{0, 65}}};
         }},
        {"filter cutoff above 127", [](ItModule& m) { m.instruments[0].filterCutoff = 128; }},
        {"filter resonance below -1", [](ItModule& m) { m.instruments[0].filterResonance = -2; }},
        {"envelope loop past the nodes",
         [](ItModule& m) {
             // The second flag turns looping on, and a loop bound of 2 points past the two nodes,
             // which are indexed 0 and 1.
             m.instruments[0].volumeEnvelope = {true, true, false, 0, 2, 0, 0, {{0, 64}, {9, 0}}};
         }},
    };
    std::vector<uint8_t> bytes;
    std::string error;
    // Proves the unmodified fixture is accepted, so later failures are caused by the mends alone;
    // this also leaves bytes non-empty.
    ASSERT_TRUE(ItWriter::write(fixtureModule(), bytes, error)) << error;
    for (const auto& [name, mend] : cases) {
        ItModule m = fixtureModule();
        mend(m);
        EXPECT_FALSE(ItWriter::write(m, bytes, error)) << name;
        // Because bytes is reused and already holds output, this checks that a failed write clears
        // it rather than leaving earlier data.
        EXPECT_TRUE(bytes.empty()) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

} // namespace
} // namespace tovnik::soundtrack
