/*
 * Emulates the fixed-function OpenGL 1.x state machine on top of a Backend. Calls update the
 * matrix stacks and the capability, lighting, texture and raster state held in the Context.
 * Immediate-mode vertices are assembled per begin/end and batched in pending_ until a flush. A
 * flush comes from a change of primitive kind, a clear, a pixel read, finish, or the start of a
 * list or list run. Each draw turns the current state into a ShaderKey and Uniforms for the
 * backend. Display lists store vertex runs in one backend buffer per list, plus state calls saved
 * as closures, and runList replays them in recorded order.
 */
#include "gl/web/Context.hpp"

#include "base/Trace.hpp"
#include "gl/web/Primitives.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace tovnik::gl1 {
namespace {

// While this holds, no begin is open: vertex calls are dropped and end does nothing.
constexpr uint32_t kNoPrimitive = 0xFFFFFFFFu;
// A push beyond these depths is dropped without any trace, and the stack keeps its size.
constexpr size_t kModelViewDepth = 32;
constexpr size_t kProjectionDepth = 32;
constexpr size_t kTextureDepth = 10;
// texImage2D refuses larger widths or heights, and GL_MAX_TEXTURE_SIZE reports this value.
constexpr int kMaxTextureSize = 2048;
// A list vertex inherits every attribute in this mask that the list has not set itself.
constexpr uint8_t kAllAttributes = kNormalAttribute | kColourAttribute | kTexCoord0Attribute | kTexCoord1Attribute;

// Says once per name that the layer does not do something the caller asked for.
void unsupported(const char* what, uint32_t value)
{
    // Keyed by the text plus the value, so each pair is traced once per process however often it
    // is asked for.
    static std::set<std::string> reported;
    const std::string key = std::string(what) + std::to_string(value);
    if (reported.insert(key).second) {
        traceError("gl1: %s 0x%04X is not supported\n", what, value);
    }
}

bool isLight(uint32_t name) { return name >= GL_LIGHT0 && name < GL_LIGHT0 + kLights; }

size_t stackDepth(uint32_t mode)
{
    switch (mode) {
    case GL_MODELVIEW: return kModelViewDepth;
    case GL_PROJECTION: return kProjectionDepth;
    // Only texture stacks reach this branch, because matrixMode_ never holds anything but the
    // three accepted modes.
    default: return kTextureDepth;
    }
}

int componentsOf(uint32_t format)
{
    switch (format) {
    case GL_LUMINANCE:
    case GL_ALPHA: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    // A result of 0 marks a format this layer cannot take; texImage2D and readPixels refuse it.
    default: return 0;
    }
}

// The base format GL keeps for an internal format (the legacy 1..4 component counts included).
uint32_t baseFormat(int internalFormat)
{
    switch (internalFormat) {
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE8: return GL_LUMINANCE;
    case 2:
    case GL_LUMINANCE_ALPHA:
    case GL_LUMINANCE8_ALPHA8: return GL_LUMINANCE_ALPHA;
    case GL_ALPHA:
    case GL_ALPHA8: return GL_ALPHA;
    case 3:
    case GL_RGB:
    case GL_RGB8: return GL_RGB;
    case 4:
    case GL_RGBA:
    case GL_RGBA8: return GL_RGBA;
    // A result of 0 makes texImage2D refuse the internal format.
    default: return 0;
    }
}

// Pixels of one format as another, the way GL turns given components into the ones it keeps:
// through RGBA, luminance from red.
std::vector<uint8_t> convertPixels(const uint8_t* source, int width, int height, int alignment, uint32_t from,
                                   uint32_t to)
{
    const int fromComponents = componentsOf(from);
    const int toComponents = componentsOf(to);
    // Source rows are padded to the unpack alignment. For example, 3 GL_RGB pixels at alignment 4
    // are 9 bytes, rounded up to 12.
    const size_t rowBytes = (static_cast<size_t>(width) * fromComponents + alignment - 1) / alignment * alignment;
    // The output is tightly packed, which is why texImage2D uploads it with alignment 1.
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * toComponents);
    uint8_t* write = out.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* pixel = source + rowBytes * y;
        for (int x = 0; x < width; ++x, pixel += fromComponents) {
            // Components the source lacks start as black and opaque, so GL_RGB widened to GL_RGBA
            // gets alpha 255.
            uint8_t rgba[4] = {0, 0, 0, 255};
            switch (from) {
            case GL_LUMINANCE: rgba[0] = rgba[1] = rgba[2] = pixel[0]; break;
            case GL_LUMINANCE_ALPHA: rgba[0] = rgba[1] = rgba[2] = pixel[0], rgba[3] = pixel[1]; break;
            case GL_ALPHA: rgba[3] = pixel[0]; break;
            // GL_RGB and GL_RGBA copy their 3 or 4 bytes straight into the RGBA slot.
            default: std::memcpy(rgba, pixel, fromComponents);
            }
            switch (to) {
            case GL_LUMINANCE: *write++ = rgba[0]; break;
            case GL_LUMINANCE_ALPHA: *write++ = rgba[0], *write++ = rgba[3]; break;
            case GL_ALPHA: *write++ = rgba[3]; break;
            // GL_RGB keeps red, green and blue and drops alpha; GL_RGBA keeps all four.
            default: std::memcpy(write, rgba, toComponents), write += toComponents;
            }
        }
    }
    return out;
}

} // namespace

// Every stack starts with one identity matrix, and popMatrix never removes the last one, so back()
// always exists. The other defaults set here match GL's: white light 0, white current colour,
// normal (0, 0, 1), GL_ALWAYS alpha function, and ambient-and-diffuse colour material.
Context::Context(Backend& backend)
    : backend_(backend), matrixMode_(GL_MODELVIEW), modelView_{identityMatrix()}, projection_{identityMatrix()},
      primitiveMode_(kNoPrimitive)
{
    for (auto& stack : texture_) {
        stack = {identityMatrix()};
    }
    lighting_.colourMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    lighting_.lights[0].diffuse = {1, 1, 1, 1};
    alphaTest_.function = GL_ALWAYS;
    current_.colour[0] = current_.colour[1] = current_.colour[2] = current_.colour[3] = 1.0f;
    current_.normal[2] = 1.0f;
}

// Frees the backend objects of every list and texture still named. An empty list's buffer is 0 and
// is passed to deleteBuffer as well.
Context::~Context()
{
    for (auto& [name, list] : lists_) {
        backend_.deleteBuffer(list->buffer);
    }
    for (auto& [name, texture] : textures_) {
        backend_.deleteTexture(texture.backendName);
    }
}

// While a list records in GL_COMPILE mode, a state call becomes part of the list and does nothing
// now; in GL_COMPILE_AND_EXECUTE it is recorded and also done.
template <typename Call>
bool Context::deferred(Call&& call)
{
    if (recording_ == nullptr) {
        return false;
    }
    // The call is stored as a closure beside an empty draw, and runList tells the two apart by
    // whether call is set. Closures capture by value, which is why callers copy pointer arguments
    // into arrays before deferring.
    recording_->items.push_back({ListDraw{}, std::function<void(Context&)>(std::forward<Call>(call))});
    // True tells the caller to stop, which happens in GL_COMPILE mode. In GL_COMPILE_AND_EXECUTE
    // the caller also performs the call now.
    return !executeWhileRecording_;
}

// Matrices.

std::vector<Matrix>& Context::stack(uint32_t mode)
{
    switch (mode) {
    case GL_PROJECTION: return projection_;
    // The texture stack is the one of the active unit.
    case GL_TEXTURE: return texture_[activeUnit_];
    default: return modelView_;
    }
}

