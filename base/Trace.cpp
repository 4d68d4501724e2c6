#include "base/Trace.hpp"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tovnik {
namespace {

std::atomic<bool> sayLoss{true};
std::atomic<bool> lossNoted{false};
std::atomic<int> lossError{0};

// Called right after a write to standard output, while errno still tells why it failed.
void noteLoss()
{
    if (std::ferror(stdout) == 0 || lossNoted.exchange(true)) {
        return;
    }
    lossError = errno != 0 ? errno : EIO;
    if (sayLoss) {
        std::fprintf(stderr, "tovnik: trace lines are lost: %s\n", std::strerror(lossError));
    }
}

} // namespace

void trace(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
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
