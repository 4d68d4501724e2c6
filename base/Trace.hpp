#pragma once
// The one voice of the show's trace lines: printf-style, to standard output; the few lines that
// report on the process itself (node counts, a missing GL feature) go to standard error.
namespace tovnik {

[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void traceError(const char* format, ...);

} // namespace tovnik