// stack() only selects a vector, so reaching it through const_cast here only reads.
const Matrix& Context::topMatrix(uint32_t mode) const { return const_cast<Context*>(this)->stack(mode).back(); }

void Context::setTop(const Matrix& m)
{
    changeState();
    currentStack().back() = m;
}

void Context::matrixMode(uint32_t mode)
{
    if (deferred([mode](Context& c) { c.matrixMode(mode); })) {
        return;
    }
    // Any other mode is traced and leaves the current mode as it was.
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE) {
        matrixMode_ = mode;
    } else {
        unsupported("matrix mode", mode);
    }
}

void Context::loadIdentity()
{
    if (deferred([](Context& c) { c.loadIdentity(); })) {
        return;
    }
    setTop(identityMatrix());
}

void Context::loadMatrix(const float* m)
{
    // Copied before deferring, so the list keeps the values rather than the caller's pointer,
    // which may not outlive the call.
    Matrix matrix;
    std::copy(m, m + 16, matrix.begin());
    if (deferred([matrix](Context& c) { c.loadMatrix(matrix.data()); })) {
        return;
    }
    setTop(matrix);
}

void Context::multMatrix(const float* m)
{
    Matrix matrix;
    std::copy(m, m + 16, matrix.begin());
    multMatrix(matrix);
}

void Context::multMatrix(const Matrix& m)
{
    if (deferred([m](Context& c) { c.multMatrix(m); })) {
        return;
    }
    setTop(multiply(currentStack().back(), m));
}

void Context::pushMatrix()
{
    if (deferred([](Context& c) { c.pushMatrix(); })) {
        return;
    }
    auto& stack = currentStack();
    // A push at full depth is ignored, so a later pop removes a matrix pushed earlier.
    if (stack.size() < stackDepth(matrixMode_)) {
        stack.push_back(stack.back());
    }
}

void Context::popMatrix()
{
    if (deferred([](Context& c) { c.popMatrix(); })) {
        return;
    }
    auto& stack = currentStack();
    // The last matrix is never popped, so the top stays valid after unbalanced pops.
    if (stack.size() > 1) {
        changeState();
        stack.pop_back();
    }
}

void Context::translate(float x, float y, float z) { multMatrix(translationMatrix(x, y, z)); }

void Context::rotate(float angleDegrees, float x, float y, float z)
{
    multMatrix(rotationMatrix(angleDegrees, x, y, z));
}

void Context::scale(float x, float y, float z) { multMatrix(scalingMatrix(x, y, z)); }

void Context::ortho(double left, double right, double bottom, double top, double zNear, double zFar)
{
    // The matrix is column-major, so 12, 13 and 14 hold the translation. With left -1, right 1,
    // zNear 1 and zFar 3: m[0] = 1, m[12] = 0, m[10] = -1 and m[14] = -2.
    Matrix m = identityMatrix();
    m[0] = static_cast<float>(2.0 / (right - left));
    m[5] = static_cast<float>(2.0 / (top - bottom));
    m[10] = static_cast<float>(-2.0 / (zFar - zNear));
    m[12] = static_cast<float>(-(right + left) / (right - left));
    m[13] = static_cast<float>(-(top + bottom) / (top - bottom));
    m[14] = static_cast<float>(-(zFar + zNear) / (zFar - zNear));
    multMatrix(m);
}

// Capabilities.

void Context::enable(uint32_t capability) { setEnabled(capability, true); }

void Context::disable(uint32_t capability) { setEnabled(capability, false); }

void Context::setEnabled(uint32_t capability, bool on)
{
    if (deferred([capability, on](Context& c) { c.setEnabled(capability, on); })) {
        return;
    }
    // Enabling colour material takes the current colour again even when it is on already.
    if (isEnabled(capability) == on && capability != GL_COLOR_MATERIAL) {
        return;
    }
    changeState();
    // The texture capabilities below act on the active unit only.
    TextureUnitState& unit = units_[activeUnit_];
    switch (capability) {
    case GL_BLEND: raster_.blend = on; break;
    case GL_DEPTH_TEST: raster_.depthTest = on; break;
    case GL_CULL_FACE: raster_.cullFace = on; break;
    case GL_SCISSOR_TEST: raster_.scissorTest = on; break;
    case GL_LIGHTING: lighting_.enabled = on; break;
    case GL_NORMALIZE:
    // Both names share one flag, so disabling either turns normalisation off. isEnabled answers
    // only for GL_NORMALIZE.
    case GL_RESCALE_NORMAL: lighting_.normalize = on; break;
    case GL_COLOR_MATERIAL:
        lighting_.colourMaterial = on;
        if (on) {
            // Outside begin/end, this makes the tracked material take the current colour at once,
            // without waiting for the next colour call.
            colour(current_.colour[0], current_.colour[1], current_.colour[2], current_.colour[3]);
        }
        break;
    case GL_TEXTURE_2D: unit.enabled = on; break;
    case GL_TEXTURE_GEN_S: unit.genS = on; break;
    case GL_TEXTURE_GEN_T: unit.genT = on; break;
    case GL_ALPHA_TEST: alphaTest_.enabled = on; break;
    // Nothing the layer draws differs with these.
    case GL_TEXTURE_GEN_R:
    case GL_TEXTURE_GEN_Q:
    case GL_AUTO_NORMAL:
    case GL_DITHER: break;
    default:
        // GL_LIGHT0 + i switches light i. Disabling an unknown capability is accepted silently;
        // only enabling one is traced.
        if (isLight(capability)) {
            lighting_.lights[capability - GL_LIGHT0].enabled = on;
        } else if (on) {
            unsupported("capability", capability);
        }
    }
}

bool Context::isEnabled(uint32_t capability) const
{
    const TextureUnitState& unit = units_[activeUnit_];
    switch (capability) {
    case GL_BLEND: return raster_.blend;
    case GL_DEPTH_TEST: return raster_.depthTest;
    case GL_CULL_FACE: return raster_.cullFace;
    case GL_SCISSOR_TEST: return raster_.scissorTest;
    case GL_LIGHTING: return lighting_.enabled;
    case GL_NORMALIZE: return lighting_.normalize;
    case GL_COLOR_MATERIAL: return lighting_.colourMaterial;
    case GL_TEXTURE_2D: return unit.enabled;
    case GL_TEXTURE_GEN_S: return unit.genS;
    case GL_TEXTURE_GEN_T: return unit.genT;
    case GL_ALPHA_TEST: return alphaTest_.enabled;
    // Unknown capabilities, GL_RESCALE_NORMAL among them, read as off.
    default: return isLight(capability) && lighting_.lights[capability - GL_LIGHT0].enabled;
    }
}

// Immediate mode.

void Context::begin(uint32_t mode)
{
    // Clears both the immediate vertices and the list's copies, so a begin without a matching end
    // discards what it had collected.
    primitiveMode_ = mode;
    primitiveVertices_.clear();
    listPrimitiveVertices_.clear();
    listPrimitiveInherited_.clear();
}

