// Draws every test scene through the layer on a WebGL context of the page's canvas and hands each
// picture to the page (bottom row first, RGB), then tells the page it is done.
#include "gl/web/GL1Calls.hpp"
#include "gl/web/GL1Scenes.hpp"
#include "gl/web/webgl/WebGLFunctions.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

int main()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // As the show asks for its window: no alpha channel, depth and stencil, no multisampling.
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = true;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        EM_ASM({ failed("no WebGL context"); });
        return 1;
    }
    for (const tovnik::test::GL1Scene& scene : tovnik::test::gl1Scenes()) {
        // Each scene starts from the default state, as on a fresh context.
        tovnik::gl1::GLES2Backend backend(tovnik::gl1::webGLFunctions());
        tovnik::gl1::Context layer(backend);
        tovnik::test::LayerCalls gl(layer);
        scene.draw(gl);
        const std::vector<uint8_t> picture = gl.read();
        EM_ASM({ picture(UTF8ToString($0), HEAPU8.subarray($1, $1 + $2)); }, scene.name, picture.data(),
               picture.size());
    }
    EM_ASM({ finished(); });
    return 0;
}
