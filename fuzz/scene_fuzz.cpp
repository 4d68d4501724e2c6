// Scene::load on arbitrary bytes: the chunk walk, every chunk reader, the link pass, and a few
// frames of update and draw on whatever loaded. Drawing runs on an offscreen GL context when one
// can be made.
#include "display/GLWindow.hpp"
#include "gl/GLExtensions.hpp"
#include "scene/Scene.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool openContextOnce()
{
    static const bool opened = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        static tovnik::GLWindow window;
        const bool ok = window.open("scene-fuzz", 0, 0, 64, 64, 32, false, false);
        if (ok) {
            tovnik::loadGLExtensions(tovnik::glProcAddress);
        }
        return ok;
    }();
    return opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool drawing = openContextOnce();
    std::FILE* trace = std::freopen("/dev/null", "w", stdout);
    (void)trace;
    tovnik::Scene scene;
    scene.loadFromMemory(data, size);
    for (float step : {0.0f, 1.0f, 1000.0f}) {
        scene.update(step);
        if (drawing) {
            scene.draw();
        }
    }
    return 0;
}