void Context::end()
{
    if (primitiveMode_ == kNoPrimitive) {
        return;
    }
    const uint32_t mode = primitiveMode_;
    // Cleared first, so that vertex calls after an unsupported primitive are dropped until the
    // next begin.
    primitiveMode_ = kNoPrimitive;
    Primitive primitive = Primitive::Triangles;
    std::vector<int> order;
    if (recording_ != nullptr) {
        // While recording, the list's own vertices are assembled separately, because they carry
        // the list's attribute values and inheritance flags, not the immediate ones.
        if (!assemble(mode, static_cast<int>(listPrimitiveVertices_.size()), primitive, order)) {
            unsupported("primitive", mode);
            return;
        }
        recordPrimitive(order, primitive);
        if (!executeWhileRecording_) {
            return;
        }
        // The immediate pass refills order, so it is emptied first.
        order.clear();
    }
    // Only the immediate pass gets the aligned-quad test: a list's vertices are drawn later, under
    // matrices not yet known.
    if (!assemble(mode, static_cast<int>(primitiveVertices_.size()), primitive, order, alignedQuads())) {
        unsupported("primitive", mode);
        return;
    }
    // Too few vertices leave order empty, and nothing joins the batch.
    if (order.empty()) {
        return;
    }
    // A batch holds one primitive kind, so a different kind flushes it first. Consecutive
    // primitives of one kind become a single backend draw.
    if (!pending_.empty() && pendingPrimitive_ != primitive) {
        flush();
    }
    pendingPrimitive_ = primitive;
    for (int index : order) {
        pending_.push_back(primitiveVertices_[index]);
    }
}

// Quads that lie inside the view with their edges along pixel rows and columns: Mesa's rasteriser
// splits those from the first corner to the third.
QuadSplit Context::alignedQuads() const
{
    // Captures the matrices of the moment by value. The lambda reads primitiveVertices_ through
    // this when assemble calls it, so it is valid only during this end().
    const Matrix modelViewProjection = multiply(projection_.back(), modelView_.back());
    return [this, modelViewProjection](const std::array<int, 4>& corners) {
        float window[4][2];
        for (int c = 0; c < 4; ++c) {
            const float* p = primitiveVertices_[corners[c]].position;
            const auto clip = transform(modelViewProjection, {p[0], p[1], p[2], 1.0f});
            const float w = clip[3];
            // A corner outside the clip volume, with x, y or z beyond w in magnitude, fails the
            // test.
            if (std::abs(clip[0]) > w || std::abs(clip[1]) > w || std::abs(clip[2]) > w) {
                return false; // clipped: split like any other quad
            }
            // Pixel offsets from the viewport centre: NDC times half the viewport size. The
            // viewport's origin is left out because only differences between corners are compared.
            window[c][0] = clip[0] / clip[3] * raster_.viewport.width * 0.5f;
            window[c][1] = clip[1] / clip[3] * raster_.viewport.height * 0.5f;
        }
        constexpr float kTolerance = 1.0f / 256.0f; // of a pixel
        for (int c = 0; c < 4; ++c) {
            const float* from = window[c];
            const float* to = window[(c + 1) % 4];
            // Each edge must be horizontal or vertical, and differing by more than 1/256 pixel on
            // both axes counts as diagonal. An edge from (0, 0) to (10, 0.001) passes; one to (10,
            // 1) fails the quad.
            if (std::abs(from[0] - to[0]) > kTolerance && std::abs(from[1] - to[1]) > kTolerance) {
                return false;
            }
        }
        return true;
    };
}

void Context::recordPrimitive(const std::vector<int>& order, Primitive primitive)
{
    if (order.empty()) {
        return;
    }
    DisplayList& list = *recording_;
    // The draw starts at the current end of the list's vertices. inheritedByAll starts as every
    // attribute and is narrowed by AND over the vertices.
    ListDraw draw{primitive, static_cast<int>(list.vertices.size()), static_cast<int>(order.size()), kAllAttributes,
                  false};
    uint8_t inheritedByAny = 0;
    for (int index : order) {
        list.vertices.push_back(listPrimitiveVertices_[index]);
        const uint8_t inherited = listPrimitiveInherited_[index];
        list.inherited.push_back(inherited);
        draw.inheritedByAll &= inherited;
        inheritedByAny |= inherited;
    }
    // Mixed means some vertices inherit an attribute that others set themselves. runList must then
    // fill those vertices in one by one instead of drawing from the buffer.
    draw.mixed = inheritedByAny != draw.inheritedByAll;
    // Consecutive draws of one primitive with the same inheritance become one.
    if (!list.items.empty() && !list.items.back().call) {
        ListDraw& last = list.items.back().draw;
        // Merging needs the same primitive, contiguous vertices and the same uniform inheritance.
        // A mixed draw never merges, since its per-vertex flags differ.
        if (last.primitive == draw.primitive && last.first + last.count == draw.first &&
            last.inheritedByAll == draw.inheritedByAll && !last.mixed && !draw.mixed) {
            last.count += draw.count;
            return;
        }
    }
    list.items.push_back({draw, {}});
}

void Context::vertex(float x, float y, float z)
{
    // A vertex outside begin/end is dropped.
    if (primitiveMode_ == kNoPrimitive) {
        return;
    }
    if (recording_ != nullptr) {
        Vertex v = listCurrent_;
        v.position[0] = x, v.position[1] = y, v.position[2] = z;
        listPrimitiveVertices_.push_back(v);
        // Every attribute the list has not set so far is marked inherited, so it comes from the
        // caller's current values when the list runs.
        listPrimitiveInherited_.push_back(static_cast<uint8_t>(kAllAttributes & ~listSet_));
        if (!executeWhileRecording_) {
            return;
        }
    }
    // The vertex copies the current normal, colour and texture coordinates.
    Vertex v = current_;
    v.position[0] = x, v.position[1] = y, v.position[2] = z;
    primitiveVertices_.push_back(v);
}

// Inside a list, an attribute call sets the list's own idea of the current values; the list leaves
// them current when it runs. Outside one (or in GL_COMPILE_AND_EXECUTE) it sets them now.
void Context::setAttribute(uint8_t attribute) { listSet_ |= attribute; }

void Context::normal(float x, float y, float z)
{
    if (recording_ != nullptr) {
        setAttribute(kNormalAttribute);
        listCurrent_.normal[0] = x, listCurrent_.normal[1] = y, listCurrent_.normal[2] = z;
        if (!executeWhileRecording_) {
            return;
        }
    }
    current_.normal[0] = x, current_.normal[1] = y, current_.normal[2] = z;
}

void Context::colour(float r, float g, float b, float a)
{
    if (recording_ != nullptr) {
        setAttribute(kColourAttribute);
        listCurrent_.colour[0] = r, listCurrent_.colour[1] = g, listCurrent_.colour[2] = b, listCurrent_.colour[3] = a;
        if (!executeWhileRecording_) {
            return;
        }
    }
    current_.colour[0] = r, current_.colour[1] = g, current_.colour[2] = b, current_.colour[3] = a;
    // Colour material: the tracked material follows the current colour, and keeps its last value
    // when tracking stops.
    if (lighting_.colourMaterial && primitiveMode_ == kNoPrimitive) {
        // Only outside begin/end does the material follow; a colour given between vertices changes
        // the vertex colour alone.
        changeState();
        const Colour value{r, g, b, a};
        const uint32_t mode = lighting_.colourMaterialMode;
        // With the default GL_AMBIENT_AND_DIFFUSE, both ambient and diffuse take the colour.
        // GL_SPECULAR matches no branch and changes no material.
        if (mode == GL_AMBIENT || mode == GL_AMBIENT_AND_DIFFUSE) {
            lighting_.ambient = value;
        }
        if (mode == GL_DIFFUSE || mode == GL_AMBIENT_AND_DIFFUSE) {
            lighting_.diffuse = value;
        }
        if (mode == GL_EMISSION) {
            lighting_.emission = value;
        }
    }
}

