// tovnik-capture: the show, offscreen, on a driven clock. Each frame advances the millisecond
// clock by 1000 / fps, and the music plays through the offline output, which gets exactly the
// samples of each frame, so every run of the same command gives the same frames, sound and levels.
#include "base/OutputFile.hpp"
#include "base/Trace.hpp"
#include "music/MusicPlayer.hpp"
#include "show/Demo.hpp"
#include "show/MillisecondClock.hpp"
#include "show/capture/CaptureDisplay.hpp"
#include "show/capture/CaptureOptions.hpp"
#include "show/capture/EncoderFeed.hpp"
#include "show/capture/FrameReadback.hpp"
#include "show/capture/PngWriter.hpp"
#include "show/capture/VideoEncoder.hpp"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kMusicFrequency = 44100; // the rate the show opens its music with
constexpr int kProgressWidth = 40;

class Capture {
public:
    // Progress and the capture's own messages go to `console`.
    Capture(const tovnik::CaptureOptions& options, std::FILE* console) : options_(options), console_(console) {}

    bool openStats()
    {
        if (options_.statsPath.empty()) {
            return true;
        }
        std::string reason;
        if (!stats_.open(options_.statsPath, reason)) {
            std::fprintf(console_, "tovnik-capture: cannot write %s: %s\n", options_.statsPath.c_str(), reason.c_str());
            return false;
        }
        stats_.print("frame,show_time,frame_ms,level_left,level_right\n");
        return true;
    }

    bool openVideo()
    {
        if (options_.videoPath.empty()) {
            return true;
        }
        std::string reason;
        if (!videoFile_.open(options_.videoPath, reason)) {
            std::fprintf(console_, "tovnik-capture: cannot write %s: %s\n", options_.videoPath.c_str(), reason.c_str());
            return false;
        }
        video_ = std::make_unique<tovnik::VideoEncoder>();
        switch (video_->open(videoFile_.writtenPath().string(), options_.width, options_.height, options_.fps,
                             kMusicFrequency)) {
        case tovnik::EncoderStart::Started: break;
        case tovnik::EncoderStart::NotFound:
            std::fprintf(console_, "tovnik-capture: --video needs ffmpeg, and there is none on the PATH\n");
            return false;
        case tovnik::EncoderStart::Failed:
            std::fprintf(console_, "tovnik-capture: cannot start ffmpeg\n");
            return false;
        }
        return true;
    }

    // The show is ready to draw its first frame, and its GL context is current.
    void start()
    {
        const size_t maxSampleFrames = static_cast<size_t>(kMusicFrequency / options_.fps) + 1;
        samples_.resize(maxSampleFrames * 2);
        if (video_) {
            readback_ = std::make_unique<tovnik::FrameReadback>(options_.width, options_.height);
            feed_ = std::make_unique<tovnik::EncoderFeed>(*video_, readback_->frameBytes());
        }
        frameStart_ = Clock::now();
    }

    // The show has drawn its last frame, and its GL context is still current: the frame whose
    // picture is still being read goes to the encoder, and the read-back lets go of its buffers.
    void showEnded()
    {
        if (pending_ != nullptr && !videoFailed_) {
            sendPending();
        }
        pending_ = nullptr;
        readback_.reset();
    }

    // Ends the outputs of a capture whose show ran (showRan) or could not start. The video and the
    // statistics stay only when the show ran and every output was written whole; otherwise neither
    // is left behind, and the reason has been said. False when the capture failed.
    bool finish(bool showRan)
    {
        bool whole = showRan && !shotFailed_;
        if (video_) {
            std::fprintf(console_, "\n");
            // The sound ends first: were ffmpeg to stop taking pictures, it would wait for the end of
            // the sound before it quits, and the pictures still queued would wait for it.
            video_->endAudio();
            const bool fed = !feed_ || feed_->finish();
            if (!video_->close() || !fed || videoFailed_) {
                std::fprintf(console_, "tovnik-capture: ffmpeg could not write %s\n", options_.videoPath.c_str());
                whole = false;
            }
            std::string reason;
            if (!whole) {
                videoFile_.discard();
            } else if (!videoFile_.commit(reason)) {
                std::fprintf(console_, "tovnik-capture: cannot write %s: %s\n", options_.videoPath.c_str(),
                             reason.c_str());
                whole = false;
            }
        }
        if (stats_.stream() != nullptr) {
            std::string reason;
            if (!whole) {
                stats_.discard();
            } else if (!stats_.commit(reason)) {
                std::fprintf(console_, "tovnik-capture: cannot write %s: %s\n", options_.statsPath.c_str(),
                             reason.c_str());
                whole = false;
            }
        }
        return whole;
    }

