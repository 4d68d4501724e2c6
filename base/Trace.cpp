/*
 * Prints trace lines to standard output, formatted and then escaped by printable with line feeds
 * and tabs kept, and error text to standard error unescaped. The first failure seen on standard
 * output is recorded once with its errno and announced on standard error unless
 * sayLostTraceLines(false) was called; traceLinesKept flushes and reports it.
 */
#include "base/Trace.hpp"

#include "base/PrintableText.hpp"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace tovnik {
namespace {

std::atomic<bool> sayLoss{true};
std::atomic<bool> lossNoted{false};
std::atomic<int> lossError{0};

// Called right after a write to standard output, while errno still tells why it failed.
void noteLoss()
{
    // The error flag stays set, so exchange lets only the first call after a failure record errno
    // and speak.
    if (std::ferror(stdout) == 0 || lossNoted.exchange(true)) {
        return;
    }
    lossError = errno != 0 ? errno : EIO;
    if (sayLoss) {
        std::fprintf(stderr, "tovnik: trace lines are lost: %s\n", std::strerror(lossError));
    }
}

} // namespace

// Names in trace lines come from the files loaded: their control characters are escaped.
void trace(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    std::string line;
    // A line longer than the 255 characters small holds is formatted again from the copied
    // arguments into a string of its exact size.
    if (length >= static_cast<int>(sizeof small)) {
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, again);
        line.resize(static_cast<size_t>(length));
    } else if (length > 0) {
        line.assign(small, static_cast<size_t>(length));
    }
    va_end(again);
    std::fputs(printable(line, true).c_str(), stdout);
    noteLoss();
}

void traceError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

void sayLostTraceLines(bool say) { sayLoss = say; }

bool traceLinesKept(std::string& reason)
{
    std::fflush(stdout);
    noteLoss();
    if (lossNoted) {
        reason = std::strerror(lossError);
        return false;
    }
    return true;
}

} // namespace tovnik