void Context::texCoord(int unit, float s, float t)
{
    // Units outside 0 to kTextureUnits - 1 are ignored, both inside and outside lists.
    if (unit < 0 || unit >= kTextureUnits) {
        return;
    }
    if (recording_ != nullptr) {
        setAttribute(kTexCoordAttribute[unit]);
        listCurrent_.texCoord[unit][0] = s, listCurrent_.texCoord[unit][1] = t;
        if (!executeWhileRecording_) {
            return;
        }
    }
    current_.texCoord[unit][0] = s, current_.texCoord[unit][1] = t;
}

// Lighting.

void Context::light(uint32_t name, uint32_t parameter, const float* values)
{
    if (!isLight(name)) {
        return;
    }
    Colour value{};
    // Four values are read whatever the parameter, so the caller's array must hold four.
    std::copy(values, values + 4, value.begin());
    if (deferred([name, parameter, value](Context& c) { c.light(name, parameter, value.data()); })) {
        return;
    }
    changeState();
    Light& light = lighting_.lights[name - GL_LIGHT0];
    switch (parameter) {
    case GL_AMBIENT: light.ambient = value; break;
    case GL_DIFFUSE: light.diffuse = value; break;
    // Lights stay where the model-view matrix of the moment put them.
    case GL_POSITION: light.position = transform(modelView_.back(), value); break;
    // The material never reflects specular light here (its specular colour stays black).
    case GL_SPECULAR: break;
    // Unknown parameters are traced and change nothing.
    default: unsupported("light parameter", parameter);
    }
}

void Context::lightModel(uint32_t name, const float* values)
{
    Colour value{};
    // GL_LIGHT_MODEL_AMBIENT reads four values; the others read one, and the rest of value stays
    // zero.
    std::copy(values, values + (name == GL_LIGHT_MODEL_AMBIENT ? 4 : 1), value.begin());
    if (deferred([name, value](Context& c) { c.lightModel(name, value.data()); })) {
        return;
    }
    changeState();
    switch (name) {
    case GL_LIGHT_MODEL_TWO_SIDE: lighting_.twoSide = value[0] != 0.0f; break;
    case GL_LIGHT_MODEL_AMBIENT: lighting_.sceneAmbient = value; break;
    case GL_LIGHT_MODEL_LOCAL_VIEWER: break;
    default: unsupported("light model parameter", name);
    }
}

void Context::material(uint32_t face, uint32_t name, const float* values)
{
    Colour value{};
    // GL_SHININESS reads a single value; the switch below then traces it as unsupported.
    std::copy(values, values + (name == GL_SHININESS ? 1 : 4), value.begin());
    if (deferred([face, name, value](Context& c) { c.material(face, name, value.data()); })) {
        return;
    }
    changeState();
    // Another face is traced, but the value still goes to the single material that both faces
    // share.
    if (face != GL_FRONT_AND_BACK) {
        unsupported("material face", face);
    }
    switch (name) {
    case GL_AMBIENT: lighting_.ambient = value; break;
    case GL_DIFFUSE: lighting_.diffuse = value; break;
    case GL_AMBIENT_AND_DIFFUSE: lighting_.ambient = lighting_.diffuse = value; break;
    case GL_EMISSION: lighting_.emission = value; break;
    default: unsupported("material parameter", name);
    }
}

void Context::colourMaterial(uint32_t face, uint32_t mode)
{
    if (deferred([face, mode](Context& c) { c.colourMaterial(face, mode); })) {
        return;
    }
    changeState();
    // GL_SPECULAR is traced but still stored as the mode; colour() then updates no material under
    // it.
    if (mode == GL_SPECULAR) {
        unsupported("colour material mode", mode);
    }
    lighting_.colourMaterialMode = mode;
}

// Raster state.

void Context::blendFunction(uint32_t source, uint32_t destination)
{
    if (deferred([source, destination](Context& c) { c.blendFunction(source, destination); })) {
        return;
    }
    changeState();
    raster_.blendSource = source;
    raster_.blendDestination = destination;
}

void Context::depthMask(bool write)
{
    if (deferred([write](Context& c) { c.depthMask(write); })) {
        return;
    }
    changeState();
    raster_.depthMask = write;
}

void Context::depthFunction(uint32_t function)
{
    if (deferred([function](Context& c) { c.depthFunction(function); })) {
        return;
    }
    changeState();
    raster_.depthFunction = function;
}

void Context::cullFace(uint32_t mode)
{
    if (deferred([mode](Context& c) { c.cullFace(mode); })) {
        return;
    }
    changeState();
    raster_.cullMode = mode;
}

void Context::frontFace(uint32_t mode)
{
    if (deferred([mode](Context& c) { c.frontFace(mode); })) {
        return;
    }
    changeState();
    raster_.frontFace = mode;
}

void Context::scissor(int x, int y, int width, int height)
{
    if (deferred([=](Context& c) { c.scissor(x, y, width, height); })) {
        return;
    }
    changeState();
    raster_.scissor = {x, y, width, height};
}

void Context::viewport(int x, int y, int width, int height)
{
    if (deferred([=](Context& c) { c.viewport(x, y, width, height); })) {
        return;
    }
    changeState();
    raster_.viewport = {x, y, width, height};
}

void Context::clearColour(float r, float g, float b, float a)
{
    if (deferred([=](Context& c) { c.clearColour(r, g, b, a); })) {
        return;
    }
    // GL clamps clear values to 0..1 as they are given.
    raster_.clearColour = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                           std::clamp(a, 0.0f, 1.0f)};
}

void Context::clearDepth(float depth)
{
    if (deferred([depth](Context& c) { c.clearDepth(depth); })) {
        return;
    }
    raster_.clearDepth = std::clamp(depth, 0.0f, 1.0f);
}

void Context::colourMask(bool r, bool g, bool b, bool a)
{
    if (deferred([=](Context& c) { c.colourMask(r, g, b, a); })) {
        return;
    }
    changeState();
    raster_.colourMask = {r, g, b, a};
}

void Context::clear(uint32_t mask)
{
    if (deferred([mask](Context& c) { c.clear(mask); })) {
        return;
    }
    // Pending vertices are drawn first, so that drawing and clearing keep the order of the calls.
    flush();
    backend_.clear(raster_, mask);
}

void Context::lineWidth(float width)
{
    if (deferred([width](Context& c) { c.lineWidth(width); })) {
        return;
    }
    changeState();
    // Zero or negative widths become 1.
    raster_.lineWidth = width > 0.0f ? width : 1.0f;
}

void Context::pointSize(float size)
{
    if (deferred([size](Context& c) { c.pointSize(size); })) {
        return;
    }
    changeState();
    pointSize_ = size > 0.0f ? size : 1.0f;
}

void Context::alphaFunction(uint32_t function, float reference)
{
    if (deferred([function, reference](Context& c) { c.alphaFunction(function, reference); })) {
        return;
    }
    changeState();
    alphaTest_.function = function;
    // The reference is clamped to 0 to 1, as GL does.
    alphaTest_.reference = std::clamp(reference, 0.0f, 1.0f);
}

void Context::pushAttrib(uint32_t mask)
{
    if (deferred([mask](Context& c) { c.pushAttrib(mask); })) {
        return;
    }
    // Saves the whole state whatever the mask; popAttrib restores only the groups the mask names.
    // The matrix stacks are not saved.
    attribStack_.push_back(
        {mask, raster_, lighting_, units_, activeUnit_, alphaTest_, current_, matrixMode_, pointSize_});
}

