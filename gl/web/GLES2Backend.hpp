#pragma once
// The back end over the functions WebGL 1 offers (the GLES 2 set): one generated program per
// shader key, kept with its uniform locations and the values it last received, so a draw sends
// only what changed; one vertex buffer streamed per immediate-mode draw; the raster state set only
// where it differs from the last draw's. The functions come in a table: emscripten's WebGL calls in
// the web build, a desktop context's own in the native tests.
#include "gl/web/Backend.hpp"

#include <memory>
#include <string>
#include <unordered_map>

namespace tovnik::gl1 {

// GL types as the C ABI passes them (GLenum, GLuint, GLbitfield: unsigned; GLint, GLsizei: int;
// GLsizeiptr, GLintptr: long; GLboolean: unsigned char).
struct GLES2Functions {
    void (*activeTexture)(unsigned);
    void (*attachShader)(unsigned, unsigned);
    void (*bindAttribLocation)(unsigned, unsigned, const char*);
    void (*bindBuffer)(unsigned, unsigned);
    void (*bindTexture)(unsigned, unsigned);
    void (*blendFunc)(unsigned, unsigned);
    void (*bufferData)(unsigned, long, const void*, unsigned);
    void (*clear)(unsigned);
    void (*clearColor)(float, float, float, float);
    void (*clearDepthf)(float);
    void (*colorMask)(unsigned char, unsigned char, unsigned char, unsigned char);
    void (*compileShader)(unsigned);
    unsigned (*createProgram)();
    unsigned (*createShader)(unsigned);
    void (*cullFace)(unsigned);
    void (*deleteBuffers)(int, const unsigned*);
    void (*deleteProgram)(unsigned);
    void (*deleteShader)(unsigned);
    void (*deleteTextures)(int, const unsigned*);
    void (*depthFunc)(unsigned);
    void (*depthMask)(unsigned char);
    void (*disable)(unsigned);
    void (*disableVertexAttribArray)(unsigned);
    void (*drawArrays)(unsigned, int, int);
    void (*enable)(unsigned);
    void (*enableVertexAttribArray)(unsigned);
    void (*finish)();
    void (*frontFace)(unsigned);
    void (*genBuffers)(int, unsigned*);
    void (*genTextures)(int, unsigned*);
    void (*getProgramInfoLog)(unsigned, int, int*, char*);
    void (*getProgramiv)(unsigned, unsigned, int*);
    void (*getShaderInfoLog)(unsigned, int, int*, char*);
    void (*getShaderiv)(unsigned, unsigned, int*);
    int (*getUniformLocation)(unsigned, const char*);
    void (*linkProgram)(unsigned);
    void (*pixelStorei)(unsigned, int);
    void (*readPixels)(int, int, int, int, unsigned, unsigned, void*);
    void (*scissor)(int, int, int, int);
    void (*shaderSource)(unsigned, int, const char* const*, const int*);
    void (*texImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
    void (*texParameteri)(unsigned, unsigned, int);
    void (*uniform1f)(int, float);
    void (*uniform1i)(int, int);
    void (*uniform2fv)(int, int, const float*);
    void (*uniform4fv)(int, int, const float*);
    void (*uniformMatrix3fv)(int, int, unsigned char, const float*);
    void (*uniformMatrix4fv)(int, int, unsigned char, const float*);
    void (*useProgram)(unsigned);
    void (*vertexAttrib4fv)(unsigned, const float*);
    void (*vertexAttribPointer)(unsigned, int, unsigned, unsigned char, int, const void*);
    void (*viewport)(int, int, int, int);
};

class GLES2Backend final : public Backend {
public:
    explicit GLES2Backend(const GLES2Functions& gl);
    ~GLES2Backend() override;

    uint32_t createTexture() override;
    void deleteTexture(uint32_t texture) override;
    void uploadTexture(uint32_t texture, int width, int height, uint32_t format, const void* pixels,
                       int unpackAlignment) override;
    void setTextureParameter(uint32_t texture, uint32_t name, int value) override;
    uint32_t createBuffer(const Vertex* vertices, size_t count) override;
    void deleteBuffer(uint32_t buffer) override;
    void draw(const DrawCall& call) override;
    void clear(const RasterState& raster, uint32_t mask) override;
    void readPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    void finish() override;

    // Programs made so far (one per shader key met).
    size_t programCount() const { return programs_.size(); }

private:
    struct Program;

    Program* program(const ShaderKey& key);
    void applyRaster(const RasterState& raster, bool forClear);
    void setUniforms(Program& program, const Uniforms& values);
    void bindTextureOn(int unit, uint32_t texture);
    void bindArrayBuffer(uint32_t buffer);
    void setAttributes(const DrawCall& call);

    GLES2Functions gl_;
    std::unordered_map<uint64_t, std::unique_ptr<Program>> programs_;
    uint32_t currentProgram_ = 0;
    uint32_t streamBuffer_ = 0;
    uint32_t boundArrayBuffer_ = 0;
    int activeUnit_ = -1;
    uint32_t boundTextures_[kTextureUnits] = {};
    unsigned enabledArrays_ = 0;
    bool rasterKnown_ = false;
    RasterState raster_;
    int unpackAlignment_ = 0; // unknown until the first upload sets it
};

} // namespace tovnik::gl1
