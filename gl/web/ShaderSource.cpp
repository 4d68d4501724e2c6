/*
 * Generates GLSL ES 1.00 vertex and fragment sources from a ShaderKey by string concatenation,
 * emitting declarations and statements only for features the key turns on, so each key gets a
 * program with no unused paths. The vertex shader computes the eye position, an optional normal,
 * per-vertex lighting through a generated shade function and per-unit texture coordinates. The
 * fragment shader picks the front or back colour, applies each enabled unit's texture environment
 * in unit order, then runs the alpha test. Varyings are declared under the same conditions in both
 * sources so the two link.
 */
#include "gl/web/ShaderSource.hpp"

#include <GL/gl.h>

namespace tovnik::gl1 {
namespace {

bool usesNormals(const ShaderKey& key)
{
    // Disabled units are ignored even if their sphere flags are set.
    bool sphere = false;
    for (const ShaderKey::Unit& unit : key.units) {
        sphere = sphere || (unit.enabled && (unit.sphereMapS || unit.sphereMapT));
    }
    return key.lighting || sphere;
}

// The lit colour for one side: emission, the scene's ambient light and every enabled light's
// ambient and diffuse terms, clamped as GL clamps it.
std::string shadeFunction(const ShaderKey& key)
{
    std::string s = "vec4 shade(vec3 n, vec3 eye, vec4 ambient, vec4 diffuse, vec4 emission) {\n"
                    "  vec3 c = emission.rgb + uSceneAmbient.rgb * ambient.rgb;\n"
                    "  vec3 l;\n";
    for (int i = 0; i < kLights; ++i) {
        // Only lights whose bit is set get code, so each light is written out with a constant
        // array index.
        if ((key.lights & (1u << i)) == 0) {
            continue;
        }
        const std::string index = std::to_string(i);
        const std::string position = "uLightPosition[" + index + "]";
        // A positional light points from the eye-space vertex to the light position after its
        // divide by w; a directional light uses its xyz as the direction.
        if (key.positionalLights & (1u << i)) {
            s += "  l = normalize(" + position + ".xyz / " + position + ".w - eye);\n";
        } else {
            s += "  l = normalize(" + position + ".xyz);\n";
        }
        // The diffuse term is clamped at zero, so a surface facing away from a light gets only
        // that light's ambient term.
        s += "  c += uLightAmbient[" + index + "].rgb * ambient.rgb + max(dot(n, l), 0.0) * uLightDiffuse[" + index +
             "].rgb * diffuse.rgb;\n";
    }
    // Lit alpha is the diffuse material's alpha alone.
    s += "  return clamp(vec4(c, diffuse.a), 0.0, 1.0);\n}\n";
    return s;
}

const char* alphaComparison(uint16_t function)
{
    switch (function) {
    case GL_NEVER: return "false";
    case GL_LESS: return "colour.a < uAlphaReference";
    case GL_EQUAL: return "colour.a == uAlphaReference";
    case GL_LEQUAL: return "colour.a <= uAlphaReference";
    case GL_GREATER: return "colour.a > uAlphaReference";
    case GL_NOTEQUAL: return "colour.a != uAlphaReference";
    case GL_GEQUAL: return "colour.a >= uAlphaReference";
    // Any other value, GL_ALWAYS among them, passes every fragment.
    default: return "true";
    }
}

} // namespace

std::string vertexShaderSource(const ShaderKey& key)
{
    const bool normals = usesNormals(key);
    std::string s = "#version 100\n"
                    "precision highp float;\n"
                    "attribute vec3 aPosition;\n"
                    "attribute vec3 aNormal;\n"
                    "attribute vec4 aColour;\n"
                    "attribute vec2 aTexCoord0;\n"
                    "attribute vec2 aTexCoord1;\n"
                    "uniform mat4 uModelView;\n"
                    "uniform mat4 uProjection;\n"
                    "varying vec4 vColour;\n";
    if (normals) {
        // Declared only when a normal is computed, so programs without lighting or sphere maps
        // have no normal uniform.
        s += "uniform mat3 uNormalMatrix;\n";
    }
    if (key.lighting) {
        s += "uniform vec4 uLightPosition[8];\n"
             "uniform vec4 uLightAmbient[8];\n"
             "uniform vec4 uLightDiffuse[8];\n"
             "uniform vec4 uSceneAmbient;\n"
             "uniform vec4 uMaterialAmbient;\n"
             "uniform vec4 uMaterialDiffuse;\n"
             "uniform vec4 uMaterialEmission;\n";
        // The fragment shader declares the matching varying under the same condition, lighting and
        // twoSide together.
        if (key.twoSide) {
            s += "varying vec4 vBackColour;\n";
        }
        s += shadeFunction(key);
    }
    for (int u = 0; u < kTextureUnits; ++u) {
        if (key.units[u].enabled) {
            const std::string n = std::to_string(u);
            s += "uniform mat4 uTextureMatrix" + n + ";\nvarying vec2 vTexCoord" + n + ";\n";
        }
    }
    if (key.points) {
        s += "uniform float uPointSize;\n";
    }
    s += "void main() {\n"
         "  vec4 eye = uModelView * vec4(aPosition, 1.0);\n"
         "  gl_Position = uProjection * eye;\n";
    if (normals) {
        // With normalize set, the normal is rescaled to unit length after the normal matrix, so a
        // scaled model-view does not change the light's intensity.
        s += key.normalize ? "  vec3 normal = normalize(uNormalMatrix * aNormal);\n"
                           : "  vec3 normal = uNormalMatrix * aNormal;\n";
    }
    if (key.lighting) {
        s += "  vec4 ambient = uMaterialAmbient;\n"
             "  vec4 diffuse = uMaterialDiffuse;\n"
             "  vec4 emission = uMaterialEmission;\n";
        if (key.colourMaterial) {
            // The chosen material term is replaced by the clamped vertex colour; an unrecognised
            // mode leaves the material uniforms in use.
            const std::string colour = "clamp(aColour, 0.0, 1.0)";
            switch (key.colourMaterialMode) {
            case GL_AMBIENT: s += "  ambient = " + colour + ";\n"; break;
            case GL_DIFFUSE: s += "  diffuse = " + colour + ";\n"; break;
            case GL_EMISSION: s += "  emission = " + colour + ";\n"; break;
            case GL_AMBIENT_AND_DIFFUSE: s += "  ambient = " + colour + ";\n  diffuse = ambient;\n"; break;
            default: break;
            }
        }
        s += "  vColour = shade(normal, eye.xyz, ambient, diffuse, emission);\n";
        if (key.twoSide) {
            // The back face is lit with the negated normal.
            s += "  vBackColour = shade(-normal, eye.xyz, ambient, diffuse, emission);\n";
        }
    } else {
        // Unlit, the vertex colour passes through, clamped to 0 .. 1.
        s += "  vColour = clamp(aColour, 0.0, 1.0);\n";
    }
    for (int u = 0; u < kTextureUnits; ++u) {
        const ShaderKey::Unit& unit = key.units[u];
        if (!unit.enabled) {
            continue;
        }
        const std::string n = std::to_string(u);
        s += "  {\n    vec4 tc = vec4(aTexCoord" + n + ", 0.0, 1.0);\n";
        if (unit.sphereMapS || unit.sphereMapT) {
            // The eye direction is reflected about the normal and projected onto the map, with m =
            // 2 * |r + (0, 0, 1)|. Worked: r = (0, 0, 1) gives m = 4 and coordinates (0.5, 0.5),
            // the map's centre. The normal exists here because usesNormals counts sphere-mapped
            // units.
            s += "    vec3 r = reflect(normalize(eye.xyz), normal);\n"
                 "    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));\n";
            if (unit.sphereMapS) {
                s += "    tc.x = r.x / m + 0.5;\n";
            }
            if (unit.sphereMapT) {
                s += "    tc.y = r.y / m + 0.5;\n";
            }
        }
        // The texture matrix applies after sphere mapping, followed by a projective divide by w.
        s += "    tc = uTextureMatrix" + n + " * tc;\n    vTexCoord" + n + " = tc.xy / tc.w;\n  }\n";
    }
    if (key.points) {
        s += "  gl_PointSize = uPointSize;\n";
    }
    s += "}\n";
    return s;
}

std::string fragmentShaderSource(const ShaderKey& key)
{
    // Two-sided colour also needs lighting, matching the vertex shader, which writes vBackColour
    // only when lit.
    const bool twoSide = key.lighting && key.twoSide;
    // GLSL ES 1.00 gives fragment shaders no default float precision, so high precision is
    // requested only where the device supports it.
    std::string s = "#version 100\n"
                    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                    "precision highp float;\n"
                    "#else\n"
                    "precision mediump float;\n"
                    "#endif\n"
                    "varying vec4 vColour;\n";
    if (twoSide) {
        s += "varying vec4 vBackColour;\n";
    }
    for (int u = 0; u < kTextureUnits; ++u) {
        const ShaderKey::Unit& unit = key.units[u];
        if (!unit.enabled) {
            continue;
        }
        const std::string n = std::to_string(u);
        s += "varying vec2 vTexCoord" + n + ";\nuniform sampler2D uSampler" + n + ";\n";
        if (unit.borderS || unit.borderT) {
            s += "uniform vec2 uTextureSize" + n + ";\n";
        }
    }
    // An alpha function of 0 means no alpha test: neither the uniform nor the discard is emitted.
    if (key.alphaFunction != 0) {
        s += "uniform float uAlphaReference;\n";
    }
    s += "void main() {\n";
    s += twoSide ? "  vec4 colour = gl_FrontFacing ? vColour : vBackColour;\n" : "  vec4 colour = vColour;\n";
    for (int u = 0; u < kTextureUnits; ++u) {
        const ShaderKey::Unit& unit = key.units[u];
        if (!unit.enabled) {
            continue;
        }
        const std::string n = std::to_string(u);
        s += "  {\n    vec4 texel = texture2D(uSampler" + n + ", vTexCoord" + n + ");\n";
        // Worked: texture size 4 along s at coordinate 0 gives at = -0.5, border = 0.5 and keep =
        // 0.5, so the edge is half border.
        if (unit.borderS || unit.borderT) {
            // Past the outer texel centres a linear filter mixes in the border, transparent black.
            s += "    vec2 at = clamp(vTexCoord" + n + ", 0.0, 1.0) * uTextureSize" + n +
                 " - 0.5;\n"
                 "    vec2 border = clamp(max(-at, at - (uTextureSize" +
                 n +
                 " - 1.0)), 0.0, 0.5);\n"
                 "    float keep = " +
                 std::string(unit.borderS ? "(1.0 - border.x)" : "1.0") + " * " +
                 std::string(unit.borderT ? "(1.0 - border.y)" : "1.0") + ";\n";
            // With texture alpha the whole texel fades toward transparent black; without it only
            // the colour fades.
            s += unit.textureAlpha ? "    texel *= keep;\n" : "    texel.rgb *= keep;\n";
        }
        switch (unit.env) {
        case EnvMode::Modulate: s += "    colour *= texel;\n"; break;
        case EnvMode::Replace:
            // The texel's alpha replaces the fragment's only when the texture has alpha.
            s += unit.textureAlpha ? "    colour = texel;\n" : "    colour = vec4(texel.rgb, colour.a);\n";
            break;
        // Colours add, capped at 1, while alphas multiply.
        case EnvMode::Add: s += "    colour = vec4(min(colour.rgb + texel.rgb, 1.0), colour.a * texel.a);\n"; break;
        // Blends toward the texel by its alpha and keeps the fragment's alpha.
        case EnvMode::Decal: s += "    colour = vec4(mix(colour.rgb, texel.rgb, texel.a), colour.a);\n"; break;
        }
        s += "  }\n";
    }
    if (key.alphaFunction != 0) {
        // The comparison is negated so failing fragments are discarded; GL_NEVER produces if
        // (!(false)) and discards every fragment.
        s += "  if (!(" + std::string(alphaComparison(key.alphaFunction)) + ")) discard;\n";
    }
    s += "  gl_FragColor = colour;\n}\n";
    return s;
}

} // namespace tovnik::gl1
