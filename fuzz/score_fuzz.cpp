// Arbitrary text through the score reader: it must never crash, a refusal must say why, and a score
// it accepts must refer only to instruments, channels, chords, progressions and parts it declares,
// so that arranging a small one stays inside them.
#include "tools/soundtrack/Arranger.hpp"
#include "tools/soundtrack/Score.hpp"

#include <cstdlib>
#include <string>

namespace {

using namespace tovnik::soundtrack;

bool within(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

bool referencesHold(const Score& score)
{
    for (const Progression& progression : score.progressions) {
        for (const int chord : progression.chords) {
            if (!within(chord, score.chords.size())) {
                return false;
            }
        }
    }
    for (const Part& part : score.parts) {
        for (const PartLine& line : part.lines) {
            if (!within(line.channel, score.channels.size()) || !within(line.instrument, score.instruments.size())) {
                return false;
            }
        }
    }
    for (const Section& section : score.sections) {
        if (!within(section.progression, score.progressions.size())) {
            return false;
        }
        for (const Track& track : section.tracks) {
            if (!within(track.part, score.parts.size())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Score score;
    std::string error;
    if (!readScore(text, score, error)) {
        if (error.empty()) {
            std::abort(); // every refusal says why
        }
        return 0;
    }
    if (!referencesHold(score)) {
        std::abort();
    }
    // Synthesis dominates arranging; a short score with few voices keeps a run fast.
    constexpr int kMaxBars = 8;
    constexpr size_t kMaxInstruments = 3;
    if (score.lengthBars <= kMaxBars && score.instruments.size() <= kMaxInstruments) {
        ItModule module;
        Arranger::arrange(score, module, error);
    }
    return 0;
}
