// The show in a web page (web/index.html). main() reads the page's options, which are the native
// command line made from the page's query, and either starts a driven-clock capture at once
// (--capture first) or tells the page it is ready. tovnik_start(), called on the viewer's first
// click or key (browsers keep sound off until then) and again for "play again", builds the show.
// There is no loop of our own: the browser's animation callback asks for each frame.
#include "music/MusicPlayer.hpp"
#include "show/Demo.hpp"
#include "show/MillisecondClock.hpp"
#include "show/ShowOptions.hpp"
#include "show/capture/CaptureOptions.hpp"
#include "display/MessageBox.hpp"
#include "show/page/PageHooks.hpp"

#include <GL/gl.h>
#include <SDL.h>
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tovnik::Demo;
using tovnik::DemoOptions;

constexpr int kMusicFrequency = 44100; // the rate the show opens its music with

// A capture on a driven clock, as tovnik-capture makes one: each frame advances the millisecond
// clock by 1000 / fps and pulls exactly that frame's samples through the offline output. Every
// frame's time and levels and the pictures asked for go to the page.
class PageCapture {
public:
    explicit PageCapture(const tovnik::CaptureOptions& options)
        : options_(options), samples_((static_cast<size_t>(kMusicFrequency / options.fps) + 1) * 2),
          pixels_(static_cast<size_t>(options.width) * options.height * 4)
    {
    }

    bool frameDrawn(const Demo& demo)
    {
        const unsigned int frame = demo.framesDrawn() - 1;
        tovnik::pageFrame(frame, demo.showTime(), demo.frame().levelLeft, demo.frame().levelRight, demo.frame().step);
        while (nextShot_ < options_.at.size() && demo.showTime() >= options_.at[nextShot_]) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, options_.width, options_.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
            tovnik::pageShot(options_.at[nextShot_], pixels_.data(), options_.width, options_.height);
            ++nextShot_;
        }
        const bool goOn = !options_.until || demo.showTime() < *options_.until;
        const auto sampleAt = [this](uint64_t f) { return f * kMusicFrequency / static_cast<uint64_t>(options_.fps); };
        demo.music().audio().pull(samples_.data(), static_cast<size_t>(sampleAt(frame + 1ull) - sampleAt(frame)));
        const uint64_t nextMs = (static_cast<uint64_t>(frame) + 1) * 1000 / static_cast<uint64_t>(options_.fps);
        tovnik::driveMillisecondClock(static_cast<uint32_t>(nextMs));
        return goOn;
    }

private:
    tovnik::CaptureOptions options_;
    size_t nextShot_ = 0;
    std::vector<int16_t> samples_;
    std::vector<uint8_t> pixels_;
};

struct Page {
    tovnik::ShowOptions show;
    std::unique_ptr<PageCapture> capture;
    std::unique_ptr<Demo> demo;
};

Page& page()
{
    static Page state;
    return state;
}

void endShow(bool ran)
{
    emscripten_cancel_main_loop();
    page().demo.reset();
    page().capture.reset();
    SDL_Quit();
    tovnik::pageEnded(ran);
}

void drawNextFrame()
{
    if (!page().demo->nextFrame()) {
        endShow(true);
    }
}

// Builds the show and hands its frames to the browser; the page hears when it is over.
void startDemo(DemoOptions options, int timing)
{
    options.fullscreen = false; // the page offers full screen itself, on the viewer's gesture
    page().demo = std::make_unique<Demo>(std::move(options));
    if (!page().demo->init()) {
        endShow(false);
        return;
    }
    page().demo->beginFrames();
    emscripten_set_main_loop(drawNextFrame, 0, 0);
    emscripten_set_main_loop_timing(timing, 1);
}

// The capture program's options after --capture; starts the capture, or says why it cannot.
int startCapture(int argc, char** argv)
{
    std::string error;
    const auto options = tovnik::parseCaptureOptions(argc, argv, error);
    if (!options) {
        tovnik::showMessage(tovnik::MessageKind::Error, "tovnik", error.c_str());
        tovnik::pageEnded(false);
        return 2;
    }
    page().capture = std::make_unique<PageCapture>(*options);
    tovnik::driveMillisecondClock(0);
    DemoOptions demoOptions;
    demoOptions.vsync = false;
    demoOptions.offlineAudio = true;
    demoOptions.width = options->width;
    demoOptions.height = options->height;
    demoOptions.from = static_cast<float>(options->from);
    demoOptions.frameDrawn = [](const Demo& demo) { return page().capture->frameDrawn(demo); };
    // A driven clock needs no pacing: each frame follows the last as soon as the browser allows.
    startDemo(std::move(demoOptions), EM_TIMING_SETIMMEDIATE);
    return 0;
}

} // namespace

// The viewer asked for the show (the start card, or "play again" on the end card).
extern "C" EMSCRIPTEN_KEEPALIVE void tovnik_start()
{
    if (page().demo) {
        return;
    }
    DemoOptions options;
    options.from = page().show.from;
    options.mute = page().show.mute;
    options.frameDrawn = [](const Demo& demo) {
        const tovnik::FrameTime& frame = demo.frame();
        tovnik::pageFrame(demo.framesDrawn() - 1, frame.showTime, frame.levelLeft, frame.levelRight, frame.step);
        return true;
    };
    startDemo(std::move(options), EM_TIMING_RAF);
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--capture") {
        return startCapture(argc - 1, argv + 1);
    }
    std::string error;
    const auto options = tovnik::parseShowOptions(argc, argv, error);
    if (!options) {
        tovnik::showMessage(tovnik::MessageKind::Error, "tovnik", error.c_str());
        tovnik::pageEnded(false);
        return 2;
    }
    page().show = *options;
    tovnik::pageReady();
    return 0;
}
