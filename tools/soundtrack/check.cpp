// tovnik-music-check MODULE SCORE: renders the module with libopenmpt at 44.1 kHz stereo (no
// dither), whole and as stems (channels muted), and prints its figures: timing of the cue bars,
// loudness per section, range and true peak, the score's shape (progressions, drum bars), the
// finale's flicker (the show's left level, the peak of the last 20 ms scaled 0..128, above 30),
// how smoothly the left level moves under the show's noise flood (170-180 s), and the numbered
// checks of the arrangement, each with its figure and its limit.
// Sections run on the score's bar lines (68, 92, 124 s...). A module that is not the score's
// arrangement (missing, empty, cut short, another file) is refused in one line; the exit status is
// 1 then, and when any check fails.
#include "base/WholeFile.hpp"
#include "tools/soundtrack/Arranger.hpp"
#include "tools/soundtrack/AudioMeasure.hpp"
#include "tools/soundtrack/ItWriter.hpp"
#include "tools/soundtrack/Score.hpp"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tovnik::soundtrack;

constexpr int kRate = 44100;
// Two seconds a bar at four beats a bar is 120 beats a minute. kRowSeconds is then 0.125 s, and
// bar b begins at 2b s (bar 68 at 136 s).
constexpr double kBarSeconds = 2.0;
constexpr double kBeatSeconds = kBarSeconds / 4;
constexpr double kRowSeconds = kBarSeconds / kRowsPerBar;
// Compared with leftLevel's 0..128 scale using >. Level 31 needs a peak of at least 7936 of 32767,
// about −12.3 dBFS.
constexpr int kLevelThreshold = 30;
constexpr double kLevelWindow = 0.02; // the show's level looks back 20 ms
constexpr double kShowFps = 60;
constexpr double kSilenceDb = -60;
// A cue's start is known only to within one 32-frame chunk: 0.73 ms at 44.1 kHz.
constexpr size_t kChunk = 32; // render granularity for the bar timing
// Bars whose start times printMix reports; at 2 s a bar they fall at 50, 136, 150, 236 and 300 s.
constexpr int kCueBars[] = {25, 68, 75, 118, 150};
// Loudness and section spans stop here, so the last section, bars 159-162, is measured over
// 318-322.5 s.
constexpr double kEnd = 322.5;
// Bars 150 and 159.
constexpr double kFinale = 300;
constexpr double kFinaleEnd = 318;
// Four bars is 64 rows.
constexpr int kHeldBarsLimit = 4;
// The noise flood: a mean frame-to-frame step of the left level at or under 3.5 (and few steps over
// 8) kept the flood under three flashes a second in the captured video; 4.3 did not.
constexpr double kFloodFrom = 170;
constexpr double kFloodTo = 180;
constexpr double kFloodFps = 30;
constexpr double kFloodMeanStep = 3.5;
constexpr int kFloodBigStep = 8;
// Only 299 frames are measured (f = 1..299), so this allows about 5 % of them to step over
// kFloodBigStep.
constexpr int kFloodBigSteps = 15;
// The channels the checks listen to, by name.
constexpr const char* kCheckedChannels[] = {"kick", "snare", "clap", "hat", "ohat", "crash", "bass", "sub",
                                            "pad1", "pad2", "pad3", "lead", "echo", "harm", "pluck", "wind"};
// Pitch classes.
constexpr int kC = 0, kG = 7, kGSharp = 8, kASharp = 10, kB = 11;

// A section by bars; at 2 s a bar, firstBar·2 is its start in seconds.
struct ShowSection {
    const char* name;
    int firstBar, endBar; // [first, end)
};
// Contiguous from bar 0 to bar 162 (324 s); each endBar is the next section's firstBar.
constexpr ShowSection kSections[] = {
    {"dawn", 0, 13},     {"build", 13, 25},   {"pulse", 25, 34},    {"peak", 34, 46},    {"words", 46, 62},
    {"build-up", 62, 68}, {"break", 68, 75},  {"drop", 75, 85},     {"breath", 85, 90},  {"melodic", 90, 100},
    {"heavy", 100, 115}, {"riser", 115, 118}, {"glitch", 118, 122}, {"groove", 122, 138}, {"drop2", 138, 150},
    {"finale", 150, 159}, {"ending", 159, 162},
};
// The drops' bars, where the kick ducks the pads and the pluck answers the lead.
constexpr std::pair<int, int> kDrops[] = {{75, 85}, {138, 150}};

// Seconds from the song's start: bar 118, row 5 is 236 + 5·0.125 = 236.625 s.
double seconds(int bar, int row = 0) { return bar * kBarSeconds + row * kRowSeconds; }
// Nearest sample index: at(68) = 2 998 800.
size_t at(double s) { return static_cast<size_t>(std::lround(s * kRate)); }
// Only note values up to kNoteMax count as a strike. The note-off and note-cut markers are tested
// apart from this wherever a held note must end.
bool struck(const ItCell& cell) { return cell.note <= kNoteMax; }

// Every argument is a double, so callers pass counts and flags through %.0f. Unused trailing
// arguments are ignored, and output past 511 characters is cut.
std::string fmt(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

// ---- inputs ---------------------------------------------------------------------------------

// The score and the module it arranges, cell by cell.
struct Arranged {
    Score score;
    ItModule module;
    // The module file as read. It is identical to what ItWriter produced from the score, and
    // render() plays it.
    std::vector<uint8_t> bytes;
    // Per bar, a pointer into score.chords, null where no chord-playing section covers the bar.
    // score.chords must not be resized after chordsByBar fills this.
    std::vector<const Chord*> chordOfBar;
    // Per bar, the progression's name; empty where chordOfBar is null.
    std::vector<std::string> progressionOfBar;

    // The name's position in score.channels, which render and the cells use as the module's
    // channel index; −1 when no channel has the name. loadInputs refuses a score that lacks any
    // kCheckedChannels name, so later lookups of those names are never −1.
    int channel(const std::string& name) const
    {
        for (size_t c = 0; c < score.channels.size(); ++c) {
            if (score.channels[c].name == name) {
                return static_cast<int>(c);
            }
        }
        return -1;
    }
    // Keeps the names' order; an unknown name yields −1 in its place.
    std::vector<int> channels(std::initializer_list<const char*> names) const
    {
        std::vector<int> out;
        for (const char* n : names) {
            out.push_back(channel(n));
        }
        return out;
    }
    // Turns (bar, row) into a song row, then follows the order list to the pattern that holds it;
    // bar 2, row 3 is song row 35. There is no bounds check, so callers keep bar below bars().
    const ItCell& cell(int bar, int row, int channel) const
    {
        const int r = bar * kRowsPerBar + row;
        const ItPattern& p = module.patterns[module.orders[static_cast<size_t>(r / kRowsPerPattern)]];
        return p.at(r % kRowsPerPattern, channel, module.channelCount);
    }
    const ItCell& cellAtRow(int row, int channel) const { return cell(row / kRowsPerBar, row % kRowsPerBar, channel); }
    // The bar's cells on the channels, as bytes to compare; empty when nothing is written.
    std::string bar(int bar, const std::vector<int>& channels, int transpose = 0) const
    {
        std::string out;
        bool written = false;
        for (int row = 0; row < kRowsPerBar; ++row) {
            for (int c : channels) {
                const ItCell& x = cell(bar, row, c);
                const int note = struck(x) ? x.note - transpose : x.note;
                out += {static_cast<char>(note), static_cast<char>(x.instrument), static_cast<char>(x.volume),
                        static_cast<char>(x.effect), static_cast<char>(x.param)};
                written = written || !x.empty();
            }
        }
        return written ? out : std::string();
    }
    int bars() const { return score.lengthBars; }
    int rows() const { return score.lengthBars * kRowsPerBar; }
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
    // startOf holds the first bar of the section that last set each bar. A section replaces it
    // only when it starts strictly later, so of two chord-playing sections that start on the same
    // bar, the one listed first keeps the bar.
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
                // The progression loops over the section. For a four-chord progression in a
                // section from bar 62, bar 67 takes chord (67 − 62) % 4 = 1.
                a.chordOfBar[static_cast<size_t>(b)] =
                    &a.score.chords[static_cast<size_t>(p.chords[static_cast<size_t>(b - s.bar) % p.chords.size()])];
            }
        }
    }
}

