// tovnik-capture: the show, offscreen, on a driven clock. Each frame advances the millisecond
// clock by 1000 / fps, so every run of the same command gives the same frames.
#include "show/Demo.hpp"
#include "show/MillisecondClock.hpp"
#include "show/ShowState.hpp"
#include "show/capture/CaptureOptions.hpp"
#include "show/capture/PngWriter.hpp"

#include <SDL.h>
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class Capture {
public:
    explicit Capture(const tovnik::CaptureOptions& options) : options_(options) {}

    bool openStats()
    {
        if (options_.statsPath.empty()) {
            return true;
        }
        stats_.reset(std::fopen(options_.statsPath.c_str(), "w"));
        if (!stats_) {
            std::fprintf(stderr, "tovnik-capture: cannot write %s\n", options_.statsPath.c_str());
            return false;
        }
        std::fprintf(stats_.get(), "frame,show_time,frame_ms,level_left,level_right\n");
        return true;
    }

    void start() { frameStart_ = Clock::now(); }

    void frameDrawn(const tovnik::Demo& demo)
    {
        glFinish();  // the frame's real cost, and no queue of unfinished frames behind it
        const auto now = Clock::now();
        const double frameMs = std::chrono::duration<double, std::milli>(now - frameStart_).count();
        frameStart_ = now;

        const unsigned int frame = demo.framesDrawn() - 1;
        if (stats_) {
            std::fprintf(stats_.get(), "%u,%.6f,%.3f,%d,%d\n", frame, demo.showTime, frameMs, tovnik::musicLevelLeft,
                         tovnik::musicLevelRight);
        }
        while (nextShot_ < options_.at.size() && demo.showTime >= options_.at[nextShot_]) {
            writeShot(options_.at[nextShot_]);
            ++nextShot_;
        }
        if (options_.until && demo.showTime >= *options_.until) {
            tovnik::quitRequested = true;
        }
        const uint64_t nextMs = (static_cast<uint64_t>(frame) + 1) * 1000 / static_cast<uint64_t>(options_.fps);
        tovnik::driveMillisecondClock(static_cast<uint32_t>(nextMs));
    }

private:
    using Clock = std::chrono::steady_clock;
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void writeShot(double seconds)
    {
        std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> topDown(bottomUp.size());
        const size_t rowBytes = static_cast<size_t>(kWidth) * 3;
        for (int row = 0; row < kHeight; ++row) {
            std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((kHeight - 1 - row) * rowBytes), rowBytes,
                        topDown.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
        }
        char name[64];
        std::snprintf(name, sizeof name, "frame_%g.png", seconds);
        const std::string path = (std::filesystem::path(options_.outDir) / name).string();
        if (!tovnik::writePng(path, kWidth, kHeight, topDown)) {
            std::fprintf(stderr, "tovnik-capture: cannot write %s\n", path.c_str());
        }
    }

    const tovnik::CaptureOptions& options_;
    std::unique_ptr<std::FILE, FileCloser> stats_;
    Clock::time_point frameStart_;
    size_t nextShot_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = tovnik::parseCaptureOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tovnik-capture: %s\n", error.c_str());
        std::fprintf(stderr, "usage: tovnik-capture [--fps N] [--until SECONDS] [--at SECONDS]... [--out DIR] "
                             "[--stats FILE.csv]\n");
        return 2;
    }
    if (!options->at.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(options->outDir, ignored);
    }
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    Capture capture(*options);
    if (!capture.openStats()) {
        return 1;
    }
    tovnik::driveMillisecondClock(0);
    int status = 1;
    {
        tovnik::DemoOptions demoOptions;
        demoOptions.fullscreen = false;
        demoOptions.vsync = false;
        demoOptions.frameDrawn = [&capture](const tovnik::Demo& demo) { capture.frameDrawn(demo); };
        tovnik::Demo demo(std::move(demoOptions));
        if (demo.init()) {
            capture.start();
            demo.run();
            status = 0;
        }
    }
    SDL_Quit();
    return status;
}
