#pragma once
// The capture program's command line: --fps N, --until SECONDS, --at SECONDS (repeatable),
// --out DIR, --stats FILE.csv, --video FILE.mp4.
#include <optional>
#include <string>
#include <vector>

namespace tovnik {

struct CaptureOptions {
    int fps = 60;
    std::optional<double> until; // default: the end of the show
    std::vector<double> at;      // sorted
    std::string outDir = ".";
    std::string statsPath;
    std::string videoPath; // every frame and the music, encoded by ffmpeg
};

// Parses argv[1..]; on a bad command line returns nothing and fills `error`.
std::optional<CaptureOptions> parseCaptureOptions(int argc, char** argv, std::string& error);

} // namespace tovnik
