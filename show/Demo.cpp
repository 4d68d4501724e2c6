#include "show/Demo.hpp"

#include "display/GLWindow.hpp"
#include "effects/CubeRain.hpp"
#include "effects/LineStreaks.hpp"
#include "effects/NoiseLayers.hpp"
#include "effects/Overlays.hpp"
#include "music/MusicPlayer.hpp"
#include "scene/Scene.hpp"
#include "show/GLExtensions.hpp"
#include "show/MillisecondClock.hpp"
#include "show/Random.hpp"
#include "show/ShowState.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

constexpr int kCubeCount = 500;
constexpr int kStreakCount = 300;
constexpr float kStreakAmplitude = 0.3f;
constexpr int kMusicFrequency = 44100;
constexpr int kScrollySlot = 8;

struct SceneFile {
    int slot;
    const char* name;
};

// The order of the loads is the order of the calls at start-up.
constexpr SceneFile kSceneFiles[] = {
    {1, "noise_far.qiv"}, {2, "noise_close.qiv"}, {8, "scrolly.qiv"}, {3, "blood.qiv"},   {4, "fall.qiv"},
    {5, "man.qiv"},       {6, "cube.qiv"},        {7, "poems.qiv"},   {9, "credits.qiv"}, {10, "blanker.qiv"},
};

} // namespace

Demo::Demo(DemoOptions options) : options_(std::move(options))
{
    resetShowState();
    glitchRoll = rand();
    schedule.fillShowWindows();
}

Demo::~Demo()
{
    shutdown();
}

bool Demo::init()
{
    window = std::make_unique<GLWindow>();
    if (!window->open("tovnik", 0, 0, 640, 480, 32, options_.fullscreen, options_.vsync)) {
        return false;
    }

    cubeRain = std::make_unique<CubeRain>();
    cubeRain->buildCubeList();
    cubeRain->allocate(kCubeCount);
    cubeRain->scatter();
    cubeRain->reset();
    noiseLayers = std::make_unique<NoiseLayers>();
    lineStreaks = std::make_unique<LineStreaks>();
    lineStreaks->init(kStreakCount, kStreakAmplitude);

    loadGLExtensions();
    loadScenes();

    partTypes = std::make_unique<int[]>(partCount);
    fillPartTypes(partTypes.get());

    setStartupGLState();
    for (int slot = 0; slot < partCount; ++slot) {
        scenes[slot].draw();
    }

    music = std::make_unique<MusicPlayer>(options_.offlineAudio);
    music->init(true, kMusicFrequency, window->nativeHandle());
    music->load("g.it", 0);

    clock = std::make_unique<FrameClock>();
    music->play();
    clock->start(timeGetTime());
    return true;
}

void Demo::loadScenes()
{
    scenes = std::make_unique<Scene[]>(partCount);
    for (const SceneFile& file : kSceneFiles) {
        scenes[file.slot].load(file.name);
    }
    for (const SceneFile& file : kSceneFiles) {
        scenes[file.slot].speed = 1.0f;
    }
    scenes[kScrollySlot].time = 0.0f;
}

void Demo::run()
{
    window->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    while (!quitRequested) {
        drawFrame();
        if (showTime > kMusicStopTime) {
            music->stop();
        }
        if (showTime > kShowEndTime) {
            quitRequested = true;
        }
    }
}

void Demo::drawFrame()
{
    music->getLevels(&musicLevelLeft, &musicLevelRight);
    clearForFrame();

    const float step = scaledStep();
    showTime = static_cast<float>(showTime + step * 0.01);
    updateGlitch();

    for (int part = 0; part < partCount; ++part) {
        if (partTypes[part] > kPartOff && isPartActive(part)) {
            renderPart(part);
            if (partTypes[part] == kPartScene) {
                scenes[part].update(step);
                scenes[part].draw();
            }
        }
    }
    ++framesDrawn_;
    if (options_.frameDrawn) {
        options_.frameDrawn(*this);
    }
    window->swapBuffers();
    clock->frameDrawn(timeGetTime());
    pumpMessage();
}

void Demo::clearForFrame()
{
    clearMode = chooseClearMode(showTime);
    switch (clearMode) {
    case 0:
        window->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case 1:
        trailOverlay();
        break;
    case 2:
        window->clear(GL_DEPTH_BUFFER_BIT);
        burnOverlay();
        break;
    case 3:
        window->clear(GL_DEPTH_BUFFER_BIT);
        tintOverlay();
        break;
    default:
        break;
    }
}

void Demo::shutdown()
{
    if (music) {
        music->stop();
        music->shutdown();
        music.reset();
    }
    partTypes.reset();
    clock.reset();
    lineStreaks.reset();
    noiseLayers.reset();
    cubeRain.reset();
    scenes.reset();
    if (window) {
        window->close();
        window.reset();
    }
}

} // namespace tovnik
