/*
 * Parses a plain-text score into a Score, one line at a time: readScore strips "#" comments,
 * splits each line into words and passes them to a Reader. Unindented lines are dispatched on
 * their first word. Indented lines are added to the riff or line block that the previous header
 * opened; the Reader's block_ field tracks which block that is. Chords, channels, instruments,
 * parts and progressions are looked up by name among those already read, so each must be declared
 * on an earlier line than its first use. Once every line is read, readScore checks each part's
 * step counts and the score's required fields.
 */
#include "tools/soundtrack/Score.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>

namespace tovnik::soundtrack {

namespace {

// Every drum-style grid hit plays this note number: X x o s < >, and rolls that have no pitched
// step before them.
constexpr int kDrumNote = 60;
constexpr int kLevelAccent = 64; // grid hits in 64ths of the instrument's volume
constexpr int kLevelHit = 45;
constexpr int kLevelGhost = 26;
constexpr uint8_t kRollFast = 0x02;      // Q02: three hits a row
constexpr uint8_t kRollEven = 0x03;      // Q03: two hits a row
constexpr uint8_t kStutterOffset = 0x08; // O08: start 2048 samples in
constexpr uint8_t kPanLeft = 0x40;
constexpr uint8_t kPanRight = 0xC0;
constexpr uint8_t kVibrato = 0x46;
constexpr uint8_t kGlide = 0x30;
// Semitone shifts used by 'f', by 'r' and by the grid digits 4..6.
constexpr int kFifth = 7;
constexpr int kOctave = 12;
constexpr int kChordTonesInGrid = 3; // 1..3 as voiced, 4..6 an octave up

using Tokens = std::vector<std::string>;

// A comment is a "#" standing alone as a word's start: at the line's start or after a space,
// and followed by a space or the line's end. "G#3" and "####" are not comments.
size_t commentStart(std::string_view line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        const bool opens = i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]));
        const bool closes = i + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]));
        // Example: in "kick X.x. # loud" the '#' at index 10 is returned. A roll written as a
        // separate one-letter word "#" is taken as a comment too, so it must be joined to its
        // neighbouring steps.
        if (line[i] == '#' && opens && closes) {
            return i;
        }
    }
    // No comment was found, so the whole line is kept.
    return line.size();
}

// Words are separated by runs of any whitespace. A blank or comment-only line gives no words, and
// readScore skips it.
Tokens split(std::string_view line)
{
    Tokens out;
    std::istringstream in{std::string(line)};
    for (std::string t; in >> t;) {
        out.push_back(t);
    }
    return out;
}

