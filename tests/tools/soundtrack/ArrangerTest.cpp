// The score reader and arranger: notation to cells, ties, rolls, swing, sweeps, ducking (over the
// song or some bars), derived parts (echoes, ping-pong echoes, chord-aware harmonies, transposed),
// a note cut heard in libopenmpt, bar timing in libopenmpt, and the show's module itself
// (repeatable, long enough).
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

bool build(const std::string& text, ItModule& module, std::string& error)
{
    Score score;
    return readScore(text, score, error) && Arranger::arrange(score, module, error);
}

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
    const Case cases[] = {
        {0, 0, 0, {60, 1, 64}},                                   // X: the instrument's volume
        {0, 4, 0, {60, 1, 45}},                                   // x: 0.7 of it
        {0, 8, 0, {60, 1, 26}},                                   // o: 0.4 of it
        {0, 12, 0, {60, 1, 64, kEffectRetrigger, 0x03}},          // % roll, accented
        {0, 0, 1, {33, 2, 48}},                                   // R: A1 under Am
        {0, 2, 1, {45, 2, 48}},                                   // r: an octave up
        {0, 4, 1, {40, 2, 48}},                                   // f: the fifth
        {0, 6, 1, {57, 2, 48}},                                   // 1: first tone as voiced
        {0, 8, 1, {76, 2, 48}},                                   // 6: third tone an octave up
        {0, 10, 1, {kNoteCut}},                                   // ^ without sustain or fade: a cut
        {1, 0, 1, {31, 2, 48}},                                   // R: G1 under G in bar 2
        {0, 0, 2, {69, 3, 40}},                                   // A4
        {0, 1, 2, {kNoNote, 0, kNoVolume, kEffectVibrato, 0x46}}, // ~ on the held row
        {0, 2, 2, {73, 3, 40, kEffectTonePorta, 0x30}},           // C#5 glides in
        {0, 4, 2, {67, 3, 40, kEffectArpeggio, 0x37}},            // @37
        {0, 5, 2, {kNoNote, 0, kNoVolume, kEffectArpeggio, 0x37}},
        {0, 6, 2, {58, 3, 40}},                                   // Bb3
        {0, 7, 2, {kNoNote, 0, kNoVolume, kEffectPortaUp, 0x03}}, // +3
        {0, 8, 2, {kNoteOff}},                                    // - with a sustain: a release
        {0, 10, 2, {76, 3, 20}},                                  // !20
        {2, 0, 0, {60, 1, 32}},                                   // beat@32: 64 × 32/64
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
    EXPECT_TRUE(held.volume >= 65 && held.volume <= 74) << int(held.volume);
}

