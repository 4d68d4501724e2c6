/*
 * Implements the back end on a table of OpenGL ES 2 functions. It keeps its own copy of the GL
 * state it last set (program, active unit and bound textures, array buffer, enabled attribute
 * arrays, unpack alignment, raster state) and skips any call that would set the same value again.
 * Programs are generated from a ShaderKey, compiled once and cached under its packed number. A
 * draw uses the program, then sets the raster state, the uniforms that changed for that program,
 * the textures and the attribute arrays, in that order, and then calls drawArrays.
 */
#include "gl/web/GLES2Backend.hpp"

#include "base/Trace.hpp"
#include "gl/web/ShaderSource.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tovnik::gl1 {
namespace {

// Every attribute is read from interleaved Vertex records: three position floats, three normal,
// four colour and two pairs of texture coordinates make 14 floats, a 56-byte stride.
constexpr int kStride = sizeof(Vertex);

// Compares bytes rather than values and stores the new value when it differs, so the caller's
// shadow copy is always brought up to date as a side effect.
template <typename T>
bool changed(T& last, const T& value)
{
    if (std::memcmp(&last, &value, sizeof(T)) == 0) {
        return false;
    }
    last = value;
    return true;
}

unsigned primitiveMode(Primitive primitive)
{
    switch (primitive) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

} // namespace

// One cached program with its uniform locations; a location is -1 when the linked program does not
// use that uniform, and setUniforms skips those.
struct GLES2Backend::Program {
    unsigned name = 0;
    int modelView, projection, normalMatrix, textureMatrix[kTextureUnits], textureSize[kTextureUnits];
    int lightPosition, lightAmbient, lightDiffuse, sceneAmbient;
    int materialAmbient, materialDiffuse, materialEmission, alphaReference, pointSize;
    // The values this program last received; `sent` is false until the first draw.
    Uniforms last;
    bool sent = false;
};

GLES2Backend::GLES2Backend(const GLES2Functions& gl) : gl_(gl)
{
    gl_.genBuffers(1, &streamBuffer_);
    // Arrays an earlier user of the context left on would point at buffers that may be gone.
    for (unsigned location = 0; location < std::size(kAttributeNames); ++location) {
        gl_.disableVertexAttribArray(location);
    }
}

// Frees the cached programs and the stream buffer; textures and list buffers go through
// deleteTexture and deleteBuffer.
GLES2Backend::~GLES2Backend()
{
    for (auto& [key, program] : programs_) {
        gl_.deleteProgram(program->name);
    }
    gl_.deleteBuffers(1, &streamBuffer_);
}

uint32_t GLES2Backend::createTexture()
{
    unsigned texture = 0;
    gl_.genTextures(1, &texture);
    return texture;
}

void GLES2Backend::deleteTexture(uint32_t texture)
{
    // GL drops bindings to a deleted texture back to 0, so the shadow does the same; otherwise a
    // later texture given the recycled name would never be bound.
    for (uint32_t& bound : boundTextures_) {
        if (bound == texture) {
            bound = 0;
        }
    }
    gl_.deleteTextures(1, &texture);
}

void GLES2Backend::bindTextureOn(int unit, uint32_t texture)
{
    // Switches the active unit only when needed, so the shadow for activeUnit_ must stay exact for
    // glBindTexture to reach the right unit.
    if (activeUnit_ != unit) {
        gl_.activeTexture(GL_TEXTURE0 + unit);
        activeUnit_ = unit;
    }
    if (boundTextures_[unit] != texture) {
        gl_.bindTexture(GL_TEXTURE_2D, texture);
        boundTextures_[unit] = texture;
    }
}

void GLES2Backend::uploadTexture(uint32_t texture, int width, int height, uint32_t format, const void* pixels,
                                 int unpackAlignment)
{
    // Binding on unit 0 changes unit 0's binding, but the shadow records it, so the next draw
    // rebinds unit 0 if it needs a different texture.
    bindTextureOn(0, texture);
    if (unpackAlignment_ != unpackAlignment) {
        gl_.pixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
        unpackAlignment_ = unpackAlignment;
    }
    // ES 2 requires the internal format to equal the format, so both take the same value, with one
    // byte per channel.
    gl_.texImage2D(GL_TEXTURE_2D, 0, static_cast<int>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

void GLES2Backend::setTextureParameter(uint32_t texture, uint32_t name, int value)
{
    bindTextureOn(0, texture);
    gl_.texParameteri(GL_TEXTURE_2D, name, value);
}

void GLES2Backend::bindArrayBuffer(uint32_t buffer)
{
    if (boundArrayBuffer_ != buffer) {
        gl_.bindBuffer(GL_ARRAY_BUFFER, buffer);
        boundArrayBuffer_ = buffer;
    }
}

uint32_t GLES2Backend::createBuffer(const Vertex* vertices, size_t count)
{
    unsigned buffer = 0;
    gl_.genBuffers(1, &buffer);
    bindArrayBuffer(buffer);
    gl_.bufferData(GL_ARRAY_BUFFER, static_cast<long>(count * sizeof(Vertex)), vertices, GL_STATIC_DRAW);
    return buffer;
}

void GLES2Backend::deleteBuffer(uint32_t buffer)
{
    if (buffer == 0) {
        return;
    }
    // Deleting a bound buffer leaves GL with buffer 0 bound, so the shadow follows it.
    if (boundArrayBuffer_ == buffer) {
        boundArrayBuffer_ = 0;
    }
    gl_.deleteBuffers(1, &buffer);
}

GLES2Backend::Program* GLES2Backend::program(const ShaderKey& key)
{
    // Keys with equal packed numbers share a program.
    const uint64_t packed = key.packed();
    const auto found = programs_.find(packed);
    if (found != programs_.end()) {
        return found->second.get();
    }
    auto made = std::make_unique<Program>();
    const unsigned name = gl_.createProgram();
    made->name = name;
    const std::string sources[2] = {vertexShaderSource(key), fragmentShaderSource(key)};
    const unsigned types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
        const unsigned shader = gl_.createShader(types[i]);
        const char* text = sources[i].c_str();
        gl_.shaderSource(shader, 1, &text, nullptr);
        gl_.compileShader(shader);
        int compiled = 0;
        gl_.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        // A compile or link failure is only traced; the program is still cached and returned, so
        // it is not built again.
        if (compiled == 0) {
            char log[1024] = {};
            gl_.getShaderInfoLog(shader, sizeof log, nullptr, log);
            traceError("gl1: shader does not compile: %s\n%s", log, text);
        }
        gl_.attachShader(name, shader);
        // GL keeps an attached shader alive until its program goes, so the shader can be deleted
        // right away.
        gl_.deleteShader(shader);
    }
    for (unsigned location = 0; location < std::size(kAttributeNames); ++location) {
        // Attribute locations must be bound before linkProgram, since bindings take effect only at
        // link.
        gl_.bindAttribLocation(name, location, kAttributeNames[location]);
    }
    gl_.linkProgram(name);
    int linked = 0;
    gl_.getProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[1024] = {};
        gl_.getProgramInfoLog(name, sizeof log, nullptr, log);
        traceError("gl1: program does not link: %s\n", log);
    }
    const auto location = [this, name](const char* uniform) { return gl_.getUniformLocation(name, uniform); };
    made->modelView = location("uModelView");
    made->projection = location("uProjection");
    made->normalMatrix = location("uNormalMatrix");
    made->textureMatrix[0] = location("uTextureMatrix0");
    made->textureMatrix[1] = location("uTextureMatrix1");
    made->textureSize[0] = location("uTextureSize0");
    made->textureSize[1] = location("uTextureSize1");
    made->lightPosition = location("uLightPosition");
    made->lightAmbient = location("uLightAmbient");
    made->lightDiffuse = location("uLightDiffuse");
    made->sceneAmbient = location("uSceneAmbient");
    made->materialAmbient = location("uMaterialAmbient");
    made->materialDiffuse = location("uMaterialDiffuse");
    made->materialEmission = location("uMaterialEmission");
    made->alphaReference = location("uAlphaReference");
    made->pointSize = location("uPointSize");
    // glUniform calls act on the current program, so it is made current, and the shadow updated,
    // before the sampler units are set. The samplers are set only here because they never change.
    gl_.useProgram(name);
    currentProgram_ = name;
    gl_.uniform1i(location("uSampler0"), 0);
    gl_.uniform1i(location("uSampler1"), 1);
    return programs_.emplace(packed, std::move(made)).first->second.get();
}

void GLES2Backend::setUniforms(Program& p, const Uniforms& u)
{
    Uniforms& last = p.last;
    // On a program's first draw, every uniform is sent whatever last holds.
    const bool all = !p.sent;
    p.sent = true;
    // changed is called before the `all` test so last is filled in even on the first draw; with
    // `all ||` first, short-circuiting would leave last stale.
    if ((changed(last.modelView, u.modelView) || all) && p.modelView >= 0) {
        gl_.uniformMatrix4fv(p.modelView, 1, 0, u.modelView.data());
    }
    if ((changed(last.projection, u.projection) || all) && p.projection >= 0) {
        gl_.uniformMatrix4fv(p.projection, 1, 0, u.projection.data());
    }
    if ((changed(last.normalMatrix, u.normalMatrix) || all) && p.normalMatrix >= 0) {
        gl_.uniformMatrix3fv(p.normalMatrix, 1, 0, u.normalMatrix.data());
    }
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        if ((changed(last.textureMatrix[unit], u.textureMatrix[unit]) || all) && p.textureMatrix[unit] >= 0) {
            gl_.uniformMatrix4fv(p.textureMatrix[unit], 1, 0, u.textureMatrix[unit].data());
        }
        if ((changed(last.textureSize[unit], u.textureSize[unit]) || all) && p.textureSize[unit] >= 0) {
            gl_.uniform2fv(p.textureSize[unit], 1, u.textureSize[unit].data());
        }
    }
    // The three light arrays go up only if the program reads light positions; each upload sends
    // all eight vec4s from the contiguous arrays.
    if (p.lightPosition >= 0) {
        if (changed(last.lightPosition, u.lightPosition) || all) {
            gl_.uniform4fv(p.lightPosition, kLights, u.lightPosition[0].data());
        }
        if (changed(last.lightAmbient, u.lightAmbient) || all) {
            gl_.uniform4fv(p.lightAmbient, kLights, u.lightAmbient[0].data());
        }
        if (changed(last.lightDiffuse, u.lightDiffuse) || all) {
            gl_.uniform4fv(p.lightDiffuse, kLights, u.lightDiffuse[0].data());
        }
    }
    // Member pointers let one loop compare and send the four single colours.
    const std::pair<Colour Uniforms::*, int> colours[] = {
        {&Uniforms::sceneAmbient, p.sceneAmbient},
        {&Uniforms::materialAmbient, p.materialAmbient},
        {&Uniforms::materialDiffuse, p.materialDiffuse},
        {&Uniforms::materialEmission, p.materialEmission},
    };
    for (const auto& [member, at] : colours) {
        if ((changed(last.*member, u.*member) || all) && at >= 0) {
            gl_.uniform4fv(at, 1, (u.*member).data());
        }
    }
    if ((changed(last.alphaReference, u.alphaReference) || all) && p.alphaReference >= 0) {
        gl_.uniform1f(p.alphaReference, u.alphaReference);
    }
    if ((changed(last.pointSize, u.pointSize) || all) && p.pointSize >= 0) {
        gl_.uniform1f(p.pointSize, u.pointSize);
    }
}