void Context::popAttrib()
{
    if (deferred([](Context& c) { c.popAttrib(); })) {
        return;
    }
    // A pop with nothing pushed is ignored.
    if (attribStack_.empty()) {
        return;
    }
    changeState();
    // Copied out before pop_back, since the references below point into it.
    const AttribRecord saved = attribStack_.back();
    attribStack_.pop_back();
    const uint32_t mask = saved.mask;
    const RasterState& r = saved.raster;
    if (mask & GL_CURRENT_BIT) {
        current_ = saved.current;
    }
    if (mask & GL_POINT_BIT) {
        pointSize_ = saved.pointSize;
    }
    if (mask & GL_LINE_BIT) {
        raster_.lineWidth = r.lineWidth;
    }
    if (mask & GL_POLYGON_BIT) {
        raster_.cullFace = r.cullFace, raster_.cullMode = r.cullMode, raster_.frontFace = r.frontFace;
    }
    if (mask & GL_LIGHTING_BIT) {
        lighting_ = saved.lighting;
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        raster_.depthTest = r.depthTest, raster_.depthMask = r.depthMask;
        raster_.depthFunction = r.depthFunction, raster_.clearDepth = r.clearDepth;
    }
    if (mask & GL_VIEWPORT_BIT) {
        raster_.viewport = r.viewport;
    }
    // The transform group covers normalisation as well as the matrix mode.
    if (mask & GL_TRANSFORM_BIT) {
        matrixMode_ = saved.matrixMode;
        lighting_.normalize = saved.lighting.normalize;
    }
    // The colour buffer group includes the alpha test state.
    if (mask & GL_COLOR_BUFFER_BIT) {
        raster_.blend = r.blend, raster_.blendSource = r.blendSource, raster_.blendDestination = r.blendDestination;
        raster_.clearColour = r.clearColour, raster_.colourMask = r.colourMask;
        alphaTest_ = saved.alphaTest;
    }
    if (mask & GL_SCISSOR_BIT) {
        raster_.scissorTest = r.scissorTest, raster_.scissor = r.scissor;
    }
    // Restores the state of every unit and which unit is active, bound texture names included.
    if (mask & GL_TEXTURE_BIT) {
        units_ = saved.units;
        activeUnit_ = saved.activeUnit;
    }
    // Only the on/off flags come back here, each taken from its own group's saved state.
    if (mask & GL_ENABLE_BIT) {
        raster_.blend = r.blend, raster_.depthTest = r.depthTest, raster_.cullFace = r.cullFace;
        raster_.scissorTest = r.scissorTest;
        lighting_.enabled = saved.lighting.enabled, lighting_.normalize = saved.lighting.normalize;
        lighting_.colourMaterial = saved.lighting.colourMaterial;
        for (int i = 0; i < kLights; ++i) {
            lighting_.lights[i].enabled = saved.lighting.lights[i].enabled;
        }
        for (int u = 0; u < kTextureUnits; ++u) {
            units_[u].enabled = saved.units[u].enabled;
            units_[u].genS = saved.units[u].genS, units_[u].genT = saved.units[u].genT;
        }
        alphaTest_.enabled = saved.alphaTest.enabled;
    }
}

// Textures.

void Context::activeTexture(uint32_t unit)
{
    // Checked before deferring, so an out-of-range unit is neither recorded nor applied.
    const int index = static_cast<int>(unit - GL_TEXTURE0);
    if (index < 0 || index >= kTextureUnits) {
        return;
    }
    if (deferred([unit](Context& c) { c.activeTexture(unit); })) {
        return;
    }
    activeUnit_ = index;
}

void Context::texEnv(uint32_t name, int value)
{
    if (deferred([name, value](Context& c) { c.texEnv(name, value); })) {
        return;
    }
    if (name != GL_TEXTURE_ENV_MODE) {
        unsupported("texture environment parameter", name);
        return;
    }
    changeState();
    EnvMode& env = units_[activeUnit_].env;
    switch (value) {
    case GL_MODULATE: env = EnvMode::Modulate; break;
    case GL_REPLACE: env = EnvMode::Replace; break;
    case GL_ADD: env = EnvMode::Add; break;
    case GL_DECAL: env = EnvMode::Decal; break;
    // An unknown mode is traced, and the unit falls back to modulate.
    default: unsupported("texture environment mode", static_cast<uint32_t>(value)); env = EnvMode::Modulate;
    }
}

void Context::texGen(uint32_t coordinate, uint32_t name, int value)
{
    if (deferred([=](Context& c) { c.texGen(coordinate, name, value); })) {
        return;
    }
    if (name != GL_TEXTURE_GEN_MODE) {
        unsupported("texture generation parameter", name);
        return;
    }
    changeState();
    // Only sphere mapping is drawn. Any other mode is traced and clears that coordinate's sphere
    // flag, so shaderKey generates nothing for it.
    if (value != GL_SPHERE_MAP) {
        unsupported("texture generation mode", static_cast<uint32_t>(value));
    }
    TextureUnitState& unit = units_[activeUnit_];
    if (coordinate == GL_S) {
        unit.sphereS = value == GL_SPHERE_MAP;
    } else if (coordinate == GL_T) {
        unit.sphereT = value == GL_SPHERE_MAP;
    }
}

Context::TextureObject& Context::textureObject(uint32_t name)
{
    // Any name gets an object on first use, name 0 included; that is how binding an ungenerated
    // name or 0 gives a usable texture.
    auto [at, created] = textures_.try_emplace(name);
    TextureObject& texture = at->second;
    if (created) {
        texture.backendName = backend_.createTexture();
        // GL's initial minification filter needs mipmaps, which this layer never has.
        // completeTexture treats the texture as incomplete until the filter becomes GL_LINEAR or
        // GL_NEAREST.
        texture.minFilter = GL_NEAREST_MIPMAP_LINEAR;
        texture.magFilter = GL_LINEAR;
        texture.wrapS = texture.wrapT = GL_REPEAT;
        // The back end's own defaults differ only in wrapping, which GL_REPEAT matches.
        backend_.setTextureParameter(texture.backendName, GL_TEXTURE_MIN_FILTER, texture.minFilter);
    }
    return texture;
}

void Context::genTextures(int count, uint32_t* names)
{
    for (int i = 0; i < count; ++i) {
        // Skips names in use, including names bound before any were generated.
        while (textures_.contains(nextTexture_)) {
            ++nextTexture_;
        }
        names[i] = nextTexture_++;
        // Creates the backend texture now, so the name counts as in use.
        textureObject(names[i]);
    }
}

void Context::deleteTextures(int count, const uint32_t* names)
{
    changeState();
    for (int i = 0; i < count; ++i) {
        const auto at = textures_.find(names[i]);
        // Name 0 and unknown names are skipped.
        if (names[i] == 0 || at == textures_.end()) {
            continue;
        }
        backend_.deleteTexture(at->second.backendName);
        textures_.erase(at);
        // Units bound to the deleted name fall back to 0.
        for (TextureUnitState& unit : units_) {
            if (unit.bound == names[i]) {
                unit.bound = 0;
            }
        }
    }
}

void Context::bindTexture(uint32_t target, uint32_t name)
{
    // Checked before deferring, so other targets are not recorded.
    if (target != GL_TEXTURE_2D) {
        unsupported("texture target", target);
        return;
    }
    if (deferred([target, name](Context& c) { c.bindTexture(target, name); })) {
        return;
    }
    // A rebind is skipped only when the object exists; otherwise textureObject creates it below.
    if (units_[activeUnit_].bound == name && textures_.contains(name)) {
        return;
    }
    changeState();
    textureObject(name);
    units_[activeUnit_].bound = name;
}