TEST(Arranger, RefusesFaultyScores)
{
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
        {"a riff line of 17 steps", "length 1\nchannel c 32\ninstrument k kick 64\nriff r\n  c k X...X...X...X...X\n"},
        {"a melody of 20 rows", "length 1\nchannel c 32\ninstrument k kick 64\nline l c k\n  A4:20\n"},
        {"cutoff above 127", "instrument x pad 64 cutoff=128\n"},
        {"swing on an unknown channel", "swing 1 nowhere\n"},
        {"sweep past 127", "channel c 32\nsweep 0 1 0 128 c\n"},
        {"duck without a level", "channel c 32\nchannel k 32\nduck c k\n"},
        {"echo of an unknown part", "channel c 32\necho e nothing c 3\n"},
        {"duck with a start and no length", "channel c 32\nchannel k 32\nduck c k 16 4\n"},
        {"transposition past an octave",
         "channel c 32\ninstrument k kick 64\nchord Am A1 A3\nprogression p Am\nriff r\n"
         "  c k X...............\nsection 0 1 p r+13\n"},
        {"no sections", "length 1\nchannel c 32\ninstrument k kick 64\nriff r\n  c k X...............\n"},
    };
    for (const auto& [name, text] : cases) {
        Score score;
        std::string error;
        EXPECT_FALSE(readScore(text, score, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    ItModule m;
    std::string error;
    std::string pastTheEnd = kFixture;
    pastTheEnd += "section 3 2 two beat\n";
    EXPECT_FALSE(build(pastTheEnd, m, error));
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
}

std::unique_ptr<openmpt::module> load(const std::vector<uint8_t>& bytes)
{
    auto mod = std::make_unique<openmpt::module>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    mod->ctl_set_integer("dither", 0);
    return mod;
}

TEST(Arranger, TiesRollsAndSectionsThatReplace)
{
    // A tied pad holds its common tone E4 across Am and F; a roll after a chord tone rolls that
    // tone; a later section takes over its channels in its bars and leaves the others alone.
    constexpr const char* kScore = R"(title ties
length 4
instrument pad pad 40 env=0:64 sustain=0 fade=8
instrument kick kick 64
instrument pluck pluck 32
channel pad 16
channel drums 32
channel pluck 40
chord Am A1 A3 C4 E4
chord F  F1 F3 A3 E4
progression p Am Am F F
riff pads tied
  pad pad 3...............
riff stab
  pluck pluck 3..#............
riff beat
  drums kick X...X...X...X...
riff fill
  drums kick ........%%%%....
section 0 4 p pads stab beat
section 2 1 p pads@32
section 3 1 p fill
)";
    ItModule m;
    std::string error;
    ASSERT_TRUE(build(kScore, m, error)) << error;
    struct Case {
        int bar, row, channel;
        ItCell expected;
    };
    const Case cases[] = {
        {0, 0, 0, {64, 1, 40}},      // E4 struck once
        {1, 0, 0, {}},               // held, not struck again
        {2, 0, 0, {kNoNote, 0, 20}}, // held through F; its new gain only
        {3, 0, 0, {}},
        {0, 3, 2, {64, 3, 32, kEffectRetrigger, 0x02}}, // # after 3 rolls E4, accented
        {0, 0, 1, {60, 2, 64}},
        {3, 0, 1, {}}, // the fill replaces the beat...
        {3, 8, 1, {60, 2, 64, kEffectRetrigger, 0x03}},
        {3, 0, 2, {64, 3, 32}}, // ...and leaves the pluck alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell(m, c.bar, c.row, c.channel), c.expected)
            << "bar " << c.bar << " row " << c.row << " channel " << c.channel;
    }
}

TEST(Arranger, SwingSweepsAndDucking)
{
    constexpr const char* kScore = R"(title marks
length 2
instrument kick kick 64
instrument bass bass 40 env=0:64,96:0
instrument hat closedhat 30
channel kick 32
channel bass 32
channel hat 32
channel pad 32
chord Am A1 A3 C4 E4
progression p Am
riff beat
  kick kick X.......X.......
  bass bass R.....R.........
  hat  hat  xxxx............
section 0 2 p beat
swing 2 hat
sweep 0 2 10 41 pad bass
duck bass kick 16
)";
    ItModule m;
    std::string error;
    ASSERT_TRUE(build(kScore, m, error)) << error;
    struct Case {
        int bar, row, channel;
        ItCell expected;
    };
    const Case cases[] = {
        {0, 0, 2, {60, 3, 21}},                       // on the beat: on time
        {0, 1, 2, {60, 3, 21, kEffectSpecial, 0xD2}}, // off the beat: two ticks late
        {0, 3, 2, {60, 3, 21, kEffectSpecial, 0xD2}},
        {0, 0, 3, {kNoNote, 0, kNoVolume, kEffectMacro, 10}},  // the sweep from 10...
        {1, 15, 3, {kNoNote, 0, kNoVolume, kEffectMacro, 41}}, // ...to 41 on the last row
        {0, 0, 1, {33, 2, 10, kEffectMacro, 10}},              // under the kick: 40 × 16/64
        {0, 1, 1, {kNoNote, 0, 40, kEffectMacro, 11}},         // back one row later
        {0, 6, 1, {33, 2, 40, kEffectMacro, 16}},              // no kick: as written
        {0, 8, 1, {kNoNote, 0, 10, kEffectMacro, 18}},         // a held note ducks too
        {0, 9, 1, {kNoNote, 0, 40, kEffectMacro, 19}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell(m, c.bar, c.row, c.channel), c.expected)
            << "bar " << c.bar << " row " << c.row << " channel " << c.channel;
    }
}

TEST(Arranger, EchoesAndHarmoniesOfALine)
{
    // The harmony takes the nearest tone of the bar's chord at least a minor third under each note:
    // the same line gets other notes over A minor and over E major, and follows a transposition.
    constexpr const char* kScore = R"(title parts
length 4
instrument lead lead 40
channel lead 32
channel echo 40
channel harm 24
chord Am A1 A3 C4 E4
chord E  E1 G#3 B3 E4
chord Bm B1 B3 D4 F#4
progression p Am E
progression up Bm
line tune lead lead
  C5:4 A4:4 G#4:4 E5:4
echo tune_echo tune echo 3
harmony tune_low tune harm
section 0 2 p tune tune_echo tune_low
section 2 2 up tune+2 tune_echo+2 tune_low+2
)";
    ItModule m;
    std::string error;
    ASSERT_TRUE(build(kScore, m, error)) << error;
    struct Case {
        int bar;
        int notes[4];
        int harmony[4];
    };
    const Case cases[] = {
        {0, {72, 69, 68, 76}, {69, 64, 64, 72}}, // over Am: A4 E4 E4 C5
        {1, {72, 69, 68, 76}, {68, 64, 64, 71}}, // over E: G#4 E4 E4 B4 (no C or G natural)
        {2, {74, 71, 70, 78}, {71, 66, 66, 74}}, // a tone up over Bm: B4 F#4 F#4 D5
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cell(m, c.bar, 4 * i, 0).note, c.notes[i]) << "bar " << c.bar << " note " << i;
            EXPECT_EQ(cell(m, c.bar, 4 * i + 3, 1).note, c.notes[i]) << "echo three rows later, bar " << c.bar;
            EXPECT_EQ(cell(m, c.bar, 4 * i, 2).note, c.harmony[i]) << "harmony, bar " << c.bar << " note " << i;
        }
    }
}

