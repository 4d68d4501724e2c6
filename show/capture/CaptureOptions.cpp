/*
 * Turns the capture program's argv into a CaptureOptions, starting from the struct's defaults and
 * overriding them flag by flag. Every flag takes exactly one value, and each value is checked as
 * it is read; the first bad one stops parsing with a message in `error`. Checks that involve two
 * options, the even size for video and the order of --until and --from, wait until every flag has
 * been read, so flag order never matters for them.
 */
#include "show/capture/CaptureOptions.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

namespace tovnik {
namespace {

// Only --from is held below this; --until and --at have no upper bound here.
constexpr double kShowEnd = 324.0; // seconds
constexpr std::string_view kFlags[] = {"--fps", "--size",  "--from",  "--until", "--at",
                                       "--out", "--stats", "--video", "--log"};

// Accepts only text that strtod consumes whole and that gives a finite value: "12.5" and "1e2"
// pass, while "" (nothing consumed), "12s" (leftover text) and "inf" fail.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

// "WxH" with both sides whole numbers in the allowed range.
bool parseSize(const std::string& text, int& width, int& height)
{
    // The first 'x' splits the text, so "640x480x2" fails on the height side "480x2", and "x480"
    // fails on an empty width.
    const size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    const auto side = [](std::string_view digits, int& value) {
        // A sign, a blank or any trailing character makes the side fail, as does a value outside
        // kMinSide..kMaxSide.
        const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return failure == std::errc() && end == digits.data() + digits.size() && value >= CaptureOptions::kMinSide &&
               value <= CaptureOptions::kMaxSide;
    };
    const std::string_view whole(text);
    return side(whole.substr(0, cross), width) && side(whole.substr(cross + 1), height);
}

} // namespace

std::optional<CaptureOptions> parseCaptureOptions(int argc, char** argv, std::string& error)
{
    CaptureOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // The flag is checked before its value, and the word after a known flag is taken as its
        // value as it stands, even when it starts with "--".
        if (std::find(std::begin(kFlags), std::end(kFlags), flag) == std::end(kFlags)) {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = "missing value after " + flag;
            return std::nullopt;
        }
        const char* value = argv[++i];
        double number = 0.0;
        if (flag == "--fps") {
            // Because the value goes through parseNumber, "1e2" gives 100, while "29.97" fails the
            // floor test.
            if (!parseNumber(value, number) || number < 1 || number > 1000 || number != std::floor(number)) {
                error = "--fps needs a whole number from 1 to 1000";
                return std::nullopt;
            }
            options.fps = static_cast<int>(number);
        } else if (flag == "--size") {
            if (!parseSize(value, options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT, each side from 16 to 8192";
                return std::nullopt;
            }
        } else if (flag == "--from") {
            if (!parseNumber(value, number) || number < 0 || number >= kShowEnd) {
                error = "--from needs a time in seconds from 0 to 324";
                return std::nullopt;
            }
            options.from = number;
        } else if (flag == "--until" || flag == "--at") {
            if (!parseNumber(value, number) || number < 0) {
                error = flag + " needs a time in seconds, 0 or more";
                return std::nullopt;
            }
            if (flag == "--until") {
                options.until = number;
            } else {
                options.at.push_back(number);
            }
        } else if (flag == "--out") {
            options.outDir = value;
        } else if (flag == "--stats") {
            options.statsPath = value;
        } else if (flag == "--video") {
            options.videoPath = value;
        } else { // --log
            options.logPath = value;
        }
    }
    // This runs after every flag, so "--video a.mp4 --size 641x480" is rejected just as the
    // reverse order is.
    if (!options.videoPath.empty() && (options.width % 2 != 0 || options.height % 2 != 0)) {
        error = "--video needs an even width and height";
        return std::nullopt;
    }
    // Equal times pass; only an --until earlier than --from is refused.
    if (options.until && *options.until < options.from) {
        error = "--until comes before --from";
        return std::nullopt;
    }
    // Sorted once here, whatever order the --at values came in; duplicates stay.
    std::sort(options.at.begin(), options.at.end());
    return options;
}

} // namespace tovnik