void Context::texImage2D(int level, int internalFormat, int width, int height, uint32_t format, uint32_t type,
                         const void* pixels)
{
    // Refuses mipmap levels, non-byte types, unknown formats, and empty or oversized images; a
    // 4096-wide image, for example, is over the 2048 limit.
    if (level != 0 || type != GL_UNSIGNED_BYTE || componentsOf(format) == 0 || baseFormat(internalFormat) == 0 ||
        width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
        unsupported("texture image of format", format);
        return;
    }
    changeState();
    // The image goes to the texture bound on the active unit, created now if the name has none.
    TextureObject& texture = textureObject(units_[activeUnit_].bound);
    const uint32_t base = baseFormat(internalFormat);
    texture.width = width;
    texture.height = height;
    texture.format = base;
    // Null pixels, or a source format equal to the kept one, go through with the caller's
    // alignment. Otherwise the pixels are repacked: GL_RGB data under internal format 4 becomes
    // GL_RGBA with alpha 255.
    if (pixels == nullptr || base == format) {
        backend_.uploadTexture(texture.backendName, width, height, base, pixels, unpackAlignment_);
        return;
    }
    const std::vector<uint8_t> converted =
        convertPixels(static_cast<const uint8_t*>(pixels), width, height, unpackAlignment_, format, base);
    backend_.uploadTexture(texture.backendName, width, height, base, converted.data(), 1);
}

void Context::texParameter(uint32_t name, int value)
{
    if (deferred([name, value](Context& c) { c.texParameter(name, value); })) {
        return;
    }
    // Applies to the texture bound on the active unit, created if needed.
    TextureObject& texture = textureObject(units_[activeUnit_].bound);
    int* stored = name == GL_TEXTURE_MIN_FILTER   ? &texture.minFilter
                  : name == GL_TEXTURE_MAG_FILTER ? &texture.magFilter
                  : name == GL_TEXTURE_WRAP_S     ? &texture.wrapS
                  : name == GL_TEXTURE_WRAP_T     ? &texture.wrapT
                                                  : nullptr;
    if (stored == nullptr) {
        unsupported("texture parameter", name);
        return;
    }
    // An unchanged value sends nothing to the backend.
    if (*stored == value) {
        return;
    }
    changeState();
    *stored = value;
    int webValue = value;
    // WebGL has neither GL_CLAMP nor a border: the programs blend the border in themselves.
    if (value == GL_CLAMP || value == GL_CLAMP_TO_BORDER) {
        webValue = GL_CLAMP_TO_EDGE;
    }
    backend_.setTextureParameter(texture.backendName, name, webValue);
}

void Context::pixelStore(uint32_t name, int value)
{
    // Alignments other than 1, 2, 4 and 8 are dropped without a trace. This call is never
    // deferred: GL performs pixel-store calls at once, even inside a list.
    if (value != 1 && value != 2 && value != 4 && value != 8) {
        return;
    }
    if (name == GL_UNPACK_ALIGNMENT) {
        unpackAlignment_ = value;
    } else if (name == GL_PACK_ALIGNMENT) {
        packAlignment_ = value;
    } else {
        unsupported("pixel store parameter", name);
    }
}

// A texture GL would sample: an image at level 0 and a filter that needs no other levels. GL draws
// a unit with an incomplete texture as if the unit were off.
const Context::TextureObject* Context::completeTexture(int unit) const
{
    if (!units_[unit].enabled) {
        return nullptr;
    }
    const auto at = textures_.find(units_[unit].bound);
    if (at == textures_.end() || at->second.format == 0) {
        return nullptr;
    }
    const int filter = at->second.minFilter;
    // The initial GL_NEAREST_MIPMAP_LINEAR filter lands here and gives null.
    return filter == GL_LINEAR || filter == GL_NEAREST ? &at->second : nullptr;
}

// Display lists.

uint32_t Context::genLists(int range)
{
    // A range of zero or less gives 0, which names no list.
    if (range <= 0) {
        return 0;
    }
    // Advances nextList_ until range consecutive names are free. For range 3 with name 5 taken and
    // nextList_ 4, the result is 6.
    while (true) {
        bool free = true;
        for (int i = 0; i < range && free; ++i) {
            free = !lists_.contains(nextList_ + i);
        }
        if (free) {
            break;
        }
        ++nextList_;
    }
    const uint32_t first = nextList_;
    for (int i = 0; i < range; ++i) {
        // The names are reserved with empty lists, so isList sees them and later calls skip them.
        lists_[first + i] = std::make_unique<DisplayList>();
    }
    nextList_ += range;
    return first;
}

void Context::newList(uint32_t list, uint32_t mode)
{
    // Ignores name 0, a nested newList, and a newList inside begin/end.
    if (list == 0 || recording_ != nullptr || primitiveMode_ != kNoPrimitive) {
        return;
    }
    // Batched immediate vertices are drawn before recording starts.
    flush();
    recording_ = new DisplayList();
    recordingName_ = list;
    executeWhileRecording_ = mode == GL_COMPILE_AND_EXECUTE;
    // The list's idea of the current values starts from the caller's, and no attribute counts as
    // set yet.
    listCurrent_ = current_;
    listSet_ = 0;
}

void Context::endList()
{
    if (recording_ == nullptr) {
        return;
    }
    // Owned by a unique_ptr again, so the replaced list is freed when slot takes the new one.
    std::unique_ptr<DisplayList> list(recording_);
    recording_ = nullptr;
    list->final = listCurrent_;
    list->setAttributes = listSet_;
    // All the list's vertices go to one backend buffer; an empty list keeps 0.
    list->buffer = list->vertices.empty() ? 0 : backend_.createBuffer(list->vertices.data(), list->vertices.size());
    auto& slot = lists_[recordingName_];
    // Re-recording a name frees the old list's buffer before the old list itself is replaced.
    if (slot) {
        backend_.deleteBuffer(slot->buffer);
    }
    slot = std::move(list);
}

void Context::callList(uint32_t name)
{
    // Deferred by name, so a list that calls another runs whatever that name holds when it runs.
    if (deferred([name](Context& c) { c.callList(name); })) {
        return;
    }
    const auto at = lists_.find(name);
    if (at != lists_.end()) {
        runList(*at->second);
    }
}

void Context::runList(DisplayList& list)
{
    // Pending immediate vertices are drawn first, to keep draw order.
    flush();
    for (const DisplayList::Item& item : list.items) {
        if (item.call) {
            item.call(*this);
            continue;
        }
        const ListDraw& draw = item.draw;
        if (!draw.mixed) {
            // A uniform draw reads straight from the list's buffer. The attributes every vertex
            // inherits are flagged in sharedAttributes and taken from the current vertex in
            // drawVertices.
            drawVertices(draw.primitive, nullptr, list.buffer, draw.first, draw.count, draw.inheritedByAll);
            continue;
        }
        // Some vertices take current values and some their own: fill the current values in.
        std::vector<Vertex> vertices(list.vertices.begin() + draw.first,
                                     list.vertices.begin() + draw.first + draw.count);
        for (int i = 0; i < draw.count; ++i) {
            const uint8_t inherited = list.inherited[draw.first + i];
            Vertex& v = vertices[i];
            if (inherited & kNormalAttribute) {
                std::copy_n(current_.normal, 3, v.normal);
            }
            if (inherited & kColourAttribute) {
                std::copy_n(current_.colour, 4, v.colour);
            }
            for (int unit = 0; unit < kTextureUnits; ++unit) {
                if (inherited & kTexCoordAttribute[unit]) {
                    std::copy_n(current_.texCoord[unit], 2, v.texCoord[unit]);
                }
            }
        }
        // Filled-in vertices are drawn from memory, with nothing shared.
        drawVertices(draw.primitive, vertices.data(), 0, 0, draw.count, 0);
    }
    // Afterwards the attributes the list set stay current, as in GL, using the values they had at
    // the end of recording.
    const Vertex& last = list.final;
    if (list.setAttributes & kNormalAttribute) {
        normal(last.normal[0], last.normal[1], last.normal[2]);
    }
    if (list.setAttributes & kColourAttribute) {
        colour(last.colour[0], last.colour[1], last.colour[2], last.colour[3]);
    }
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        if (list.setAttributes & kTexCoordAttribute[unit]) {
            texCoord(unit, last.texCoord[unit][0], last.texCoord[unit][1]);
        }
    }
}

