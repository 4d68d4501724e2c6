#pragma once
// The show: owns the window, the music, the frame clock, one scene per part and the effects; init()
// builds them in start-up order, run() is the main loop, the destructor tears everything down while
// the GL context still exists. A caller that owns the loop (the web page, where the browser calls
// for each frame) calls beginFrames() once, then nextFrame() until it says the show is over. Show
// time is in seconds.
#include "archive/Archive.hpp"
#include "base/Random.hpp"
#include "display/GLWindow.hpp"
#include "show/FrameClear.hpp"
#include "show/FrameClock.hpp"
#include "show/FrameTime.hpp"
#include "show/Glitch.hpp"
#include "show/PartSchedule.hpp"

#include <functional>
#include <memory>

namespace tovnik {

class ContentSource;
class MusicPlayer;
class Scene;
struct ShowEffects;

class Demo;
// Called once per frame after the parts are drawn and before the swap; false ends the show after
// this frame.
using FrameDrawn = std::function<bool(const Demo&)>;
// Called before each part of a frame draws, with its row, and once more with none after the last:
// benchmarks use it to count each part's work.
using PartDrawing = std::function<void(const PartRow*)>;

struct DemoOptions {
    bool fullscreen = true;
    bool vsync = true;
    WindowKind windowKind = WindowKind::Show;
    int width = 640; // the window's client size in pixels (a desktop window takes the desktop's)
    int height = 480;
    // Show time of the first frame in seconds: the music, the scene clocks and the part windows
    // start there together; the effects start as they do at 0.
    float from = 0.0f;
    bool mute = false;
    // Time scale of every frame step: the show clock and the scene clocks advance by the frame
    // clock's step times this (1 plays the show at its own pace).
    float speed = 1.0f;
    // The data image (scene files and textures) the show loads its content from; none given, the
    // one built into the program.
    EmbeddedArchive content;
    // Music through the offline output, which plays only what the owner pulls each frame through
    // music().audio().pull() (capture, tests); otherwise through the audio device.
    bool offlineAudio = false;
    FrameDrawn frameDrawn;
    PartDrawing partDrawing;
};

class Demo {
public:
    static constexpr float kMusicStopTime = 322.5f;
    static constexpr float kShowEndTime = 324.0f;
    static constexpr int kMusicFrequency = 44100;

    explicit Demo(DemoOptions options = {});
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // False when there is no window or GL context to draw on.
    bool init();
    void run();
    void beginFrames();
    // Draws one frame; false once the show is over.
    bool nextFrame();

    float showTime() const { return frame_.showTime; }
    // The frame being drawn (or the last one drawn, once run() has returned).
    const FrameTime& frame() const { return frame_; }
    // How the frame being drawn began: chosen from its own show time.
    ClearMode clearMode() const { return clearMode_; }
    unsigned int framesDrawn() const { return framesDrawn_; }
    bool isPartActive(Part part) const { return tovnik::isPartActive(part, frame_.showTime); }

    MusicPlayer& music() const { return *music_; }
    const Scene& scene(Part part) const;
    const ShowEffects& effects() const { return *effects_; }
    const Glitch& glitch() const { return glitch_; }

private:
    EmbeddedArchive contentImage() const;
    void loadScenes();
    void startFrom(float seconds);
    void drawFrame();
    void shutdown();
    // The frame step of this frame times speed, in hundredths of a second.
    float scaledStep() const { return clock_ ? clock_->frameStep * options_.speed : 0.0f; }

    // Starts the show's random sequence from its program-start state before any member draws from it,
    // so that every Demo in a process draws what the first one did.
    struct RandomRestart {
        RandomRestart() { seedShowRandom(RandomGenerator::kStartSeed); }
    } randomRestart_;
    DemoOptions options_;
    FrameTime frame_;
    ClearMode clearMode_ = ClearMode::ColourAndDepth;
    // The show clock in seconds, summed in double precision so that a whole show of steps adds up
    // exactly; frame_.showTime is its single-precision reading.
    double showClock_ = 0.0;
    unsigned int framesDrawn_ = 0;
    bool quitRequested_ = false;
    Glitch glitch_;
    std::unique_ptr<GLWindow> window_;
    std::unique_ptr<ShowEffects> effects_;
    // The scenes' files and textures, worked ahead during start-up; the scenes' textures keep
    // loading from it at their first bind, so it outlives them.
    std::unique_ptr<ContentSource> content_;
    std::unique_ptr<Scene[]> scenes_;
    std::unique_ptr<MusicPlayer> music_;
    std::unique_ptr<FrameClock> clock_;
};

} // namespace tovnik
