#pragma once
// An Impulse Tracker 2.14 module in memory, as the soundtrack tool builds it before writing:
// instrument mode, one sample per instrument, volume envelopes, 16-bit mono samples.
// Volumes run 0..64 (global 0..128), pans 0..64 (32 = centre), envelope ticks count player ticks.
#include <cstdint>
#include <string>
#include <vector>

namespace tovnik::soundtrack {

// Note column values: 0..119 are C-0..B-9; the rest are the player's special notes.
constexpr uint8_t kNoteMax = 119;
constexpr uint8_t kNoteCut = 254;
constexpr uint8_t kNoteOff = 255;
constexpr uint8_t kNoNote = 253; // empty cell (written as nothing)
// Volume column: 0..64 set volume, 65..212 the documented slide/pan/porta ranges.
constexpr uint8_t kNoVolume = 255;
constexpr uint8_t kVolumeColumnMax = 212;
constexpr uint8_t kVolumeColumnPanFirst = 128;
constexpr uint8_t kVolumeColumnPanLast = 192;
constexpr uint8_t kVolumeColumnGapFirst = 125; // 125..127 are undefined

// Effect letters, numbered A = 1 .. Z = 26.
enum ItEffect : uint8_t {
    kEffectNone = 0,
    kEffectSpeed = 1,          // Axx
    kEffectPatternBreak = 3,   // Cxx
    kEffectVolumeSlide = 4,    // Dxy
    kEffectPortaDown = 5,      // Exx
    kEffectPortaUp = 6,        // Fxx
    kEffectTonePorta = 7,      // Gxx
    kEffectVibrato = 8,        // Hxy
    kEffectArpeggio = 10,      // Jxy
    kEffectChannelVolume = 13, // Mxx
    kEffectSampleOffset = 15,  // Oxx
    kEffectRetrigger = 17,     // Qxy
    kEffectSpecial = 19,       // Sxy
    kEffectTempo = 20,         // Txx
    kEffectGlobalVolume = 22,  // Vxx
    kEffectPanning = 24,       // Xxx
    kEffectLast = 26,
};

struct ItCell {
    uint8_t note = kNoNote;
    uint8_t instrument = 0; // 0 = none, else 1-based
    uint8_t volume = kNoVolume;
    uint8_t effect = kEffectNone;
    uint8_t param = 0;

    bool empty() const { return note == kNoNote && instrument == 0 && volume == kNoVolume && effect == kEffectNone; }
    bool operator==(const ItCell&) const = default;
};

struct ItPattern {
    int rows = 0;
    std::vector<ItCell> cells; // rows × the module's channelCount, row after row

    ItPattern() = default;
    ItPattern(int rowCount, int channelCount) : rows(rowCount), cells(static_cast<size_t>(rowCount * channelCount)) {}
    ItCell& at(int row, int channel, int channelCount)
    {
        return cells[static_cast<size_t>(row * channelCount + channel)];
    }
    const ItCell& at(int row, int channel, int channelCount) const
    {
        return cells[static_cast<size_t>(row * channelCount + channel)];
    }
};

struct ItEnvelopeNode {
    int tick = 0;  // 0..65535, strictly increasing, the first at 0
    int value = 0; // 0..64 for volume
};

struct ItEnvelope {
    bool enabled = false;
    bool loop = false;
    bool sustain = false;
    int loopBegin = 0, loopEnd = 0;       // node indices
    int sustainBegin = 0, sustainEnd = 0; // node indices
    std::vector<ItEnvelopeNode> nodes;    // up to 25
};

struct ItSample {
    std::string name; // up to 25 printable characters
    std::vector<int16_t> pcm;
    uint32_t c5Speed = 44100; // playback rate of note C-5
    int defaultVolume = 64;
    int globalVolume = 64;
    bool loop = false;
    bool pingPong = false;
    uint32_t loopBegin = 0, loopEnd = 0; // in samples, begin < end <= length
};

struct ItInstrument {
    std::string name;
    int sample = 1;        // 1-based; every note plays this sample at its own pitch
    int newNoteAction = 0; // 0 cut, 1 continue, 2 note off, 3 note fade
    int fadeOut = 0;       // 0..256; a fading note falls silent after 2048 / fadeOut ticks
    int globalVolume = 128;
    int defaultPan = -1; // 0..64, or -1 for none
    ItEnvelope volumeEnvelope;
};

struct ItModule {
    std::string title;
    int channelCount = 4;
    int initialSpeed = 6;
    int initialTempo = 125;
    int globalVolume = 128;
    int mixVolume = 48;
    int separation = 128;
    int rowsPerBeat = 4;
    int rowsPerMeasure = 16;
    std::vector<int> channelPan; // per channel 0..64; missing entries are centred
    std::vector<uint8_t> orders; // pattern indices
    std::vector<ItInstrument> instruments;
    std::vector<ItSample> samples;
    std::vector<ItPattern> patterns;
};

} // namespace tovnik::soundtrack
