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
    enum class Pitch { None, Off, Fixed, ChordTone, Root };
    Pitch pitch = Pitch::None;
    int value = 0;   // Fixed: the note; ChordTone: index into the chord's voicing
    int shift = 0;   // ChordTone and Root: semitones added
    int volume = -1; // 0..64 before the track's gain, -1 for the instrument's own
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
};

struct Track {
    int part = 0;
    int gain = 64; // 0..64
    int fade = 0;  // +1 rises from silence over the section, -1 falls to silence
};

struct Section {
    int bar = 0;
    int bars = 0;
    int progression = 0;
    std::vector<Track> tracks;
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
};

// Reads the score's text. On failure returns false and names the line and the fault.
bool readScore(std::string_view text, Score& score, std::string& error);

} // namespace tovnik::soundtrack
