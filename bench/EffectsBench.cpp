// Frame cost of each effect on the offscreen GL driver: one draw at the show's 640 x 480, finished
// with glFinish so the figure is the whole cost of the frame's share, not the queueing of it.
#include "display/GLWindow.hpp"
#include "effects/CubeRain.hpp"
#include "effects/LineStreaks.hpp"
#include "effects/NoiseLayers.hpp"
#include "effects/Overlays.hpp"
#include "gl/GLExtensions.hpp"
#include "gl/RenderState.hpp"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace tovnik;

constexpr int kLoudLevel = 60;

// One window for every benchmark of the run.
GLWindow& benchWindow()
{
    static std::unique_ptr<GLWindow> window = [] {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto opened = std::make_unique<GLWindow>();
        opened->open("tovnik-bench", 0, 0, 640, 480, 32, false, false);
        loadGLExtensions(glProcAddress);
        setStartupGLState();
        return opened;
    }();
    return *window;
}

void runFrames(benchmark::State& state, const std::function<void()>& drawOnce)
{
    benchWindow();
    drawOnce(); // the driver builds its state for this draw once, outside the timing
    glFinish();
    for (auto _ : state) {
        drawOnce();
        glFinish();
    }
}

void layerState()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    blendWith(GL_SRC_COLOR, GL_DST_COLOR);
}

void BM_TrailOverlay(benchmark::State& state) { runFrames(state, trailOverlay); }
BENCHMARK(BM_TrailOverlay)->Unit(benchmark::kMillisecond);

void BM_TintOverlay(benchmark::State& state) { runFrames(state, tintOverlay); }
BENCHMARK(BM_TintOverlay)->Unit(benchmark::kMillisecond);

void BM_CubeRain(benchmark::State& state)
{
    benchWindow();
    CubeRain rain;
    rain.buildCubeList();
    rain.allocate(500);
    rain.scatter();
    runFrames(state, [&rain] {
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, -5.0f, -75.0f);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        rain.update(1.67f);
        rain.draw();
        if (rain.cubes[0].translation.y < -40.0f) {
            rain.scatter();
        }
    });
}
BENCHMARK(BM_CubeRain)->Unit(benchmark::kMillisecond);

void BM_NoiseLayers(benchmark::State& state)
{
    benchWindow();
    NoiseLayers layers;
    // The bars as they first show, all on screen: each frame starts from there again.
    const std::vector<float> startPositions(layers.barPositions.get(), layers.barPositions.get() + layers.barCount);
    const auto variant = state.range(0);
    runFrames(state, [&layers, &startPositions, variant] {
        std::copy(startPositions.begin(), startPositions.end(), layers.barPositions.get());
        layers.setLevels(kLoudLevel, kLoudLevel);
        layers.update(0.0167f);
        layerState();
        switch (variant) {
        case 1: layers.drawVariant1(); break;
        case 2: layers.drawVariant2(); break;
        case 3: layers.drawVariant3(); break;
        default: layers.drawBars(); break;
        }
    });
    state.SetLabel(variant == 0 ? "bars" : "variant " + std::to_string(variant));
}
BENCHMARK(BM_NoiseLayers)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_LineStreaks(benchmark::State& state)
{
    benchWindow();
    LineStreaks streaks;
    streaks.init(300, 0.3f);
    runFrames(state, [&streaks] {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        blendWith(GL_ONE, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        streaks.update();
        streaks.draw();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    });
}
BENCHMARK(BM_LineStreaks)->Unit(benchmark::kMillisecond);

// Start-up share: the three noise textures, the bars and the angles.
void BM_NoiseLayersConstruction(benchmark::State& state)
{
    benchWindow();
    for (auto _ : state) {
        NoiseLayers layers;
        benchmark::DoNotOptimize(layers.texture128->textureName);
    }
}
BENCHMARK(BM_NoiseLayersConstruction)->Unit(benchmark::kMillisecond);

} // namespace
