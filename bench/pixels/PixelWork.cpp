// tovnik-pixel-work: the show offscreen on the capture's driven clock (the same frames, music and
// random sequence as tovnik-capture at the same size and rate), measuring the pixel work.
//
// usage: tovnik-pixel-work [--size WxH] [--fps N] [--from S] [--until S] MODE
// MODE is one of
//   --fragments        fragments drawn per picture pixel, counted by occlusion queries: for every part
//                      (and the overlay that begins some frames) its mean over the frames it drew, and
//                      for every 10-second span of the show the whole frame's mean and largest;
//   --times            time per frame in ms (the parts drawn and finished, as the capture counts it):
//                      the median and worst of every 10-second span, and the worst one-second window
//                      in frames a second;
//   --hashes FILE      the CRC-32 of every frame's pixels, one line per frame: frame, show time, CRC.
// Only one mode a run: the queries and the read-back would be counted in the times. The figures go
// to standard output; the show's own trace lines are dropped.
#include "music/MusicPlayer.hpp"
#include "show/Demo.hpp"
#include "show/MillisecondClock.hpp"
#include "show/ShowParts.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kMusicFrequency = tovnik::Demo::kMusicFrequency;
constexpr int kSpanSeconds = 10;
constexpr int kClearBucket = tovnik::kPartCount; // the overlay some frames begin with

enum class Mode { None, Fragments, Times, Hashes };

struct Options {
    int width = 640;
    int height = 480;
    int fps = 30;
    double from = 0.0;
    double until = tovnik::Demo::kShowEndTime;
    Mode mode = Mode::None;
    std::string hashPath;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                return false;
            }
        } else if (word == "--fps" && hasValue) {
            options.fps = std::atoi(argv[++i]);
        } else if (word == "--from" && hasValue) {
            options.from = std::atof(argv[++i]);
        } else if (word == "--until" && hasValue) {
            options.until = std::atof(argv[++i]);
        } else if (word == "--fragments") {
            options.mode = Mode::Fragments;
        } else if (word == "--times") {
            options.mode = Mode::Times;
        } else if (word == "--hashes" && hasValue) {
            options.mode = Mode::Hashes;
            options.hashPath = argv[++i];
        } else {
            return false;
        }
    }
    return options.mode != Mode::None && options.width > 0 && options.height > 0 && options.fps > 0;
}

// The occlusion-query entry points, looked up through SDL once the context exists.
struct Queries {
    PFNGLGENQUERIESPROC gen = nullptr;
    PFNGLBEGINQUERYPROC begin = nullptr;
    PFNGLENDQUERYPROC end = nullptr;
    PFNGLGETQUERYOBJECTUIVPROC result = nullptr;

    bool load()
    {
        gen = reinterpret_cast<PFNGLGENQUERIESPROC>(SDL_GL_GetProcAddress("glGenQueries"));
        begin = reinterpret_cast<PFNGLBEGINQUERYPROC>(SDL_GL_GetProcAddress("glBeginQuery"));
        end = reinterpret_cast<PFNGLENDQUERYPROC>(SDL_GL_GetProcAddress("glEndQuery"));
        result = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
        return gen && begin && end && result;
    }
};

// Counts the fragments of each part of each frame: one query open at a time, begun as a part
// begins and ended as the next one (or the frame's end) comes.
class FragmentCounter {
public:
    bool ready() { return loaded_ || (loaded_ = queries_.load()); }

    void partBegins(const tovnik::PartRow* row)
    {
        endOpenQuery();
        if (row != nullptr) {
            beginQuery(tovnik::partIndex(row->part));
        }
    }

    // The frame's parts are drawn: collects their counts; the overlay of the next frame's start is
    // counted from here to its first part.
    void frameDrawn(double showTime, double pixels)
    {
        double frameFragments = 0.0;
        for (size_t i = 0; i < used_; ++i) {
            GLuint samples = 0;
            queries_.result(pool_[i], GL_QUERY_RESULT, &samples);
            const double perPixel = samples / pixels;
            Bucket& bucket = buckets_[static_cast<size_t>(bucketOf_[i])];
            bucket.sum += perPixel;
            bucket.frames += samples > 0 ? 1 : 0;
            bucket.most = std::max(bucket.most, perPixel);
            frameFragments += perPixel;
        }
        used_ = 0;
        Span& span = spans_[static_cast<int>(showTime) / kSpanSeconds];
        span.sum += frameFragments;
        span.frames += 1;
        span.most = std::max(span.most, frameFragments);
        beginQuery(kClearBucket);
    }

