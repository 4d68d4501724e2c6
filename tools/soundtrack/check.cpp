// tovnik-music-check MODULE SCORE: renders the module with libopenmpt at 44.1 kHz stereo (no
// dither), whole and as stems (channels muted), and prints its figures: timing of the cue bars,
// loudness per section, range and true peak, the score's shape (progressions, drum bars), the
// finale's flicker (the show's left level, the peak of the last 20 ms scaled 0..128, above 30)
// and the checks of the soundtrack review, each with the figure the review measured before, and how
// smoothly the left level moves under the show's noise flood (170-180 s).
// Sections run on the score's bar lines (68, 92, 124 s...). Exits non-zero when the flicker
// limit or the flood's smoothness fails.
#include "tools/soundtrack/Arranger.hpp"
#include "tools/soundtrack/AudioMeasure.hpp"
#include "tools/soundtrack/ItWriter.hpp"
#include "tools/soundtrack/Score.hpp"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tovnik::soundtrack;

constexpr int kRate = 44100;
constexpr double kBarSeconds = 2.0;
constexpr double kRowSeconds = kBarSeconds / kRowsPerBar;
constexpr int kLevelThreshold = 30;
constexpr double kLevelWindow = 0.02; // the show's level looks back 20 ms
constexpr double kShowFps = 60;
constexpr double kSilenceDb = -60;
constexpr size_t kChunk = 32; // render granularity for the bar timing
constexpr int kCueBars[] = {25, 68, 75, 118, 150};
constexpr double kEnd = 322.5;
constexpr double kFinale = 300;
// The noise flood: a mean frame-to-frame step of the left level at or under 3.5 (and few steps over
// 8) kept the flood under three flashes a second in the captured video; 4.3 did not.
constexpr double kFloodFrom = 170;
constexpr double kFloodTo = 180;
constexpr double kFloodFps = 30;
constexpr double kFloodMeanStep = 3.5;
constexpr int kFloodBigStep = 8;
constexpr int kFloodBigSteps = 15;

struct ShowSection {
    const char* name;
    int firstBar, endBar; // [first, end)
    double reviewLufs;    // as the review measured the module before this pass
};
constexpr ShowSection kSections[] = {
    {"dawn", 0, 13, -23.2},      {"build", 13, 25, -18.5},    {"pulse", 25, 34, -15.7},   {"peak", 34, 46, -13.9},
    {"words", 46, 62, -16.2},    {"build-up", 62, 68, -15.7}, {"break", 68, 75, -19.8},   {"drop", 75, 87, -13.8},
    {"melodic", 87, 100, -16.3}, {"heavy", 100, 115, -14.4},  {"riser", 115, 118, -17.3}, {"glitch", 118, 122, -14.8},
    {"groove", 122, 150, -14.8}, {"finale", 150, 162, -17.5},
};

double seconds(int bar, int row = 0) { return bar * kBarSeconds + row * kRowSeconds; }
size_t at(double s) { return static_cast<size_t>(std::lround(s * kRate)); }

struct Render {
    Samples left, right;
    std::vector<long> cueSample = std::vector<long>(std::size(kCueBars), -1);
};

// Renders the module with every channel not in `keep` muted (all channels when keep is empty).
Render render(const std::vector<char>& bytes, const std::set<int>& keep)
{
    openmpt::module_ext mod(bytes);
    mod.ctl_set_integer("dither", 0);
    auto* interactive = static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
    for (int c = 0; c < mod.get_num_channels(); ++c) {
        interactive->set_channel_mute_status(c, !keep.empty() && !keep.contains(c));
    }
    Render out;
    std::vector<float> buffer(2 * kChunk);
    for (;;) {
        const size_t n = mod.read_interleaved_stereo(kRate, kChunk, buffer.data());
        if (n == 0) {
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            out.left.push_back(buffer[2 * i]);
            out.right.push_back(buffer[2 * i + 1]);
        }
        const int bar = mod.get_current_order() * (kRowsPerPattern / kRowsPerBar) + mod.get_current_row() / kRowsPerBar;
        for (size_t c = 0; c < std::size(kCueBars); ++c) {
            if (out.cueSample[c] < 0 && bar == kCueBars[c]) {
                out.cueSample[c] = static_cast<long>(out.left.size() - n);
            }
        }
    }
    return out;
}

