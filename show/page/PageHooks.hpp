#pragma once
// What the show tells its web page (web/index.html): each call reaches the page's handler of the
// same name on the Module object, when the page has one.
#include <cstdint>

namespace tovnik {

// The options were good: the page may offer its start card.
void pageReady();
// A frame was drawn: its number, show time, both music levels, and the frame clock's step of it in
// hundredths of a second.
void pageFrame(unsigned int frame, double showTime, int levelLeft, int levelRight, double step);
// A captured picture at show time `at`: width x height RGBA pixels, bottom row first.
void pageShot(double at, const uint8_t* pixels, int width, int height);
// The show is over (ran = false: it could not start).
void pageEnded(bool ran);

} // namespace tovnik