    // False once the capture is over: the time asked for is reached, or the video failed.
    bool frameDrawn(const tovnik::Demo& demo)
    {
        glFinish(); // the frame's real cost, and no queue of unfinished frames behind it
        const auto now = Clock::now();
        const double frameMs = std::chrono::duration<double, std::milli>(now - frameStart_).count();

        const unsigned int frame = demo.framesDrawn() - 1;
        if (stats_.stream() != nullptr) {
            stats_.print("%u,%.6f,%.3f,%d,%d\n", frame, demo.showTime(), frameMs, demo.frame().levelLeft,
                         demo.frame().levelRight);
        }
        while (nextShot_ < options_.at.size() && demo.showTime() >= options_.at[nextShot_]) {
            writeShot(options_.at[nextShot_]);
            ++nextShot_;
        }
        if (options_.until && demo.showTime() >= *options_.until) {
            goOn_ = false;
        }
        playFrameAudio(demo, frame);
        if (video_) {
            drawProgress(demo.showTime());
        }
        const uint64_t nextMs = (static_cast<uint64_t>(frame) + 1) * 1000 / static_cast<uint64_t>(options_.fps);
        tovnik::driveMillisecondClock(static_cast<uint32_t>(nextMs));
        frameStart_ = Clock::now(); // the capture's own work is no part of the next frame's time
        return goOn_;
    }

private:
    using Clock = std::chrono::steady_clock;

    // The samples heard while frame `frame` is on screen: from frame / fps to (frame + 1) / fps.
    void playFrameAudio(const tovnik::Demo& demo, unsigned int frame)
    {
        const auto sampleAt = [this](uint64_t f) { return f * kMusicFrequency / static_cast<uint64_t>(options_.fps); };
        const size_t count = static_cast<size_t>(sampleAt(frame + 1ull) - sampleAt(frame));
        demo.music().audio().pull(samples_.data(), count);
        if (!video_ || videoFailed_) {
            return;
        }
        // The sound goes out at once; this frame's picture is read while the next one is drawn, and
        // goes to the encoder as the next one is read.
        if (pending_ != nullptr) {
            sendPending();
        }
        if (feed_->failed() || !video_->writeAudio(samples_.data(), count)) {
            videoFailed_ = true;
            goOn_ = false;
            return;
        }
        pending_ = &feed_->take();
        readback_->start();
    }

    void sendPending()
    {
        if (readback_->collect(pending_->data())) {
            feed_->send(*pending_);
        } else {
            videoFailed_ = true;
            goOn_ = false;
        }
        pending_ = nullptr;
    }

    void drawProgress(float showTime)
    {
        const double end = options_.until ? *options_.until : tovnik::Demo::kShowEndTime;
        const double span = end - options_.from;
        const double fraction = span > 0.0 ? std::clamp((showTime - options_.from) / span, 0.0, 1.0) : 1.0;
        const int permille = static_cast<int>(fraction * 1000.0);
        if (permille == shownPermille_) {
            return;
        }
        shownPermille_ = permille;
        const int filled = permille * kProgressWidth / 1000;
        const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                                std::string(static_cast<size_t>(kProgressWidth - filled), '.');
        std::fprintf(console_, "\r[%s] %5.1f%%  %6.1f / %.1f s", bar.c_str(), permille / 10.0,
                     static_cast<double>(showTime), end);
        std::fflush(console_);
    }