Samples mid(const Render& r)
{
    Samples m(r.left.size());
    for (size_t i = 0; i < m.size(); ++i) {
        m[i] = 0.5f * (r.left[i] + r.right[i]);
    }
    return m;
}

double peakDb(const Samples& s, size_t from, size_t to)
{
    float peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) {
        peak = std::max(peak, std::abs(s[i]));
    }
    return peak > 0 ? 20 * std::log10(peak) : -999;
}

// The show's left level at time t: the peak of the last 20 ms, 32767 -> 128.
int leftLevel(const Samples& left, double t)
{
    const size_t end = std::min(left.size(), at(t));
    const size_t begin = end > at(kLevelWindow) ? end - at(kLevelWindow) : 0;
    int peak = 0;
    for (size_t i = begin; i < end; ++i) {
        peak = std::max(peak, static_cast<int>(std::lround(std::min(1.0f, std::abs(left[i])) * 32767)));
    }
    return peak * 128 / 32767;
}

// The score and the module it arranges, cell by cell.
struct Arranged {
    Score score;
    ItModule module;
    std::vector<const Chord*> chordOfBar;
    std::vector<std::string> progressionOfBar;

    int channel(const std::string& name) const
    {
        for (size_t c = 0; c < score.channels.size(); ++c) {
            if (score.channels[c].name == name) {
                return static_cast<int>(c);
            }
        }
        return -1;
    }
    const ItCell& cell(int bar, int row, int channel) const
    {
        const int r = bar * kRowsPerBar + row;
        const ItPattern& p = module.patterns[module.orders[static_cast<size_t>(r / kRowsPerPattern)]];
        return p.at(r % kRowsPerPattern, channel, module.channelCount);
    }
    // The bar's cells on the channels, as bytes to compare; empty when nothing is written.
    std::string bar(int bar, const std::vector<int>& channels) const
    {
        std::string out;
        bool written = false;
        for (int row = 0; row < kRowsPerBar; ++row) {
            for (int c : channels) {
                const ItCell& x = cell(bar, row, c);
                out += {static_cast<char>(x.note), static_cast<char>(x.instrument), static_cast<char>(x.volume),
                        static_cast<char>(x.effect), static_cast<char>(x.param)};
                written = written || !x.empty();
            }
        }
        return written ? out : std::string();
    }
    int bars() const { return score.lengthBars; }
};

