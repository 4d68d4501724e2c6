#pragma once
// The one voice of the show's trace lines: printf-style, to standard output; the few lines that
// report on the process itself (node counts, a missing GL feature) go to standard error.
#include <string>

namespace tovnik {

[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void traceError(const char* format, ...);

// Once a trace line cannot be written (a full disk, a closed output), standard error says so once;
// the show goes on. A program that says it in its own words turns that off.
void sayLostTraceLines(bool say);
// Flushes the trace lines; false with the reason when any of them was lost.
bool traceLinesKept(std::string& reason);

} // namespace tovnik
