#pragma once
// The show: owns the window, the music, the frame clock, the 18 scene slots, the effects and the
// part tables; init() builds them in start-up order, run() is the main loop, the destructor tears
// everything down while the GL context still exists. Show time is in seconds.
#include "show/FrameClock.hpp"
#include "show/PartSchedule.hpp"

#include <functional>
#include <memory>

namespace tovnik {

class GLWindow;
class MusicPlayer;
class Scene;
class CubeRain;
class NoiseLayers;
class LineStreaks;

struct DemoOptions {
    bool fullscreen = true;
    bool vsync = true;
    // Music through the offline output, which plays only what the owner pulls each frame through
    // music->audio().pull() (capture, tests); otherwise through the audio device.
    bool offlineAudio = false;
    // Called once per frame after the parts are drawn and before the swap (capture, tests).
    std::function<void(const class Demo&)> frameDrawn;
};

class Demo {
public:
    static constexpr float kMusicStopTime = 322.5f;
    static constexpr float kShowEndTime = 324.0f;

    explicit Demo(DemoOptions options = {});
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // False when there is no window or GL context to draw on.
    bool init();
    void run();

    // Part schedule: the tests of the part tables and the time windows against showTime.
    bool isPartActive(int part) const { return schedule.isPartActive(part, showTime); }
    bool inTimeWindow(float from, float to) const { return tovnik::inTimeWindow(showTime, from, to); }
    float windowProgress(float from, float to) const { return tovnik::windowProgress(showTime, from, to); }

    // Part renderer: the render state and effect of one part, and the glitch roll.
    void renderPart(int part);
    void updateGlitch();

    float speed = 1.0f;
    float showTime = 0.0f;
    int partCount = kPartCount;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<MusicPlayer> music;
    std::unique_ptr<FrameClock> clock;
    std::unique_ptr<Scene[]> scenes;
    std::unique_ptr<CubeRain> cubeRain;
    std::unique_ptr<NoiseLayers> noiseLayers;
    std::unique_ptr<LineStreaks> lineStreaks;
    int glitchRoll = 0;
    float glitchInterval = 0.01f;
    float glitchTimer = 0.0f;
    std::unique_ptr<int[]> partTypes;
    PartSchedule schedule;

    // The frame step of this frame times speed, in hundredths of a second.
    float scaledStep() const { return clock ? clock->frameStep * speed : 0.0f; }

    unsigned int framesDrawn() const { return framesDrawn_; }
    const DemoOptions& options() const { return options_; }

private:
    void loadScenes();
    void drawFrame();
    void clearForFrame();
    void shutdown();

    DemoOptions options_;
    unsigned int framesDrawn_ = 0;
};

} // namespace tovnik
