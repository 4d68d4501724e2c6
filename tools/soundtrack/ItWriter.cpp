/*
 * Serialises an ItModule into the bytes of an Impulse Tracker module, after checking every field
 * against the limits the format can hold. write validates first. It then emits the header, the 64
 * channel pans and volumes, and the order list with its end marker. Next it reserves a table of
 * 32-bit offsets and fills that table as instruments, pattern blocks and sample data are appended.
 * Sample headers are reserved as zeros before the patterns and copied in at the end, once the file
 * offset of their PCM data is known. packPattern is used both to check packed size and to write.
 */
#include "tools/soundtrack/ItWriter.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovnik::soundtrack {

namespace {

constexpr int kMaxChannels = 64;
constexpr size_t kMaxOrders = 256;
constexpr size_t kMaxInstruments = 99;
constexpr size_t kMaxSamples = 99;
constexpr size_t kMaxPatterns = 200;
// validate rejects patterns with fewer or more rows than this range.
constexpr int kMinRows = 32;
constexpr int kMaxRows = 200;
constexpr size_t kMaxNameLength = 25;
constexpr size_t kNameField = 26;
constexpr size_t kFileNameField = 12;
constexpr size_t kMaxEnvelopeNodes = 25;
constexpr int kMaxFadeOut = 256;
// The cap is in 16-bit samples, so the byte length still fits a signed 32-bit value.
constexpr uint32_t kMaxSampleLength = 0x7fffffff / 2;
constexpr uint32_t kMaxC5Speed = 9999999;
// The packed length is written as a 16-bit field.
constexpr size_t kMaxPackedPattern = 65535;

constexpr uint16_t kTrackerVersion = 0x0214;
// Fixed record sizes; each writer pads its record with zeros up to these.
constexpr size_t kInstrumentSize = 554;
constexpr size_t kSampleHeaderSize = 80;
constexpr size_t kEnvelopeSize = 82;
constexpr int kKeyboardNotes = 120;
constexpr uint8_t kOrderEnd = 255;
// Bit 7 of a pan byte. write sets it on unused channels, and writeInstrument sets it when an
// instrument has no default pan.
constexpr uint8_t kChannelDisabled = 128;
constexpr int kCentrePan = 32;

// Header flags.
constexpr uint16_t kFlagStereo = 1 << 0;
constexpr uint16_t kFlagInstruments = 1 << 2;
constexpr uint16_t kFlagLinearSlides = 1 << 3;
// Sample flags and conversion.
constexpr uint8_t kSampleHasData = 1 << 0;
constexpr uint8_t kSample16Bit = 1 << 1;
constexpr uint8_t kSampleLoop = 1 << 4;
constexpr uint8_t kSamplePingPong = 1 << 6;
constexpr uint8_t kConvertSigned = 1 << 0;
// Envelope flags.
constexpr uint8_t kEnvelopeOn = 1 << 0;
constexpr uint8_t kEnvelopeLoop = 1 << 1;
constexpr uint8_t kEnvelopeSustain = 1 << 2;
// Pattern packing: the channel byte and the mask bits.
constexpr uint8_t kChannelHasMask = 0x80;
constexpr uint8_t kMaskNote = 1 << 0;
constexpr uint8_t kMaskInstrument = 1 << 1;
constexpr uint8_t kMaskVolume = 1 << 2;
constexpr uint8_t kMaskEffect = 1 << 3;
constexpr uint8_t kMaskLastNote = 1 << 4;
constexpr uint8_t kMaskLastInstrument = 1 << 5;
constexpr uint8_t kMaskLastVolume = 1 << 6;
constexpr uint8_t kMaskLastEffect = 1 << 7;

// Appends little-endian integers and fixed-width text to a caller's vector through a reference.
// The vector must outlive it, and write appends to the same vector both directly and through
// several Out objects.
class Out {
public:
    explicit Out(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void u8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v)
    {
        u8(v & 0xff);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    // Copies at most `field` bytes and pads with zeros. A string of exactly `field` bytes gets no
    // terminator, which is why names stop at 25 for the 26-byte fields.
    void text(const std::string& s, size_t field)
    {
        for (size_t i = 0; i < field; ++i) {
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
    }
    void zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    size_t size() const { return bytes_.size(); }
    // Overwrites four bytes already reserved; at + 4 must not pass the end.
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        }
    }

private:
    std::vector<uint8_t>& bytes_;
};

bool validName(const std::string& name)
{
    return name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

std::string validateEnvelope(const ItEnvelope& env)
{
    const int count = static_cast<int>(env.nodes.size());
    // A disabled envelope without nodes is accepted and written with a count of zero.
    if (!env.enabled && env.nodes.empty()) {
        return "";
    }
    if (env.nodes.empty() || env.nodes.size() > kMaxEnvelopeNodes) {
        return "envelope needs 1..25 nodes";
    }
    if (env.nodes.front().tick != 0) {
        return "envelope must start at tick 0";
    }
    for (size_t i = 0; i < env.nodes.size(); ++i) {
        if (!inRange(env.nodes[i].value, 0, 64) || !inRange(env.nodes[i].tick, 0, 0xffff)) {
            return "envelope node out of range";
        }
        if (i > 0 && env.nodes[i].tick <= env.nodes[i - 1].tick) {
            return "envelope ticks must increase";
        }
    }
    // Loop and sustain indices must name existing nodes even when loop or sustain is off, because
    // all four are written regardless. Example: three nodes allow 0..2, with each end not before
    // its begin.
    if (!inRange(env.loopBegin, 0, count - 1) || !inRange(env.loopEnd, env.loopBegin, count - 1) ||
        !inRange(env.sustainBegin, 0, count - 1) || !inRange(env.sustainEnd, env.sustainBegin, count - 1)) {
        return "envelope loop points out of range";
    }
    return "";
}

std::string validateCell(const ItCell& cell, size_t instrumentCount)
{
    // Besides notes 0..119, only cut, off and the empty marker pass.
    if (cell.note > kNoteMax && cell.note != kNoteCut && cell.note != kNoteOff && cell.note != kNoNote) {
        return "note out of range";
    }
    // 0 means no instrument, so 1..instrumentCount are valid.
    if (cell.instrument > instrumentCount) {
        return "cell names a missing instrument";
    }
    // Values past 212 and the undefined 125..127 are rejected.
    if (cell.volume != kNoVolume && (cell.volume > kVolumeColumnMax ||
                                     (cell.volume >= kVolumeColumnGapFirst && cell.volume < kVolumeColumnPanFirst))) {
        return "volume column out of range";
    }
    if (cell.effect > kEffectLast) {
        return "unknown effect";
    }
    return "";
}

void writeEnvelope(Out& out, const ItEnvelope& env)
{
    const size_t start = out.size();
    uint8_t flags = 0;
    flags |= env.enabled ? kEnvelopeOn : 0;
    flags |= env.loop ? kEnvelopeLoop : 0;
    flags |= env.sustain ? kEnvelopeSustain : 0;
    out.u8(flags);
    out.u8(static_cast<uint32_t>(env.nodes.size()));
    out.u8(static_cast<uint32_t>(env.loopBegin));
    out.u8(static_cast<uint32_t>(env.loopEnd));
    out.u8(static_cast<uint32_t>(env.sustainBegin));
    out.u8(static_cast<uint32_t>(env.sustainEnd));
    for (const ItEnvelopeNode& node : env.nodes) {
        out.u8(static_cast<uint32_t>(node.value));
        // Each node takes three bytes, value then tick. Example: 25 nodes give 6 + 75 = 81 bytes,
        // and one zero pads to 82.
        out.u16(static_cast<uint32_t>(node.tick));
    }
    out.zeros(kEnvelopeSize - (out.size() - start));
}

void writeInstrument(Out& out, const ItInstrument& ins)
{
    const size_t start = out.size();
    out.text("IMPI", 4);
    out.text("", kFileNameField);
    out.u8(0);
    out.u8(static_cast<uint32_t>(ins.newNoteAction));
    out.u8(0); // duplicate check type: off
    out.u8(0); // duplicate check action
    out.u16(static_cast<uint32_t>(ins.fadeOut));
    out.u8(0);  // pitch-pan separation
    out.u8(60); // pitch-pan centre (C-5)
    out.u8(static_cast<uint32_t>(ins.globalVolume));
    // No default pan writes 128 | 32 = 160, which leaves panning to the channel.
    out.u8(ins.defaultPan < 0 ? kChannelDisabled | kCentrePan : static_cast<uint32_t>(ins.defaultPan));
    out.u8(0); // random volume
    out.u8(0); // random pan
    out.u16(kTrackerVersion);
    out.u8(1); // number of samples
    out.u8(0);
    out.text(ins.name, kNameField);
    out.u8(0);       // initial filter cutoff: off
    out.u8(0);       // initial filter resonance: off
    out.u8(0);       // MIDI channel
    out.u8(0);       // MIDI program
    out.u16(0xffff); // MIDI bank: none
    // All 120 keys play their own note on the instrument's single sample, so no key is transposed
    // or remapped.
    for (int note = 0; note < kKeyboardNotes; ++note) {
        out.u8(static_cast<uint32_t>(note));
        out.u8(static_cast<uint32_t>(ins.sample));
    }
    writeEnvelope(out, ins.volumeEnvelope);
    // Panning and pitch envelopes are written disabled with no nodes.
    writeEnvelope(out, ItEnvelope{}); // panning
    writeEnvelope(out, ItEnvelope{}); // pitch
    // Pads the record to its fixed 554 bytes.
    out.zeros(kInstrumentSize - (out.size() - start));
}

void writeSampleHeader(Out& out, const ItSample& s, uint32_t dataOffset)
{
    out.text("IMPS", 4);
    out.text("", kFileNameField);
    out.u8(0);
    out.u8(static_cast<uint32_t>(s.globalVolume));
    // Every sample is marked as present and 16-bit, because only int16 PCM is written.
    uint8_t flags = kSampleHasData | kSample16Bit;
    flags |= s.loop ? kSampleLoop : 0;
    // Ping-pong is set only together with looping.
    flags |= s.loop && s.pingPong ? kSamplePingPong : 0;
    out.u8(flags);
    out.u8(static_cast<uint32_t>(s.defaultVolume));
    out.text(s.name, kNameField);
    out.u8(kConvertSigned);
    out.u8(kCentrePan); // default pan, not used (bit 7 clear)
    // Length and loop points are in samples, not bytes.
    out.u32(static_cast<uint32_t>(s.pcm.size()));
    out.u32(s.loop ? s.loopBegin : 0);
    out.u32(s.loop ? s.loopEnd : 0);
    out.u32(s.c5Speed);
    out.u32(0); // sustain loop begin
    out.u32(0); // sustain loop end
    // An absolute file offset, filled in by write once the data position is known.
    out.u32(dataOffset);
    out.u8(0); // vibrato speed
    out.u8(0); // vibrato depth
    out.u8(0); // vibrato rate
    out.u8(0); // vibrato waveform
}

} // namespace

// Returns the first problem found as a message, or an empty string when the module can be written.
std::string ItWriter::validate(const ItModule& m)
{
    if (!validName(m.title)) {
        return "title too long or not printable";
    }
    // channelPan may be shorter than channelCount; missing channels are written centred.
    if (!inRange(m.channelCount, 1, kMaxChannels) || m.channelPan.size() > static_cast<size_t>(m.channelCount)) {
        return "channel count must be 1..64";
    }
    for (int pan : m.channelPan) {
        if (!inRange(pan, 0, 64)) {
            return "channel pan out of range";
        }
    }
    if (!inRange(m.initialSpeed, 1, 255) || !inRange(m.initialTempo, 32, 255)) {
        return "speed must be 1..255 and tempo 32..255";
    }
    if (!inRange(m.globalVolume, 0, 128) || !inRange(m.mixVolume, 0, 128) || !inRange(m.separation, 0, 128)) {
        return "global volume, mix volume and separation must be 0..128";
    }
    if (!inRange(m.rowsPerBeat, 0, 255) || !inRange(m.rowsPerMeasure, 0, 255)) {
        return "row highlights out of range";
    }
    // At most 255 entries, because write appends an end marker and the list then stays within 256.
    if (m.orders.empty() || m.orders.size() >= kMaxOrders) {
        return "order list needs 1..255 entries";
    }
    if (m.patterns.empty() || m.patterns.size() > kMaxPatterns) {
        return "pattern count must be 1..200";
    }
    // Every entry must name a pattern; 254 and 255 fail because there are never more than 200
    // patterns.
    for (uint8_t order : m.orders) {
        if (order >= m.patterns.size()) {
            return "order names a missing pattern";
        }
    }
    if (m.instruments.size() > kMaxInstruments || m.samples.size() > kMaxSamples) {
        return "at most 99 instruments and 99 samples";
    }
    for (const ItInstrument& ins : m.instruments) {
        if (!validName(ins.name)) {
            return "instrument name too long or not printable";
        }
        if (!inRange(ins.sample, 1, static_cast<int>(m.samples.size()))) {
            return "instrument names a missing sample";
        }
        if (!inRange(ins.newNoteAction, 0, 3) || !inRange(ins.fadeOut, 0, kMaxFadeOut) ||
            !inRange(ins.globalVolume, 0, 128) || !inRange(ins.defaultPan, -1, 64)) {
            return "instrument field out of range";
        }
        if (std::string e = validateEnvelope(ins.volumeEnvelope); !e.empty()) {
            return "instrument " + ins.name + ": " + e;
        }
    }
    for (const ItSample& s : m.samples) {
        if (!validName(s.name)) {
            return "sample name too long or not printable";
        }
        if (s.pcm.empty() || s.pcm.size() > kMaxSampleLength) {
            return "sample " + s.name + " is empty or too long";
        }
        if (s.c5Speed == 0 || s.c5Speed > kMaxC5Speed || !inRange(s.defaultVolume, 0, 64) ||
            !inRange(s.globalVolume, 0, 64)) {
            return "sample " + s.name + ": rate or volume out of range";
        }
        if (s.loop && (s.loopBegin >= s.loopEnd || s.loopEnd > s.pcm.size())) {
            return "sample " + s.name + ": loop outside the sample";
        }
    }
    for (const ItPattern& p : m.patterns) {
        if (!inRange(p.rows, kMinRows, kMaxRows)) {
            return "pattern rows must be 32..200";
        }
        // Cells must be exactly rows × channelCount, since at() indexes without bounds checks.
        if (p.cells.size() != static_cast<size_t>(p.rows * m.channelCount)) {
            return "pattern cell count does not match rows × channels";
        }
        for (const ItCell& cell : p.cells) {
            if (std::string e = validateCell(cell, m.instruments.size()); !e.empty()) {
                return e;
            }
        }
        // Packs each pattern here, and write packs it again.
        if (packPattern(p, m.channelCount).size() > kMaxPackedPattern) {
            return "packed pattern too large";
        }
    }
    return "";
}

// Packs one row at a time. Each non-empty cell writes a channel byte, an optional mask and only
// the values that differ from that channel's last written ones; each row ends with a zero byte.
std::vector<uint8_t> ItWriter::packPattern(const ItPattern& pattern, int channelCount)
{
    struct Last {
        uint8_t mask = 0;
        bool maskValid = false;
        ItCell cell;
        bool noteValid = false, instrumentValid = false, volumeValid = false, effectValid = false;
    };
    // Memory starts empty for each pattern and is sized to 64 channels, so channelCount must not
    // exceed 64, as validate ensures.
    std::array<Last, kMaxChannels> last{};
    std::vector<uint8_t> bytes;
    Out out(bytes);
    for (int row = 0; row < pattern.rows; ++row) {
        for (int ch = 0; ch < channelCount; ++ch) {
            const ItCell& cell = pattern.at(row, ch, channelCount);
            // Empty cells write nothing at all.
            if (cell.empty()) {
                continue;
            }
            Last& l = last[static_cast<size_t>(ch)];
            uint8_t mask = 0;
            if (cell.note != kNoNote) {
                // A value equal to the channel's last written one sets the "last" bit and costs no
                // byte. Example: C-5 on two rows of one channel writes the note byte once.
                mask |= l.noteValid && l.cell.note == cell.note ? kMaskLastNote : kMaskNote;
            }
            if (cell.instrument != 0) {
                mask |=
                    l.instrumentValid && l.cell.instrument == cell.instrument ? kMaskLastInstrument : kMaskInstrument;
            }
            if (cell.volume != kNoVolume) {
                mask |= l.volumeValid && l.cell.volume == cell.volume ? kMaskLastVolume : kMaskVolume;
            }
            if (cell.effect != kEffectNone) {
                // The effect and its parameter count as one value, so both must match.
                const bool same = l.effectValid && l.cell.effect == cell.effect && l.cell.param == cell.param;
                mask |= same ? kMaskLastEffect : kMaskEffect;
            }
            // When the mask repeats, the channel byte lacks bit 7 and the mask byte is left out.
            // Example: channel 3 with a new mask writes 0x83 and then the mask.
            const bool repeatMask = l.maskValid && l.mask == mask;
            out.u8(static_cast<uint32_t>((ch + 1) | (repeatMask ? 0 : kChannelHasMask)));
            if (!repeatMask) {
                out.u8(mask);
            }
            // Memory is updated only for values written out; "last" bits already match it.
            if (mask & kMaskNote) {
                out.u8(cell.note);
                l.cell.note = cell.note;
                l.noteValid = true;
            }
            if (mask & kMaskInstrument) {
                out.u8(cell.instrument);
                l.cell.instrument = cell.instrument;
                l.instrumentValid = true;
            }
            if (mask & kMaskVolume) {
                out.u8(cell.volume);
                l.cell.volume = cell.volume;
                l.volumeValid = true;
            }
            if (mask & kMaskEffect) {
                out.u8(cell.effect);
                out.u8(cell.param);
                l.cell.effect = cell.effect;
                l.cell.param = cell.param;
                l.effectValid = true;
            }
            l.mask = mask;
            l.maskValid = true;
        }
        // Every row ends with a zero byte, so 64 empty rows pack to 64 bytes.
        out.u8(0);
    }
    return bytes;
}

bool ItWriter::write(const ItModule& m, std::vector<uint8_t>& bytes, std::string& error)
{
    // Cleared first, so on failure bytes is empty.
    bytes.clear();
    error = validate(m);
    if (!error.empty()) {
        return false;
    }
    Out out(bytes);
    out.text("IMPM", 4);
    out.text(m.title, kNameField);
    out.u8(static_cast<uint32_t>(m.rowsPerBeat));
    out.u8(static_cast<uint32_t>(m.rowsPerMeasure));
    // The count includes the 255 end marker written after the entries.
    const size_t orderCount = m.orders.size() + 1; // with the end marker
    out.u16(static_cast<uint32_t>(orderCount));
    out.u16(static_cast<uint32_t>(m.instruments.size()));
    out.u16(static_cast<uint32_t>(m.samples.size()));
    out.u16(static_cast<uint32_t>(m.patterns.size()));
    out.u16(kTrackerVersion);
    out.u16(kTrackerVersion);
    out.u16(kFlagStereo | kFlagInstruments | kFlagLinearSlides);
    out.u16(0); // special: no message
    out.u8(static_cast<uint32_t>(m.globalVolume));
    out.u8(static_cast<uint32_t>(m.mixVolume));
    out.u8(static_cast<uint32_t>(m.initialSpeed));
    out.u8(static_cast<uint32_t>(m.initialTempo));
    out.u8(static_cast<uint32_t>(m.separation));
    out.u8(0);  // pitch wheel depth
    out.u16(0); // message length
    out.u32(0); // message offset
    out.u32(0); // reserved
    // The header always holds 64 pan bytes, whatever channelCount is.
    for (int ch = 0; ch < kMaxChannels; ++ch) {
        if (ch >= m.channelCount) {
            out.u8(kChannelDisabled | kCentrePan);
        } else {
            out.u8(static_cast<uint32_t>(
                static_cast<size_t>(ch) < m.channelPan.size() ? m.channelPan[static_cast<size_t>(ch)] : kCentrePan));
        }
    }
    for (int ch = 0; ch < kMaxChannels; ++ch) {
        out.u8(64);
    }
    for (uint8_t order : m.orders) {
        out.u8(order);
    }
    out.u8(kOrderEnd);

    // One table of offsets: instruments, then samples, then patterns, four bytes each, filled in
    // as each part is written.
    const size_t instrumentTable = out.size();
    out.zeros(4 * (m.instruments.size() + m.samples.size() + m.patterns.size()));
    const size_t sampleTable = instrumentTable + 4 * m.instruments.size();
    const size_t patternTable = sampleTable + 4 * m.samples.size();

    for (size_t i = 0; i < m.instruments.size(); ++i) {
        out.patch32(instrumentTable + 4 * i, static_cast<uint32_t>(out.size()));
        writeInstrument(out, m.instruments[i]);
    }
    // Sample headers first, then patterns, then the sample data the headers point to.
    const size_t sampleHeaders = out.size();
    out.zeros(kSampleHeaderSize * m.samples.size());
    for (size_t i = 0; i < m.patterns.size(); ++i) {
        const ItPattern& p = m.patterns[i];
        // Each pattern block is packed length, row count and four zero bytes, then the packed
        // data.
        out.patch32(patternTable + 4 * i, static_cast<uint32_t>(out.size()));
        const std::vector<uint8_t> packed = packPattern(p, m.channelCount);
        out.u16(static_cast<uint32_t>(packed.size()));
        out.u16(static_cast<uint32_t>(p.rows));
        out.u32(0);
        // Appended to the vector directly; out.size() sees it, since both share bytes.
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    for (size_t i = 0; i < m.samples.size(); ++i) {
        const ItSample& s = m.samples[i];
        std::vector<uint8_t> header;
        Out headerOut(header);
        // The header is built apart with the offset where this sample's data will start, then
        // copied over its reserved zeros.
        writeSampleHeader(headerOut, s, static_cast<uint32_t>(out.size()));
        std::copy(header.begin(), header.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(sampleHeaders + kSampleHeaderSize * i));
        out.patch32(sampleTable + 4 * i, static_cast<uint32_t>(sampleHeaders + kSampleHeaderSize * i));
        for (int16_t v : s.pcm) {
            // Samples are written as 16-bit two's complement, low byte first, matching the
            // signed-conversion flag.
            out.u16(static_cast<uint16_t>(v));
        }
    }
    return true;
}

} // namespace tovnik::soundtrack
