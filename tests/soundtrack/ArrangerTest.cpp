// The score reader and arranger: notation to cells, bar timing in libopenmpt, and the show's
// module itself (repeatable, long enough).
#include "tools/soundtrack/Arranger.hpp"
#include "tools/soundtrack/ItWriter.hpp"
#include "tools/soundtrack/Score.hpp"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <fstream>
#include <iterator>
#include <memory>

namespace tovnik::soundtrack {
namespace {

// The fixture has four bars in two two-bar sections over the Am–G progression. The second section
// replays beat at volume 32 and tune with <, which the cases below read as fading in from silence.
// Riff steps sit one per row, so step 4 of beat lands on row 4.
constexpr const char* kFixture = R"(title fixture
length 4
instrument kick kick 64
instrument bass bass 48 env=0:64,10:0
instrument lead lead 40 env=0:0,2:64 sustain=1 fade=32
channel drums 32
channel bass 32
channel lead 20
chord Am A1 A3 C4 E4
chord G  G1 G3 B3 D4
progression two Am G
riff beat
  drums kick X...x...o...%... # a comment after the steps
  bass  bass R.r.f.1.6.^.....
line tune lead lead
  A4:2~ C#5:2/ G4:2@37 Bb3:2+3 -:2 E5!20 _:5
section 0 2 two beat tune
section 2 2 two beat@32 tune<
)";

// Arranges the score only if reading it succeeded; error carries the message of whichever step
// failed.
bool build(const std::string& text, ItModule& module, std::string& error)
{
    Score score;
    return readScore(text, score, error) && Arranger::arrange(score, module, error);
}

// Finds a cell by playing position: the absolute row goes through the order list to its pattern,
// then to the row within that pattern.
const ItCell& cell(const ItModule& m, int bar, int row, int channel)
{
    const int at = bar * kRowsPerBar + row;
    const ItPattern& p = m.patterns[m.orders[static_cast<size_t>(at / kRowsPerPattern)]];
    return p.at(at % kRowsPerPattern, channel, m.channelCount);
}

TEST(Arranger, NotationBecomesCells)
{
    ItModule m;
    std::string error;
    ASSERT_TRUE(build(kFixture, m, error)) << error;
    EXPECT_EQ(m.channelCount, 4); // three channels and the tempo channel
    struct Case {
        int bar, row, channel;
        ItCell expected;
    };
    // Cells read {note, instrument, volume, effect, parameter}. Instruments number from 1 in
    // declaration order (kick 1, bass 2, lead 3), and notes follow MIDI numbering, so A4 is 69 and
    // A1 is 33.
    const Case cases[] = {
        {0, 0, 0, {60, 1, 64}},                                   // X
        {0, 4, 0, {60, 1, 44}},                                   // x
        {0, 8, 0, {60, 1, 26}},                                   // o
        {0, 12, 0, {60, 1, 44, kEffectRetrigger, 0x03}},          // % roll
        {0, 0, 1, {33, 2, 48}},                                   // R: A1 under Am
        {0, 2, 1, {45, 2, 48}},                                   // r: an octave up
        {0, 4, 1, {40, 2, 48}},                                   // f: the fifth
        {0, 6, 1, {57, 2, 48}},                                   // 1: first tone as voiced
        {0, 8, 1, {76, 2, 48}},                                   // 6: third tone an octave up
        {0, 10, 1, {kNoteOff}},                                   // ^
        {1, 0, 1, {31, 2, 48}},                                   // R: G1 under G in bar 2
        {0, 0, 2, {69, 3, 40}},                                   // A4
        {0, 1, 2, {kNoNote, 0, kNoVolume, kEffectVibrato, 0x46}}, // ~ on the held row
        {0, 2, 2, {73, 3, 40, kEffectTonePorta, 0x30}},           // C#5 glides in
        {0, 4, 2, {67, 3, 40, kEffectArpeggio, 0x37}},            // @37
        {0, 5, 2, {kNoNote, 0, kNoVolume, kEffectArpeggio, 0x37}},
        {0, 6, 2, {58, 3, 40}},                                   // Bb3
        {0, 7, 2, {kNoNote, 0, kNoVolume, kEffectPortaUp, 0x03}}, // +3
        {0, 8, 2, {kNoteOff}},
        {0, 10, 2, {76, 3, 20}}, // !20
        {2, 0, 0, {60, 1, 32}},  // beat@32: 64 × 32/64
        {2, 0, 1, {33, 2, 24}},
        {2, 0, 2, {69, 3, 1}},                                 // fading in from silence
        {0, 0, 3, {kNoNote, 0, kNoVolume, kEffectTempo, 119}}, // the tempo channel
        {0, 1, 3, {kNoNote, 0, kNoVolume, kEffectTempo, 121}},
        {0, 9, 3, {kNoNote, 0, kNoVolume, kEffectTempo, 120}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell(m, c.bar, c.row, c.channel), c.expected)
            << "bar " << c.bar << " row " << c.row << " channel " << c.channel;
    }
    // A fade carries on between notes as fine volume slides upward.
    const ItCell& held = cell(m, 2, 1, 2);
    // In the IT volume column, values 65 to 74 are fine volume slides up by 0 to 9, so any slide
    // amount passes.
    EXPECT_TRUE(held.volume >= 65 && held.volume <= 74) << int(held.volume);
}

TEST(Arranger, RefusesFaultyScores)
{
    // Each case is a name and a score that readScore alone must reject, leaving a message in
    // error.
    const std::pair<const char*, const char*> cases[] = {
        {"unknown statement", "tempo 120\n"},
        {"unknown voice", "instrument x kazoo 64\n"},
        {"volume above 64", "instrument x kick 65\n"},
        {"bad envelope", "instrument x kick 64 env=0:64,5\n"},
        {"unknown chord in a progression", "chord Am A1 A3\nprogression p Am Dm\n"},
        {"bad note", "chord Am H1 A3\n"},
        {"bad step", "channel c 32\ninstrument k kick 64\nriff r\n  c k X..Z\n"},
        {"riff line on an unknown channel", "instrument k kick 64\nriff r\n  c k X...\n"},
        {"bad melody mark", "channel c 32\ninstrument k kick 64\nline l c k\n  A4:2?\n"},
        {"indented line outside a part", "  c k X...\n"},
        {"unknown part in a section", "chord Am A1 A3\nprogression p Am\nsection 0 1 p nothing\n"},
        {"no length", "channel c 32\ninstrument k kick 64\n"},
    };
    for (const auto& [name, text] : cases) {
        Score score;
        std::string error;
        EXPECT_FALSE(readScore(text, score, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    ItModule m;
    std::string error;
    // This score reads cleanly and fails only in arranging: section 3 2 starts at bar 3 and runs
    // to bar 5, past length 4.
    std::string pastTheEnd = kFixture;
    pastTheEnd += "section 3 2 two beat\n";
    EXPECT_FALSE(build(pastTheEnd, m, error));
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
}

std::unique_ptr<openmpt::module> load(const std::vector<uint8_t>& bytes)
{
    auto mod = std::make_unique<openmpt::module>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    // Dithering is off, so the rendered samples carry no added noise.
    mod->ctl_set_integer("dither", 0);
    return mod;
}

TEST(Arranger, EveryBarLastsTwoSecondsInLibopenmpt)
{
    // libopenmpt counts whole samples a tick (918 at tempo 120); the tempo channel makes up the
    // 72 samples a bar would lose. Bar k must begin at sample k × 88200.
    ItModule m;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(build(kFixture, m, error) && ItWriter::write(m, bytes, error)) << error;
    const auto mod = load(bytes);
    constexpr size_t kChunk = 8;
    // Room for kChunk stereo frames, two 16-bit samples each.
    std::vector<int16_t> buffer(2 * kChunk);
    long rendered = 0;
    int bar = 0;
    for (;;) {
        const size_t n = mod->read_interleaved_stereo(44100, kChunk, buffer.data());
        if (n == 0) {
            break;
        }
        // The position after this chunk, as a bar number; the formula takes each order to hold
        // four bars.
        const int now = mod->get_current_row() / kRowsPerBar + 4 * mod->get_current_order();
        if (now > bar) {
            bar = now;
            // The bar began somewhere in the chunk just read, so its start lies between rendered
            // and rendered + kChunk; hence the kChunk tolerance.
            EXPECT_NEAR(rendered, bar * 88200L, static_cast<long>(kChunk)) << "bar " << bar;
        }
        rendered += static_cast<long>(n);
    }
    // Length 4 gives bars 0 to 3, and the song ends before a bar 4 begins.
    EXPECT_EQ(bar, 3);
}

TEST(Arranger, TheShowsModuleIsRepeatableAndLongEnough)
{
    std::ifstream in(TOVNIK_SOURCE_DIR "/data/music/g.score", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty text means the score file was missing or unreadable, and the assertion stops the
    // test there.
    ASSERT_FALSE(text.empty());
    std::vector<uint8_t> first, second;
    // Builds the module twice, each time from a fresh ItModule, so equal bytes show that arranging
    // and writing repeat exactly.
    for (std::vector<uint8_t>* out : {&first, &second}) {
        ItModule m;
        std::string error;
        ASSERT_TRUE(build(text, m, error) && ItWriter::write(m, *out, error)) << error;
    }
    EXPECT_EQ(first, second);
    EXPECT_GE(load(first)->get_duration_seconds(), 325.0);
}

} // namespace
} // namespace tovnik::soundtrack