// Reads the score and the module; the module must be the score's arrangement byte for byte, since
// the figures name the score's bars and channels. On failure returns false with one line's reason.
bool loadInputs(const char* modulePath, const char* scorePath, Arranged& a, std::string& error)
{
    std::string reason;
    const auto scoreBytes = tovnik::readWholeFile(scorePath, reason);
    if (!scoreBytes) {
        error = std::string("cannot read ") + scorePath + ": " + reason;
        return false;
    }
    std::vector<uint8_t> written;
    // Parse, arrange and write first, so `written` is the exact file the score should produce. The
    // three steps share `reason`, and the first to fail stops the chain.
    if (!readScore(std::string(scoreBytes->begin(), scoreBytes->end()), a.score, reason) ||
        !Arranger::arrange(a.score, a.module, reason) || !ItWriter::write(a.module, written, reason)) {
        error = std::string(scorePath) + ": " + reason;
        return false;
    }
    const auto moduleBytes = tovnik::readWholeFile(modulePath, reason);
    if (!moduleBytes) {
        error = std::string("cannot read ") + modulePath + ": " + reason;
        return false;
    }
    // Any difference, even a single byte, refuses the module; the message gives both sizes.
    if (*moduleBytes != written) {
        error = std::string(modulePath) + " is not the arrangement of " + scorePath + " (" +
                std::to_string(moduleBytes->size()) + " bytes against " + std::to_string(written.size()) + ")";
        return false;
    }
    // Every check looks channels up by these names.
    for (const char* name : kCheckedChannels) {
        if (a.channel(name) < 0) {
            error = std::string(scorePath) + " has no channel " + name;
            return false;
        }
    }
    // Keeps the bytes for the renders. chordsByBar reads the parsed score, so it runs last.
    a.bytes = *moduleBytes;
    chordsByBar(a);
    return true;
}

// ---- renders --------------------------------------------------------------------------------

struct Render {
    Samples left, right;
    // One entry per kCueBars bar: the left-channel sample index at which that bar was first seen,
    // −1 until then.
    std::vector<long> cueSample = std::vector<long>(std::size(kCueBars), -1);
};

// Renders the module with every channel not in `keep` muted (all channels when keep is empty).
Render render(const std::vector<uint8_t>& bytes, const std::vector<int>& keep)
{
    openmpt::module_ext mod(bytes);
    // With dither off, repeated renders of the same bytes give the same samples.
    mod.ctl_set_integer("dither", 0);
    auto* interactive = static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
    for (int c = 0; c < mod.get_num_channels(); ++c) {
        // Channel c is muted when `keep` is non-empty and lacks c.
        interactive->set_channel_mute_status(c, !keep.empty() && std::find(keep.begin(), keep.end(), c) == keep.end());
    }
    Render out;
    std::vector<float> buffer(2 * kChunk);
    for (;;) {
        // Reads 32 frames at a time until libopenmpt returns 0 at the song's end.
        const size_t n = mod.read_interleaved_stereo(kRate, kChunk, buffer.data());
        if (n == 0) {
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            out.left.push_back(buffer[2 * i]);
            out.right.push_back(buffer[2 * i + 1]);
        }
        // The position after this chunk, as a bar: the order index times the bars in a pattern,
        // plus the bar within the pattern. This counts orders as played in sequence.
        const int bar = mod.get_current_order() * (kRowsPerPattern / kRowsPerBar) + mod.get_current_row() / kRowsPerBar;
        for (size_t c = 0; c < std::size(kCueBars); ++c) {
            if (out.cueSample[c] < 0 && bar == kCueBars[c]) {
                // The first chunk whose end lies inside a cue bar marks that bar at the chunk's
                // first sample, so the recorded start is within one chunk of the true one.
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
        // Mid is (L+R)/2.
        m[i] = 0.5f * (r.left[i] + r.right[i]);
    }
    return m;
}

Samples side(const Render& r)
{
    Samples s(r.left.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Side is (L−R)/2; a signal panned dead centre has a side of zero.
        s[i] = 0.5f * (r.left[i] - r.right[i]);
    }
    return s;
}

// The whole mix and the stems the checks listen to.
struct Renders {
    // Each member is a full render with only its channels audible. `others` is every channel but
    // lead, echo and harm, so checkHook can set the lead against the rest.
    Render mix, bass, kickBass, wind, pads, leads, others, harm;
    Samples mixMid;
};

Renders renderAll(const Arranged& a)
{
    // Renders the module eight times, once per stem. libopenmpt errors surface as exceptions,
    // which main catches.
    Renders r;
    r.mix = render(a.bytes, {});
    r.mixMid = mid(r.mix);
    r.bass = render(a.bytes, a.channels({"bass"}));
    r.kickBass = render(a.bytes, a.channels({"kick", "bass"}));
    r.wind = render(a.bytes, a.channels({"wind"}));
    r.pads = render(a.bytes, a.channels({"pad1", "pad2", "pad3"}));
    r.leads = render(a.bytes, a.channels({"lead", "echo", "harm"}));
    r.harm = render(a.bytes, a.channels({"harm"}));
    std::vector<int> rest;
    for (int c = 0; c < a.module.channelCount; ++c) {
        if (c != a.channel("lead") && c != a.channel("echo") && c != a.channel("harm")) {
            rest.push_back(c);
        }
    }
    r.others = render(a.bytes, rest);
    return r;
}

// ---- measures -------------------------------------------------------------------------------

double peakDb(const Samples& s, size_t from, size_t to)
{
    float peak = 0;
    // The largest absolute sample in [from, to), clipped to the signal's length, in dBFS; −999
    // stands for silence or an empty range.
    for (size_t i = from; i < std::min(to, s.size()); ++i) {
        peak = std::max(peak, std::abs(s[i]));
    }
    return peak > 0 ? 20 * std::log10(peak) : -999;
}

// The show's left level at time t: the peak of the last 20 ms, 32767 -> 128.
int leftLevel(const Samples& left, double t)
{
    // The 882-sample window ends at t, clipped to the render's end and to the song's start.
    const size_t end = std::min(left.size(), at(t));
    const size_t begin = end > at(kLevelWindow) ? end - at(kLevelWindow) : 0;
    int peak = 0;
    for (size_t i = begin; i < end; ++i) {
        // Samples are clamped to ±1 and scaled to 0..32767.
        peak = std::max(peak, static_cast<int>(std::lround(std::min(1.0f, std::abs(left[i])) * 32767)));
    }
    // Integer division maps the peak so that 32767 becomes 128 and a peak of 0.5 (16384) becomes
    // 64.
    return peak * 128 / 32767;
}

// The correlation of left and right over [from, to) seconds: 1 for mono.
double correlation(const Render& r, double from, double to)
{
    double lr = 0, ll = 0, rr = 0;
    // Sums of products with no mean removal.
    for (size_t i = at(from); i < std::min(at(to), r.left.size()); ++i) {
        lr += double{r.left[i]} * r.right[i];
        ll += double{r.left[i]} * r.left[i];
        rr += double{r.right[i]} * r.right[i];
    }
    // Returns 1 when either side is silent, so a silent span reads as mono.
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
}

// The spectral centroid over [from, to) seconds from octave bands 31 Hz .. 16 kHz, in Hz.
double centroidHz(const Samples& s, double from, double to)
{
    const size_t begin = at(from), end = std::min(at(to), s.size());
    const Samples piece(s.begin() + static_cast<long>(begin), s.begin() + static_cast<long>(end));
    double weighted = 0, total = 0;
    // Ten octave bands, centred from 31.25 Hz to 16 kHz and each spanning centre/√2 to centre·√2,
    // are filtered separately. The result is the band centres weighted by linear power.
    for (double centre = 31.25; centre < 20000; centre *= 2) {
        const Samples band = bandPass(piece, centre / std::sqrt(2.0), centre * std::sqrt(2.0), kRate);
        const double db = powerDb(band, 0, band.size());
        // Bands at or under −200 dB count as empty; an all-silent span returns 0.
        const double power = db > -200 ? std::pow(10, db / 10) : 0;
        weighted += power * centre;
        total += power;
    }
    return total > 0 ? weighted / total : 0;
}

// The power below `maxHz` over [from, to) seconds, in dB: Hann-windowed blocks of 8192 samples, the
// DFT's bins up to maxHz summed (a filter would let the pads' lowest tones, 175-220 Hz, leak in).
double lowBandDb(const Samples& s, double from, double to, double maxHz)
{
    constexpr size_t kBlock = 8192;
    // With maxHz 120, bins = ⌊120·8192/44100⌋ = 22, so bins 1-22 (about 5.4 to 118 Hz) are summed
    // and bin 0 (DC) is left out.
    const int bins = static_cast<int>(maxHz * kBlock / kRate);
    std::vector<double> window(kBlock);
    for (size_t i = 0; i < kBlock; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kBlock);
    }
    double power = 0;
    // Blocks overlap by half, and only whole blocks inside the span count, so a span under 8192
    // samples gives −999. The sum is not normalised, so only the difference of two calls over the
    // same span means anything.
    for (size_t begin = at(from); begin + kBlock <= std::min(at(to), s.size()); begin += kBlock / 2) {
        for (int k = 1; k <= bins; ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < kBlock; ++i) {
                const double phase = 2 * std::numbers::pi * k * static_cast<double>(i) / kBlock;
                re += window[i] * s[begin + i] * std::cos(phase);
                im -= window[i] * s[begin + i] * std::sin(phase);
            }
            power += re * re + im * im;
        }
    }
    return power > 0 ? 10 * std::log10(power) : -999;
}

