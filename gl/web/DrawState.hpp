#pragma once
// What one draw of the OpenGL 1.x layer hands its back end: the vertices, the key of the program
// that shades them, the uniform values that program reads and the raster state (blending, depth,
// culling, scissor) that WebGL keeps itself. Plain values, no GL header: the numbers are GL's enums.
#include "gl/web/Matrix.hpp"

#include <array>
#include <cstdint>

namespace tovnik::gl1 {

using Colour = std::array<float, 4>;

constexpr int kTextureUnits = 2;
constexpr int kLights = 8;

// One vertex as glVertex leaves it: the position and every current attribute of the moment.
struct Vertex {
    float position[3];
    float normal[3];
    float colour[4];
    float texCoord[kTextureUnits][2];
};

// The per-vertex attributes a draw may take from one shared value instead of its vertices.
enum Attribute : uint8_t {
    kNormalAttribute = 1,
    kColourAttribute = 2,
    kTexCoord0Attribute = 4,
    kTexCoord1Attribute = 8,
};
constexpr uint8_t kTexCoordAttribute[kTextureUnits] = {kTexCoord0Attribute, kTexCoord1Attribute};

enum class Primitive : uint8_t { Points, Lines, Triangles };

enum class EnvMode : uint8_t { Modulate, Replace, Add, Decal };

// Everything that changes the generated program. Two draws with equal keys share one program.
struct ShaderKey {
    struct Unit {
        bool enabled = false;
        EnvMode env = EnvMode::Modulate;
        // The bound texture has an alpha channel (decides what GL_REPLACE does to alpha).
        bool textureAlpha = false;
        // GL_CLAMP with a linear filter: the border colour (transparent black) blends in over the
        // outer half texel, which clamp-to-edge alone would not do.
        bool borderS = false;
        bool borderT = false;
        bool sphereMapS = false;
        bool sphereMapT = false;
        friend bool operator==(const Unit&, const Unit&) = default;
    };

    bool lighting = false;
    bool twoSide = false;
    bool normalize = false;
    bool colourMaterial = false;
    uint16_t colourMaterialMode = 0; // GL_AMBIENT_AND_DIFFUSE, GL_DIFFUSE, ... when colourMaterial
    uint8_t lights = 0;              // one bit per enabled light
    uint8_t positionalLights = 0;    // one bit per light whose position has w != 0
    std::array<Unit, kTextureUnits> units{};
    uint16_t alphaFunction = 0; // 0 when the alpha test is off, else GL_LESS, GL_EQUAL, ...
    bool points = false;

    friend bool operator==(const ShaderKey&, const ShaderKey&) = default;
    // One number that tells keys apart, for the program cache.
    uint64_t packed() const;
};

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The fixed-function state WebGL still has; a back end sets only what changed since its last draw.
struct RasterState {
    bool blend = false;
    uint32_t blendSource = 1;      // GL_ONE
    uint32_t blendDestination = 0; // GL_ZERO
    bool depthTest = false;
    bool depthMask = true;
    uint32_t depthFunction = 0x0201; // GL_LESS
    bool cullFace = false;
    uint32_t cullMode = 0x0405;  // GL_BACK
    uint32_t frontFace = 0x0901; // GL_CCW
    bool scissorTest = false;
    Viewport scissor;
    Viewport viewport;
    Colour clearColour{0, 0, 0, 0};
    float clearDepth = 1.0f;
    std::array<bool, 4> colourMask{true, true, true, true};
    float lineWidth = 1.0f;
    friend bool operator==(const RasterState&, const RasterState&) = default;
};

// The values the generated programs read.
struct Uniforms {
    Matrix modelView{};
    Matrix projection{};
    Matrix3 normalMatrix{};
    std::array<Matrix, kTextureUnits> textureMatrix{};
    std::array<Colour, kLights> lightPosition{}; // eye space
    std::array<Colour, kLights> lightAmbient{};
    std::array<Colour, kLights> lightDiffuse{};
    Colour sceneAmbient{};
    Colour materialAmbient{};
    Colour materialDiffuse{};
    Colour materialEmission{};
    std::array<std::array<float, 2>, kTextureUnits> textureSize{};
    float alphaReference = 0.0f;
    float pointSize = 1.0f;
};

struct DrawCall {
    ShaderKey key;
    const RasterState* raster = nullptr;
    const Uniforms* uniforms = nullptr;
    // The back end's textures on units 0 and 1 (0 where a unit is off).
    std::array<uint32_t, kTextureUnits> textures{};
    Primitive primitive = Primitive::Triangles;
    // Vertices streamed this once, or a buffer the back end made earlier (a display list's).
    const Vertex* vertices = nullptr;
    uint32_t buffer = 0;
    int first = 0;
    int count = 0;
    // Attributes that come from `shared` for every vertex rather than from the vertices.
    uint8_t sharedAttributes = 0;
    Vertex shared{};
};

} // namespace tovnik::gl1
