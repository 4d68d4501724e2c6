// tovnik-music-check MODULE: renders the module with libopenmpt at 44.1 kHz stereo (no dither)
// and prints its figures: duration, peak, where the cue bars begin, when the sound ends, and per
// section of the show the RMS level and the share of 20-ms frames whose left level (the peak of
// the frame scaled 0..128, 32767 -> 128) lies above 30.
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFrame = kRate / 50; // 20 ms
constexpr int kLevelThreshold = 30;
constexpr double kFullScale = 32767;
constexpr int kSilence = 32;  // -60 dBFS
constexpr size_t kChunk = 32; // render granularity for the bar timing
constexpr int kRowsPerBar = 16;
constexpr int kBarsPerPattern = 4;
constexpr double kSectionBounds[] = {0, 26, 50, 69, 93, 125, 136, 150, 175, 200, 230, 236, 244, 300, 322.5};
constexpr const char* kSectionNames[] = {"dawn", "build",   "pulse", "peak",  "words",  "build-up", "break",
                                         "drop", "melodic", "heavy", "riser", "glitch", "groove",   "finale"};
constexpr int kCueBars[] = {25, 68, 75, 118, 150};

int level(int peak) { return peak * 128 / 32767; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovnik-music-check MODULE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    openmpt::module mod(bytes);
    mod.ctl_set_integer("dither", 0);
    std::printf("duration %.3f s (libopenmpt)\n", mod.get_duration_seconds());

    std::vector<int16_t> left, right;
    std::vector<int16_t> buffer(2 * kChunk);
    std::vector<long> cueSample(std::size(kCueBars), -1);
    for (;;) {
        const size_t n = mod.read_interleaved_stereo(kRate, kChunk, buffer.data());
        if (n == 0) {
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            left.push_back(buffer[2 * i]);
            right.push_back(buffer[2 * i + 1]);
        }
        const int bar = mod.get_current_order() * kBarsPerPattern + mod.get_current_row() / kRowsPerBar;
        for (size_t c = 0; c < std::size(kCueBars); ++c) {
            if (cueSample[c] < 0 && bar == kCueBars[c]) {
                cueSample[c] = static_cast<long>(left.size()) - static_cast<long>(n);
            }
        }
    }
    const size_t total = left.size();
    int peak = 0;
    size_t lastSound = 0;
    for (size_t i = 0; i < total; ++i) {
        const int m = std::max(std::abs(left[i]), std::abs(right[i]));
        peak = std::max(peak, m);
        if (m > kSilence) {
            lastSound = i;
        }
    }
    std::printf("rendered %.3f s, peak %d (%.2f dBFS), sound ends at %.3f s\n", static_cast<double>(total) / kRate,
                peak, 20 * std::log10(peak / kFullScale), static_cast<double>(lastSound) / kRate);
    for (size_t c = 0; c < std::size(kCueBars); ++c) {
        const double at = static_cast<double>(cueSample[c]) / kRate;
        std::printf("bar %3d begins at %8.3f s (due %3d s, off %+.1f ms, within %.1f ms)\n", kCueBars[c], at,
                    2 * kCueBars[c], 1000 * (at - 2 * kCueBars[c]), 1000.0 * kChunk / kRate);
    }
    std::printf("%-9s %7s %7s %7s %9s\n", "section", "from", "to", "RMS dB", "left>30 %");
    for (size_t s = 0; s + 1 < std::size(kSectionBounds); ++s) {
        const size_t from = static_cast<size_t>(kSectionBounds[s] * kRate);
        const size_t to = std::min(total, static_cast<size_t>(kSectionBounds[s + 1] * kRate));
        double energy = 0;
        int frames = 0, loud = 0;
        for (size_t f = from; f + kFrame <= to; f += kFrame) {
            int framePeak = 0;
            for (size_t i = f; i < f + kFrame; ++i) {
                framePeak = std::max(framePeak, std::abs(static_cast<int>(left[i])));
                energy += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
            }
            ++frames;
            loud += level(framePeak) > kLevelThreshold ? 1 : 0;
        }
        const double rms = std::sqrt(energy / std::max(1, 2 * frames * kFrame)) / kFullScale;
        std::printf("%-9s %7.1f %7.1f %7.1f %9.1f\n", kSectionNames[s], kSectionBounds[s], kSectionBounds[s + 1],
                    rms > 0 ? 20 * std::log10(rms) : -999.0, frames ? 100.0 * loud / frames : 0.0);
    }
    return 0;
}