    void print(std::FILE* report) const
    {
        double showSum = 0.0;
        double showFrames = 0.0;
        for (const auto& [index, span] : spans_) {
            showSum += span.sum;
            showFrames += span.frames;
        }
        std::fprintf(report, "fragments per picture pixel, by part: frames it drew in, mean over them, largest, "
                             "share of all the show's fragments\n");
        for (size_t bucket = 0; bucket < buckets_.size(); ++bucket) {
            const Bucket& b = buckets_[bucket];
            if (b.frames == 0) {
                continue;
            }
            const char* name =
                static_cast<int>(bucket) == kClearBucket ? "frame overlay" : tovnik::showParts()[bucket].name;
            std::fprintf(report, "  %-24s %6d frames  mean %6.3f  largest %6.3f  %5.1f%%\n", name, b.frames,
                         b.sum / b.frames, b.most, 100.0 * b.sum / showSum);
        }
        std::fprintf(report, "fragments per picture pixel, whole frame, by span of show time\n");
        for (const auto& [index, span] : spans_) {
            std::fprintf(report, "  %3d-%3d s  mean %6.3f  largest %6.3f\n", index * kSpanSeconds,
                         (index + 1) * kSpanSeconds, span.sum / span.frames, span.most);
        }
        if (showFrames > 0) {
            std::fprintf(report, "  all frames: mean %.3f\n", showSum / showFrames);
        }
    }

private:
    struct Bucket {
        double sum = 0.0;
        int frames = 0;
        double most = 0.0;
    };
    struct Span {
        double sum = 0.0;
        int frames = 0;
        double most = 0.0;
    };

    void beginQuery(int bucket)
    {
        if (used_ == pool_.size()) {
            GLuint query = 0;
            queries_.gen(1, &query);
            pool_.push_back(query);
            bucketOf_.push_back(0);
        }
        bucketOf_[used_] = bucket;
        queries_.begin(GL_SAMPLES_PASSED, pool_[used_]);
        ++used_;
        open_ = true;
    }

    void endOpenQuery()
    {
        if (open_) {
            queries_.end(GL_SAMPLES_PASSED);
            open_ = false;
        }
    }

    Queries queries_;
    bool loaded_ = false;
    bool open_ = false;
    std::vector<GLuint> pool_;
    std::vector<int> bucketOf_;
    size_t used_ = 0;
    std::array<Bucket, tovnik::kPartCount + 1> buckets_{};
    std::map<int, Span> spans_;
};

// Frame times as the capture takes them: from the end of the last frame's own work to this
// frame's parts drawn and finished.
class FrameTimer {
public:
    void start() { frameStart_ = Clock::now(); }

