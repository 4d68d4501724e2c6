#include "tools/soundtrack/Arranger.hpp"

#include "tools/soundtrack/Synth.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace tovnik::soundtrack {

namespace {

constexpr int kMaxFineSlide = 9;
constexpr uint8_t kFineUpFirst = 65;   // volume column: fine slide up 0..9
constexpr uint8_t kFineDownFirst = 75; // volume column: fine slide down 0..9
constexpr uint8_t kTempoSlower = 119;
constexpr uint8_t kTempoFaster = 121;
constexpr int kNudgedRows = 9; // rows 0..8: 119, 121, 119, ... ; row 9 back to 120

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

// Per channel, the volume the sounding note has, so fades can slide it.
struct ChannelState {
    bool sounding = false;
    int volume = 0;
    int base = 0; // the note's volume before gain and fade
};

int resolveNote(const Step& step, const Chord& chord)
{
    switch (step.pitch) {
    case Step::Pitch::Fixed: return step.value;
    case Step::Pitch::Off: return kNoteOff;
    case Step::Pitch::ChordTone: return chord.tones[static_cast<size_t>(step.value) % chord.tones.size()] + step.shift;
    case Step::Pitch::Root: return chord.root + step.shift;
    case Step::Pitch::None: break;
    }
    return kNoNote;
}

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
    const Progression& progression = score.progressions[static_cast<size_t>(section.progression)];
    const int rows = section.bars * kRowsPerBar;
    for (int r = 0; r < rows; ++r) {
        const int row = section.bar * kRowsPerBar + r;
        if (row >= grid.rows()) {
            error = "section at bar " + std::to_string(section.bar) + " runs past the end";
            return false;
        }
        const size_t bar = static_cast<size_t>(r / kRowsPerBar);
        const Chord& chord = score.chords[static_cast<size_t>(progression.chords[bar % progression.chords.size()])];
        for (const Track& track : section.tracks) {
            const double level = trackLevel(track, r, rows);
            for (const PartLine& line : score.parts[static_cast<size_t>(track.part)].lines) {
                const Step& step = line.steps[static_cast<size_t>(r) % line.steps.size()];
                const ScoreInstrument& instrument = score.instruments[static_cast<size_t>(line.instrument)];
                ItCell& cell = grid.at(row, line.channel);
                ChannelState& channel = state[static_cast<size_t>(line.channel)];
                const int note = resolveNote(step, chord);
                if (note != kNoNote && (note < 0 || note > kNoteMax) && note != kNoteOff) {
                    error = "note out of range at bar " + std::to_string(row / kRowsPerBar);
                    return false;
                }
                if (note == kNoteOff) {
                    cell = ItCell{kNoteOff};
                    channel.sounding = false;
                } else if (note != kNoNote) {
                    channel.base = step.volume >= 0 ? step.volume : instrument.volume;
                    channel.volume = static_cast<int>(std::lround(channel.base * level));
                    channel.sounding = true;
                    cell = ItCell{static_cast<uint8_t>(note), static_cast<uint8_t>(line.instrument + 1),
                                  static_cast<uint8_t>(channel.volume)};
                } else if (track.fade != 0 && channel.sounding && cell.volume == kNoVolume) {
                    const int target = static_cast<int>(std::lround(channel.base * level));
                    const int delta = std::clamp(target - channel.volume, -kMaxFineSlide, kMaxFineSlide);
                    if (delta != 0) {
                        cell.volume = static_cast<uint8_t>(delta > 0 ? kFineUpFirst + delta : kFineDownFirst - delta);
                        channel.volume += delta;
                    }
                }
                if (step.effect != kEffectNone && (cell.effect == kEffectNone || note != kNoNote)) {
                    cell.effect = step.effect;
                    cell.param = step.param;
                }
            }
        }
    }
    return true;
}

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
    out.rowsPerBeat = kRowsPerBar / 4;
    out.rowsPerMeasure = kRowsPerBar;
    const int tempoChannel = static_cast<int>(score.channels.size());
    out.channelCount = tempoChannel + 1;
    for (const ScoreChannel& c : score.channels) {
        out.channelPan.push_back(c.pan);
    }

    std::map<Voice, int> sampleOfVoice;
    for (const ScoreInstrument& ins : score.instruments) {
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
        out.instruments.push_back(instrument);
    }

    Grid grid(score.lengthBars * kRowsPerBar, out.channelCount);
    std::vector<ChannelState> state(score.channels.size());
    std::vector<Section> sections = score.sections;
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.bar < b.bar; });
    for (const Section& section : sections) {
        if (!placeSection(score, section, grid, state, error)) {
            return false;
        }
    }
    nudgeTempo(grid, tempoChannel);
    cutPatterns(grid, out);
    return true;
}

} // namespace tovnik::soundtrack
