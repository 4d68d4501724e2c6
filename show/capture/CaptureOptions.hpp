#pragma once
// The capture program's command line: --size WxH, --fps N, --from SECONDS, --until SECONDS,
// --at SECONDS (repeatable), --out DIR, --stats FILE.csv, --video FILE.mp4, --log FILE.
#include <optional>
#include <string>
#include <vector>

namespace tovnik {

struct CaptureOptions {
    static constexpr int kMinSide = 16;
    static constexpr int kMaxSide = 8192;

    int width = 640; // pixels
    int height = 480;
    int fps = 60;
    double from = 0.0;           // show time of the first frame
    std::optional<double> until; // default: the end of the show
    std::vector<double> at;      // sorted
    std::string outDir = ".";
    std::string statsPath;
    std::string videoPath; // every frame and the music, encoded by ffmpeg
    std::string logPath;   // where the show's trace lines go instead of the terminal
};

// Parses argv[1..]; on a bad command line returns nothing and fills `error`.
std::optional<CaptureOptions> parseCaptureOptions(int argc, char** argv, std::string& error);

} // namespace tovnik