// The pitch classes the channels sound at some row of the bar (held or struck).
std::set<int> pitchClasses(const Arranged& a, int bar, const std::vector<int>& channels)
{
    std::set<int> out;
    for (int c : channels) {
        int sounding = -1;
        // Each channel is replayed from the song's first row, so a note struck in an earlier bar
        // and still held counts. A strike sets the sounding note, a cut or off clears it, and any
        // other cell keeps it. Every call starts again at row 0.
        for (int row = 0; row < (bar + 1) * kRowsPerBar; ++row) {
            const ItCell& cell = a.cellAtRow(row, c);
            if (struck(cell)) {
                sounding = cell.note;
            } else if (cell.note == kNoteCut || cell.note == kNoteOff) {
                sounding = -1;
            }
            // Only rows inside `bar` add to the set, as note % 12.
            if (row >= bar * kRowsPerBar && sounding >= 0) {
                out.insert(sounding % 12);
            }
        }
    }
    return out;
}

// The rows on which a kick starts with no other kick in the next three rows, in the drops.
std::vector<int> loneDropKicks(const Arranged& a)
{
    const int kick = a.channel("kick");
    std::vector<int> out;
    for (auto [first, end] : kDrops) {
        // Three rows is 375 ms. The scan stops three rows before each drop's end so that row + 3
        // stays inside the drop.
        for (int row = first * kRowsPerBar; row < end * kRowsPerBar - 3; ++row) {
            const bool lone = struck(a.cellAtRow(row, kick)) && !struck(a.cellAtRow(row + 1, kick)) &&
                              !struck(a.cellAtRow(row + 2, kick)) && !struck(a.cellAtRow(row + 3, kick));
            if (lone) {
                out.push_back(row);
            }
        }
    }
    return out;
}

// ---- the report ----------------------------------------------------------------------------

