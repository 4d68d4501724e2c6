#pragma once
// The show's command line for viewers: --help, --window, --desktop, --from SECONDS, --mute. No
// arguments give the show as it always runs: full screen at 640 x 480, from 0 s, with its sound.
#include "display/GLWindow.hpp"

#include <optional>
#include <string>

namespace tovnik {

struct ShowOptions {
    bool help = false;
    WindowKind windowKind = WindowKind::Show;
    float from = 0.0f; // show time of the first frame, in seconds
    bool mute = false;
};

// The one line that says how to call the show.
extern const char* const kShowUsage;
// What --help prints: the usage line and one line per option.
extern const char* const kShowHelp;

// Parses argv[1..]; on a bad command line returns nothing and fills `error` (one phrase, no newline).
std::optional<ShowOptions> parseShowOptions(int argc, const char* const* argv, std::string& error);

} // namespace tovnik