void GLES2Backend::applyRaster(const RasterState& r, bool forClear)
{
    RasterState& s = raster_;
    // The first call sets every piece of state, since what GL held before is unknown.
    const bool all = !rasterKnown_;
    rasterKnown_ = true;
    const auto capability = [this, all](bool& shadow, bool wanted, unsigned name) {
        if (all || shadow != wanted) {
            wanted ? gl_.enable(name) : gl_.disable(name);
            shadow = wanted;
        }
    };
    capability(s.scissorTest, r.scissorTest, GL_SCISSOR_TEST);
    // The rectangle is sent only while the test is on; the shadow keeps the old rectangle, so a
    // change made while the test was off is sent when it comes back on.
    if (r.scissorTest && (all || !(s.scissor == r.scissor))) {
        gl_.scissor(r.scissor.x, r.scissor.y, r.scissor.width, r.scissor.height);
        s.scissor = r.scissor;
    }
    if (all || s.colourMask != r.colourMask) {
        gl_.colorMask(r.colourMask[0], r.colourMask[1], r.colourMask[2], r.colourMask[3]);
        s.colourMask = r.colourMask;
    }
    if (all || s.depthMask != r.depthMask) {
        gl_.depthMask(r.depthMask);
        s.depthMask = r.depthMask;
    }
    // glClear reads only the scissor, the masks and the clear values, so a clear stops here. Only
    // the first call goes on, because it must fill in the whole shadow.
    if (forClear) {
        if (all || s.clearColour != r.clearColour) {
            gl_.clearColor(r.clearColour[0], r.clearColour[1], r.clearColour[2], r.clearColour[3]);
            s.clearColour = r.clearColour;
        }
        if (all || s.clearDepth != r.clearDepth) {
            gl_.clearDepthf(r.clearDepth);
            s.clearDepth = r.clearDepth;
        }
        if (!all) {
            return;
        }
    }
    if (all || !(s.viewport == r.viewport)) {
        gl_.viewport(r.viewport.x, r.viewport.y, r.viewport.width, r.viewport.height);
        s.viewport = r.viewport;
    }
    capability(s.blend, r.blend, GL_BLEND);
    // The blend, depth and cull settings are sent only while their capability is on, in the same
    // way as the scissor rectangle.
    if (r.blend && (all || s.blendSource != r.blendSource || s.blendDestination != r.blendDestination)) {
        gl_.blendFunc(r.blendSource, r.blendDestination);
        s.blendSource = r.blendSource;
        s.blendDestination = r.blendDestination;
    }
    capability(s.depthTest, r.depthTest, GL_DEPTH_TEST);
    if (r.depthTest && (all || s.depthFunction != r.depthFunction)) {
        gl_.depthFunc(r.depthFunction);
        s.depthFunction = r.depthFunction;
    }
    capability(s.cullFace, r.cullFace, GL_CULL_FACE);
    if (r.cullFace && (all || s.cullMode != r.cullMode)) {
        gl_.cullFace(r.cullMode);
        s.cullMode = r.cullMode;
    }
    if (all || s.frontFace != r.frontFace) {
        gl_.frontFace(r.frontFace);
        s.frontFace = r.frontFace;
    }
}

