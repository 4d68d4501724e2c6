/*
 * DrivenClock sets the hand-driven clock to 0 ms on construction and restores the system clock in
 * its destructor, so an early return after a failed init restores it too.
 */
#include "support/DrivenShow.hpp"

#include "show/MillisecondClock.hpp"

namespace tovnik::test {
namespace {

class DrivenClock {
public:
    DrivenClock() { driveMillisecondClock(0); }
    ~DrivenClock() { useSystemMillisecondClock(); }
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;
};

} // namespace

bool runDrivenShow(DemoOptions options)
{
    const DrivenClock clock;
    options.fullscreen = false;
    options.vsync = false;
    Demo demo(std::move(options));
    if (!demo.init()) {
        return false;
    }
    demo.run();
    return true;
}

} // namespace tovnik::test
