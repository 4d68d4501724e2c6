/*
 * Builds an IT module from a Score. Instruments are copied with one synthesised sample per
 * distinct voice. Sections are written, in bar order, into one grid of rows by channels, and
 * per-channel state carries each sounding note across rows and sections for ties and fades. Swing,
 * sweep, ducking and tempo passes then add to the finished grid; the effect passes use only free
 * effect columns and ducking writes only volumes. Last, the grid is cut into patterns, and
 * identical patterns are shared through the order list.
 */
#include "tools/soundtrack/Arranger.hpp"

#include "tools/soundtrack/Synth.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace tovnik::soundtrack {

namespace {

// A fine slide moves the volume by at most 9 per row, so a fade catches up over several rows.
constexpr int kMaxFineSlide = 9;
// A slide of +3 is written as 68 and a slide of -3 as 78.
constexpr uint8_t kFineUpFirst = 65;   // volume column: fine slide up 0..9
constexpr uint8_t kFineDownFirst = 75; // volume column: fine slide down 0..9
constexpr uint8_t kTempoSlower = 119;
constexpr uint8_t kTempoFaster = 121;
constexpr int kNudgedRows = 9;       // rows 0..8: 119, 121, 119, ... ; row 9 back to 120
// Combined with the tick count, for example 0xD3 for a 3-tick delay.
constexpr uint8_t kNoteDelay = 0xD0; // SDx: the note starts x ticks into the row
constexpr uint8_t kPingPongLeft = 48;   // Xxx: pan 12 of 64
constexpr uint8_t kPingPongRight = 208; // Xxx: pan 52 of 64

// Flat, row-major store of the whole song. Row 2, channel 1 with 5 channels is cell 11. at does no
// bounds checking.
class Grid {
public:
    Grid(int rows, int channels) : rows_(rows), channels_(channels), cells_(static_cast<size_t>(rows * channels)) {}
    ItCell& at(int row, int channel) { return cells_[static_cast<size_t>(row * channels_ + channel)]; }
    int rows() const { return rows_; }
    int channels() const { return channels_; }

private:
    int rows_, channels_;
    std::vector<ItCell> cells_;
};

// Per channel, the note that sounds and its volume, so fades can slide it and ties hold it.
struct ChannelState {
    // Cleared by a note off or cut, so a later equal note strikes again instead of tying.
    bool sounding = false;
    int note = kNoNote;
    // Stored 1-based, as written in the cell; 0 means none yet.
    int instrument = 0;
    // The volume last written for the channel, which fade slides start from.
    int volume = 0;
    int base = 0; // the note's volume before gain and fade
    // Flipped at each note that gets a ping-pong pan, so successive notes alternate sides.
    bool pingPongLeft = true;
};

// A note off releases a note into its sustain's end and its fade; an instrument with neither
// would sound on, so its note is cut instead.
bool releases(const ScoreInstrument& instrument) { return instrument.envelope.sustain || instrument.fadeOut > 0; }

// The tone of the chord (any octave of its root and voicing) nearest under `note` and at least a
// minor third below it, so that a harmony line moves with the chords and never rubs against them.
int chordToneBelow(int note, const Chord& chord)
{
    constexpr int kMinorThird = 3;
    constexpr int kOctave = 12;
    // Tries note-3 down to note-14, one octave of candidates. With a chord whose root is 60 and
    // whose tones are 64 and 67, note 67 gives 64. The remainder may be negative, but a multiple
    // of 12 still yields 0.
    for (int below = note - kMinorThird; below > note - kMinorThird - kOctave; --below) {
        const auto sameClass = [&](int tone) { return (tone - below) % kOctave == 0; };
        if (sameClass(chord.root) || std::any_of(chord.tones.begin(), chord.tones.end(), sameClass)) {
            return below;
        }
    }
    return note - kMinorThird - kOctave; // a chord always has a root, so this is not reached
}

// Transpose applies to fixed and harmony pitches only; chord tones and roots take the step's shift
// instead. A chord-tone value indexes the tones cyclically: value 4 with three tones picks index
// 1.
int resolveNote(const Step& step, const Chord& chord, const ScoreInstrument& instrument, int transpose)
{
    switch (step.pitch) {
    case Step::Pitch::Fixed: return step.value + transpose;
    case Step::Pitch::Harmony: return chordToneBelow(step.value + transpose, chord);
    case Step::Pitch::Off: return releases(instrument) ? kNoteOff : kNoteCut;
    case Step::Pitch::Cut: return kNoteCut;
    case Step::Pitch::ChordTone: return chord.tones[static_cast<size_t>(step.value) % chord.tones.size()] + step.shift;
    case Step::Pitch::Root: return chord.root + step.shift;
    case Step::Pitch::None: break;
    }
    return kNoNote;
}

// Scales the track's gain (64 = 1.0) by its fade. A fade in rises from 1/rows at row 0 to 1 at the
// last row, and a fade out falls from 1 to 1/rows. With 64 rows and a gain of 64, fade-in row 31
// gives 0.5.
double trackLevel(const Track& track, int row, int rows)
{
    const double gain = track.gain / 64.0;
    const double through = static_cast<double>(row + 1) / rows;
    if (track.fade > 0) {
        return gain * through;
    }
    if (track.fade < 0) {
        return gain * (1 - static_cast<double>(row) / rows);
    }
    return gain;
}

bool placeSection(const Score& score, const Section& section, Grid& grid, std::vector<ChannelState>& state,
                  std::string& error)
{
    // The score's indices are used unchecked here and below.
    const Progression& progression = score.progressions[static_cast<size_t>(section.progression)];
    const int rows = section.bars * kRowsPerBar;
    // The section replaces whatever an earlier one left on its channels in its bars.
    const int end = std::min(grid.rows(), (section.bar + section.bars) * kRowsPerBar);
    for (const Track& track : section.tracks) {
        for (const PartLine& line : score.parts[static_cast<size_t>(track.part)].lines) {
            for (int row = section.bar * kRowsPerBar; row < end; ++row) {
                grid.at(row, line.channel) = ItCell{};
            }
        }
    }
    // The clearing above stops at the grid's end, but a section that runs past it is refused here.
    for (int r = 0; r < rows; ++r) {
        const int row = section.bar * kRowsPerBar + r;
        if (row >= grid.rows()) {
            error = "section at bar " + std::to_string(section.bar) + " runs past the end";
            return false;
        }
        // Chords change per bar and cycle through the progression: bar 5 of a four-chord
        // progression uses its second chord.
        const size_t bar = static_cast<size_t>(r / kRowsPerBar);
        const Chord& chord = score.chords[static_cast<size_t>(progression.chords[bar % progression.chords.size()])];
        for (const Track& track : section.tracks) {
            const double level = trackLevel(track, r, rows);
            const Part& part = score.parts[static_cast<size_t>(track.part)];
            for (const PartLine& line : part.lines) {
                const Step& step = line.steps[static_cast<size_t>(r) % line.steps.size()];
                const ScoreInstrument& instrument = score.instruments[static_cast<size_t>(line.instrument)];
                ItCell& cell = grid.at(row, line.channel);
                ChannelState& channel = state[static_cast<size_t>(line.channel)];
                const int note = resolveNote(step, chord, instrument, track.transpose);
                const bool special = note == kNoteOff || note == kNoteCut;
                if (note != kNoNote && !special && (note < 0 || note > kNoteMax)) {
                    error = "note out of range at bar " + std::to_string(row / kRowsPerBar);
                    return false;
                }
                // A tied part repeating the sounding note on the same instrument writes no new
                // strike, only a volume change when the volume differs.
                const bool held =
                    part.tied && channel.sounding && note == channel.note && line.instrument + 1 == channel.instrument;
                if (special) {
                    cell = ItCell{static_cast<uint8_t>(note)};
                    channel.sounding = false;
                } else if (note != kNoNote) {
                    // An explicit step volume wins. Otherwise the instrument volume is scaled by
                    // the step level over 64: 48 at level 32 gives 24, before the track level is
                    // applied.
                    channel.base = step.volume >= 0
                                       ? step.volume
                                       : static_cast<int>(std::lround(instrument.volume * step.level / 64.0));
                    const int volume = static_cast<int>(std::lround(channel.base * level));
                    if (held) {
                        if (volume != channel.volume) {
                            cell.volume = static_cast<uint8_t>(volume);
                        }
                    } else {
                        cell = ItCell{static_cast<uint8_t>(note), static_cast<uint8_t>(line.instrument + 1),
                                      static_cast<uint8_t>(volume)};
                    }
                    channel.volume = volume;
                    channel.note = note;
                    channel.instrument = line.instrument + 1;
                    channel.sounding = true;
                } else if (track.fade != 0 && channel.sounding && cell.volume == kNoVolume) {
                    const int target = static_cast<int>(std::lround(channel.base * level));
                    const int delta = std::clamp(target - channel.volume, -kMaxFineSlide, kMaxFineSlide);
                    if (delta != 0) {
                        cell.volume = static_cast<uint8_t>(delta > 0 ? kFineUpFirst + delta : kFineDownFirst - delta);
                        channel.volume += delta;
                    }
                }
                // A step's effect takes a free column, or replaces an earlier one in the cell when
                // this step strikes a new note.
                if (step.effect != kEffectNone && (cell.effect == kEffectNone || (note != kNoNote && !held))) {
                    cell.effect = step.effect;
                    cell.param = step.param;
                } else if (part.pingPong && note != kNoNote && !special && !held && cell.effect == kEffectNone) {
                    cell.effect = kEffectPanning;
                    cell.param = channel.pingPongLeft ? kPingPongLeft : kPingPongRight;
                    channel.pingPongLeft = !channel.pingPongLeft;
                }
            }
        }
    }
    return true;
}

// True for a played note value; off and cut are tested separately where they matter.
bool struck(const ItCell& cell) { return cell.note <= kNoteMax; }

// Off-beat notes of the swung channels start late (SDx) where their effect column is free.
void swing(const Score& score, Grid& grid)
{
    for (const Swing& s : score.swings) {
        for (int row = 1; row < grid.rows(); row += 2) {
            for (int channel : s.channels) {
                ItCell& cell = grid.at(row, channel);
                if (struck(cell) && cell.effect == kEffectNone) {
                    cell.effect = kEffectSpecial;
                    cell.param = static_cast<uint8_t>(kNoteDelay | s.ticks);
                }
            }
        }
    }
}

// Cutoff sweeps: a Zxx wherever the value changes and the effect column is free.
void sweep(const Score& score, Grid& grid)
{
    for (const Sweep& s : score.sweeps) {
        const int rows = s.bars * kRowsPerBar;
        for (int channel : s.channels) {
            int written = -1;
            for (int r = 0; r < rows && s.bar * kRowsPerBar + r < grid.rows(); ++r) {
                const int value =
                    s.from + static_cast<int>(std::lround(static_cast<double>(s.to - s.from) * r / (rows - 1)));
                ItCell& cell = grid.at(s.bar * kRowsPerBar + r, channel);
                if (value != written && cell.effect == kEffectNone) {
                    cell.effect = kEffectMacro;
                    cell.param = static_cast<uint8_t>(value);
                    written = value;
                }
            }
        }
    }
}

// Ducking: the ducked channel's volume drops on the key's rows and is restored one row later.
void duck(const Score& score, Grid& grid)
{
    for (const Duck& d : score.ducks) {
        int volume = -1; // the volume of the ducked channel's sounding note, -1 when silent
        const int first = d.bar * kRowsPerBar;
        const int end = d.bars > 0 ? std::min(grid.rows(), (d.bar + d.bars) * kRowsPerBar) : grid.rows();
        for (int row = 0; row < end; ++row) {
            ItCell& cell = grid.at(row, d.channel);
            const bool restore =
                volume >= 0 && row > 0 && struck(grid.at(row - 1, d.key)) && cell.volume == kNoVolume && !struck(cell);
            if (struck(cell) || cell.note == kNoteOff || cell.note == kNoteCut) {
                volume = struck(cell) && cell.volume <= 64 ? cell.volume : -1;
            } else if (cell.volume <= 64) {
                volume = cell.volume;
            }
            if (restore && row > first) {
                cell.volume = static_cast<uint8_t>(volume);
            }
            if (volume >= 0 && row >= first && row + 1 < end && struck(grid.at(row, d.key))) {
                cell.volume = static_cast<uint8_t>(std::lround(volume * d.level / 64.0));
            }
        }
    }
}

// Overwrites whole cells of the tempo channel on the first ten rows of every bar.
void nudgeTempo(Grid& grid, int channel)
{
    for (int bar = 0; bar * kRowsPerBar < grid.rows(); ++bar) {
        for (int r = 0; r <= kNudgedRows; ++r) {
            const uint8_t tempo = r == kNudgedRows ? kTempo : (r % 2 == 0 ? kTempoSlower : kTempoFaster);
            grid.at(bar * kRowsPerBar + r, channel) = ItCell{kNoNote, 0, kNoVolume, kEffectTempo, tempo};
        }
    }
}

// Cuts the rows into patterns of kRowsPerPattern; a short tail joins the pattern before it.
void cutPatterns(Grid& grid, ItModule& module)
{
    std::vector<int> starts;
    for (int row = 0; row < grid.rows(); row += kRowsPerPattern) {
        starts.push_back(row);
    }
    // With 64-row patterns and 200 rows, the starts are 0, 64, 128 and 192. The 8-row tail is
    // under 32, so it joins the last pattern, which then has 72 rows.
    if (starts.size() > 1 && grid.rows() - starts.back() < kRowsPerPattern / 2) {
        starts.pop_back();
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : grid.rows();
        ItPattern pattern(end - starts[i], grid.channels());
        for (int r = 0; r < pattern.rows; ++r) {
            for (int c = 0; c < grid.channels(); ++c) {
                pattern.at(r, c, grid.channels()) = grid.at(starts[i] + r, c);
            }
        }
        // Identical patterns are stored once. A new pattern's order index equals the pattern count
        // before the push, which is the slot the push gives it.
        const auto same = std::find_if(module.patterns.begin(), module.patterns.end(), [&](const ItPattern& p) {
            return p.rows == pattern.rows && p.cells == pattern.cells;
        });
        module.orders.push_back(static_cast<uint8_t>(same - module.patterns.begin()));
        if (same == module.patterns.end()) {
            module.patterns.push_back(std::move(pattern));
        }
    }
}

} // namespace