    void frameDrawn(double showTime)
    {
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart_).count();
        frames_.push_back({showTime, ms});
    }

    void print(std::FILE* report, int fps) const
    {
        std::map<int, std::vector<double>> spans;
        for (const Frame& frame : frames_) {
            spans[static_cast<int>(frame.showTime) / kSpanSeconds].push_back(frame.ms);
        }
        std::fprintf(report, "time per frame in ms, by span of show time\n");
        std::vector<double> all;
        for (auto& [index, times] : spans) {
            all.insert(all.end(), times.begin(), times.end());
            std::fprintf(report, "  %3d-%3d s  median %7.2f  worst %7.2f\n", index * kSpanSeconds,
                         (index + 1) * kSpanSeconds, median(times), *std::max_element(times.begin(), times.end()));
        }
        if (all.empty()) {
            return;
        }
        // A window is `fps` frames in a row (one second of show); its rate is those frames over
        // the time they took.
        double worstRate = 1e9;
        double worstAt = 0.0;
        const size_t window = static_cast<size_t>(fps);
        for (size_t first = 0; first + window <= frames_.size(); ++first) {
            double ms = 0.0;
            for (size_t i = first; i < first + window; ++i) {
                ms += frames_[i].ms;
            }
            const double rate = window * 1000.0 / ms;
            if (rate < worstRate) {
                worstRate = rate;
                worstAt = frames_[first].showTime;
            }
        }
        double total = 0.0;
        for (const Frame& frame : frames_) {
            total += frame.ms;
        }
        std::fprintf(report, "  all frames: median %.2f ms, %.1f fps overall", median(all),
                     frames_.size() * 1000.0 / total);
        if (frames_.size() >= window) {
            std::fprintf(report, ", worst one-second window %.1f fps (from %.1f s)", worstRate, worstAt);
        }
        std::fprintf(report, "\n");
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Frame {
        double showTime;
        double ms;
    };

    static double median(std::vector<double> values)
    {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    }

    Clock::time_point frameStart_;
    std::vector<Frame> frames_;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: tovnik-pixel-work [--size WxH] [--fps N] [--from S] [--until S] "
                             "(--fragments | --times | --hashes FILE)\n");
        return 2;
    }
    const int reportDescriptor = dup(STDOUT_FILENO);
    std::FILE* report = reportDescriptor >= 0 ? fdopen(reportDescriptor, "w") : nullptr;
    if (report == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::fprintf(stderr, "tovnik-pixel-work: cannot set the trace lines aside\n");
        return 1;
    }
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    std::FILE* hashes = nullptr;
    if (options.mode == Mode::Hashes && (hashes = std::fopen(options.hashPath.c_str(), "w")) == nullptr) {
        std::fprintf(stderr, "tovnik-pixel-work: cannot write %s\n", options.hashPath.c_str());
        return 1;
    }

    FragmentCounter fragments;
    FrameTimer timer;
    std::vector<int16_t> samples((static_cast<size_t>(kMusicFrequency / options.fps) + 1) * 2);
    std::vector<uint8_t> pixels(static_cast<size_t>(options.width) * options.height * 3);
    const double picturePixels = static_cast<double>(options.width) * options.height;
    bool countable = true;

    tovnik::driveMillisecondClock(0);
    tovnik::DemoOptions demoOptions;
    demoOptions.fullscreen = false;
    demoOptions.vsync = false;
    demoOptions.offlineAudio = true;
    demoOptions.width = options.width;
    demoOptions.height = options.height;
    demoOptions.from = static_cast<float>(options.from);
    if (options.mode == Mode::Fragments) {
        demoOptions.partDrawing = [&](const tovnik::PartRow* row) {
            if ((countable = countable && fragments.ready())) {
                fragments.partBegins(row);
            }
        };
    }
    demoOptions.frameDrawn = [&](const tovnik::Demo& demo) {
        const unsigned int frame = demo.framesDrawn() - 1;
        switch (options.mode) {
        case Mode::Fragments:
            if (countable) {
                fragments.frameDrawn(demo.showTime(), picturePixels);
            }
            break;
        case Mode::Times: timer.frameDrawn(demo.showTime()); break;
        case Mode::Hashes:
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, options.width, options.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            std::fprintf(hashes, "%u %.4f %08lx\n", frame, static_cast<double>(demo.showTime()),
                         crc32(0L, pixels.data(), static_cast<uInt>(pixels.size())));
            break;
        case Mode::None: break;
        }
        // The capture's clock and music: each frame hears exactly its own samples.
        const auto sampleAt = [&](uint64_t f) { return f * kMusicFrequency / static_cast<uint64_t>(options.fps); };
        demo.music().audio().pull(samples.data(), static_cast<size_t>(sampleAt(frame + 1ull) - sampleAt(frame)));
        tovnik::driveMillisecondClock(
            static_cast<uint32_t>((frame + 1ull) * 1000 / static_cast<uint64_t>(options.fps)));
        timer.start();
        return demo.showTime() < options.until;
    };
    {
        tovnik::Demo demo(std::move(demoOptions));
        if (!demo.init()) {
            std::fprintf(stderr, "tovnik-pixel-work: the show could not start\n");
            return 1;
        }
        timer.start();
        demo.run();
    }
    SDL_Quit();
    if (hashes != nullptr && std::fclose(hashes) != 0) {
        std::fprintf(stderr, "tovnik-pixel-work: cannot write %s\n", options.hashPath.c_str());
        return 1;
    }
    std::fprintf(report, "%dx%d at %d fps, show time %.1f to %.1f s\n", options.width, options.height, options.fps,
                 options.from, options.until);
    switch (options.mode) {
    case Mode::Fragments:
        if (!countable) {
            std::fprintf(stderr, "tovnik-pixel-work: this GL has no occlusion queries\n");
            return 1;
        }
        fragments.print(report);
        break;
    case Mode::Times: timer.print(report, options.fps); break;
    default: break;
    }
    return std::fclose(report) == 0 ? 0 : 1;
}