TEST(Arranger, DucksInTheirBarsAndEchoesThatPingPong)
{
    // A duck given bars acts in those bars only; a pingpong echo pans its notes left, right, left.
    constexpr const char* kScore = R"(title space
length 3
instrument kick kick 64
instrument pad pad 40 env=0:64 sustain=0 fade=8
instrument pluck pluck 32
channel kick 32
channel pad 32
channel pluck 32
channel space 32
chord Am A1 A3 C4 E4
progression p Am
riff beat
  kick kick X.......X.......
riff pads tied
  pad pad 1...............
riff pulse
  pluck pluck 1..2..3.........
echo pulse_echo pulse space 3 pingpong
section 0 3 p beat pads pulse pulse_echo
duck pad kick 16 1 1
)";
    ItModule m;
    std::string error;
    ASSERT_TRUE(build(kScore, m, error)) << error;
    struct Case {
        int bar, row, channel;
        ItCell expected;
    };
    const Case cases[] = {
        {0, 8, 1, {}},                             // before the duck's bars: untouched
        {1, 0, 1, {kNoNote, 0, 10}},               // in them: 40 × 16/64 under the kick
        {1, 1, 1, {kNoNote, 0, 40}},               // and back a row later
        {1, 8, 1, {kNoNote, 0, 10}},
        {2, 0, 1, {}},                             // after them: untouched
        {0, 3, 3, {57, 3, 32, kEffectPanning, 48}}, // the echo: A3 left...
        {0, 6, 3, {60, 3, 32, kEffectPanning, 208}}, // ...C4 right...
        {0, 9, 3, {64, 3, 32, kEffectPanning, 48}},  // ...E4 left
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell(m, c.bar, c.row, c.channel), c.expected)
            << "bar " << c.bar << " row " << c.row << " channel " << c.channel;
    }
}

TEST(Arranger, ANoteOffSilencesAnInstrumentWithoutRelease)
{
    // The bass's envelope runs two seconds and has no sustain; "^" must still end the note.
    constexpr const char* kScore = R"(title cut
length 2
instrument bass bass 50 env=0:64,96:0
channel bass 32
chord Am A1 A3 C4 E4
progression p Am
riff r
  bass bass R...^........... ................
section 0 2 p r
)";
    ItModule m;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(build(kScore, m, error) && ItWriter::write(m, bytes, error)) << error;
    const auto mod = load(bytes);
    std::vector<int16_t> buffer(2 * 44100 * 2);
    ASSERT_GT(mod->read_interleaved_stereo(44100, buffer.size() / 2, buffer.data()), 44100u);
    const auto peak = [&](double from, double to) {
        int p = 0;
        for (size_t i = static_cast<size_t>(from * 44100) * 2; i < static_cast<size_t>(to * 44100) * 2; ++i) {
            p = std::max(p, std::abs(static_cast<int>(buffer[i])));
        }
        return p;
    };
    EXPECT_GT(peak(0.1, 0.45), 1000) << "the note sounds";
    EXPECT_EQ(peak(0.56, 1.5), 0) << "and stops at row 4 (0.5 s)";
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
    std::vector<int16_t> buffer(2 * kChunk);
    long rendered = 0;
    int bar = 0;
    for (;;) {
        const size_t n = mod->read_interleaved_stereo(44100, kChunk, buffer.data());
        if (n == 0) {
            break;
        }
        const int now = mod->get_current_row() / kRowsPerBar + 4 * mod->get_current_order();
        if (now > bar) {
            bar = now;
            EXPECT_NEAR(rendered, bar * 88200L, static_cast<long>(kChunk)) << "bar " << bar;
        }
        rendered += static_cast<long>(n);
    }
    EXPECT_EQ(bar, 3);
}

TEST(Arranger, TheShowsModuleIsRepeatableAndLongEnough)
{
    std::ifstream in(TOVNIK_SOURCE_DIR "/data/music/g.score", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    std::vector<uint8_t> first, second;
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