void GLES2Backend::setAttributes(const DrawCall& call)
{
    // Within a bound buffer, an attribute's "pointer" is its byte offset into that buffer.
    uintptr_t base = 0;
    // Streamed vertices are uploaded again on each draw and start at offset 0. A buffer made
    // earlier is read from `first`: for first 10, base is 10 × 56 = 560 bytes, so drawArrays can
    // always start at 0.
    if (call.vertices != nullptr) {
        bindArrayBuffer(streamBuffer_);
        gl_.bufferData(GL_ARRAY_BUFFER, static_cast<long>(call.count * sizeof(Vertex)), call.vertices, GL_STREAM_DRAW);
    } else {
        bindArrayBuffer(call.buffer);
        base += static_cast<size_t>(call.first) * sizeof(Vertex);
    }
    struct Layout {
        unsigned location;
        int size;
        size_t offset;
        uint8_t attribute;
    };
    static constexpr Layout kLayout[] = {
        {kPositionLocation, 3, offsetof(Vertex, position), 0},
        {kNormalLocation, 3, offsetof(Vertex, normal), kNormalAttribute},
        {kColourLocation, 4, offsetof(Vertex, colour), kColourAttribute},
        {kTexCoord0Location, 2, offsetof(Vertex, texCoord[0]), kTexCoord0Attribute},
        {kTexCoord1Location, 2, offsetof(Vertex, texCoord[1]), kTexCoord1Attribute},
    };
    for (const Layout& layout : kLayout) {
        // enabledArrays_ has one bit per location, so each array is turned on or off only when its
        // state changes.
        const unsigned bit = 1u << layout.location;
        // Position has attribute bit 0, so it is never shared. A shared attribute turns its array
        // off and sets one constant value. Missing parts come from 0, 0, 0, 1: a normal becomes
        // (x, y, z, 1) and a texture coordinate (s, t, 0, 1).
        if (call.sharedAttributes & layout.attribute) {
            if (enabledArrays_ & bit) {
                gl_.disableVertexAttribArray(layout.location);
                enabledArrays_ &= ~bit;
            }
            const Vertex& v = call.shared;
            float value[4] = {0, 0, 0, 1};
            switch (layout.location) {
            case kNormalLocation: std::memcpy(value, v.normal, sizeof v.normal); break;
            case kColourLocation: std::memcpy(value, v.colour, sizeof v.colour); break;
            case kTexCoord0Location: std::memcpy(value, v.texCoord[0], sizeof v.texCoord[0]); break;
            default: std::memcpy(value, v.texCoord[1], sizeof v.texCoord[1]); break;
            }
            gl_.vertexAttrib4fv(layout.location, value);
            continue;
        }
        if ((enabledArrays_ & bit) == 0) {
            gl_.enableVertexAttribArray(layout.location);
            enabledArrays_ |= bit;
        }
        gl_.vertexAttribPointer(layout.location, layout.size, GL_FLOAT, 0, kStride,
                                reinterpret_cast<const void*>(base + layout.offset));
    }
}

void GLES2Backend::draw(const DrawCall& call)
{
    // The program is made current first, so that setUniforms writes to it.
    Program* p = program(call.key);
    if (currentProgram_ != p->name) {
        gl_.useProgram(p->name);
        currentProgram_ = p->name;
    }
    applyRaster(*call.raster, false);
    setUniforms(*p, *call.uniforms);
    // Units that the key leaves off keep whatever texture they had bound, since the program does
    // not sample them.
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        if (call.key.units[unit].enabled) {
            bindTextureOn(unit, call.textures[unit]);
        }
    }
    setAttributes(call);
    gl_.drawArrays(primitiveMode(call.primitive), 0, call.count);
}

void GLES2Backend::clear(const RasterState& raster, uint32_t mask)
{
    applyRaster(raster, true);
    // Only the colour, depth and stencil bits are passed on to glClear.
    gl_.clear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void GLES2Backend::readPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    // RGBA bytes make every row a multiple of four bytes, so with this alignment rows have no
    // padding.
    gl_.pixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GLES2Backend::finish() { gl_.finish(); }

} // namespace tovnik::gl1