bool playsChords(const Score& score, const Section& section)
{
    for (const Track& track : section.tracks) {
        for (const PartLine& line : score.parts[static_cast<size_t>(track.part)].lines) {
            for (const Step& step : line.steps) {
                if (step.pitch == Step::Pitch::ChordTone || step.pitch == Step::Pitch::Root) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Each bar's progression and chord: those of the latest-starting section that covers it and
// plays chord tones or roots (drum fills and melody overlays follow the section under them).
void chordsByBar(Arranged& a)
{
    a.chordOfBar.assign(static_cast<size_t>(a.bars()), nullptr);
    a.progressionOfBar.assign(static_cast<size_t>(a.bars()), "");
    std::vector<int> startOf(static_cast<size_t>(a.bars()), -1);
    for (const Section& s : a.score.sections) {
        if (!playsChords(a.score, s)) {
            continue;
        }
        const Progression& p = a.score.progressions[static_cast<size_t>(s.progression)];
        for (int b = s.bar; b < s.bar + s.bars && b < a.bars(); ++b) {
            if (s.bar > startOf[static_cast<size_t>(b)]) {
                startOf[static_cast<size_t>(b)] = s.bar;
                a.progressionOfBar[static_cast<size_t>(b)] = p.name;
                a.chordOfBar[static_cast<size_t>(b)] =
                    &a.score.chords[static_cast<size_t>(p.chords[static_cast<size_t>(b - s.bar) % p.chords.size()])];
            }
        }
    }
}

// The pitch classes the channels sound at some row of the bar (held or struck).
std::set<int> pitchClasses(const Arranged& a, int bar, const std::vector<int>& channels)
{
    std::set<int> out;
    for (int c : channels) {
        int sounding = -1;
        for (int b = 0; b <= bar; ++b) {
            for (int row = 0; row < kRowsPerBar; ++row) {
                const ItCell& cell = a.cell(b, row, c);
                if (cell.note <= kNoteMax) {
                    sounding = cell.note;
                } else if (cell.note == kNoteCut || cell.note == kNoteOff) {
                    sounding = -1;
                }
                if (b == bar && sounding >= 0) {
                    out.insert(sounding % 12);
                }
            }
        }
    }
    return out;
}

void printCheck(int number, bool holds, const std::string& text)
{
    std::printf("check %2d %-5s %s\n", number, holds ? "holds" : "FAILS", text.c_str());
}

std::string fmt(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovnik-music-check MODULE SCORE\n");
        return 2;
    }
    std::ifstream moduleIn(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(moduleIn)), std::istreambuf_iterator<char>());
    std::ifstream scoreIn(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(scoreIn)), std::istreambuf_iterator<char>());
    Arranged a;
    std::string error;
    std::vector<uint8_t> written;
    if (!readScore(text, a.score, error) || !Arranger::arrange(a.score, a.module, error) ||
        !ItWriter::write(a.module, written, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    chordsByBar(a);
    std::printf("module is the score's arrangement: %s\n",
                std::equal(written.begin(), written.end(), bytes.begin(), bytes.end(),
                           [](uint8_t x, char y) { return x == static_cast<uint8_t>(y); })
                    ? "yes"
                    : "NO");
    const auto channels = [&](std::initializer_list<const char*> names) {
        std::set<int> out;
        for (const char* n : names) {
            out.insert(a.channel(n));
        }
        return out;
    };

    // ---- the mix
    const Render mix = render(bytes, {});
    const Samples mixMid = mid(mix);
    const Loudness loudness(mix.left, mix.right, kRate);
    size_t lastSound = 0;
    for (size_t i = 0; i < mix.left.size(); ++i) {
        if (std::max(std::abs(mix.left[i]), std::abs(mix.right[i])) > std::pow(10, kSilenceDb / 20)) {
            lastSound = i;
        }
    }
    std::printf("== mix (before: -15.6 LUFS, LRA 5.9 LU, true peak -0.9 dBTP, sound ends 321.81 s)\n");
    std::printf("integrated %.1f LUFS, range %.1f LU, true peak %.2f dBTP, sample peak %.2f dBFS, sound ends %.3f s\n",
                loudness.integrated(0, kEnd), loudness.range(0, kEnd),
                std::max(truePeakDb(mix.left), truePeakDb(mix.right)),
                std::max(peakDb(mix.left, 0, mix.left.size()), peakDb(mix.right, 0, mix.right.size())),
                static_cast<double>(lastSound) / kRate);
    for (size_t c = 0; c < std::size(kCueBars); ++c) {
        const double t = static_cast<double>(mix.cueSample[c]) / kRate;
        std::printf("bar %3d begins at %8.3f s (off %+.1f ms, within %.1f ms)\n", kCueBars[c], t,
                    1000 * (t - seconds(kCueBars[c])), 1000.0 * kChunk / kRate);
    }
    std::printf("%-9s %7s %7s %8s %8s %7s\n", "section", "from", "to", "LUFS", "before", "LRA");
    std::map<std::string, double> lufs;
    for (const ShowSection& s : kSections) {
        const double to = std::min(kEnd, seconds(s.endBar));
        lufs[s.name] = loudness.integrated(seconds(s.firstBar), to);
        std::printf("%-9s %7.1f %7.1f %8.1f %8.1f %7.1f\n", s.name, seconds(s.firstBar), to, lufs[s.name], s.reviewLufs,
                    loudness.range(seconds(s.firstBar), to));
    }

    // ---- the score's shape
    std::map<std::string, int> barsOn;
    int sounding = 0;
    for (int b = 0; b < a.bars() && seconds(b) < static_cast<double>(lastSound) / kRate; ++b) {
        ++barsOn[a.progressionOfBar[static_cast<size_t>(b)]];
        ++sounding;
    }
    const auto most = std::max_element(barsOn.begin(), barsOn.end(),
                                       [](const auto& x, const auto& y) { return x.second < y.second; });
    std::printf("== score\nmost-used progression: %s, %d of %d sounding bars (%.0f %%; before: 118 of 161, 73 %%)\n",
                most->first.c_str(), most->second, sounding, 100.0 * most->second / sounding);
    const std::vector<int> drums = {a.channel("kick"), a.channel("snare"), a.channel("clap"),
                                    a.channel("hat"),  a.channel("ohat"),  a.channel("crash")};
    int fewestDistinct = 99;
    std::printf("distinct drum bars per section (before: one 2-bar loop, 2):");
    for (const ShowSection& s : kSections) {
        std::set<std::string> distinct;
        for (int b = s.firstBar; b < std::min(s.endBar, a.bars()); ++b) {
            if (const std::string drumBar = a.bar(b, drums); !drumBar.empty()) {
                distinct.insert(drumBar);
            }
        }
        std::printf(" %s %zu", s.name, distinct.size());
        if (s.endBar - s.firstBar >= 8 && !distinct.empty()) {
            fewestDistinct = std::min(fewestDistinct, static_cast<int>(distinct.size()));
        }
    }
    std::printf("\n");

    // ---- the finale's flicker: frames at 60 a second, as the show samples the level
    std::printf("== finale flicker (left level above %d, 300-322 s)\n", kLevelThreshold);
    std::vector<double> edges;
    int framesOn = 0, frames = 0;
    bool on = false;
    for (double t = kFinale; t < 322; t += 1 / kShowFps) {
        const bool now = leftLevel(mix.left, t) > kLevelThreshold;
        if (now && !on) {
            edges.push_back(t);
        }
        on = now;
        framesOn += now ? 1 : 0;
        ++frames;
    }
    int mostInOneSecond = 0, onBeat = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const auto within = std::upper_bound(edges.begin(), edges.end(), edges[i] + 1 - 1e-9) - edges.begin();
        mostInOneSecond = std::max(mostInOneSecond, static_cast<int>(within - static_cast<long>(i)));
        onBeat += std::fmod(edges[i] - kFinale, 0.5) < 0.06 ? 1 : 0;
    }
    std::printf("rising edges %zu in 22 s (%.2f a second; most in any 1 s: %d; before about 4.6 a second), "
                "on a beat (within 60 ms after it) %d of %zu; frames on %.1f %% (before 55.7 %%)\n",
                edges.size(), static_cast<double>(edges.size()) / 22.0, mostInOneSecond, onBeat, edges.size(),
                100.0 * framesOn / frames);
    // The review's 20-ms frames: 25 to a beat over 300-318 s.
    std::vector<int> onAtFrame(25, 0);
    int beats = 0;
    for (double beat = kFinale; beat < 318; beat += 0.5, ++beats) {
        for (int f = 0; f < 25; ++f) {
            onAtFrame[static_cast<size_t>(f)] += leftLevel(mix.left, beat + (f + 1) * kLevelWindow) > kLevelThreshold;
        }
    }
    int earlyMin = 100, lateMax = 0;
    for (int f = 0; f < 25; ++f) {
        const int share = 100 * onAtFrame[static_cast<size_t>(f)] / beats;
        earlyMin = f <= 4 ? std::min(earlyMin, share) : earlyMin;
        lateMax = f >= 10 && f <= 22 ? std::max(lateMax, share) : lateMax;
    }
    const bool flickerHolds =
        mostInOneSecond <= 2 && onBeat == static_cast<int>(edges.size()) && framesOn * 10 >= frames;
    std::printf("flicker limit (at most 2 a second, on the beats, on at least 1 frame in 10): %s\n",
                flickerHolds ? "holds" : "FAILS");

    // ---- the noise flood (170-180 s): the show turns a full-screen noise layer by the left level on
    // every frame, so a level that jumps from frame to frame strobes. Frames at 30 a second, as the
    // video capture samples it.
    std::printf("== noise flood level (left level, 170-180 s, frames at %.0f a second)\n", kFloodFps);
    int lastLevel = leftLevel(mix.left, kFloodFrom);
    double stepSum = 0;
    int largestStep = 0, bigSteps = 0, floodFrames = 0;
    for (int f = 1; kFloodFrom + f / kFloodFps < kFloodTo; ++f, ++floodFrames) {
        const int level = leftLevel(mix.left, kFloodFrom + f / kFloodFps);
        const int step = std::abs(level - lastLevel);
        stepSum += step;
        largestStep = std::max(largestStep, step);
        bigSteps += step > kFloodBigStep ? 1 : 0;
        lastLevel = level;
    }
    const double meanStep = stepSum / floodFrames;
    const bool floodHolds = meanStep <= kFloodMeanStep && bigSteps <= kFloodBigSteps;
    std::printf("mean step %.2f (<= %.1f; before 7.08), largest %d, steps over %d: %d of %d frames (<= %d; before 90): "
                "%s\n",
                meanStep, kFloodMeanStep, largestStep, kFloodBigStep, bigSteps, floodFrames, kFloodBigSteps,
                floodHolds ? "holds" : "FAILS");

    // ---- stems
    const Render bass = render(bytes, channels({"bass"}));
    const Render kickBass = render(bytes, channels({"kick", "bass"}));
    const Render wind = render(bytes, channels({"wind"}));
    const Render pads = render(bytes, channels({"pad1", "pad2", "pad3"}));
    const Render leads = render(bytes, channels({"lead", "echo", "harm"}));
    std::set<int> rest;
    for (int c = 0; c < a.module.channelCount; ++c) {
        rest.insert(c);
    }
    for (int c : channels({"lead", "echo", "harm"})) {
        rest.erase(c);
    }
    const Render others = render(bytes, rest);

    std::printf("== the review's ten checks\n");
    // 1. Phrasing.
    int longestRun = 0, run = 0;
    for (int b = 2; b < a.bars(); ++b) {
        const bool repeats = a.bar(b, drums) == a.bar(b - 2, drums) && !a.bar(b, drums).empty();
        run = repeats ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    int offHats = 0, swung = 0;
    for (int b = 0; b < a.bars(); ++b) {
        for (int row = 1; row < kRowsPerBar; row += 2) {
            const ItCell& c = a.cell(b, row, a.channel("hat"));
            if (c.note <= kNoteMax && c.effect != kEffectRetrigger && c.effect != kEffectSampleOffset) {
                ++offHats;
                swung += c.effect == kEffectSpecial && c.param == 0xD1;
            }
        }
    }
    printCheck(1, longestRun <= 7 && fewestDistinct >= 4 && swung == offHats,
               fmt("longest run of drum bars repeating the bar two before %.0f (<= 7; before 26); fewest distinct drum "
                   "bars in a long section %.0f (>= 4; before 2); hat notes on odd sixteenths delayed one tick "
                   "(20.8 ms): %.0f of %.0f",
                   longestRun, fewestDistinct, swung, offHats));
    // 2. Notes that stop.
    const Samples bassMid = mid(bass), windMid = mid(wind), padMid = mid(pads);
    const double bassNote = powerDb(bassMid, at(seconds(118, 5)), at(seconds(118, 6)));
    const double bassRest = powerDb(bassMid, at(236.76), at(237.24));
    const double windDrop = powerDb(windMid, at(150), at(174));
    double padDip = 0;
    for (int b : {69, 71}) {
        padDip = std::max(padDip, std::abs(powerDb(padMid, at(seconds(b, 2)), at(seconds(b, 5))) -
                                           powerDb(padMid, at(seconds(b, 6)), at(seconds(b, 9)))));
    }
    printCheck(2, bassNote - bassRest >= 40 && windDrop <= -35.8 && padDip <= 1,
               fmt("bass rest at 236.76-237.24 s %.1f dB under row 5 (>= 40; before about 2); wind over 150-174 s "
                   "%.1f dBFS (<= -35.8; before -29.8); pad rows 2-4 against 6-8 in bars 69, 71 within %.1f dB "
                   "(<= 1; before 3-4)",
                   bassNote - bassRest, windDrop, padDip));
    // 3. Harmony.
    const std::vector<int> padChannels = {a.channel("pad1"), a.channel("pad2"), a.channel("pad3")};
    int fBars = 0, fWithF = 0, cOverE = 0, eBars = 0;
    std::vector<int> allChannels;
    for (int c = 0; c < static_cast<int>(a.score.channels.size()); ++c) {
        allChannels.push_back(c);
    }
    for (int b = 0; b < a.bars(); ++b) {
        const Chord* chord = a.chordOfBar[static_cast<size_t>(b)];
        if (chord && chord->name == "Fmaj7") {
            ++fBars;
            const bool hasF = pitchClasses(a, b, padChannels).contains(5);
            fWithF += hasF;
            if (!hasF) {
                std::printf("         bar %d: Fmaj7 without an F in the pads\n", b);
            }
        }
        if (chord && chord->name == "E") {
            ++eBars;
            for (int row = 0; row < kRowsPerBar; ++row) {
                const ItCell& c = a.cell(b, row, a.channel("pluck"));
                cOverE += c.note <= kNoteMax && c.note % 12 == 0;
            }
        }
    }
    int dominants = 0;
    for (int b : {24, 67, 74, 117}) {
        dominants += pitchClasses(a, b, allChannels).contains(8);
    }
    printCheck(3, fWithF == fBars && cOverE == 0 && dominants == 4,
               fmt("Fmaj7 bars whose pads hold an F %.0f of %.0f (before 0); pluck Cs in the %.0f E-major bars %.0f "
                   "(before 8); ",
                   fWithF, fBars, eBars, cOverE) +
                   fmt("bars 24, 67, 74, 117 with a G# %.0f of 4 (before 0)", dominants));
    // 4. Notation.
    int snareAccent = 0;
    for (int row = 0; row < kRowsPerBar; ++row) {
        const ItCell& c = a.cell(34, row, a.channel("snare"));
        snareAccent = c.note <= kNoteMax && c.volume <= 64 ? std::max(snareAccent, int{c.volume}) : snareAccent;
    }
    const int pluck = a.channel("pluck");
    const bool plucksAlike = a.bar(122, {pluck}) == a.bar(130, {pluck});
    printCheck(4, snareAccent == 50 && plucksAlike,
               fmt("snare accent in bar 34 at volume %.0f (= 50; before 64); pluck bars 122 and 130 identical: %.0f "
                   "(before 0: a 17-step riff)",
                   snareAccent, plucksAlike));
    // 5. Low end.
    const std::vector<int16_t>& kickPcm = a.module.samples[0].pcm;
    int crossings = 0;
    for (size_t i = at(0.15) + 1; i < at(0.35) && i < kickPcm.size(); ++i) {
        crossings += (kickPcm[i - 1] < 0) != (kickPcm[i] < 0);
    }
    const double kickHz = crossings / 2.0 / 0.2;
    const Samples low = bandPass(mixMid, 20, 60, kRate);
    double lowShare = -999;
    for (const char* name : {"peak", "drop"}) {
        for (const ShowSection& s : kSections) {
            if (std::string(s.name) == name) {
                const size_t from = at(seconds(s.firstBar)), to = at(seconds(s.endBar));
                lowShare = std::max(lowShare, powerDb(low, from, to) - powerDb(mixMid, from, to));
            }
        }
    }
    const double kickBassPeak = std::max(peakDb(kickBass.left, at(68), at(92)), peakDb(kickBass.right, at(68), at(92)));
    printCheck(5, std::abs(kickHz - 55) <= 1 && lowShare <= -7 && kickBassPeak <= -10,
               fmt("kick tail %.1f Hz (55 +- 1; before 46.4); 20-60 Hz share in peak and drop %.1f dB (<= -7; before "
                   "-4.4); kick and bass peak in the peak %.1f dBFS (<= -10; before -8.1)",
                   kickHz, lowShare, kickBassPeak));
    // 6. Hats.
    const Samples top = bandPass(mixMid, 16000, 22000, kRate);
    const Samples air = bandPass(mixMid, 8000, 16000, kRate);
    const Samples presence = bandPass(mixMid, 2000, 8000, kRate);
    const double topShare = powerDb(top, at(68), at(92)) - powerDb(mixMid, at(68), at(92));
    double floor = -999;
    for (auto [from, to] : {std::pair{68, 92}, {150, 174}, {200, 230}, {244, 300}}) {
        std::vector<double> windows;
        for (double t = from; t + kLevelWindow <= to; t += kLevelWindow) {
            windows.push_back(powerDb(air, at(t), at(t + kLevelWindow)));
        }
        std::sort(windows.begin(), windows.end());
        floor = std::max(floor, windows[windows.size() / 10]);
    }
    const double presenceOverAir = powerDb(presence, at(68), at(92)) - powerDb(air, at(68), at(92));
    printCheck(6, topShare <= -25 && floor <= -50 && presenceOverAir >= 3,
               fmt("16-22 kHz share in the peak %.1f dB (<= -25; before -17.2); 8-16 kHz 10th-percentile floor in "
                   "peak, drop, heavy, groove at most %.1f dBFS (<= -50; before -44 to -48); 2-8 kHz over 8-16 kHz "
                   "%.1f dB (>= 3; before 0)",
                   topShare, floor, presenceOverAir));
    // 7. Builds.
    const auto barLevels = [&](int first, int count) {
        std::vector<double> out;
        for (int b = first; b < first + count; ++b) {
            out.push_back(powerDb(mixMid, at(seconds(b)), at(seconds(b + 1))));
        }
        return out;
    };
    const std::vector<double> lift = barLevels(62, 6), riser = barLevels(115, 3);
    const bool rises = std::is_sorted(lift.begin(), lift.end()) && std::is_sorted(riser.begin(), riser.end());
    const double gap = powerDb(mixMid, at(149.25), at(150.0));
    std::string builds = "per-bar RMS dB, bars 62-67:";
    for (double v : lift) {
        builds += fmt(" %.1f", v);
    }
    builds += ", bars 115-117:";
    for (double v : riser) {
        builds += fmt(" %.1f", v);
    }
    printCheck(7, rises && lufs["riser"] >= lufs["heavy"] && gap < -40,
               builds + fmt(" (rising; before flat, and falling); riser %.1f LUFS against heavy %.1f (>=; before -17.3 "
                            "against -14.4); 149.25-150 s at %.1f dBFS (< -40; before the break's level)",
                            lufs["riser"], lufs["heavy"], gap));
    // 8. Downbeats.
    double weakest = 99;
    std::string downbeats;
    for (int b : {25, 34, 75, 100, 122, 150}) {
        const double rise = powerDb(air, at(seconds(b)), at(seconds(b) + 0.5)) -
                            powerDb(air, at(seconds(b - 1)), at(seconds(b - 1) + 0.5));
        weakest = std::min(weakest, rise);
        downbeats += fmt(" bar %.0f", b) + fmt(" %+.1f", rise);
    }
    size_t impactAt = at(135.5);
    for (size_t i = at(135.5); i < at(137); ++i) {
        impactAt = std::abs(mixMid[i]) > std::abs(mixMid[impactAt]) ? i : impactAt;
    }
    const double impactSeconds = static_cast<double>(impactAt) / kRate;
    printCheck(8, weakest >= 6 && std::abs(impactSeconds - 136.05) < 0.1,
               "8-16 kHz in the 0.5 s after a downbeat against the bar before, dB (>= 6; before no crash):" +
                   downbeats + fmt("; loudest peak of 135.5-137 s at %.3f s (an impact on 136)", impactSeconds));
    // 9. The hook.
    const int leadChannel = a.channel("lead"), echoChannel = a.channel("echo");
    int differ = 0;
    for (int i = 0; i < 12; ++i) {
        differ += a.bar(75 + i, {leadChannel}) != a.bar(34 + i, {leadChannel});
    }
    int leadNotes = 0, echoed = 0;
    for (int r = 0; r + 3 < a.bars() * kRowsPerBar; ++r) {
        const ItCell& lead = a.cell(r / kRowsPerBar, r % kRowsPerBar, leadChannel);
        const ItCell& echo = a.cell((r + 3) / kRowsPerBar, (r + 3) % kRowsPerBar, echoChannel);
        if (lead.note <= kNoteMax && seconds(r / kRowsPerBar) >= 68) {
            ++leadNotes;
            echoed += echo.note == lead.note;
        }
    }
    const double leadOverRest = powerDb(bandPass(mid(leads), 400, 4000, kRate), at(244), at(300)) -
                                powerDb(bandPass(mid(others), 400, 4000, kRate), at(244), at(300));
    printCheck(9, differ >= 4 && leadOverRest >= 0,
               fmt("lead bars of the drop unlike the peak's %.0f of 12 (>= 4; before 0); lead notes from 136 s echoed "
                   "3 rows (375 ms) later %.0f of %.0f; lead and its echo against the rest at 400-4000 Hz in the "
                   "groove %+.1f dB (>= 0; before -5.3)",
                   differ, echoed, leadNotes, leadOverRest));
    // 10. The finale.
    const double padFinale = powerDb(padMid, at(302), at(316)), padEnding = powerDb(padMid, at(318), at(320));
    printCheck(10,
               lufs["finale"] >= -15.5 && earlyMin >= 80 && lateMax <= 20 && lastSound <= at(322.0) &&
                   std::abs(padEnding - padFinale) <= 3,
               fmt("finale %.1f LUFS (>= -15.5; before -17.5); 20-ms frames above 30: at least %.0f %% at beat frames "
                   "0-4 (>= 80), at most %.0f %% at 10-22 (<= 20; before 58-100 at 12-20); ",
                   lufs["finale"], earlyMin, lateMax) +
                   fmt("sound ends %.3f s (<= 322.0); ending pads %+.1f dB against the finale's (within 3; before +10)",
                       static_cast<double>(lastSound) / kRate, padEnding - padFinale));
    return flickerHolds && floodHolds ? 0 : 1;
}
