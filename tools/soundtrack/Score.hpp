#pragma once
// The soundtrack's score as read from its text form (notation described at the top of
// data/music/g.score): instruments, channels, chords, progressions, parts (step grids and
// melodic lines, expanded to one step a row) and the sections that arrange them bar by bar.
// Notes are MIDI numbers (60 = middle C), which the module plays as C-5 = 60.
#include "tools/soundtrack/ItModule.hpp"
#include "tools/soundtrack/Synth.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tovnik::soundtrack {

constexpr int kRowsPerBar = 16;

struct ScoreInstrument {
    std::string name;
    Voice voice = Voice::Kick;
    int volume = 64;
    int fadeOut = 0;
    int newNoteAction = 0;
    int filterCutoff = -1;    // 0..127, -1 for none
    int filterResonance = -1; // 0..127, -1 for none
    ItEnvelope envelope;
};

struct ScoreChannel {
    std::string name;
    int pan = 32;
};

struct Chord {
    std::string name;
    int root = 0;           // the bass note
    std::vector<int> tones; // the voicing, low to high
};

struct Progression {
    std::string name;
    std::vector<int> chords; // indices into Score::chords, one a bar
};

// What one row of a part asks for.
struct Step {
    // Harmony: the nearest tone of the bar's chord at least a minor third under `value`.
    enum class Pitch { None, Off, Cut, Fixed, ChordTone, Root, Harmony };
    Pitch pitch = Pitch::None;
    int value = 0;   // Fixed: the note; ChordTone: index into the chord's voicing; Harmony: the note above
    int shift = 0;   // ChordTone and Root: semitones added
    int volume = -1; // 0..64 before the track's gain, -1 for the instrument's own scaled by level
    int level = 64;  // 64ths of the instrument's volume (grid accents, hits and ghosts)
    uint8_t effect = kEffectNone;
    uint8_t param = 0;
};

struct PartLine {
    int channel = 0;
    int instrument = 0;
    std::vector<Step> steps; // loops over the section
};

struct Part {
    std::string name;
    std::vector<PartLine> lines;
    bool tied = false;     // a note the channel is already sounding is held, not struck again
    bool pingPong = false; // struck notes pan hard left and right by turns
};

struct Track {
    int part = 0;
    int gain = 64;     // 0..64
    int fade = 0;      // +1 rises from silence over the section, -1 falls to silence
    int transpose = 0; // semitones added to written notes (drums and melodies; chords name their own)
};

struct Section {
    int bar = 0;
    int bars = 0;
    int progression = 0;
    std::vector<Track> tracks;
};

// Notes on the odd rows (the off sixteenths) of these channels are delayed by `ticks`.
struct Swing {
    int ticks = 0;
    std::vector<int> channels;
};

// The filter cutoff of these channels moves in a straight line from `from` to `to` over the bars.
struct Sweep {
    int bar = 0;
    int bars = 0;
    int from = 0, to = 0; // 0..127
    std::vector<int> channels;
};

// On every row where `key` strikes a note, `channel` drops to `level` 64ths of its volume for
// that row (its note there, or the note it holds) and comes back on the next row; over the whole
// song, or from `bar` for `bars` bars.
struct Duck {
    int channel = 0;
    int key = 0;
    int level = 64;
    int bar = 0;
    int bars = 0; // 0: to the song's end
};

struct Score {
    std::string title;
    int lengthBars = 0;
    int mixVolume = 48; // the module's mixing volume, 0..128
    std::vector<ScoreInstrument> instruments;
    std::vector<ScoreChannel> channels;
    std::vector<Chord> chords;
    std::vector<Progression> progressions;
    std::vector<Part> parts;
    std::vector<Section> sections;
    std::vector<Swing> swings;
    std::vector<Sweep> sweeps;
    std::vector<Duck> ducks;
};

// Reads the score's text. On failure returns false and names the line and the fault.
bool readScore(std::string_view text, Score& score, std::string& error);

} // namespace tovnik::soundtrack
