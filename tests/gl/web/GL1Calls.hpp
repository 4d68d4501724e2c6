#pragma once
// The OpenGL 1.x calls the test scenes make, twice over: straight to Mesa's own fixed-function
// pipeline, and to the layer (whose back end draws on the same Mesa context with programs). A
// scene drawn both ways must give the same picture.
#include "gl/web/Context.hpp"

#include <GL/gl.h>
#include <cstdint>
#include <vector>

namespace tovnik::test {

class GL1Calls {
public:
    virtual ~GL1Calls() = default;
    virtual void matrixMode(GLenum mode) = 0;
    virtual void loadIdentity() = 0;
    virtual void perspective(double fovy, double aspect, double zNear, double zFar) = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void rotate(float angle, float x, float y, float z) = 0;
    virtual void scale(float x, float y, float z) = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void enable(GLenum capability) = 0;
    virtual void disable(GLenum capability) = 0;
    virtual void begin(GLenum mode) = 0;
    virtual void end() = 0;
    virtual void vertex(float x, float y, float z) = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void colour(float r, float g, float b, float a) = 0;
    virtual void texCoord(int unit, float s, float t) = 0;
    virtual void light(GLenum light, GLenum name, const float* values) = 0;
    virtual void lightModel(GLenum name, int value) = 0;
    virtual void colourMaterial(GLenum face, GLenum mode) = 0;
    virtual void blendFunction(GLenum source, GLenum destination) = 0;
    virtual void depthMask(bool write) = 0;
    virtual void clearColour(float r, float g, float b, float a) = 0;
    virtual void clear(GLbitfield mask) = 0;
    virtual void scissor(int x, int y, int width, int height) = 0;
    virtual void pushAttrib(GLbitfield mask) = 0;
    virtual void popAttrib() = 0;
    virtual void activeTexture(GLenum unit) = 0;
    virtual void texEnv(GLint mode) = 0;
    virtual void texGen(GLenum coordinate, GLint mode) = 0;
    virtual GLuint genTexture() = 0;
    virtual void bindTexture(GLuint name) = 0;
    virtual void texImage(GLint internalFormat, int width, int height, GLenum format, const uint8_t* pixels) = 0;
    virtual void texParameter(GLenum name, GLint value) = 0;
    virtual void pixelStore(GLenum name, GLint value) = 0;
    virtual GLuint genList() = 0;
    virtual void newList(GLuint list) = 0;
    virtual void endList() = 0;
    virtual void callList(GLuint list) = 0;
    virtual void lineWidth(float width) = 0;
    virtual void pointSize(float size) = 0;
    virtual void viewport(int x, int y, int width, int height) = 0;
    // The whole 640 x 480 picture, RGB, bottom row first.
    virtual std::vector<uint8_t> read() = 0;
};

// Straight to the context's GL.
class MesaCalls final : public GL1Calls {
public:
    void matrixMode(GLenum mode) override;
    void loadIdentity() override;
    void perspective(double fovy, double aspect, double zNear, double zFar) override;
    void translate(float x, float y, float z) override;
    void rotate(float angle, float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    void pushMatrix() override;
    void popMatrix() override;
    void enable(GLenum capability) override;
    void disable(GLenum capability) override;
    void begin(GLenum mode) override;
    void end() override;
    void vertex(float x, float y, float z) override;
    void normal(float x, float y, float z) override;
    void colour(float r, float g, float b, float a) override;
    void texCoord(int unit, float s, float t) override;
    void light(GLenum light, GLenum name, const float* values) override;
    void lightModel(GLenum name, int value) override;
    void colourMaterial(GLenum face, GLenum mode) override;
    void blendFunction(GLenum source, GLenum destination) override;
    void depthMask(bool write) override;
    void clearColour(float r, float g, float b, float a) override;
    void clear(GLbitfield mask) override;
    void scissor(int x, int y, int width, int height) override;
    void pushAttrib(GLbitfield mask) override;
    void popAttrib() override;
    void activeTexture(GLenum unit) override;
    void texEnv(GLint mode) override;
    void texGen(GLenum coordinate, GLint mode) override;
    GLuint genTexture() override;
    void bindTexture(GLuint name) override;
    void texImage(GLint internalFormat, int width, int height, GLenum format, const uint8_t* pixels) override;
    void texParameter(GLenum name, GLint value) override;
    void pixelStore(GLenum name, GLint value) override;
    GLuint genList() override;
    void newList(GLuint list) override;
    void endList() override;
    void callList(GLuint list) override;
    void lineWidth(float width) override;
    void pointSize(float size) override;
    void viewport(int x, int y, int width, int height) override;
    std::vector<uint8_t> read() override;
};

// Through the layer.
class LayerCalls final : public GL1Calls {
public:
    explicit LayerCalls(gl1::Context& context) : c(context) {}
    void matrixMode(GLenum mode) override { c.matrixMode(mode); }
    void loadIdentity() override { c.loadIdentity(); }
    void perspective(double fovy, double aspect, double zNear, double zFar) override;
    void translate(float x, float y, float z) override { c.translate(x, y, z); }
    void rotate(float angle, float x, float y, float z) override { c.rotate(angle, x, y, z); }
    void scale(float x, float y, float z) override { c.scale(x, y, z); }
    void pushMatrix() override { c.pushMatrix(); }
    void popMatrix() override { c.popMatrix(); }
    void enable(GLenum capability) override { c.enable(capability); }
    void disable(GLenum capability) override { c.disable(capability); }
    void begin(GLenum mode) override { c.begin(mode); }
    void end() override { c.end(); }
    void vertex(float x, float y, float z) override { c.vertex(x, y, z); }
    void normal(float x, float y, float z) override { c.normal(x, y, z); }
    void colour(float r, float g, float b, float a) override { c.colour(r, g, b, a); }
    void texCoord(int unit, float s, float t) override { c.texCoord(unit, s, t); }
    void light(GLenum light, GLenum name, const float* values) override { c.light(light, name, values); }
    void lightModel(GLenum name, int value) override;
    void colourMaterial(GLenum face, GLenum mode) override { c.colourMaterial(face, mode); }
    void blendFunction(GLenum source, GLenum destination) override { c.blendFunction(source, destination); }
    void depthMask(bool write) override { c.depthMask(write); }
    void clearColour(float r, float g, float b, float a) override { c.clearColour(r, g, b, a); }
    void clear(GLbitfield mask) override { c.clear(mask); }
    void scissor(int x, int y, int width, int height) override { c.scissor(x, y, width, height); }
    void pushAttrib(GLbitfield mask) override { c.pushAttrib(mask); }
    void popAttrib() override { c.popAttrib(); }
    void activeTexture(GLenum unit) override { c.activeTexture(unit); }
    void texEnv(GLint mode) override { c.texEnv(GL_TEXTURE_ENV_MODE, mode); }
    void texGen(GLenum coordinate, GLint mode) override { c.texGen(coordinate, GL_TEXTURE_GEN_MODE, mode); }
    GLuint genTexture() override;
    void bindTexture(GLuint name) override { c.bindTexture(GL_TEXTURE_2D, name); }
    void texImage(GLint internalFormat, int width, int height, GLenum format, const uint8_t* pixels) override
    {
        c.texImage2D(0, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels);
    }
    void texParameter(GLenum name, GLint value) override { c.texParameter(name, value); }
    void pixelStore(GLenum name, GLint value) override { c.pixelStore(name, value); }
    GLuint genList() override { return c.genLists(1); }
    void newList(GLuint list) override { c.newList(list, GL_COMPILE); }
    void endList() override { c.endList(); }
    void callList(GLuint list) override { c.callList(list); }
    void lineWidth(float width) override { c.lineWidth(width); }
    void pointSize(float size) override { c.pointSize(size); }
    void viewport(int x, int y, int width, int height) override { c.viewport(x, y, width, height); }
    std::vector<uint8_t> read() override;

private:
    gl1::Context& c;
};

} // namespace tovnik::test
