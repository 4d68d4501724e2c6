// tovnik-sync-live: the show as it runs live (system millisecond clock, real-time audio output:
// the default device, or the null output where there is none), recording for every frame when it
// was drawn against the moment the music started, what the frame looked like and what the music
// levels were. Offscreen unless SDL_VIDEODRIVER says otherwise; no vsync, as offscreen has none.
//
// Usage: tovnik-sync-live [--until SECONDS] OUT.csv
// Columns: frame, show time (s), wall time since the music started (s, taken as the frame's
// parts are drawn, just before its swap), mean relative luminance of the frame (0..1, sampled on
// every fourth pixel of every fourth row), left and right music level.
#include "base/OutputFile.hpp"
#include "show/Demo.hpp"

#include <GL/gl.h>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kEvery = 4;

double linear(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double meanLuminance(std::vector<uint8_t>& pixels, const std::vector<double>& toLinear)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < kHeight; y += kEvery) {
        for (int x = 0; x < kWidth; x += kEvery) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
            sum += 0.2126 * toLinear[p[0]] + 0.7152 * toLinear[p[1]] + 0.0722 * toLinear[p[2]];
            ++count;
        }
    }
    return sum / count;
}

} // namespace

int main(int argc, char** argv)
{
    double until = tovnik::Demo::kShowEndTime;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
            until = std::atof(argv[++i]);
        } else {
            outPath = argv[i];
        }
    }
    if (outPath == nullptr) {
        std::fprintf(stderr, "usage: tovnik-sync-live [--until SECONDS] OUT.csv\n");
        return 2;
    }
    tovnik::OutputFile out;
    std::string reason;
    if (!out.open(outPath, reason)) {
        std::fprintf(stderr, "tovnik-sync-live: cannot write %s: %s\n", outPath, reason.c_str());
        return 1;
    }
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    out.print("frame,show_time,wall_s,luminance,level_left,level_right\n");

    std::vector<double> toLinear(256);
    for (int b = 0; b < 256; ++b) {
        toLinear[b] = linear(b);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    using Clock = std::chrono::steady_clock;
    Clock::time_point musicStarted;

    int status = 1;
    {
        tovnik::DemoOptions options;
        options.fullscreen = false;
        options.vsync = false;
        options.frameDrawn = [&](const tovnik::Demo& demo) {
            const double wall = std::chrono::duration<double>(Clock::now() - musicStarted).count();
            out.print("%u,%.6f,%.6f,%.5f,%d,%d\n", demo.framesDrawn() - 1, demo.showTime(), wall,
                      meanLuminance(pixels, toLinear), demo.frame().levelLeft, demo.frame().levelRight);
            return demo.showTime() < until;
        };
        tovnik::Demo demo(std::move(options));
        if (demo.init()) {
            musicStarted = Clock::now(); // init ends by starting the music and the frame clock
            demo.run();
            status = 0;
        }
    }
    SDL_Quit();
    if (status == 0 && !out.commit(reason)) {
        std::fprintf(stderr, "tovnik-sync-live: cannot write %s: %s\n", outPath, reason.c_str());
        status = 1;
    }
    return status;
}
