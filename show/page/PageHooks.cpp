/*
 * Passes the show's events to its web page. Each public function calls a JavaScript snippet
 * compiled in with EM_JS, which looks up the matching handler on the Module object and calls it
 * only when the page defined one.
 */
#include "show/page/PageHooks.hpp"

#include <emscripten.h>

namespace tovnik {
namespace {

EM_JS(void, callReady, (), {
    if (Module.onShowReady)
        Module.onShowReady();
});
EM_JS(void, callFrame, (unsigned frame, double showTime, int left, int right, double step), {
    if (Module.onShowFrame)
        Module.onShowFrame(frame, showTime, left, right, step);
});
// slice copies the width*height*4 bytes out of the heap, so the page keeps the picture after the
// buffer is reused for the next shot.
EM_JS(void, callShot, (double at, const uint8_t* pixels, int width, int height), {
    if (Module.onShowShot)
        Module.onShowShot(at, HEAPU8.slice(pixels, pixels + width * height * 4), width, height);
});
EM_JS(void, callEnded, (int ran), {
    if (Module.onShowEnded)
        Module.onShowEnded(ran != 0);
});

} // namespace

void pageReady() { callReady(); }

void pageFrame(unsigned int frame, double showTime, int levelLeft, int levelRight, double step)
{
    callFrame(frame, showTime, levelLeft, levelRight, step);
}

void pageShot(double at, const uint8_t* pixels, int width, int height) { callShot(at, pixels, width, height); }

void pageEnded(bool ran) { callEnded(ran ? 1 : 0); }

} // namespace tovnik
