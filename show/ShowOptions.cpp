/*
 * Turns the viewer's arguments into ShowOptions, or into one error phrase for the first bad
 * argument; the defaults stand for every option not given. --help only sets a flag, so later
 * arguments are still checked and can still fail the parse.
 */
#include "show/ShowOptions.hpp"

#include "show/Demo.hpp"

#include <cmath>
#include <cstdlib>

namespace tovnik {

const char* const kShowUsage = "usage: tovnik [--window | --desktop] [--from SECONDS] [--mute] [--help]";

const char* const kShowHelp =
    "usage: tovnik [--window | --desktop] [--from SECONDS] [--mute] [--help]\n"
    "  (no options)     full screen at 640 x 480, as the show was made; any key ends it\n"
    "  --window         a window you can move and resize; the picture keeps 4:3 with black bars\n"
    "  --desktop        full screen at the desktop's own resolution, no mode change, 4:3 with bars\n"
    "  --from SECONDS   start that far into the show (0 to 324), music and scenes in step\n"
    "  --mute           no sound; the music still drives the pictures\n"
    "  --help           this text\n";

std::optional<ShowOptions> parseShowOptions(int argc, const char* const* argv, std::string& error)
{
    ShowOptions options;
    bool windowChosen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            options.help = true;
        } else if (flag == "--mute") {
            options.mute = true;
        } else if (flag == "--window" || flag == "--desktop") {
            // Any second choice fails, even the same flag twice, as in --window --window.
            if (windowChosen) {
                error = "choose one of --window and --desktop";
                return std::nullopt;
            }
            windowChosen = true;
            options.windowKind = flag == "--window" ? WindowKind::Window : WindowKind::Desktop;
        } else if (flag == "--from") {
            // The time is the next argument, so a --from with nothing after it fails.
            if (i + 1 >= argc) {
                error = "--from needs a time in seconds";
                return std::nullopt;
            }
            const char* value = argv[++i];
            char* end = nullptr;
            const double seconds = std::strtod(value, &end);
            // Rejects an argument with no digits, trailing text ("12.5s" stops at the s), inf,
            // nan, and any time outside [0, kShowEndTime).
            if (end == value || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 ||
                seconds >= Demo::kShowEndTime) {
                error = "--from needs a time in seconds from 0 to 324, not " + std::string(value);
                return std::nullopt;
            }
            // A repeated --from keeps the last value.
            options.from = static_cast<float>(seconds);
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    return options;
}

} // namespace tovnik
