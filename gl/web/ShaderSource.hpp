#pragma once
// The GLSL ES 1.00 program that draws like the fixed-function pipeline in the state a key describes:
// per-vertex lighting with colour material and two-sided lighting, sphere-map texture coordinates,
// texture matrices, up to two texture units with their environment modes, the alpha test.
#include "gl/web/DrawState.hpp"

#include <string>

namespace tovnik::gl1 {

// Attribute locations every program binds before linking.
enum AttributeLocation : unsigned {
    kPositionLocation = 0,
    kNormalLocation = 1,
    kColourLocation = 2,
    kTexCoord0Location = 3,
    kTexCoord1Location = 4,
};
inline constexpr const char* kAttributeNames[] = {"aPosition", "aNormal", "aColour", "aTexCoord0", "aTexCoord1"};

std::string vertexShaderSource(const ShaderKey& key);
std::string fragmentShaderSource(const ShaderKey& key);

} // namespace tovnik::gl1
