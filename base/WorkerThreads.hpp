#pragma once
// Whether this build may start threads of its own. A web page served by a plain static server gets
// no shared memory between threads, so the web build has none: work that would run ahead on a
// worker is done on the calling thread when it is asked for.

namespace tovnik {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

} // namespace tovnik
