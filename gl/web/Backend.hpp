#pragma once
// What the OpenGL 1.x layer needs from the real graphics API underneath: textures, vertex buffers,
// draws with generated programs, clears and reads. The WebGL back end is the one the web build uses;
// the same back end runs natively over a desktop context's GLES2-level functions in the tests.
#include "gl/web/DrawState.hpp"

#include <cstddef>
#include <cstdint>

namespace tovnik::gl1 {

class Backend {
public:
    virtual ~Backend() = default;

    // A texture of the back end's own; 0 names none.
    virtual uint32_t createTexture() = 0;
    virtual void deleteTexture(uint32_t texture) = 0;
    // Level 0 of the texture from rows of unsigned bytes in GL_RGB, GL_RGBA, GL_LUMINANCE,
    // GL_LUMINANCE_ALPHA or GL_ALPHA, each row padded to unpackAlignment.
    virtual void uploadTexture(uint32_t texture, int width, int height, uint32_t format, const void* pixels,
                               int unpackAlignment) = 0;
    // A parameter value WebGL accepts (GL_CLAMP already turned into GL_CLAMP_TO_EDGE).
    virtual void setTextureParameter(uint32_t texture, uint32_t name, int value) = 0;

    // A vertex buffer that holds these vertices from now on (a display list's); 0 names none.
    virtual uint32_t createBuffer(const Vertex* vertices, size_t count) = 0;
    virtual void deleteBuffer(uint32_t buffer) = 0;

    virtual void draw(const DrawCall& call) = 0;
    // glClear under this raster state (scissor, masks, clear values).
    virtual void clear(const RasterState& raster, uint32_t mask) = 0;
    // Bottom-up rows of RGBA bytes, tightly packed.
    virtual void readPixels(int x, int y, int width, int height, uint8_t* rgba) = 0;
    virtual void finish() = 0;
};

} // namespace tovnik::gl1