    void writeShot(double seconds)
    {
        std::vector<uint8_t> bottomUp(static_cast<size_t>(options_.width) * options_.height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, options_.width, options_.height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> topDown(bottomUp.size());
        const size_t rowBytes = static_cast<size_t>(options_.width) * 3;
        for (int row = 0; row < options_.height; ++row) {
            std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((options_.height - 1 - row) * rowBytes),
                        rowBytes, topDown.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
        }
        char name[64];
        std::snprintf(name, sizeof name, "frame_%g.png", seconds);
        const std::string path = (std::filesystem::path(options_.outDir) / name).string();
        if (!tovnik::writePng(path, options_.width, options_.height, topDown)) {
            std::fprintf(console_, "tovnik-capture: cannot write %s\n", path.c_str());
            shotFailed_ = true;
            goOn_ = false;
        }
    }

    const tovnik::CaptureOptions& options_;
    std::FILE* console_;
    tovnik::OutputFile stats_; // taking its name only when the capture ends whole
    Clock::time_point frameStart_;
    size_t nextShot_ = 0;
    std::vector<int16_t> samples_;
    tovnik::OutputFile videoFile_; // ffmpeg writes it by name
    std::unique_ptr<tovnik::VideoEncoder> video_;
    std::unique_ptr<tovnik::FrameReadback> readback_;
    std::unique_ptr<tovnik::EncoderFeed> feed_;
    std::vector<uint8_t>* pending_ = nullptr; // the buffer for the picture still being read
    bool videoFailed_ = false;
    bool shotFailed_ = false;
    bool goOn_ = true;
    int shownPermille_ = -1;
};

// The show's trace lines (standard output and standard error) go into a log file while it lives,
// and the capture's own messages to the terminal's standard error. The log can be read as it grows,
// and stays with what was written when the capture fails.
class TraceLog {
public:
    // False with the reason when the file cannot be begun.
    bool open(const std::string& path, std::string& reason)
    {
        if (!file_.open(path, reason, tovnik::OutputFile::Appears::AsWritten)) {
            return false;
        }
        savedOutput_ = dup(STDOUT_FILENO);
        const int terminal = dup(STDERR_FILENO);
        console_ = terminal >= 0 ? fdopen(terminal, "w") : nullptr;
        if (savedOutput_ < 0 || console_ == nullptr) {
            reason = std::strerror(errno);
            return false;
        }
        std::fflush(stdout);
        dup2(fileno(file_.stream()), STDOUT_FILENO);
        dup2(fileno(file_.stream()), STDERR_FILENO);
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        return true;
    }
    std::FILE* console() const { return console_; }
    // Gives standard output and standard error back and closes the file; false with the reason when
    // it cannot.
    bool close(std::string& reason)
    {
        std::fflush(stdout);
        dup2(savedOutput_, STDOUT_FILENO);
        dup2(fileno(console_), STDERR_FILENO);
        return file_.commit(reason);
    }

private:
    tovnik::OutputFile file_;
    int savedOutput_ = -1;
    std::FILE* console_ = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("usage: tovnik-capture [--size WxH] [--fps N] [--from SECONDS] [--until SECONDS] "
                    "[--at SECONDS]... [--out DIR] [--stats FILE.csv] [--video FILE.mp4] [--log FILE]\n");
        return 0;
    }
    std::string error;
    const auto options = tovnik::parseCaptureOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tovnik-capture: %s (--help lists the options)\n", error.c_str());
        return 2;
    }
    const double end = options->until ? *options->until : tovnik::Demo::kShowEndTime;
    for (const double at : options->at) {
        if (at > end) {
            std::fprintf(
                stderr,
                "tovnik-capture: warning: --at %g lies after the capture's end (%g s); no picture is taken for it\n",
                at, end);
        }
    }
    if (!options->at.empty()) {
        std::error_code failure;
        std::filesystem::create_directories(options->outDir, failure);
        if (failure || !std::filesystem::is_directory(options->outDir)) {
            std::fprintf(stderr, "tovnik-capture: cannot write pictures into %s: %s\n", options->outDir.c_str(),
                         failure ? failure.message().c_str() : "not a folder");
            return 1;
        }
    }
    tovnik::chooseCaptureVideoDriver();

    std::FILE* console = stderr;
    TraceLog log;
    if (!options->logPath.empty()) {
        std::string reason;
        if (!log.open(options->logPath, reason)) {
            std::fprintf(stderr, "tovnik-capture: cannot write %s: %s\n", options->logPath.c_str(), reason.c_str());
            return 1;
        }
        console = log.console();
    }
    tovnik::sayLostTraceLines(false); // said below, once, in the capture's own words
    Capture capture(*options, console);
    if (!capture.openStats() || !capture.openVideo()) {
        return 1;
    }
    tovnik::driveMillisecondClock(0);
    bool showRan = false;
    {
        tovnik::DemoOptions demoOptions;
        demoOptions.fullscreen = false;
        demoOptions.vsync = false;
        demoOptions.offlineAudio = true;
        demoOptions.width = options->width;
        demoOptions.height = options->height;
        demoOptions.from = static_cast<float>(options->from);
        demoOptions.frameDrawn = [&capture](const tovnik::Demo& demo) { return capture.frameDrawn(demo); };
        tovnik::Demo demo(std::move(demoOptions));
        if (demo.init()) {
            capture.start();
            demo.run();
            capture.showEnded();
            showRan = true;
        } else if (console != stderr) {
            std::fprintf(console, "tovnik-capture: the show could not start; its messages are in %s\n",
                         options->logPath.c_str());
        }
    }
    bool whole = capture.finish(showRan);
    SDL_Quit();
    const std::string traceOutput = options->logPath.empty() ? "standard output" : options->logPath;
    std::string reason;
    if (!tovnik::traceLinesKept(reason)) {
        std::fprintf(console, "tovnik-capture: trace lines were lost: cannot write %s: %s\n", traceOutput.c_str(),
                     reason.c_str());
        whole = false;
    }
    if (!options->logPath.empty() && !log.close(reason)) {
        std::fprintf(console, "tovnik-capture: cannot write %s: %s\n", options->logPath.c_str(), reason.c_str());
        whole = false;
    }
    return whole ? 0 : 1;
}