class Report {
public:
    void check(int number, bool holds, const std::string& text)
    {
        std::printf("check %2d %-5s %s\n", number, holds ? "holds" : "FAILS", text.c_str());
        // A single failing check or limit makes failed() true for the rest of the run, and main
        // turns that into exit status 1.
        failed_ = failed_ || !holds;
    }
    void limit(const char* name, bool holds)
    {
        std::printf("%s: %s\n", name, holds ? "holds" : "FAILS");
        failed_ = failed_ || !holds;
    }
    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

struct MixFigures {
    // Integrated LUFS per section name from kSections; checks read it with at() by those names.
    std::map<std::string, double> lufs;
    double truePeak = 0;
    // The index of the last sample above −60 dBFS on either channel, or 0 when no sample is.
    size_t lastSound = 0;
};

MixFigures printMix(const Renders& r)
{
    MixFigures f;
    const Loudness loudness(r.mix.left, r.mix.right, kRate);
    for (size_t i = 0; i < r.mix.left.size(); ++i) {
        // −60 dBFS is an amplitude of 0.001.
        if (std::max(std::abs(r.mix.left[i]), std::abs(r.mix.right[i])) > std::pow(10, kSilenceDb / 20)) {
            f.lastSound = i;
        }
    }
    f.truePeak = std::max(truePeakDb(r.mix.left), truePeakDb(r.mix.right));
    std::printf("== mix\n");
    std::printf("integrated %.1f LUFS, range %.1f LU, true peak %.2f dBTP, sample peak %.2f dBFS, sound ends %.3f s\n",
                loudness.integrated(0, kEnd), loudness.range(0, kEnd), f.truePeak,
                std::max(peakDb(r.mix.left, 0, r.mix.left.size()), peakDb(r.mix.right, 0, r.mix.right.size())),
                static_cast<double>(f.lastSound) / kRate);
    for (size_t c = 0; c < std::size(kCueBars); ++c) {
        const double t = static_cast<double>(r.mix.cueSample[c]) / kRate;
        // "off" is the measured start minus 2 s × bar; "within" is one chunk, 0.73 ms.
        std::printf("bar %3d begins at %8.3f s (off %+.1f ms, within %.1f ms)\n", kCueBars[c], t,
                    1000 * (t - seconds(kCueBars[c])), 1000.0 * kChunk / kRate);
    }
    std::printf("%-9s %7s %7s %8s %7s %7s\n", "section", "from", "to", "LUFS", "LRA", "dBTP");
    for (const ShowSection& s : kSections) {
        // Sections past kEnd are clipped, so the ending runs 318-322.5 s. Each section's true peak
        // is taken on copies of its samples.
        const double from = seconds(s.firstBar), to = std::min(kEnd, seconds(s.endBar));
        f.lufs[s.name] = loudness.integrated(from, to);
        const Samples left(r.mix.left.begin() + static_cast<long>(at(from)),
                           r.mix.left.begin() + static_cast<long>(std::min(at(to), r.mix.left.size())));
        const Samples right(r.mix.right.begin() + static_cast<long>(at(from)),
                            r.mix.right.begin() + static_cast<long>(std::min(at(to), r.mix.right.size())));
        std::printf("%-9s %7.1f %7.1f %8.1f %7.1f %7.1f\n", s.name, from, to, f.lufs[s.name],
                    loudness.range(from, to), std::max(truePeakDb(left), truePeakDb(right)));
    }
    return f;
}

// Prints the progressions' share and the drum bars per section; returns the fewest distinct drum
// bars in a section of eight bars or more but the finale, whose pulse repeats one bar by design.
int printScoreShape(const Arranged& a, const MixFigures& f)
{
    std::map<std::string, int> barsOn;
    int sounding = 0;
    // A bar counts only while it starts before the last sound, so trailing silence does not dilute
    // the share. Bars with no chord fall under the empty progression name.
    for (int b = 0; b < a.bars() && seconds(b) < static_cast<double>(f.lastSound) / kRate; ++b) {
        ++barsOn[a.progressionOfBar[static_cast<size_t>(b)]];
        ++sounding;
    }
    // On equal counts max_element keeps the first, which is the alphabetically first name in the
    // map.
    const auto most = std::max_element(barsOn.begin(), barsOn.end(),
                                       [](const auto& x, const auto& y) { return x.second < y.second; });
    if (most == barsOn.end()) {
        std::printf("== score\nno sounding bars\n");
        return 0;
    }
    std::printf("== score\nmost-used progression: %s, %d of %d sounding bars (%.0f %%)\n", most->first.c_str(),
                most->second, sounding, 100.0 * most->second / sounding);
    const std::vector<int> drums = a.channels({"kick", "snare", "clap", "hat", "ohat", "crash"});
    // 99 means no section qualified, and it is returned as is when no section of eight bars or
    // more has drums.
    int fewestDistinct = 99;
    std::printf("distinct drum bars per section:");
    for (const ShowSection& s : kSections) {
        std::set<std::string> distinct;
        for (int b = s.firstBar; b < std::min(s.endBar, a.bars()); ++b) {
            if (const std::string drumBar = a.bar(b, drums); !drumBar.empty()) {
                distinct.insert(drumBar);
            }
        }
        std::printf(" %s %zu", s.name, distinct.size());
        // The qualifying sections are dawn, build, pulse, peak, words, drop, melodic, heavy,
        // groove and drop2; the finale is excluded by name.
        if (s.endBar - s.firstBar >= 8 && !distinct.empty() && std::string(s.name) != "finale") {
            fewestDistinct = std::min(fewestDistinct, static_cast<int>(distinct.size()));
        }
    }
    std::printf("\n");
    return fewestDistinct;
}

// The finale's flicker: frames at 60 a second, as the show samples the level.
struct Flicker {
    int mostInOneSecond = 0, onBeat = 0, edges = 0;
    int earlyMin = 100, lateMax = 0; // % of beats on at 20-ms frames 0-4, and at most at 10-22
    int highBetweenBeats = 0;        // the highest level 250-480 ms after a beat, 300-318 s
};

Flicker checkFlicker(const Renders& r, Report& report)
{
    std::printf("== finale flicker (left level above %d, 300-322 s)\n", kLevelThreshold);
    std::vector<double> edges;
    int framesOn = 0, frames = 0;
    bool on = false;
    // Frames at 1/60 s over 300-322 s, about 1320 of them. A rising edge is a frame above the
    // threshold after one at or below it.
    for (double t = kFinale; t < 322; t += 1 / kShowFps) {
        const bool now = leftLevel(r.mix.left, t) > kLevelThreshold;
        if (now && !on) {
            edges.push_back(t);
        }
        on = now;
        framesOn += now ? 1 : 0;
        ++frames;
    }
    Flicker f;
    f.edges = static_cast<int>(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        // Counts edges from this one to just under one second later; the 1e−9 keeps an edge
        // exactly 1 s on from being counted.
        const auto within = std::upper_bound(edges.begin(), edges.end(), edges[i] + 1 - 1e-9) - edges.begin();
        f.mostInOneSecond = std::max(f.mostInOneSecond, static_cast<int>(within - static_cast<long>(i)));
        // An edge is on a beat when it falls within 60 ms after one of the finale's 0.5-s beats.
        // An edge at 301.03 s gives fmod 0.03 and counts; one at 301.45 s does not.
        f.onBeat += std::fmod(edges[i] - kFinale, kBeatSeconds) < 0.06 ? 1 : 0;
    }
    // 20-ms frames, 25 to a beat over 300-318 s.
    std::vector<int> onAtFrame(25, 0);
    int beats = 0;
    // 36 beats over 300-318 s.
    for (double beat = kFinale; beat < kFinaleEnd; beat += kBeatSeconds, ++beats) {
        for (int frame = 0; frame < 25; ++frame) {
            // Frame k reads the level 20·(k+1) ms after the beat, which is the peak of [20k,
            // 20k+20) ms. Frames 0-4 therefore cover the first 100 ms, and frames 10-22 cover
            // 200-460 ms.
            onAtFrame[static_cast<size_t>(frame)] +=
                leftLevel(r.mix.left, beat + (frame + 1) * kLevelWindow) > kLevelThreshold;
        }
        // Samples every 5 ms from 250 to 480 ms after the beat, where the level should be back
        // under the threshold.
        for (double t = beat + 0.25; t <= beat + 0.48; t += 0.005) {
            f.highBetweenBeats = std::max(f.highBetweenBeats, leftLevel(r.mix.left, t));
        }
    }
    for (int frame = 0; frame < 25; ++frame) {
        // The integer percentage of beats that are on at this frame: 28 of 36 gives 77.
        const int share = 100 * onAtFrame[static_cast<size_t>(frame)] / beats;
        f.earlyMin = frame <= 4 ? std::min(f.earlyMin, share) : f.earlyMin;
        f.lateMax = frame >= 10 && frame <= 22 ? std::max(f.lateMax, share) : f.lateMax;
    }
    std::printf("rising edges %d in 22 s (%.2f a second; most in any 1 s: %d), on a beat (within 60 ms after it) %d "
                "of %d; frames on %.1f %%; highest level 250-480 ms after a beat %d\n",
                f.edges, f.edges / 22.0, f.mostInOneSecond, f.onBeat, f.edges, 100.0 * framesOn / frames,
                f.highBetweenBeats);
    // framesOn·10 ≥ frames means on in at least one frame in ten.
    report.limit("flicker limit (at most 2 a second, on the beats, on at least 1 frame in 10)",
                 f.mostInOneSecond <= 2 && f.onBeat == f.edges && framesOn * 10 >= frames);
    return f;
}

// The noise flood (170-180 s): the show turns a full-screen noise layer by the left level on every
// frame, so a level that jumps from frame to frame strobes. Frames at 30 a second, as the video
// capture samples it.
void checkFlood(const Renders& r, Report& report)
{
    std::printf("== noise flood level (left level, 170-180 s, frames at %.0f a second)\n", kFloodFps);
    // The level at 170 s is the reference for the first step. Each later frame's step is its
    // absolute difference from the frame before.
    int lastLevel = leftLevel(r.mix.left, kFloodFrom);
    double stepSum = 0;
    int largestStep = 0, bigSteps = 0, floodFrames = 0;
    for (int f = 1; kFloodFrom + f / kFloodFps < kFloodTo; ++f, ++floodFrames) {
        const int level = leftLevel(r.mix.left, kFloodFrom + f / kFloodFps);
        const int step = std::abs(level - lastLevel);
        stepSum += step;
        largestStep = std::max(largestStep, step);
        bigSteps += step > kFloodBigStep ? 1 : 0;
        lastLevel = level;
    }
    // Divides by the 299 measured steps.
    const double meanStep = stepSum / floodFrames;
    std::printf("mean step %.2f (<= %.1f), largest %d, steps over %d: %d of %d frames (<= %d)\n", meanStep,
                kFloodMeanStep, largestStep, kFloodBigStep, bigSteps, floodFrames, kFloodBigSteps);
    report.limit("flood smoothness", meanStep <= kFloodMeanStep && bigSteps <= kFloodBigSteps);
}

// ---- the checks of the arrangement ------------------------------------------------------------

void checkPhrasing(const Arranged& a, int fewestDistinct, Report& report)
{
    const std::vector<int> drums = a.channels({"kick", "snare", "clap", "hat", "ohat", "crash"});
    int longestRun = 0, run = 0;
    // run counts consecutive bars equal to the bar two before. A two-bar pattern played nine bars
    // in a row from bar 0 gives a run of 7, the most allowed. Empty bars break a run.
    for (int b = 2; b < a.bars(); ++b) {
        const bool repeats = a.bar(b, drums) == a.bar(b - 2, drums) && !a.bar(b, drums).empty();
        run = repeats ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    int offHats = 0, swung = 0;
    // Odd rows are the off sixteenths. Hat notes that carry retrigger or sample offset are left
    // out, because their one effect column is taken; every other one must carry special command
    // D1, the one-tick note delay.
    for (int row = 1; row < a.rows(); row += 2) {
        const ItCell& c = a.cellAtRow(row, a.channel("hat"));
        if (struck(c) && c.effect != kEffectRetrigger && c.effect != kEffectSampleOffset) {
            ++offHats;
            swung += c.effect == kEffectSpecial && c.param == 0xD1;
        }
    }
    report.check(1, longestRun <= 7 && fewestDistinct >= 4 && swung == offHats,
                 fmt("longest run of drum bars repeating the bar two before %.0f (<= 7); fewest distinct drum bars in "
                     "a long section %.0f (>= 4); hat notes on odd sixteenths delayed one tick (20.8 ms): %.0f of %.0f",
                     longestRun, fewestDistinct, swung, offHats));
}

void checkNotesThatStop(const Renders& r, Report& report)
{
    const Samples bassMid = mid(r.bass), windMid = mid(r.wind), padMid = mid(r.pads);
    // Row 5 of bar 118 is 236.625-236.75 s. The rest window, 236.76-237.24 s, lies inside rows 6-9
    // with 10 ms spare at each end, so the bass must fall 40 dB once row 5 ends.
    const double bassNote = powerDb(bassMid, at(seconds(118, 5)), at(seconds(118, 6)));
    const double bassRest = powerDb(bassMid, at(236.76), at(237.24));
    // 150-174 s is bars 75-86.
    const double windDrop = powerDb(windMid, at(150), at(174));
    double padDip = 0;
    for (int b : {69, 71}) {
        // [row 2, row 5) covers rows 2-4 and [row 6, row 9) covers rows 6-8; the larger absolute
        // difference of the two bars is kept.
        padDip = std::max(padDip, std::abs(powerDb(padMid, at(seconds(b, 2)), at(seconds(b, 5))) -
                                           powerDb(padMid, at(seconds(b, 6)), at(seconds(b, 9)))));
    }
    report.check(2, bassNote - bassRest >= 40 && windDrop <= -35.8 && padDip <= 1,
                 fmt("bass rest at 236.76-237.24 s %.1f dB under row 5 (>= 40); wind over 150-174 s %.1f dBFS (<= "
                     "-35.8); pad rows 2-4 against 6-8 in bars 69, 71 within %.1f dB (<= 1)",
                     bassNote - bassRest, windDrop, padDip));
}

void checkChordTones(const Arranged& a, Report& report)
{
    const std::vector<int> pads = a.channels({"pad1", "pad2", "pad3"});
    std::vector<int> all;
    for (int c = 0; c < static_cast<int>(a.score.channels.size()); ++c) {
        all.push_back(c);
    }
    int fBars = 0, fWithF = 0, cOverE = 0, eBars = 0;
    for (int b = 0; b < a.bars(); ++b) {
        const Chord* chord = a.chordOfBar[static_cast<size_t>(b)];
        if (chord && chord->name == "Fmaj7") {
            ++fBars;
            // Pitch class 5 is F.
            fWithF += pitchClasses(a, b, pads).contains(5);
        }
        if (chord && chord->name == "E") {
            ++eBars;
            for (int row = 0; row < kRowsPerBar; ++row) {
                const ItCell& c = a.cell(b, row, a.channel("pluck"));
                // Pluck notes struck on C in bars whose chord is named E.
                cOverE += struck(c) && c.note % 12 == kC;
            }
        }
    }
    int dominants = 0;
    for (int b : {24, 67, 74, 117}) {
        // Every channel counts here, drums included, so any note sounding G# in the bar satisfies
        // it.
        dominants += pitchClasses(a, b, all).contains(kGSharp);
    }
    report.check(3, fWithF == fBars && cOverE == 0 && dominants == 4,
                 fmt("Fmaj7 bars whose pads hold an F %.0f of %.0f; pluck Cs in the %.0f E-major bars %.0f; ", fWithF,
                     fBars, eBars, cOverE) +
                     fmt("bars 24, 67, 74, 117 with a G# %.0f of 4", dominants));
}

void checkNotation(const Arranged& a, Report& report)
{
    int snareAccent = 0;
    for (int row = 0; row < kRowsPerBar; ++row) {
        const ItCell& c = a.cell(34, row, a.channel("snare"));
        // The loudest volume-column value from 0 to 64 among the snare's strikes in bar 34; larger
        // values are skipped.
        snareAccent = struck(c) && c.volume <= 64 ? std::max(snareAccent, int{c.volume}) : snareAccent;
    }
    const int pluck = a.channel("pluck");
    // Compared cell for cell; two empty bars also compare equal.
    const bool plucksAlike = a.bar(122, {pluck}) == a.bar(130, {pluck});
    report.check(4, snareAccent == 50 && plucksAlike,
                 fmt("snare accent in bar 34 at volume %.0f (= 50); pluck bars 122 and 130 identical: %.0f",
                     snareAccent, plucksAlike));
}

void checkLowEnd(const Arranged& a, const Renders& r, Report& report)
{
    // Takes the module's first sample as the kick and indexes its PCM at 44.1 kHz, the drums'
    // rate.
    const std::vector<int16_t>& kickPcm = a.module.samples[0].pcm;
    int crossings = 0;
    for (size_t i = at(0.15) + 1; i < at(0.35) && i < kickPcm.size(); ++i) {
        crossings += (kickPcm[i - 1] < 0) != (kickPcm[i] < 0);
    }
    // Sign changes between 0.15 and 0.35 s give two per cycle over 0.2 s, so 22 crossings make 55
    // Hz.
    const double kickHz = crossings / 2.0 / 0.2;
    const Samples low = bandPass(r.mixMid, 20, 60, kRate);
    double lowShare = -999;
    // 20-60 Hz power minus the whole mix's power, in the peak (68-92 s) and the first drop
    // (150-170 s); the larger of the two is judged.
    for (auto [from, to] : {std::pair{68.0, 92.0}, {150.0, 170.0}}) {
        lowShare = std::max(lowShare, powerDb(low, at(from), at(to)) - powerDb(r.mixMid, at(from), at(to)));
    }
    // With only kick and bass audible, their combined sample peak in the peak section.
    const double kickBassPeak =
        std::max(peakDb(r.kickBass.left, at(68), at(92)), peakDb(r.kickBass.right, at(68), at(92)));
    report.check(5, std::abs(kickHz - 55) <= 1 && lowShare <= -7 && kickBassPeak <= -10,
                 fmt("kick tail %.1f Hz (55 +- 1); 20-60 Hz share in peak and drop %.1f dB (<= -7); kick and bass peak "
                     "in the peak %.1f dBFS (<= -10)",
                     kickHz, lowShare, kickBassPeak));
}

void checkHats(const Renders& r, Report& report)
{
    const Samples top = bandPass(r.mixMid, 16000, 22000, kRate);
    const Samples air = bandPass(r.mixMid, 8000, 16000, kRate);
    const Samples presence = bandPass(r.mixMid, 2000, 8000, kRate);
    const double topShare = powerDb(top, at(68), at(92)) - powerDb(r.mixMid, at(68), at(92));
    double floor = -999;
    for (auto [from, to] : {std::pair{68, 92}, {150, 170}, {200, 230}, {244, 300}}) {
        std::vector<double> windows;
        // Takes 20-ms windows of 8-16 kHz power. Sorting them and taking index size/10 gives the
        // 10th percentile, such as index 120 of the 1200 windows in 68-92 s. The worst of the four
        // spans must stay at or under −50 dBFS.
        for (double t = from; t + kLevelWindow <= to; t += kLevelWindow) {
            windows.push_back(powerDb(air, at(t), at(t + kLevelWindow)));
        }
        std::sort(windows.begin(), windows.end());
        floor = std::max(floor, windows[windows.size() / 10]);
    }
    const double presenceOverAir = powerDb(presence, at(68), at(92)) - powerDb(air, at(68), at(92));
    report.check(6, topShare <= -25 && floor <= -50 && presenceOverAir >= 3,
                 fmt("16-22 kHz share in the peak %.1f dB (<= -25); 8-16 kHz 10th-percentile floor in peak, drop, "
                     "heavy, groove at most %.1f dBFS (<= -50); 2-8 kHz over 8-16 kHz %.1f dB (>= 3)",
                     topShare, floor, presenceOverAir));
}

void checkBuilds(const Renders& r, const MixFigures& f, Report& report)
{
    // Mid power of the mix bar by bar, in dB.
    const auto barLevels = [&](int first, int count) {
        std::vector<double> out;
        for (int b = first; b < first + count; ++b) {
            out.push_back(powerDb(r.mixMid, at(seconds(b)), at(seconds(b + 1))));
        }
        return out;
    };
    const std::vector<double> lift = barLevels(62, 6), riser = barLevels(115, 3);
    // is_sorted accepts equal neighbours, so a bar may hold its level but never drop.
    const bool rises = std::is_sorted(lift.begin(), lift.end()) && std::is_sorted(riser.begin(), riser.end());
    // The last 0.75 s of bar 74 (rows 10-15), just before the drop at 150 s.
    const double gap = powerDb(r.mixMid, at(149.25), at(150.0));
    std::string text = "per-bar RMS dB, bars 62-67:";
    for (double v : lift) {
        text += fmt(" %.1f", v);
    }
    text += ", bars 115-117:";
    for (double v : riser) {
        text += fmt(" %.1f", v);
    }
    report.check(7, rises && f.lufs.at("riser") >= f.lufs.at("heavy") && gap < -40,
                 text + fmt(" (rising); riser %.1f LUFS against heavy %.1f (>=); 149.25-150 s at %.1f dBFS (< -40)",
                            f.lufs.at("riser"), f.lufs.at("heavy"), gap));
}

// 8-16 kHz in the half second after a bar's downbeat against the same half second a bar earlier.
double crashRise(const Samples& air, int bar)
{
    // For bar 75 this compares 150.0-150.5 s with 148.0-148.5 s.
    return powerDb(air, at(seconds(bar)), at(seconds(bar) + 0.5)) -
           powerDb(air, at(seconds(bar - 1)), at(seconds(bar - 1) + 0.5));
}

void checkDownbeats(const Renders& r, Report& report)
{
    const Samples air = bandPass(r.mixMid, 8000, 16000, kRate);
    double weakest = 99;
    std::string downbeats;
    for (int b : {25, 34, 75, 100, 122, 138, 150}) {
        const double rise = crashRise(air, b);
        weakest = std::min(weakest, rise);
        downbeats += fmt(" bar %.0f", b) + fmt(" %+.1f", rise);
    }
    // Finds the largest absolute mid sample in 135.5-137 s; with >, the first of equal peaks wins.
    // It must fall within 100 ms of 136.05 s.
    size_t impactAt = at(135.5);
    for (size_t i = at(135.5); i < at(137); ++i) {
        impactAt = std::abs(r.mixMid[i]) > std::abs(r.mixMid[impactAt]) ? i : impactAt;
    }
    const double impactSeconds = static_cast<double>(impactAt) / kRate;
    report.check(8, weakest >= 6 && std::abs(impactSeconds - 136.05) < 0.1,
                 "8-16 kHz in the 0.5 s after a downbeat against the bar before, dB (>= 6):" + downbeats +
                     fmt("; loudest peak of 135.5-137 s at %.3f s (an impact on 136)", impactSeconds));
}

void checkHook(const Arranged& a, const Renders& r, Report& report)
{
    const int lead = a.channel("lead"), echo = a.channel("echo");
    int differ = 0;
    for (int i = 0; i < 12; ++i) {
        // Drop bars 75-86 against peak bars 34-45, cell for cell.
        differ += a.bar(75 + i, {lead}) != a.bar(34 + i, {lead});
    }
    int leadNotes = 0, echoed = 0;
    // From row 544 (bar 34) on, counts lead notes that the echo repeats three rows later. This
    // count is printed but not judged.
    for (int row = static_cast<int>(68 / kRowSeconds); row + 3 < a.rows(); ++row) {
        const ItCell& note = a.cellAtRow(row, lead);
        if (struck(note)) {
            ++leadNotes;
            echoed += a.cellAtRow(row + 3, echo).note == note.note;
        }
    }
    // Lead, echo and harm against every other channel, in 400-4000 Hz over 244-276 s.
    const double leadOverRest = powerDb(bandPass(mid(r.leads), 400, 4000, kRate), at(244), at(276)) -
                                powerDb(bandPass(mid(r.others), 400, 4000, kRate), at(244), at(276));
    report.check(9, differ >= 4 && leadOverRest >= 0,
                 fmt("lead bars of the drop unlike the peak's %.0f of 12 (>= 4); lead notes from 136 s echoed 3 rows "
                     "(375 ms) later %.0f of %.0f; lead and its echo against the rest at 400-4000 Hz in the groove "
                     "%+.1f dB (>= 0)",
                     differ, echoed, leadNotes, leadOverRest));
}

void checkFinaleShape(const Renders& r, const MixFigures& f, const Flicker& flicker, Report& report)
{
    const Samples padMid = mid(r.pads);
    // Pads over most of the finale (302-316 s) against the ending's 318-320 s, to be within 3 dB.
    const double padFinale = powerDb(padMid, at(302), at(316)), padEnding = powerDb(padMid, at(318), at(320));
    report.check(10,
                 f.lufs.at("finale") >= -15.5 && flicker.earlyMin >= 80 && flicker.lateMax <= 20 &&
                     f.lastSound <= at(322.0) && std::abs(padEnding - padFinale) <= 3,
                 fmt("finale %.1f LUFS (>= -15.5); 20-ms frames above 30: at least %.0f %% at beat frames 0-4 (>= 80), "
                     "at most %.0f %% at 10-22 (<= 20); ",
                     f.lufs.at("finale"), flicker.earlyMin, flicker.lateMax) +
                     fmt("sound ends %.3f s (<= 322.0); ending pads %+.1f dB against the finale's (within 3)",
                         static_cast<double>(f.lastSound) / kRate, padEnding - padFinale));
}

// Harmony notes against the chords: no C or G over E major, none a semitone or a minor ninth from a
// pad tone on a strong row (0, 4, 8, 12).
void checkHarmonyNotes(const Arranged& a, Report& report)
{
    const int harm = a.channel("harm");
    const std::vector<int> pads = a.channels({"pad1", "pad2", "pad3"});
    std::vector<int> padNote(pads.size(), -1);
    int overE = 0, rubs = 0, notes = 0;
    for (int row = 0; row < a.rows(); ++row) {
        for (size_t p = 0; p < pads.size(); ++p) {
            const ItCell& c = a.cellAtRow(row, pads[p]);
            // Pad notes are tracked in the same pass: a strike sets, a cut or off clears, and
            // anything else holds.
            padNote[p] = struck(c) ? c.note : (c.note == kNoteCut || c.note == kNoteOff ? -1 : padNote[p]);
        }
        const ItCell& h = a.cellAtRow(row, harm);
        if (!struck(h)) {
            continue;
        }
        ++notes;
        const Chord* chord = a.chordOfBar[static_cast<size_t>(row / kRowsPerBar)];
        if (chord && chord->name == "E" && (h.note % 12 == kC || h.note % 12 == kG)) {
            ++overE;
            std::printf("         harm %d at %.2f s over E major\n", h.note, row * kRowSeconds);
        }
        // Rows divisible by 4 are the beats, since a bar's 16 rows divide by 4.
        if (row % 4 == 0) {
            for (int pad : padNote) {
                // 1 or 13 semitones either way: harm 64 against pad 63 or 51 counts.
                const int apart = std::abs(pad - h.note);
                if (pad >= 0 && (apart == 1 || apart == 13)) {
                    ++rubs;
                    std::printf("         harm %d against pad %d at %.2f s\n", h.note, pad, row * kRowSeconds);
                }
            }
        }
    }
    report.check(11, overE == 0 && rubs == 0,
                 fmt("of %.0f harmony notes: Cs and Gs over E major %.0f (0); on a strong row a semitone or a minor "
                     "ninth from a pad tone %.0f (0)",
                     notes, overE, rubs));
}

// Notes held longer than four bars past the parts that play their channel: a note left sounding when
// its part ended. Only sustaining instruments count (an envelope sustain, or a looped sample whose
// envelope does not end in silence).
void checkHeldNotes(const Arranged& a, const Renders& r, Report& report)
{
    const int channels = static_cast<int>(a.score.channels.size());
    // covered[row·channels + c] marks the rows where some section plays a part with a line on
    // channel c.
    std::vector<char> covered(static_cast<size_t>(a.rows() * channels), 0);
    for (const Section& s : a.score.sections) {
        for (const Track& t : s.tracks) {
            for (const PartLine& line : a.score.parts[static_cast<size_t>(t.part)].lines) {
                for (int row = s.bar * kRowsPerBar; row < std::min(a.rows(), (s.bar + s.bars) * kRowsPerBar); ++row) {
                    covered[static_cast<size_t>(row * channels + line.channel)] = 1;
                }
            }
        }
    }
    const auto sustains = [&](int instrument) {
        // Instrument and sample numbers are 1-based, as the cells store them.
        const ItInstrument& ins = a.module.instruments[static_cast<size_t>(instrument - 1)];
        const ItEnvelope& env = ins.volumeEnvelope;
        const bool loops = a.module.samples[static_cast<size_t>(ins.sample - 1)].loop;
        // A looped sample counts as sustaining unless its envelope is enabled and ends at zero.
        return (env.enabled && env.sustain) || (loops && (!env.enabled || env.nodes.back().value > 0));
    };
    int stuck = 0, longest = 0;
    for (int c = 0; c < channels; ++c) {
        int start = -1, instrument = 0;
        bool outside = false;
        // Runs one step past the last row with no cell, so notes still held at the song's end are
        // closed and measured.
        for (int row = 0; row <= a.rows(); ++row) {
            const ItCell* cell = row < a.rows() ? &a.cellAtRow(row, c) : nullptr;
            const bool ends = !cell || struck(*cell) || cell->note == kNoteCut || cell->note == kNoteOff;
            if (ends && start >= 0 && instrument > 0 && sustains(instrument)) {
                longest = std::max(longest, row - start);
                // A note is stuck when it is held over 64 rows and at least one of its rows has no
                // part covering the channel.
                if (row - start > kHeldBarsLimit * kRowsPerBar && outside) {
                    ++stuck;
                    std::printf("         %s: note %d held %.1f-%.1f s, past its part\n",
                                a.score.channels[static_cast<size_t>(c)].name.c_str(),
                                a.cellAtRow(start, c).note, start * kRowSeconds, row * kRowSeconds);
                }
            }
            if (ends) {
                start = cell && struck(*cell) ? row : -1;
                instrument = cell && struck(*cell) ? cell->instrument : 0;
                outside = false;
            }
            // Updated after the reset, so a note's own first row is checked as well.
            outside = outside || (start >= 0 && row < a.rows() && !covered[static_cast<size_t>(row * channels + c)]);
        }
    }
    // The harmony stem over bars 87-98 (174-198 s).
    const double harmBreath = powerDb(mid(r.harm), at(174), at(198));
    report.check(12, stuck == 0 && harmBreath <= -60,
                 fmt("notes held over %.0f bars past their parts %.0f (0; the longest hold of a sustaining note %.1f "
                     "bars); harmony over 174-198 s %.1f dBFS (<= -60)",
                     kHeldBarsLimit, stuck, longest / static_cast<double>(kRowsPerBar), harmBreath));
}

// The finale carries music besides its kick, and its level still pulses once a beat.
void checkFinaleMusic(const Renders& r, const MixFigures& f, const Flicker& flicker, Report& report)
{
    // 400-4000 Hz power minus the whole mix's power over 300-318 s.
    const double share = powerDb(bandPass(r.mixMid, 400, 4000, kRate), at(kFinale), at(kFinaleEnd)) -
                         powerDb(r.mixMid, at(kFinale), at(kFinaleEnd));
    // Stricter than check 10's −15.5 LUFS, and it also judges the level between beats.
    report.check(13,
                 share >= -10 && f.lufs.at("finale") >= -14.4 && f.truePeak <= -1 && flicker.mostInOneSecond <= 2 &&
                     flicker.onBeat == flicker.edges && flicker.highBetweenBeats < kLevelThreshold,
                 fmt("finale 0.4-4 kHz share %.1f dB (>= -10); finale %.1f LUFS (>= -14.4); true peak %.2f dBTP (<= "
                     "-1); ",
                     share, f.lufs.at("finale"), f.truePeak) +
                     fmt("left level rises at most %.0f in a second (<= 2), %.0f of %.0f within 60 ms after a beat; "
                         "highest 250-480 ms after a beat %.0f (< 30)",
                         flicker.mostInOneSecond, flicker.onBeat, flicker.edges, flicker.highBetweenBeats));
}

// The last chorus a whole tone up: the bass centres on B, and the second drop is louder than the first.
void checkLastChorus(const Arranged& a, const MixFigures& f, Report& report)
{
    std::map<int, int> bassClasses;
    // Rows 2208-2543 are bars 138-158 (276-318 s). Struck notes on bass and sub are counted by
    // pitch class.
    for (int row = static_cast<int>(276 / kRowSeconds); row < static_cast<int>(kFinaleEnd / kRowSeconds); ++row) {
        for (int c : a.channels({"bass", "sub"})) {
            if (const ItCell& cell = a.cellAtRow(row, c); struck(cell)) {
                ++bassClasses[cell.note % 12];
            }
        }
    }
    // Ties go to the lowest pitch class, the first in the map.
    const auto most = std::max_element(bassClasses.begin(), bassClasses.end(),
                                       [](const auto& x, const auto& y) { return x.second < y.second; });
    if (most == bassClasses.end()) {
        report.check(14, false, "no bass notes in 276-318 s");
        return;
    }
    static const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // drop2's integrated loudness minus drop's.
    const double lift = f.lufs.at("drop2") - f.lufs.at("drop");
    report.check(14, most->first == kB && lift >= 0.5,
                 std::string("most common bass pitch class 276-318 s ") + kNames[most->first] +
                     fmt(" (%.0f notes; B); second drop %+.1f LU over the first (>= +0.5)", most->second, lift));
}

// Arrivals from the dominant: the pads in the bar before the peak, the second drop and the finale
// hold the leading tone of the key they arrive in.
void checkArrivals(const Arranged& a, Report& report)
{
    const std::vector<int> pads = a.channels({"pad1", "pad2", "pad3"});
    // Bars 33, 137 and 149 are the bars just before bar 34 (68 s), bar 138 (276 s) and bar 150
    // (300 s). The pitch class counts if any pad sounds it there, held or struck.
    const std::pair<int, int> arrivals[] = {{33, kGSharp}, {137, kASharp}, {149, kASharp}};
    int held = 0;
    std::string text;
    for (auto [bar, leadingTone] : arrivals) {
        const bool has = pitchClasses(a, bar, pads).contains(leadingTone);
        held += has;
        text += fmt(" bar %.0f", bar) + (has ? " yes" : " no");
    }
    report.check(15, held == static_cast<int>(std::size(arrivals)),
                 "pads hold the leading tone (G# before 68 s, A# before 276 and 300 s):" + text);
}

// Call and response: in the drops' bars where the lead holds a note through rows 9-15, the pluck
// answers in rows 8-15; the second drop's lead (a tone up) differs from the first's in at least 4 bars.
void checkCallAndResponse(const Arranged& a, Report& report)
{
    const int lead = a.channel("lead"), pluck = a.channel("pluck");
    int heldBars = 0, answered = 0;
    for (auto [first, end] : kDrops) {
        for (int b = first; b < end; ++b) {
            bool leadStrikes = false, pluckStrikes = false;
            for (int row = 8; row < kRowsPerBar; ++row) {
                const ItCell& c = a.cell(b, row, lead);
                // For the lead only rows 9-15 count, by a strike or an off, so a note struck on
                // row 8 or earlier and held through still counts as held. The pluck may answer
                // anywhere in rows 8-15.
                leadStrikes = leadStrikes || (row > 8 && (struck(c) || c.note == kNoteOff));
                pluckStrikes = pluckStrikes || struck(a.cell(b, row, pluck));
            }
            // The lead must sound somewhere in the bar, and pitchClasses also finds a note held
            // over from an earlier bar.
            const bool leadSounds = !pitchClasses(a, b, {lead}).empty();
            if (leadSounds && !leadStrikes) {
                ++heldBars;
                answered += pluckStrikes;
            }
        }
    }
    constexpr int kWholeTone = 2;
    int differ = 0;
    for (int i = 0; i < 12; ++i) {
        // Notes of bars 138-149 are lowered two semitones before they are compared with bars
        // 75-86, so a plain copy a tone up compares equal and does not count.
        differ += a.bar(138 + i, {lead}, kWholeTone) != a.bar(75 + i, {lead});
    }
    // answered·5 ≥ heldBars·4 is 80 % in integers: 10 held bars need 8 answered.
    report.check(16, heldBars > 0 && answered * 5 >= heldBars * 4 && differ >= 4,
                 fmt("drop bars with a held lead answered by the pluck in rows 8-15: %.0f of %.0f (>= 80 %%); second "
                     "drop's lead bars unlike the first's, a tone apart: %.0f of 12 (>= 4)",
                     answered, heldBars, differ));
}

// Space and pump: pads steady at chord changes, ducked by the kick in the drops, a wider drop.
void checkSpaceAndPump(const Arranged& a, const Renders& r, Report& report)
{
    const Samples padMid = mid(r.pads);
    double changeDip = 0;
    std::string changes;
    for (int b : {2, 4, 6, 70}) {
        const double step = powerDb(padMid, at(seconds(b, 2)), at(seconds(b, 5))) -
                            powerDb(padMid, at(seconds(b, 6)), at(seconds(b, 9)));
        changeDip = std::max(changeDip, std::abs(step));
        changes += fmt(" %+.1f", step);
    }
    double under = 0, over = 0;
    // For each lone kick, linear pad power 10-60 ms after it and 150-250 ms after it is summed
    // over all kicks before the ratio is taken, so louder moments weigh more. Totals of 1e−4 and
    // 2e−4 give 3.0 dB.
    for (int row : loneDropKicks(a)) {
        const double t = row * kRowSeconds;
        under += std::pow(10, powerDb(padMid, at(t + 0.010), at(t + 0.060)) / 10);
        over += std::pow(10, powerDb(padMid, at(t + 0.150), at(t + 0.250)) / 10);
    }
    // With no lone kicks, or with silent pads, the duck is 0 and fails the 3 dB limit.
    const double duck = under > 0 && over > 0 ? 10 * std::log10(over / under) : 0;
    // 150-170 s is the first drop and 276-300 s the second. The max in the condition means both
    // must be at or under 0.90.
    const double drop = correlation(r.mix, 150, 170), drop2 = correlation(r.mix, 276, 300);
    report.check(17, changeDip <= 1.5 && duck >= 3 && std::max(drop, drop2) <= 0.90,
                 "pads rows 2-4 against 6-8 at the chord changes of bars 2, 4, 6, 70, dB:" + changes +
                     fmt(" (within %.1f dB, <= 1.5); pads 10-60 ms after a kick in the drops %.1f dB under 150-250 ms after (>= 3); ",
                     changeDip, duck) +
                     fmt("left-right correlation in the drops %.2f and %.2f (<= 0.90)", drop, drop2));
}

// Signature movement: the bass opens over the lift and the riser, the impact is centred, the crash
// at 236 s has room, the lead's holds have vibrato.
void checkMovement(const Arranged& a, const Renders& r, Report& report)
{
    const Samples bassMid = mid(r.bass);
    // log2 of the centroid ratio, in octaves: 80 Hz rising to 160 Hz gives 1.0.
    const double liftOpens = std::log2(centroidHz(bassMid, seconds(67), seconds(68)) /
                                       centroidHz(bassMid, seconds(62), seconds(63)));
    const double riserOpens = std::log2(centroidHz(bassMid, seconds(117), seconds(118)) /
                                        centroidHz(bassMid, seconds(115), seconds(116)));
    // Side against mid below 120 Hz over 136-150 s, the break; −40 dB keeps the low end centred.
    const double breakSide = lowBandDb(side(r.mix), 136, 150, 120) - lowBandDb(r.mixMid, 136, 150, 120);
    const double crash236 = crashRise(bandPass(r.mixMid, 8000, 16000, kRate), 118);
    int holds = 0, shaken = 0;
    const int lead = a.channel("lead");
    // A hold is a struck lead note followed by seven rows with no note, so an off, a cut or a new
    // strike breaks it. The hold has vibrato if any of those rows carries the vibrato effect.
    for (int row = 0; row + 8 <= a.rows(); ++row) {
        if (!struck(a.cellAtRow(row, lead))) {
            continue;
        }
        bool held = true, vibrato = false;
        for (int next = row + 1; next < row + 8; ++next) {
            held = held && a.cellAtRow(next, lead).note == kNoNote;
            vibrato = vibrato || a.cellAtRow(next, lead).effect == kEffectVibrato;
        }
        holds += held;
        shaken += held && vibrato;
    }
    // shaken·10 ≥ holds·9 is 90 %; with no holds at all it passes.
    report.check(18, liftOpens >= 1 && riserOpens >= 1 && breakSide <= -40 && crash236 >= 6 && shaken * 10 >= holds * 9,
                 fmt("bass centroid rises %.1f octaves over bars 62-67 and %.1f over 115-117 (>= 1); break side "
                     "against mid under 120 Hz %.1f dB (<= -40); 8-16 kHz after 236.0 s %+.1f dB over the bar "
                     "before (>= 6); ",
                     liftOpens, riserOpens, breakSide, crash236) +
                     fmt("lead holds of 8 rows or more with vibrato %.0f of %.0f (>= 90 %%)", shaken, holds));
}

} // namespace

int main(int argc, char** argv)
{
    // Exits 2 on wrong usage; 1 for a refused module, a failed render or any failed check;
    // otherwise 0.
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovnik-music-check MODULE SCORE\n");
        return 2;
    }
    Arranged a;
    std::string error;
    if (!loadInputs(argv[1], argv[2], a, error)) {
        std::fprintf(stderr, "tovnik-music-check: %s\n", error.c_str());
        return 1;
    }
    std::printf("module is the score's arrangement: yes\n");
    Renders r;
    // libopenmpt reports an unplayable module by throwing, and that is reported in one line like
    // the other refusals.
    try {
        r = renderAll(a);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovnik-music-check: %s: libopenmpt cannot play it: %s\n", argv[1], e.what());
        return 1;
    }
    Report report;
    // printMix, printScoreShape and checkFlicker run first because checks 1, 7, 10, 13 and 14 read
    // their figures.
    const MixFigures mix = printMix(r);
    const int fewestDistinct = printScoreShape(a, mix);
    const Flicker flicker = checkFlicker(r, report);
    checkFlood(r, report);
    std::printf("== checks\n");
    checkPhrasing(a, fewestDistinct, report);
    checkNotesThatStop(r, report);
    checkChordTones(a, report);
    checkNotation(a, report);
    checkLowEnd(a, r, report);
    checkHats(r, report);
    checkBuilds(r, mix, report);
    checkDownbeats(r, report);
    checkHook(a, r, report);
    checkFinaleShape(r, mix, flicker, report);
    checkHarmonyNotes(a, report);
    checkHeldNotes(a, r, report);
    checkFinaleMusic(r, mix, flicker, report);
    checkLastChorus(a, mix, report);
    checkArrivals(a, report);
    checkCallAndResponse(a, report);
    checkSpaceAndPump(a, r, report);
    checkMovement(a, r, report);
    return report.failed() ? 1 : 0;
}