void Context::deleteLists(uint32_t first, int range)
{
    // Names not in use are skipped, and a range of zero or less deletes nothing.
    for (int i = 0; i < range; ++i) {
        const auto at = lists_.find(first + i);
        if (at != lists_.end()) {
            backend_.deleteBuffer(at->second->buffer);
            lists_.erase(at);
        }
    }
}

bool Context::isList(uint32_t list) const { return lists_.contains(list); }

// Queries and reads.

void Context::getIntegers(uint32_t name, int* values) const
{
    const auto box = [values](const Viewport& v) {
        values[0] = v.x, values[1] = v.y, values[2] = v.width, values[3] = v.height;
    };
    switch (name) {
    case GL_VIEWPORT: box(raster_.viewport); break;
    case GL_SCISSOR_BOX: box(raster_.scissor); break;
    case GL_MAX_LIGHTS: values[0] = kLights; break;
    case GL_MAX_TEXTURE_UNITS: values[0] = kTextureUnits; break;
    case GL_MAX_TEXTURE_SIZE: values[0] = kMaxTextureSize; break;
    case GL_UNPACK_ALIGNMENT: values[0] = unpackAlignment_; break;
    case GL_PACK_ALIGNMENT: values[0] = packAlignment_; break;
    case GL_MATRIX_MODE: values[0] = static_cast<int>(matrixMode_); break;
    case GL_ACTIVE_TEXTURE: values[0] = GL_TEXTURE0 + activeUnit_; break;
    // Only one client-side unit is modelled.
    case GL_CLIENT_ACTIVE_TEXTURE: values[0] = GL_TEXTURE0; break;
    case GL_TEXTURE_BINDING_2D: values[0] = static_cast<int>(units_[activeUnit_].bound); break;
    case GL_BLEND_SRC: values[0] = static_cast<int>(raster_.blendSource); break;
    case GL_BLEND_DST: values[0] = static_cast<int>(raster_.blendDestination); break;
    case GL_MODELVIEW_STACK_DEPTH: values[0] = static_cast<int>(modelView_.size()); break;
    case GL_PROJECTION_STACK_DEPTH: values[0] = static_cast<int>(projection_.size()); break;
    case GL_TEXTURE_STACK_DEPTH: values[0] = static_cast<int>(texture_[activeUnit_].size()); break;
    // The name being recorded, or 0 when no list is open.
    case GL_LIST_INDEX: values[0] = recording_ != nullptr ? static_cast<int>(recordingName_) : 0; break;
    // Unknown queries write 0 to the first value only.
    default: values[0] = 0; unsupported("integer query", name);
    }
}

void Context::getFloats(uint32_t name, float* values) const
{
    const auto copy = [values](const auto& source) { std::copy(source.begin(), source.end(), values); };
    switch (name) {
    case GL_MODELVIEW_MATRIX: copy(modelView_.back()); break;
    case GL_PROJECTION_MATRIX: copy(projection_.back()); break;
    case GL_TEXTURE_MATRIX: copy(texture_[activeUnit_].back()); break;
    case GL_COLOR_CLEAR_VALUE: copy(raster_.clearColour); break;
    case GL_CURRENT_COLOR: std::copy_n(current_.colour, 4, values); break;
    case GL_CURRENT_NORMAL: std::copy_n(current_.normal, 3, values); break;
    case GL_LINE_WIDTH: values[0] = raster_.lineWidth; break;
    case GL_POINT_SIZE: values[0] = pointSize_; break;
    // Other names go through the integer query; its first value is converted, so GL_MAX_LIGHTS
    // reads as kLights in float.
    default: {
        int integers[4] = {};
        getIntegers(name, integers);
        values[0] = static_cast<float>(integers[0]);
    }
    }
}

void Context::readPixels(int x, int y, int width, int height, uint32_t format, uint32_t type, void* pixels)
{
    const int components = componentsOf(format);
    // Only GL_RGB and GL_RGBA unsigned bytes are read.
    if (width <= 0 || height <= 0 || type != GL_UNSIGNED_BYTE || (format != GL_RGB && format != GL_RGBA)) {
        unsupported("pixel read of format", format);
        return;
    }
    // Pending draws go first, so the read sees them.
    flush();
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    backend_.readPixels(x, y, width, height, rgba.data());
    // Rows are padded to the pack alignment: 5 GL_RGB pixels at alignment 4 take 15 bytes, rounded
    // to 16. The padding bytes are left untouched.
    const size_t rowBytes =
        (static_cast<size_t>(width) * components + packAlignment_ - 1) / packAlignment_ * packAlignment_;
    auto* out = static_cast<uint8_t*>(pixels);
    for (int row = 0; row < height; ++row) {
        // The backend's rows are tightly packed RGBA, 4 bytes per pixel, and only the first
        // components bytes of each pixel are kept.
        const uint8_t* source = rgba.data() + static_cast<size_t>(row) * width * 4;
        uint8_t* target = out + rowBytes * row;
        for (int column = 0; column < width; ++column) {
            std::memcpy(target + column * components, source + column * 4, components);
        }
    }
}

void Context::finish()
{
    flush();
    backend_.finish();
}

// Drawing.

ShaderKey Context::shaderKey(Primitive primitive) const
{
    ShaderKey key;
    key.lighting = lighting_.enabled;
    // When lighting is off, the lighting fields keep their defaults, so unlit draws share one key
    // whatever the lights are.
    if (key.lighting) {
        key.twoSide = lighting_.twoSide;
        key.colourMaterial = lighting_.colourMaterial;
        key.colourMaterialMode = key.colourMaterial ? static_cast<uint16_t>(lighting_.colourMaterialMode) : 0;
        for (int i = 0; i < kLights; ++i) {
            const Light& light = lighting_.lights[i];
            if (light.enabled) {
                key.lights |= static_cast<uint8_t>(1u << i);
                // A w of 0 marks a directional light; any other value marks a positional one.
                if (light.position[3] != 0.0f) {
                    key.positionalLights |= static_cast<uint8_t>(1u << i);
                }
            }
        }
    }
    bool usesNormals = key.lighting;
    for (int u = 0; u < kTextureUnits; ++u) {
        // A unit whose texture is incomplete or switched off leaves its key entry off.
        const TextureObject* texture = completeTexture(u);
        if (texture == nullptr) {
            continue;
        }
        ShaderKey::Unit& unit = key.units[u];
        unit.enabled = true;
        unit.env = units_[u].env;
        unit.textureAlpha =
            texture->format == GL_RGBA || texture->format == GL_LUMINANCE_ALPHA || texture->format == GL_ALPHA;
        const bool linear = texture->magFilter == GL_LINEAR;
        // A border blend is needed only for linear magnification with GL_CLAMP or a border;
        // GL_CLAMP_TO_EDGE needs none.
        unit.borderS = linear && (texture->wrapS == GL_CLAMP || texture->wrapS == GL_CLAMP_TO_BORDER);
        unit.borderT = linear && (texture->wrapT == GL_CLAMP || texture->wrapT == GL_CLAMP_TO_BORDER);
        unit.sphereMapS = units_[u].genS && units_[u].sphereS;
        unit.sphereMapT = units_[u].genT && units_[u].sphereT;
        usesNormals = usesNormals || unit.sphereMapS || unit.sphereMapT;
    }
    // Normalises only when lighting or sphere mapping actually uses normals.
    key.normalize = usesNormals && lighting_.normalize;
    // GL_ALWAYS passes every fragment, so it adds no test to the key.
    if (alphaTest_.enabled && alphaTest_.function != GL_ALWAYS) {
        key.alphaFunction = static_cast<uint16_t>(alphaTest_.function);
    }
    key.points = primitive == Primitive::Points;
    return key;
}

