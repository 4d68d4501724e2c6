#include "show/capture/CaptureOptions.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tovnik {
namespace {

bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

} // namespace

std::optional<CaptureOptions> parseCaptureOptions(int argc, char** argv, std::string& error)
{
    CaptureOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            error = "missing value after " + flag;
            return std::nullopt;
        }
        const char* value = argv[++i];
        double number = 0.0;
        if (flag == "--fps") {
            if (!parseNumber(value, number) || number < 1 || number > 1000 || number != std::floor(number)) {
                error = "--fps needs a whole number from 1 to 1000";
                return std::nullopt;
            }
            options.fps = static_cast<int>(number);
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
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    std::sort(options.at.begin(), options.at.end());
    return options;
}

} // namespace tovnik
