#include "gl/web/GL1Scenes.hpp"

#include <GL/glext.h>
#include <cmath>
#include <cstdint>

namespace tovnik::test {
namespace {

constexpr float kPi = 3.14159265f;

void startFrame(GL1Calls& gl)
{
    gl.viewport(0, 0, 640, 480);
    gl.matrixMode(GL_PROJECTION);
    gl.loadIdentity();
    gl.perspective(45.0, 640.0 / 480.0, 1.0, 1000.0);
    gl.matrixMode(GL_MODELVIEW);
    gl.loadIdentity();
    gl.clearColour(0.1f, 0.3f, 0.2f, 1.0f);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A sphere (or the part of it above `fromLatitude`) of triangles with unit normals and texture
// coordinates on both units.
void sphere(GL1Calls& gl, float fromLatitude = -kPi / 2)
{
    constexpr int kSlices = 24;
    constexpr int kStacks = 16;
    const auto corner = [&gl, fromLatitude](int slice, int stack) {
        const float longitude = 2 * kPi * slice / kSlices;
        const float latitude = fromLatitude + (kPi / 2 - fromLatitude) * stack / kStacks;
        const float x = std::cos(latitude) * std::cos(longitude);
        const float y = std::sin(latitude);
        const float z = std::cos(latitude) * std::sin(longitude);
        gl.normal(x, y, z);
        gl.texCoord(0, float(slice) / kSlices, float(stack) / kStacks);
        gl.texCoord(1, 2.0f * slice / kSlices, 2.0f * stack / kStacks);
        gl.vertex(x, y, z);
    };
    gl.begin(GL_TRIANGLES);
    for (int stack = 0; stack < kStacks; ++stack) {
        for (int slice = 0; slice < kSlices; ++slice) {
            corner(slice, stack), corner(slice, stack + 1), corner(slice + 1, stack + 1);
            corner(slice, stack), corner(slice + 1, stack + 1), corner(slice + 1, stack);
        }
    }
    gl.end();
}

void texturedQuad(GL1Calls& gl, float size, float z)
{
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float colours[4][4] = {{1, 1, 1, 1}, {1, 0.5f, 0.2f, 1}, {0.3f, 0.8f, 1, 0.5f}, {0.9f, 0.9f, 0.4f, 0.8f}};
    gl.begin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        gl.colour(colours[i][0], colours[i][1], colours[i][2], colours[i][3]);
        gl.texCoord(0, (corners[i][0] + 1) / 2, (corners[i][1] + 1) / 2);
        gl.texCoord(1, corners[i][0] + 1, corners[i][1] + 1);
        gl.vertex(corners[i][0] * size, corners[i][1] * size, z);
    }
    gl.end();
}

// Bytes from a small generator, so every run makes the same textures.
std::vector<uint8_t> noise(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

GLuint texture(GL1Calls& gl, GLint internalFormat, GLenum format, int size, uint32_t seed, GLint wrap = GL_REPEAT)
{
    const int components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    const GLuint name = gl.genTexture();
    gl.bindTexture(name);
    gl.pixelStore(GL_UNPACK_ALIGNMENT, 1);
    gl.texImage(internalFormat, size, size, format, noise(size_t(size) * size * components, seed).data());
    gl.texParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameter(GL_TEXTURE_WRAP_S, wrap);
    gl.texParameter(GL_TEXTURE_WRAP_T, wrap);
    return name;
}

void litTwoSidedColourMaterial(GL1Calls& gl)
{
    startFrame(gl);
    gl.enable(GL_DEPTH_TEST);
    gl.enable(GL_LIGHTING);
    gl.enable(GL_LIGHT0);
    gl.enable(GL_LIGHT1);
    gl.enable(GL_NORMALIZE);
    const float warm[4] = {0.9f, 0.4f, 0.3f, 1.0f};
    const float beside[4] = {3.0f, 1.0f, -2.0f, 1.0f};
    gl.light(GL_LIGHT1, GL_DIFFUSE, warm);
    gl.light(GL_LIGHT1, GL_POSITION, beside);
    gl.lightModel(GL_LIGHT_MODEL_TWO_SIDE, 1);
    gl.colourMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.enable(GL_COLOR_MATERIAL);
    // Set once before the primitive: every vertex takes it.
    gl.colour(0.3f, 0.7f, 0.9f, 1.0f);
    gl.translate(0.0f, -0.3f, -4.0f);
    gl.rotate(30.0f, 1.0f, 0.2f, 0.0f);
    gl.scale(1.6f, 1.0f, 1.0f);
    // Open at the bottom, so its inside (the back faces) shows.
    sphere(gl, 0.3f);
}

void litLikeTheScenes(GL1Calls& gl)
{
    startFrame(gl);
    gl.enable(GL_DEPTH_TEST);
    gl.enable(GL_CULL_FACE);
    gl.enable(GL_LIGHTING);
    gl.enable(GL_NORMALIZE);
    gl.lightModel(GL_LIGHT_MODEL_TWO_SIDE, 1);
    // Lights placed under the camera's model-view, the mesh drawn under another.
    gl.rotate(-20.0f, 0.0f, 1.0f, 0.0f);
    const float blue[4] = {0.2f, 0.4f, 1.0f, 1.0f};
    const float above[4] = {0.0f, 5.0f, 2.0f, 1.0f};
    const float sideways[4] = {-1.0f, 0.2f, 0.5f, 0.0f};
    gl.light(GL_LIGHT0, GL_DIFFUSE, blue);
    gl.light(GL_LIGHT0, GL_POSITION, above);
    gl.light(GL_LIGHT2, GL_POSITION, sideways);
    const float white[4] = {1, 1, 1, 1};
    gl.light(GL_LIGHT2, GL_DIFFUSE, white);
    gl.enable(GL_LIGHT0);
    gl.enable(GL_LIGHT2);
    gl.colour(1.0f, 0.0f, 0.0f, 1.0f); // no colour material: the colour does nothing
    gl.translate(0.5f, 0.0f, -5.0f);
    gl.scale(1.0f, 2.0f, 1.0f);
    sphere(gl);
}

void twoUnits(GL1Calls& gl, GLint unitOneMode, GLenum unitOneFormat)
{
    startFrame(gl);
    gl.activeTexture(GL_TEXTURE0);
    gl.enable(GL_TEXTURE_2D);
    texture(gl, 3, GL_RGB, 64, 7);
    gl.texEnv(GL_MODULATE);
    gl.activeTexture(GL_TEXTURE1);
    gl.enable(GL_TEXTURE_2D);
    texture(gl, unitOneFormat == GL_LUMINANCE ? 1 : 4, unitOneFormat, 16, 11);
    gl.texEnv(unitOneMode);
    gl.activeTexture(GL_TEXTURE0);
    gl.translate(0.0f, 0.0f, -3.0f);
    gl.rotate(20.0f, 0.0f, 0.0f, 1.0f);
    texturedQuad(gl, 1.0f, 0.0f);
}

void sphereMap(GL1Calls& gl)
{
    startFrame(gl);
    gl.enable(GL_DEPTH_TEST);
    gl.enable(GL_TEXTURE_2D);
    texture(gl, 3, GL_RGB, 32, 5);
    gl.texGen(GL_S, GL_SPHERE_MAP);
    gl.texGen(GL_T, GL_SPHERE_MAP);
    gl.enable(GL_TEXTURE_GEN_S);
    gl.enable(GL_TEXTURE_GEN_T);
    gl.enable(GL_NORMALIZE);
    gl.translate(0.0f, 0.0f, -4.0f);
    gl.rotate(40.0f, 0.3f, 1.0f, 0.0f);
    sphere(gl);
}

// State calls recorded inside the list (as the scene's materials do), colour left to the caller.
void displayList(GL1Calls& gl)
{
    startFrame(gl);
    gl.enable(GL_DEPTH_TEST);
    const GLuint checker = texture(gl, 3, GL_RGB, 8, 3);
    gl.bindTexture(0);
    const GLuint list = gl.genList();
    gl.newList(list);
    gl.activeTexture(GL_TEXTURE1);
    gl.disable(GL_TEXTURE_2D);
    gl.activeTexture(GL_TEXTURE0);
    gl.enable(GL_TEXTURE_2D);
    gl.bindTexture(checker);
    gl.texParameter(GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.begin(GL_TRIANGLES);
    const float corners[3][2] = {{-1, -1}, {1, -1}, {0, 1}};
    for (const auto& corner : corners) {
        gl.texCoord(0, corner[0], corner[1]);
        gl.vertex(corner[0], corner[1], 0.0f);
    }
    gl.end();
    gl.endList();
    // Nothing of the list ran while it was recorded.
    gl.disable(GL_TEXTURE_2D);
    const float placesAndColours[3][6] = {
        {-1.5f, 0.0f, -6.0f, 1.0f, 0.3f, 0.3f}, {0.0f, 0.5f, -5.0f, 0.3f, 1.0f, 0.3f}, {1.5f, 0.0f, -7.0f, 1, 1, 1}};
    for (const auto& place : placesAndColours) {
        gl.pushMatrix();
        gl.translate(place[0], place[1], place[2]);
        gl.rotate(place[0] * 20.0f, 0.0f, 0.0f, 1.0f);
        gl.colour(place[3], place[4], place[5], 1.0f);
        gl.callList(list);
        gl.popMatrix();
        gl.disable(GL_TEXTURE_2D);
    }
}

// The window's bars: a scissored clear inside pushed colour-buffer and scissor state.
void pushedAttributes(GL1Calls& gl)
{
    startFrame(gl);
    gl.clearColour(0.5f, 0.2f, 0.7f, 1.0f);
    gl.enable(GL_BLEND);
    gl.blendFunction(GL_DST_COLOR, GL_ZERO);
    gl.pushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    gl.enable(GL_SCISSOR_TEST);
    gl.disable(GL_BLEND);
    gl.clearColour(0.0f, 0.0f, 0.0f, 0.0f);
    gl.scissor(0, 0, 80, 480);
    gl.clear(GL_COLOR_BUFFER_BIT);
    gl.popAttrib();
    // Blending, its factors and the clear colour are back; the scissor test is off again.
    gl.colour(0.5f, 1.0f, 1.0f, 1.0f);
    gl.translate(0.0f, 0.0f, -2.0f);
    texturedQuad(gl, 0.5f, 0.0f);
    gl.enable(GL_SCISSOR_TEST);
    gl.scissor(600, 400, 40, 80);
    gl.clear(GL_COLOR_BUFFER_BIT);
    gl.disable(GL_SCISSOR_TEST);
}

// The noise backdrops: a small luminance texture clamped (GL_CLAMP, border included), stretched
// by the texture matrix, added with colours above one.
void clampedNoiseLayers(GL1Calls& gl)
{
    startFrame(gl);
    gl.enable(GL_TEXTURE_2D);
    texture(gl, 1, GL_LUMINANCE, 8, 21, GL_CLAMP);
    gl.enable(GL_BLEND);
    gl.blendFunction(GL_ONE, GL_ONE);
    gl.translate(0.0f, 0.0f, -2.0f);
    gl.matrixMode(GL_TEXTURE);
    gl.loadIdentity();
    gl.rotate(15.0f, 0.0f, 0.0f, 1.0f);
    gl.scale(1.6f, 1.3f, 1.0f);
    gl.translate(-0.2f, -0.1f, 0.0f);
    gl.matrixMode(GL_MODELVIEW);
    gl.colour(1.3f, 0.6f, 0.4f, 1.0f);
    texturedQuad(gl, 1.1f, 0.0f);
    gl.matrixMode(GL_TEXTURE);
    gl.loadIdentity();
    gl.matrixMode(GL_MODELVIEW);
}

void coloursLinesAndPoints(GL1Calls& gl)
{
    startFrame(gl);
    gl.translate(0.0f, 0.0f, -3.0f);
    gl.begin(GL_QUADS);
    const float bars[2][2] = {{-1.2f, -0.6f}, {0.1f, 0.9f}};
    for (const auto& bar : bars) {
        gl.colour(1, 1, 1, 1), gl.vertex(bar[0], -1, 0);
        gl.colour(0.2f, 0.1f, 0.9f, 1), gl.vertex(bar[1], -1, 0);
        gl.colour(1, 1, 1, 1), gl.vertex(bar[1], 1, 0);
        gl.colour(0.9f, 0.2f, 0.1f, 1), gl.vertex(bar[0], 1, 0);
    }
    gl.end();
    gl.colour(1, 1, 0, 1);
    for (int i = 0; i < 8; ++i) {
        gl.begin(GL_LINES);
        gl.vertex(-1.5f, -1.0f + 0.25f * i, 0);
        gl.vertex(1.5f, -0.9f + 0.2f * i, 0);
        gl.end();
    }
    gl.pointSize(5.0f);
    gl.begin(GL_POINTS);
    for (int i = 0; i < 10; ++i) {
        gl.colour(0.1f * i, 1, 1, 1);
        gl.vertex(-1.4f + 0.3f * i, 1.1f, 0);
    }
    gl.end();
}

// Colours that no plane fits, so the diagonal a quad is split along shows.
void quadWithCornerColours(GL1Calls& gl, float turn, float size)
{
    startFrame(gl);
    gl.translate(0.0f, 0.0f, -3.0f);
    gl.rotate(turn, 0.0f, 0.0f, 1.0f);
    gl.begin(GL_QUADS);
    gl.colour(1, 1, 1, 1), gl.vertex(-size, -size, 0);
    gl.colour(0.2f, 0.1f, 0.9f, 1), gl.vertex(size, -size, 0);
    gl.colour(1, 1, 1, 1), gl.vertex(size, size, 0);
    gl.colour(0.9f, 0.2f, 0.1f, 1), gl.vertex(-size, size, 0);
    gl.end();
}

} // namespace

const std::vector<GL1Scene>& gl1Scenes()
{
    static const std::vector<GL1Scene> scenes = {
        {"QuadAlongThePixelGrid", [](GL1Calls& gl) { quadWithCornerColours(gl, 0.0f, 1.0f); }},
        {"TurnedQuad", [](GL1Calls& gl) { quadWithCornerColours(gl, 20.0f, 1.0f); }},
        {"QuadPastTheEdges", [](GL1Calls& gl) { quadWithCornerColours(gl, 0.0f, 2.0f); }},
        {"LitTwoSidedColourMaterial", litTwoSidedColourMaterial},
        {"LitLikeTheScenes", litLikeTheScenes},
        {"UnitOneModulatesLuminance", [](GL1Calls& gl) { twoUnits(gl, GL_MODULATE, GL_LUMINANCE); }},
        {"UnitOneAddsLuminance", [](GL1Calls& gl) { twoUnits(gl, GL_ADD, GL_LUMINANCE); }},
        {"UnitOneDecalsRgba", [](GL1Calls& gl) { twoUnits(gl, GL_DECAL, GL_RGBA); }},
        {"UnitOneReplacesRgba", [](GL1Calls& gl) { twoUnits(gl, GL_REPLACE, GL_RGBA); }},
        {"UnitOneReplacesLuminance", [](GL1Calls& gl) { twoUnits(gl, GL_REPLACE, GL_LUMINANCE); }},
        {"SphereMap", sphereMap},
        {"DisplayListWithState", displayList},
        {"PushedAttributes", pushedAttributes},
        {"ClampedNoiseLayers", clampedNoiseLayers},
        {"ColoursLinesAndPoints", coloursLinesAndPoints},
    };
    return scenes;
}

} // namespace tovnik::test
