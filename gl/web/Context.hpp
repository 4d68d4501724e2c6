#pragma once
// The OpenGL 1.x state machine behind the GL names the engine calls, on a back end that only knows
// programs, buffers and textures: matrix stacks, immediate mode gathered into batches, display lists
// recorded as buffers and state calls, lights, two texture units, the attribute stack, and the
// state that picks a generated program. Main thread only, like every GL call.
//
// Immediate-mode vertices wait in one batch until something that changes how they are drawn
// happens; every call that changes drawing state flushes the batch first, so consecutive
// glBegin/glEnd pairs under the same state become one draw.
#include "gl/web/Backend.hpp"
#include "gl/web/DrawState.hpp"
#include "gl/web/Matrix.hpp"
#include "gl/web/Primitives.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tovnik::gl1 {

class Context {
public:
    explicit Context(Backend& backend);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Matrices.
    void matrixMode(uint32_t mode);
    void loadIdentity();
    void loadMatrix(const float* m);
    void multMatrix(const float* m);
    void multMatrix(const Matrix& m);
    void pushMatrix();
    void popMatrix();
    void translate(float x, float y, float z);
    void rotate(float angleDegrees, float x, float y, float z);
    void scale(float x, float y, float z);
    void ortho(double left, double right, double bottom, double top, double zNear, double zFar);
    const Matrix& topMatrix(uint32_t mode) const;

    // Capabilities.
    void enable(uint32_t capability);
    void disable(uint32_t capability);
    void setEnabled(uint32_t capability, bool enabled);
    bool isEnabled(uint32_t capability) const;

    // Immediate mode and current attributes.
    void begin(uint32_t mode);
    void end();
    void vertex(float x, float y, float z);
    void normal(float x, float y, float z);
    void colour(float r, float g, float b, float a);
    void texCoord(int unit, float s, float t);
    const Vertex& current() const { return current_; }

    // Lighting.
    void light(uint32_t light, uint32_t name, const float* values);
    void lightModel(uint32_t name, const float* values);
    void material(uint32_t face, uint32_t name, const float* values);
    void colourMaterial(uint32_t face, uint32_t mode);

    // Raster state.
    void blendFunction(uint32_t source, uint32_t destination);
    void depthMask(bool write);
    void depthFunction(uint32_t function);
    void cullFace(uint32_t mode);
    void frontFace(uint32_t mode);
    void scissor(int x, int y, int width, int height);
    void viewport(int x, int y, int width, int height);
    void clearColour(float r, float g, float b, float a);
    void clearDepth(float depth);
    void colourMask(bool r, bool g, bool b, bool a);
    void clear(uint32_t mask);
    void lineWidth(float width);
    void pointSize(float size);
    void alphaFunction(uint32_t function, float reference);
    void pushAttrib(uint32_t mask);
    void popAttrib();

    // Textures.
    void activeTexture(uint32_t unit);
    void texEnv(uint32_t name, int value);
    void texGen(uint32_t coordinate, uint32_t name, int value);
    void genTextures(int count, uint32_t* names);
    void deleteTextures(int count, const uint32_t* names);
    void bindTexture(uint32_t target, uint32_t name);
    void texImage2D(int level, int internalFormat, int width, int height, uint32_t format, uint32_t type,
                    const void* pixels);
    void texParameter(uint32_t name, int value);
    void pixelStore(uint32_t name, int value);

    // Display lists.
    uint32_t genLists(int range);
    void newList(uint32_t list, uint32_t mode);
    void endList();
    void callList(uint32_t list);
    void deleteLists(uint32_t list, int range);
    bool isList(uint32_t list) const;

    // Queries and reads.
    void getIntegers(uint32_t name, int* values) const;
    void getFloats(uint32_t name, float* values) const;
    // Rows of bytes in GL_RGB or GL_RGBA, bottom row first, each row padded to the pack alignment.
    void readPixels(int x, int y, int width, int height, uint32_t format, uint32_t type, void* pixels);
    void finish();

    // Draws the vertices gathered so far.
    void flush();