Uniforms Context::uniforms() const
{
    Uniforms u;
    u.modelView = modelView_.back();
    u.projection = projection_.back();
    // Derived from the model-view of this draw, so matrix changes between draws reach the normals.
    u.normalMatrix = gl1::normalMatrix(u.modelView);
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        u.textureMatrix[unit] = texture_[unit].back();
        const TextureObject* texture = completeTexture(unit);
        if (texture != nullptr) {
            // The size is set only for complete textures; other units keep the default.
            u.textureSize[unit] = {static_cast<float>(texture->width), static_cast<float>(texture->height)};
        }
    }
    for (int i = 0; i < kLights; ++i) {
        u.lightPosition[i] = lighting_.lights[i].position;
        u.lightAmbient[i] = lighting_.lights[i].ambient;
        u.lightDiffuse[i] = lighting_.lights[i].diffuse;
    }
    u.sceneAmbient = lighting_.sceneAmbient;
    u.materialAmbient = lighting_.ambient;
    u.materialDiffuse = lighting_.diffuse;
    u.materialEmission = lighting_.emission;
    u.alphaReference = alphaTest_.reference;
    u.pointSize = pointSize_;
    return u;
}

void Context::drawVertices(Primitive primitive, const Vertex* vertices, uint32_t buffer, int first, int count,
                           uint8_t sharedAttributes)
{
    if (count <= 0) {
        return;
    }
    // Only lines held in memory are widened; lines from a list buffer pass a null vertices pointer
    // and take the ordinary path.
    if (primitive == Primitive::Lines && raster_.lineWidth > 1.0f && vertices != nullptr) {
        drawWideLines(vertices, count);
        return;
    }
    const Uniforms values = uniforms();
    DrawCall call;
    call.key = shaderKey(primitive);
    call.raster = &raster_;
    call.uniforms = &values;
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        const TextureObject* texture = completeTexture(unit);
        call.textures[unit] = texture != nullptr ? texture->backendName : 0;
    }
    call.primitive = primitive;
    call.vertices = vertices;
    call.buffer = buffer;
    call.first = first;
    call.count = count;
    call.sharedAttributes = sharedAttributes;
    // The current vertex supplies the attributes that sharedAttributes flags.
    call.shared = current_;
    backend_.draw(call);
}

// WebGL draws lines one pixel wide. A wider line becomes a quad spread across its minor axis, the
// way GL widens aliased lines, drawn in clip space; such lines are drawn unlit.
void Context::drawWideLines(const Vertex* vertices, int count)
{
    const Matrix modelViewProjection = multiply(projection_.back(), modelView_.back());
    // Half the width in NDC, since NDC spans 2 units across the viewport. A width of 3 on an
    // 800-pixel viewport gives 0.00375, which is 1.5 pixels each side.
    const float halfX = raster_.viewport.width > 0 ? raster_.lineWidth / raster_.viewport.width : 0.0f;
    const float halfY = raster_.viewport.height > 0 ? raster_.lineWidth / raster_.viewport.height : 0.0f;
    std::vector<Vertex> quads;
    // Vertices go in pairs; a trailing odd vertex is ignored.
    for (int i = 0; i + 1 < count; i += 2) {
        Vertex ends[2] = {vertices[i], vertices[i + 1]};
        float ndc[2][3];
        bool visible = true;
        for (int e = 0; e < 2; ++e) {
            const auto clip =
                transform(modelViewProjection, {ends[e].position[0], ends[e].position[1], ends[e].position[2], 1.0f});
            // A line with either end at or behind the eye (w <= 0) is skipped rather than clipped.
            visible = visible && clip[3] > 0.0f;
            for (int k = 0; k < 3; ++k) {
                ndc[e][k] = clip[k] / clip[3];
            }
        }
        if (!visible) {
            continue;
        }
        // The pixel-scaled deltas pick the major axis, and the line widens across the other one.
        // For dx 100 and dy 20 it is x-major, so the corners move up and down by halfY.
        const float dx = (ndc[1][0] - ndc[0][0]) * raster_.viewport.width;
        const float dy = (ndc[1][1] - ndc[0][1]) * raster_.viewport.height;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        Vertex corners[4];
        for (int c = 0; c < 4; ++c) {
            const int e = c < 2 ? 0 : 1;
            const float side = (c == 0 || c == 3) ? -1.0f : 1.0f;
            corners[c] = ends[e];
            corners[c].position[0] = ndc[e][0] + (xMajor ? 0.0f : side * halfX);
            corners[c].position[1] = ndc[e][1] + (xMajor ? side * halfY : 0.0f);
            corners[c].position[2] = ndc[e][2];
        }
        // Two triangles, 0-1-3 and 1-2-3, cover the quad. Corners 0 and 1 belong to the first end,
        // corners 2 and 3 to the second.
        for (int index : {0, 1, 3, 1, 2, 3}) {
            quads.push_back(corners[index]);
        }
    }
    if (quads.empty()) {
        return;
    }
    Uniforms values = uniforms();
    // The positions are already in NDC, so both matrices become identity; the texture matrices
    // still apply.
    values.modelView = identityMatrix();
    values.projection = identityMatrix();
    DrawCall call;
    call.key = shaderKey(Primitive::Lines);
    call.key.lighting = false;
    call.key.twoSide = false;
    call.raster = &raster_;
    call.uniforms = &values;
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        const TextureObject* texture = completeTexture(unit);
        call.textures[unit] = texture != nullptr ? texture->backendName : 0;
    }
    call.primitive = Primitive::Triangles;
    call.vertices = quads.data();
    call.count = static_cast<int>(quads.size());
    RasterState noCulling = raster_;
    // Culling is off, since the triangles' winding depends on the line's direction.
    noCulling.cullFace = false;
    call.raster = &noCulling;
    backend_.draw(call);
}

void Context::flush()
{
    if (pending_.empty()) {
        return;
    }
    // Taken out first: drawing may flush again.
    std::vector<Vertex> vertices;
    vertices.swap(pending_);
    drawVertices(pendingPrimitive_, vertices.data(), 0, 0, static_cast<int>(vertices.size()), 0);
    vertices.clear();
    // Only an empty pending_ takes the buffer back.
    if (pending_.empty()) {
        pending_.swap(vertices); // keeps the capacity for the next batch
    }
}

} // namespace tovnik::gl1
