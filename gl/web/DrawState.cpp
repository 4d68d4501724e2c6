/*
 * Packs a ShaderKey into the one number the program cache keys on: each field is placed at the
 * next free bits, in a fixed order and width starting at bit 0.
 */
#include "gl/web/DrawState.hpp"

#include <GL/gl.h>

namespace tovnik::gl1 {
namespace {

// Gives each colour-material mode a three-bit code; 0 stands for any mode not listed here.
uint64_t colourMaterialCode(uint16_t mode)
{
    switch (mode) {
    case GL_AMBIENT: return 1;
    case GL_DIFFUSE: return 2;
    case GL_EMISSION: return 3;
    case GL_AMBIENT_AND_DIFFUSE: return 4;
    default: return 0;
    }
}

} // namespace

uint64_t ShaderKey::packed() const
{
    uint64_t bits = 0;
    int at = 0;
    const auto put = [&bits, &at](uint64_t value, int width) {
        bits |= value << at;
        at += width;
    };
    put(lighting, 1);
    put(twoSide, 1);
    put(normalize, 1);
    put(colourMaterial, 1);
    put(colourMaterialCode(colourMaterialMode), 3);
    put(lights, 8);
    put(positionalLights, 8);
    // Each texture unit takes seven bits, so with two units the whole key fills 42 of the 64 bits.
    for (const Unit& unit : units) {
        put(unit.enabled, 1);
        put(static_cast<uint64_t>(unit.env), 2);
        put(unit.textureAlpha, 1);
        put(unit.borderS, 1);
        put(unit.borderT, 1);
        put(unit.sphereMapS, 1);
        put(unit.sphereMapT, 1);
    }
    // GL_NEVER .. GL_ALWAYS are 0x200 .. 0x207.
    put(alphaFunction != 0 ? (alphaFunction - GL_NEVER + 1u) & 0xFu : 0u, 4);
    put(points, 1);
    return bits;
}

} // namespace tovnik::gl1