    // The state that picks a program, and the uniform values, as the next draw would take them.
    ShaderKey shaderKey(Primitive primitive) const;
    const RasterState& raster() const { return raster_; }

private:
    struct Light {
        bool enabled = false;
        Colour ambient{0, 0, 0, 1};
        Colour diffuse{0, 0, 0, 1};
        Colour position{0, 0, 1, 0};
    };
    struct Lighting {
        bool enabled = false;
        bool twoSide = false;
        bool normalize = false;
        bool colourMaterial = false;
        uint32_t colourMaterialMode;
        Colour sceneAmbient{0.2f, 0.2f, 0.2f, 1.0f};
        Colour ambient{0.2f, 0.2f, 0.2f, 1.0f};
        Colour diffuse{0.8f, 0.8f, 0.8f, 1.0f};
        Colour emission{0, 0, 0, 1};
        std::array<Light, kLights> lights{};
    };
    struct TextureUnitState {
        bool enabled = false;
        uint32_t bound = 0;
        EnvMode env = EnvMode::Modulate;
        bool genS = false;
        bool genT = false;
        bool sphereS = false;
        bool sphereT = false;
    };
    struct TextureObject {
        uint32_t backendName = 0;
        int width = 0;
        int height = 0;
        uint32_t format = 0; // 0 until level 0 has an image
        int minFilter;
        int magFilter;
        int wrapS;
        int wrapT;
    };
    struct AlphaTest {
        bool enabled = false;
        uint32_t function;
        float reference = 0.0f;
    };
    // The groups glPushAttrib saves; popAttrib restores the groups its mask named.
    struct AttribRecord {
        uint32_t mask;
        RasterState raster;
        Lighting lighting;
        std::array<TextureUnitState, kTextureUnits> units;
        int activeUnit;
        AlphaTest alphaTest;
        Vertex current;
        uint32_t matrixMode;
        float pointSize;
    };
    // One draw inside a display list: a range of the list's buffer. Attributes that nothing in the
    // list set before a vertex take the current value of the moment the list runs: for every vertex
    // of the draw (inheritedByAll), or for some (mixed: the per-vertex masks say which).
    struct ListDraw {
        Primitive primitive;
        int first;
        int count;
        uint8_t inheritedByAll;
        bool mixed;
    };
    struct DisplayList {
        std::vector<Vertex> vertices;
        std::vector<uint8_t> inherited; // per vertex: the attributes it takes when the list runs
        // A draw (when call is empty) or a recorded state call.
        struct Item {
            ListDraw draw;
            std::function<void(Context&)> call;
        };
        std::vector<Item> items;
        uint32_t buffer = 0;
        // The attributes the list leaves current, and which of them it set.
        Vertex final{};
        uint8_t setAttributes = 0;
    };

    template <typename Call>
    bool deferred(Call&& call);
    void changeState() { flush(); }
    std::vector<Matrix>& stack(uint32_t mode);
    std::vector<Matrix>& currentStack() { return stack(matrixMode_); }
    void setTop(const Matrix& m);
    void setAttribute(uint8_t attribute);
    TextureObject& textureObject(uint32_t name);
    const TextureObject* completeTexture(int unit) const;
    void recordPrimitive(const std::vector<int>& order, Primitive primitive);
    QuadSplit alignedQuads() const;
    void drawVertices(Primitive primitive, const Vertex* vertices, uint32_t buffer, int first, int count,
                      uint8_t sharedAttributes);
    void drawWideLines(const Vertex* vertices, int count);
    void runList(DisplayList& list);
    Uniforms uniforms() const;

    Backend& backend_;
    uint32_t matrixMode_;
    std::vector<Matrix> modelView_;
    std::vector<Matrix> projection_;
    std::array<std::vector<Matrix>, kTextureUnits> texture_;

    RasterState raster_;
    Lighting lighting_;
    std::array<TextureUnitState, kTextureUnits> units_{};
    int activeUnit_ = 0;
    AlphaTest alphaTest_;
    float pointSize_ = 1.0f;
    int unpackAlignment_ = 4;
    int packAlignment_ = 4;
    std::vector<AttribRecord> attribStack_;

    std::unordered_map<uint32_t, TextureObject> textures_;
    uint32_t nextTexture_ = 1;

    // glBegin .. glEnd in progress (kNoPrimitive when none): its vertices as drawn now, and as the
    // list being recorded keeps them.
    uint32_t primitiveMode_;
    std::vector<Vertex> primitiveVertices_;
    std::vector<Vertex> listPrimitiveVertices_;
    std::vector<uint8_t> listPrimitiveInherited_;
    Vertex current_{};
    // Immediate-mode vertices waiting to be drawn, as plain points, lines or triangles.
    std::vector<Vertex> pending_;
    Primitive pendingPrimitive_ = Primitive::Triangles;

    std::map<uint32_t, std::unique_ptr<DisplayList>> lists_;
    uint32_t nextList_ = 1;
    // The list being recorded, the mode it records in, and what it knows of the current attributes.
    DisplayList* recording_ = nullptr;
    uint32_t recordingName_ = 0;
    bool executeWhileRecording_ = false;
    Vertex listCurrent_{};
    uint8_t listSet_ = 0;
};

} // namespace tovnik::gl1