bool Arranger::arrange(const Score& score, ItModule& out, std::string& error)
{
    out = ItModule{};
    out.title = score.title;
    out.initialSpeed = kSpeed;
    out.initialTempo = kTempo;
    out.mixVolume = score.mixVolume;
    // Counts four beats to a bar.
    out.rowsPerBeat = kRowsPerBar / 4;
    out.rowsPerMeasure = kRowsPerBar;
    // The tempo channel follows all score channels and gets no pan entry.
    const int tempoChannel = static_cast<int>(score.channels.size());
    out.channelCount = tempoChannel + 1;
    for (const ScoreChannel& c : score.channels) {
        out.channelPan.push_back(c.pan);
    }

    std::map<Voice, int> sampleOfVoice;
    for (const ScoreInstrument& ins : score.instruments) {
        // Instruments with the same voice share one sample. Sample numbers are 1-based: the first
        // new voice gets 1.
        auto [it, added] = sampleOfVoice.try_emplace(ins.voice, static_cast<int>(out.samples.size()) + 1);
        if (added) {
            out.samples.push_back(synthesise(ins.voice));
        }
        ItInstrument instrument;
        instrument.name = ins.name;
        instrument.sample = it->second;
        instrument.newNoteAction = ins.newNoteAction;
        instrument.fadeOut = ins.fadeOut;
        instrument.volumeEnvelope = ins.envelope;
        instrument.filterCutoff = ins.filterCutoff;
        instrument.filterResonance = ins.filterResonance;
        out.instruments.push_back(instrument);
    }

    Grid grid(score.lengthBars * kRowsPerBar, out.channelCount);
    std::vector<ChannelState> state(score.channels.size());
    // The stable sort keeps score order among sections at the same bar. Each section clears its
    // own channels and bars, so the later section wins there.
    std::vector<Section> sections = score.sections;
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.bar < b.bar; });
    for (const Section& section : sections) {
        if (!placeSection(score, section, grid, state, error)) {
            return false;
        }
    }
    // Swing runs before sweep, so swing gets first claim on free effect columns. Duck only touches
    // volumes. The tempo channel is written last, over anything on it.
    swing(score, grid);
    sweep(score, grid);
    duck(score, grid);
    nudgeTempo(grid, tempoChannel);
    cutPatterns(grid, out);
    return true;
}

} // namespace tovnik::soundtrack