bool toInt(std::string_view s, int& out)
{
    // from_chars must consume the whole string, so "", "4x" and "+3" fail while "-3" passes.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "A4", "C#5", "Bb1" to a MIDI number.
bool toNote(std::string_view s, int& out)
{
    // Indexed by the letter minus 'A'; the values are semitones above C.
    static constexpr int kPitchClass[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') {
        return false;
    }
    int pc = kPitchClass[s[0] - 'A'];
    size_t at = 1;
    // s[1] exists because the size is at least 2. "C#" with no octave after it fails at toInt on
    // the empty remainder.
    if (s[at] == '#' || s[at] == 'b') {
        pc += s[at] == '#' ? 1 : -1;
        ++at;
    }
    int octave = 0;
    if (!toInt(s.substr(at), octave) || octave < 0 || octave > 8) {
        return false;
    }
    // "A4" gives 5*12+9 = 69, "C#5" gives 6*12+1 = 73, and "Bb1" gives 2*12+10 = 34. A flat on C
    // lowers the note below its octave's C: "Cb0" gives 11.
    out = (octave + 1) * kOctave + pc;
    return out >= 0 && out <= kNoteMax;
}

template <typename T>
int indexOf(const std::vector<T>& items, std::string_view name)
{
    // Returns the first exact name match, or -1 when there is none.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// One grid character. A roll (% or #) after a pitched step rolls that step's note.
bool gridStep(char c, const Step* lastPitched, Step& step)
{
    // Resets the step so any field a case leaves unset keeps the Step default; '.' returns just
    // that default.
    step = Step{};
    switch (c) {
    case '.': return true;
    case '^': step.pitch = Step::Pitch::Off; return true;
    case '|': step.pitch = Step::Pitch::Cut; return true;
    // X, x and o differ only in level: 64, 45 and 26.
    case 'X': step = {Step::Pitch::Fixed, kDrumNote, 0, -1, kLevelAccent}; return true;
    case 'x': step = {Step::Pitch::Fixed, kDrumNote, 0, -1, kLevelHit}; return true;
    case 'o': step = {Step::Pitch::Fixed, kDrumNote, 0, -1, kLevelGhost}; return true;
    case '%':
    case '#':
        // blockLine records only Root and ChordTone steps as lastPitched, so "R%" rolls the root.
        // After plain drum hits, or at the start of a line, a roll plays kDrumNote.
        step = lastPitched ? *lastPitched : Step{Step::Pitch::Fixed, kDrumNote};
        step.level = kLevelAccent;
        step.effect = kEffectRetrigger;
        step.param = c == '%' ? kRollEven : kRollFast;
        return true;
    case 's':
        step = {Step::Pitch::Fixed, kDrumNote, 0, -1, kLevelAccent, kEffectSampleOffset, kStutterOffset};
        return true;
    case '<': step = {Step::Pitch::Fixed, kDrumNote, 0, -1, kLevelHit, kEffectPanning, kPanLeft}; return true;
    case '>': step = {Step::Pitch::Fixed, kDrumNote, 0, -1, kLevelHit, kEffectPanning, kPanRight}; return true;
    // 'R', 'r' and 'f' differ only in the third value: 0, 12 or 7.
    case 'R': step = {Step::Pitch::Root, 0, 0}; return true;
    case 'r': step = {Step::Pitch::Root, 0, kOctave}; return true;
    case 'f': step = {Step::Pitch::Root, 0, kFifth}; return true;
    default: break;
    }
    if (c >= '1' && c <= '6') {
        const int index = c - '1';
        // For example '5' gives index 4, so tone 4%3 = 1 (the second tone), shifted 12*(4/3) = 12.
        // '1' is the first tone with no shift.
        step = {Step::Pitch::ChordTone, index % kChordTonesInGrid, kOctave * (index / kChordTonesInGrid)};
        return true;
    }
    // Any other character fails, including the digits 0 and 7..9, and blockLine reports it.
    return false;
}

// "E5:6~", "C6:4/", "A4:4@37", "C3:48+1", "-:2", "_:4", "G4:2!40".
bool lineNote(const std::string& token, std::vector<Step>& steps, std::string& error)
{
    // The head is the text before the first mark: "-" is an Off, "_" keeps a default step, and
    // anything else must be a note.
    const size_t end = token.find_first_of(":~/@+!");
    const std::string head = token.substr(0, end);
    Step first;
    if (head == "-") {
        first.pitch = Step::Pitch::Off;
    } else if (head != "_") {
        if (!toNote(head, first.value)) {
            error = "bad note '" + head + "'";
            return false;
        }
        first.pitch = Step::Pitch::Fixed;
    }
    int rows = 1;
    // first is the row that carries the note. held is the template copied to the remaining rows,
    // so it holds only the effects that continue after the first row.
    Step held;
    size_t at = end;
    // Each mark's argument runs up to the next mark. A mark that appears twice is overwritten by
    // its later use.
    while (at != std::string::npos && at < token.size()) {
        const char mark = token[at];
        const size_t next = token.find_first_of(":~/@+!", at + 1);
        const std::string arg = token.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        int value = 0;
        const bool numeric = toInt(arg, value);
        if (mark == ':' && numeric && value >= 1) {
            rows = value;
        } else if (mark == '~' && arg.empty()) {
            held.effect = kEffectVibrato;
            held.param = kVibrato;
        } else if (mark == '/' && arg.empty()) {
            first.effect = kEffectTonePorta;
            first.param = kGlide;
        } else if (mark == '@' && arg.size() == 2 && std::isxdigit(static_cast<unsigned char>(arg[0])) &&
                   std::isxdigit(static_cast<unsigned char>(arg[1]))) {
            // The arpeggio is put on both first and held so it lasts the whole note. The two hex
            // digits become one byte, so "@37" gives 0x37.
            first.effect = held.effect = kEffectArpeggio;
            first.param = held.param = static_cast<uint8_t>(std::stoi(arg, nullptr, 16));
        } else if (mark == '+' && numeric && value >= 1 && value <= 15) {
            held.effect = kEffectPortaUp;
            held.param = static_cast<uint8_t>(value);
        } else if (mark == '!' && numeric && value >= 0 && value <= 64) {
            first.volume = value;
        } else {
            error = "bad mark in '" + token + "'";
            return false;
        }
        at = next;
    }
    // "C3:48+1" gives C3 (48) followed by 47 held rows with porta-up 1, 48 rows in all. "E5:6~"
    // gives a plain E5 and then 5 vibrato rows. "-:2" gives an Off and then one empty row.
    steps.push_back(first);
    steps.insert(steps.end(), static_cast<size_t>(rows - 1), held);
    return true;
}

// Reads comma-separated "tick:value" nodes, so "0:64,10:32,40:0" gives three nodes. It fails on
// any malformed node, and on empty text because there are then no nodes. Nodes are appended, so a
// second env= adds to the first one's nodes.
bool envelope(const std::string& text, ItEnvelope& env)
{
    std::istringstream in(text);
    for (std::string node; std::getline(in, node, ',');) {
        const size_t colon = node.find(':');
        ItEnvelopeNode n;
        if (colon == std::string::npos || !toInt(node.substr(0, colon), n.tick) ||
            !toInt(node.substr(colon + 1), n.value)) {
            return false;
        }
        env.nodes.push_back(n);
    }
    env.enabled = !env.nodes.empty();
    return env.enabled;
}

// Fills the referenced Score. block_ records which header, if any, the following indented lines
// belong to.
class Reader {
public:
    explicit Reader(Score& score) : score_(score) {}

    bool line(const Tokens& t, bool indented, std::string& error)
    {
        if (indented) {
            return blockLine(t, error);
        }
        // Any top-level line closes the open riff or line block, so a block's indented lines must
        // follow its header directly.
        block_ = Block::None;
        const std::string& word = t[0];
        if (word == "title" && t.size() >= 2) {
            score_.title = t[1];
            // Words are rejoined with single spaces, so runs of spaces in a title collapse.
            for (size_t i = 2; i < t.size(); ++i) {
                score_.title += " " + t[i];
            }
            return true;
        }
        if (word == "length" && t.size() == 2) {
            return toInt(t[1], score_.lengthBars) && score_.lengthBars > 0 ? true : fail(error, "bad length");
        }
        if (word == "mix" && t.size() == 2) {
            const bool ok = toInt(t[1], score_.mixVolume) && score_.mixVolume >= 0 && score_.mixVolume <= 128;
            return ok ? true : fail(error, "bad mix volume");
        }
        if (word == "instrument") {
            return instrument(t, error);
        }
        if (word == "channel" && t.size() == 3) {
            ScoreChannel c;
            c.name = t[1];
            if (indexOf(score_.channels, c.name) >= 0 || !toInt(t[2], c.pan) || c.pan < 0 || c.pan > 64) {
                return fail(error, "bad or repeated channel");
            }
            score_.channels.push_back(c);
            return true;
        }
        // A chord needs a root and at least one tone.
        if (word == "chord" && t.size() >= 4) {
            Chord c;
            c.name = t[1];
            if (!toNote(t[2], c.root)) {
                return fail(error, "bad chord root");
            }
            for (size_t i = 3; i < t.size(); ++i) {
                int note = 0;
                if (!toNote(t[i], note)) {
                    return fail(error, "bad chord tone " + t[i]);
                }
                c.tones.push_back(note);
            }
            score_.chords.push_back(c);
            return true;
        }
        if (word == "progression" && t.size() >= 3) {
            Progression p;
            p.name = t[1];
            for (size_t i = 2; i < t.size(); ++i) {
                // A progression stores chord indexes, and each chord must have been declared
                // earlier.
                const int chord = indexOf(score_.chords, t[i]);
                if (chord < 0) {
                    return fail(error, "unknown chord " + t[i]);
                }
                p.chords.push_back(chord);
            }
            score_.progressions.push_back(p);
            return true;
        }
        if (word == "riff" && (t.size() == 2 || (t.size() == 3 && t[2] == "tied"))) {
            if (!newPart(t[1], Block::Riff, error)) {
                return false;
            }
            score_.parts.back().tied = t.size() == 3;
            return true;
        }
        if ((word == "echo" && (t.size() == 5 || (t.size() == 6 && t[5] == "pingpong"))) ||
            (word == "harmony" && t.size() == 4)) {
            return derivedPart(t, error);
        }
        if (word == "swing" && t.size() >= 3) {
            Swing swing;
            if (!toInt(t[1], swing.ticks) || swing.ticks < 1 || swing.ticks > 15 ||
                !channelList(t, 2, swing.channels)) {
                return fail(error, "swing needs TICKS (1..15) and channels");
            }
            score_.swings.push_back(swing);
            return true;
        }
        if (word == "sweep" && t.size() >= 6) {
            Sweep sweep;
            const bool ok = toInt(t[1], sweep.bar) && toInt(t[2], sweep.bars) && toInt(t[3], sweep.from) &&
                            toInt(t[4], sweep.to) && sweep.bar >= 0 && sweep.bars >= 1 && sweep.from >= 0 &&
                            sweep.from <= 127 && sweep.to >= 0 && sweep.to <= 127 && channelList(t, 5, sweep.channels);
            if (!ok) {
                return fail(error, "sweep needs BAR BARS FROM TO (0..127) and channels");
            }
            score_.sweeps.push_back(sweep);
            return true;
        }
        // The 4-word form is CHANNEL KEY LEVEL; the 6-word form adds BAR and BARS.
        if (word == "duck" && (t.size() == 4 || t.size() == 6)) {
            Duck duck;
            duck.channel = indexOf(score_.channels, t[1]);
            duck.key = indexOf(score_.channels, t[2]);
            const bool scoped = t.size() == 6;
            if (duck.channel < 0 || duck.key < 0 || !toInt(t[3], duck.level) || duck.level < 0 || duck.level > 64 ||
                (scoped && (!toInt(t[4], duck.bar) || !toInt(t[5], duck.bars) || duck.bar < 0 || duck.bars < 1))) {
                return fail(error, "duck needs CHANNEL KEY LEVEL (0..64) [BAR BARS]");
            }
            score_.ducks.push_back(duck);
            return true;
        }
        // "line NAME CHANNEL INSTRUMENT" creates a part with exactly one PartLine. All indented
        // note lines after it are appended to that PartLine.
        if (word == "line" && t.size() == 4) {
            if (!newPart(t[1], Block::Line, error)) {
                return false;
            }
            return partLine(t[2], t[3], error);
        }
        if (word == "section") {
            return section(t, error);
        }
        return fail(error, "unknown line '" + word + "'");
    }

private:
    enum class Block { None, Riff, Line };

    // Sets the message and returns false, so each check can report its error in one statement.
    static bool fail(std::string& error, const std::string& message)
    {
        error = message;
        return false;
    }

    bool instrument(const Tokens& t, std::string& error)
    {
        if (t.size() < 4) {
            return fail(error, "instrument needs NAME VOICE VOLUME");
        }
        ScoreInstrument ins;
        ins.name = t[1];
        const std::optional<Voice> voice = voiceByName(t[2]);
        if (!voice || indexOf(score_.instruments, ins.name) >= 0) {
            return fail(error, "unknown voice or repeated instrument");
        }
        ins.voice = *voice;
        if (!toInt(t[3], ins.volume) || ins.volume < 0 || ins.volume > 64) {
            return fail(error, "bad volume");
        }
        // Options after the volume are key=value words. A word with no '=' gets an empty value and
        // ends at the final error.
        for (size_t i = 4; i < t.size(); ++i) {
            const size_t eq = t[i].find('=');
            const std::string key = t[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : t[i].substr(eq + 1);
            int number = 0;
            // A malformed env matches no later check, so it reaches the "bad instrument option"
            // error.
            if (key == "env" && envelope(value, ins.envelope)) {
                continue;
            }
            if (key == "sustain" && toInt(value, number) && number >= 0) {
                ins.envelope.sustain = true;
                // Sustain is a single node index, so the begin and end are the same.
                ins.envelope.sustainBegin = ins.envelope.sustainEnd = number;
                continue;
            }
            // Any integer is accepted for fade, negative ones included.
            if (key == "fade" && toInt(value, ins.fadeOut)) {
                continue;
            }
            if (key == "cutoff" && toInt(value, ins.filterCutoff) && ins.filterCutoff >= 0 && ins.filterCutoff <= 127) {
                continue;
            }
            if (key == "resonance" && toInt(value, ins.filterResonance) && ins.filterResonance >= 0 &&
                ins.filterResonance <= 127) {
                continue;
            }
            static const std::string kActions[] = {"cut", "continue", "off", "fade"};
            const auto action = std::find(std::begin(kActions), std::end(kActions), value);
            if (key == "nna" && action != std::end(kActions)) {
                // The stored value is the action's position in kActions: "nna=cut" gives 0 and
                // "nna=off" gives 2.
                ins.newNoteAction = static_cast<int>(action - std::begin(kActions));
                continue;
            }
            return fail(error, "bad instrument option " + t[i]);
        }
        score_.instruments.push_back(ins);
        return true;
    }

    // Fails on an unknown name or an empty list. Names read before the failure stay in channels,
    // but every caller then reports an error.
    bool channelList(const Tokens& t, size_t from, std::vector<int>& channels) const
    {
        for (size_t i = from; i < t.size(); ++i) {
            const int channel = indexOf(score_.channels, t[i]);
            if (channel < 0) {
                return false;
            }
            channels.push_back(channel);
        }
        return !channels.empty();
    }

    // "echo NAME SOURCE CHANNEL ROWS [pingpong]": the source's steps ROWS later, wrapping round its
    // loop, panned left and right by turns with pingpong.
    // "harmony NAME SOURCE CHANNEL": under each of the source's notes, a tone of the bar's chord.
    bool derivedPart(const Tokens& t, std::string& error)
    {
        const int source = indexOf(score_.parts, t[2]);
        const int channel = indexOf(score_.channels, t[3]);
        int rows = 0;
        if (source < 0 || channel < 0 || (t[0] == "echo" && (!toInt(t[4], rows) || rows < 1))) {
            return fail(error, t[0] + " needs a known part and channel" + (t[0] == "echo" ? " and ROWS" : ""));
        }
        // The source is copied by value before newPart, because push_back can reallocate parts and
        // a reference would then dangle. line() has already closed every block, so the source can
        // gain no more lines after this.
        Part derived = score_.parts[static_cast<size_t>(source)];
        // The pushed placeholder checks that the name is unique and becomes parts.back(), which is
        // overwritten at the end.
        if (!newPart(t[1], Block::None, error)) {
            return false;
        }
        for (PartLine& line : derived.lines) {
            line.channel = channel;
            if (line.steps.empty()) {
                return fail(error, "part " + t[2] + " has no steps");
            }
            // The rotation moves each step `late` rows later and wraps the tail to the front: [a b
            // c d] with ROWS 1 gives [d a b c]. Harmony leaves rows at 0, so its steps do not
            // move.
            const size_t late = static_cast<size_t>(rows) % line.steps.size();
            std::rotate(line.steps.rbegin(), line.steps.rbegin() + static_cast<std::ptrdiff_t>(late),
                        line.steps.rend());
            for (Step& step : line.steps) {
                // Only Fixed notes become Harmony; Offs, rests and effects are kept as they are.
                if (t[0] == "harmony" && step.pitch == Step::Pitch::Fixed) {
                    step.pitch = Step::Pitch::Harmony;
                }
            }
        }
        derived.name = t[1];
        // Only the echo form can have 6 words, so harmony is never pingpong.
        derived.pingPong = t.size() == 6;
        score_.parts.back() = derived;
        return true;
    }

    bool newPart(const std::string& name, Block block, std::string& error)
    {
        if (indexOf(score_.parts, name) >= 0) {
            return fail(error, "repeated part " + name);
        }
        // The new part becomes parts.back(), which partLine and blockLine write into.
        score_.parts.push_back(Part{});
        score_.parts.back().name = name;
        block_ = block;
        return true;
    }

    // Appends to the last part, so a part must exist first; newPart or an open riff guarantees it.
    bool partLine(const std::string& channel, const std::string& instrument, std::string& error)
    {
        PartLine line;
        line.channel = indexOf(score_.channels, channel);
        line.instrument = indexOf(score_.instruments, instrument);
        if (line.channel < 0 || line.instrument < 0) {
            return fail(error, "unknown channel or instrument");
        }
        score_.parts.back().lines.push_back(line);
        return true;
    }

    bool blockLine(const Tokens& t, std::string& error)
    {
        if (block_ == Block::Line) {
            for (const std::string& token : t) {
                // Every indented line of a Line block appends to the same PartLine, so their step
                // counts add up.
                if (!lineNote(token, score_.parts.back().lines.back().steps, error)) {
                    return false;
                }
            }
            return true;
        }
        // A riff line needs CHANNEL, INSTRUMENT and at least one grid word.
        if (block_ != Block::Riff || t.size() < 3) {
            return fail(error, "indented line outside a riff or line");
        }
        if (!partLine(t[0], t[1], error)) {
            return false;
        }
        // Grid words are concatenated, so "X.x. x.x." gives 8 steps.
        std::vector<Step>& steps = score_.parts.back().lines.back().steps;
        // lastPitched starts empty on each riff line, so a roll never repeats a note from another
        // line.
        std::optional<Step> lastPitched;
        for (size_t i = 2; i < t.size(); ++i) {
            for (char c : t[i]) {
                Step step;
                if (!gridStep(c, lastPitched ? &*lastPitched : nullptr, step)) {
                    return fail(error, std::string("bad step '") + c + "'");
                }
                if (step.pitch == Step::Pitch::ChordTone || step.pitch == Step::Pitch::Root) {
                    lastPitched = step;
                }
                steps.push_back(step);
            }
        }
        return true;
    }

    bool section(const Tokens& t, std::string& error)
    {
        Section s;
        if (t.size() < 4 || !toInt(t[1], s.bar) || !toInt(t[2], s.bars) || s.bar < 0 || s.bars < 1) {
            return fail(error, "section needs BAR BARS PROGRESSION TRACKS");
        }
        s.progression = indexOf(score_.progressions, t[3]);
        if (s.progression < 0) {
            return fail(error, "unknown progression " + t[3]);
        }
        for (size_t i = 4; i < t.size(); ++i) {
            std::string name = t[i];
            Track track;
            // Suffixes are removed from the end in a fixed order: fade, then "+SEMITONES", then
            // "@GAIN". So "bass@40+5<" gives fade 1, transpose 5, gain 40 and part "bass".
            // "bass+5@40" fails because "5@40" is not an integer.
            if (name.back() == '<' || name.back() == '>') {
                track.fade = name.back() == '<' ? 1 : -1;
                name.pop_back();
            }
            const size_t up = name.find('+');
            if (up != std::string::npos) {
                if (!toInt(name.substr(up + 1), track.transpose) || track.transpose < 0 ||
                    track.transpose > kOctave) {
                    return fail(error, "bad transposition in " + t[i]);
                }
                name.resize(up);
            }
            const size_t at = name.find('@');
            if (at != std::string::npos) {
                if (!toInt(name.substr(at + 1), track.gain) || track.gain < 0 || track.gain > 64) {
                    return fail(error, "bad gain in " + t[i]);
                }
                name.resize(at);
            }
            track.part = indexOf(score_.parts, name);
            if (track.part < 0) {
                return fail(error, "unknown part " + name);
            }
            s.tracks.push_back(track);
        }
        score_.sections.push_back(s);
        return true;
    }

    Score& score_;
    Block block_ = Block::None;
};

} // namespace

bool readScore(std::string_view text, Score& score, std::string& error)
{
    // The score is cleared first, so nothing remains from an earlier call. On failure it holds
    // whatever was read before the bad line.
    score = Score{};
    Reader reader(score);
    int number = 0;
    size_t start = 0;
    // The test uses <= so a last line without a newline is still read. A trailing newline yields
    // one empty line, which is skipped.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // The comment is removed before the indentation check, so a line holding only an indented
        // comment is skipped.
        line = line.substr(0, commentStart(line));
        const Tokens tokens = split(line);
        if (tokens.empty()) {
            continue;
        }
        // Only the line's first character decides indentation: a space or a tab.
        const bool indented = line[0] == ' ' || line[0] == '\t';
        if (!reader.line(tokens, indented, error)) {
            // number counts from 1, including blank lines.
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    // These checks run after all lines because riff and line parts only gain their steps on later
    // lines.
    for (const Part& part : score.parts) {
        if (part.lines.empty() ||
            std::any_of(part.lines.begin(), part.lines.end(), [](const PartLine& l) { return l.steps.empty(); })) {
            error = "part " + part.name + " has no steps";
            return false;
        }
        for (const PartLine& line : part.lines) {
            // Each PartLine is checked on its own, so every line of a part must fill whole bars of
            // kRowsPerBar rows.
            if (line.steps.size() % kRowsPerBar != 0) {
                error = "part " + part.name + " has " + std::to_string(line.steps.size()) +
                        " steps on a line, not whole bars of " + std::to_string(kRowsPerBar);
                return false;
            }
        }
    }
    if (score.lengthBars <= 0 || score.channels.empty() || score.instruments.empty() || score.sections.empty()) {
        error = "the score needs a length, channels, instruments and sections";
        return false;
    }
    return true;
}

} // namespace tovnik::soundtrack
