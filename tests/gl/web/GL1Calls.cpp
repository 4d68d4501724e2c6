#include "gl/web/GL1Calls.hpp"

#include "gl/web/Matrix.hpp"

#include <GL/glext.h>
#include <GL/glu.h>

namespace tovnik::test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

} // namespace

void MesaCalls::matrixMode(GLenum mode) { glMatrixMode(mode); }
void MesaCalls::loadIdentity() { glLoadIdentity(); }
void MesaCalls::perspective(double fovy, double aspect, double zNear, double zFar)
{
    gluPerspective(fovy, aspect, zNear, zFar);
}
void MesaCalls::translate(float x, float y, float z) { glTranslatef(x, y, z); }
void MesaCalls::rotate(float angle, float x, float y, float z) { glRotatef(angle, x, y, z); }
void MesaCalls::scale(float x, float y, float z) { glScalef(x, y, z); }
void MesaCalls::pushMatrix() { glPushMatrix(); }
void MesaCalls::popMatrix() { glPopMatrix(); }
void MesaCalls::enable(GLenum capability) { glEnable(capability); }
void MesaCalls::disable(GLenum capability) { glDisable(capability); }
void MesaCalls::begin(GLenum mode) { glBegin(mode); }
void MesaCalls::end() { glEnd(); }
void MesaCalls::vertex(float x, float y, float z) { glVertex3f(x, y, z); }
void MesaCalls::normal(float x, float y, float z) { glNormal3f(x, y, z); }
void MesaCalls::colour(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void MesaCalls::texCoord(int unit, float s, float t) { glMultiTexCoord2f(GL_TEXTURE0 + unit, s, t); }
void MesaCalls::light(GLenum light, GLenum name, const float* values) { glLightfv(light, name, values); }
void MesaCalls::lightModel(GLenum name, int value) { glLightModeli(name, value); }
void MesaCalls::colourMaterial(GLenum face, GLenum mode) { glColorMaterial(face, mode); }
void MesaCalls::blendFunction(GLenum source, GLenum destination) { glBlendFunc(source, destination); }
void MesaCalls::depthMask(bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); }
void MesaCalls::clearColour(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void MesaCalls::clear(GLbitfield mask) { glClear(mask); }
void MesaCalls::scissor(int x, int y, int width, int height) { glScissor(x, y, width, height); }
void MesaCalls::pushAttrib(GLbitfield mask) { glPushAttrib(mask); }
void MesaCalls::popAttrib() { glPopAttrib(); }
void MesaCalls::activeTexture(GLenum unit) { glActiveTexture(unit); }
void MesaCalls::texEnv(GLint mode) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }
void MesaCalls::texGen(GLenum coordinate, GLint mode) { glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode); }
GLuint MesaCalls::genTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}
void MesaCalls::bindTexture(GLuint name) { glBindTexture(GL_TEXTURE_2D, name); }
void MesaCalls::texImage(GLint internalFormat, int width, int height, GLenum format, const uint8_t* pixels)
{
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}
void MesaCalls::texParameter(GLenum name, GLint value) { glTexParameteri(GL_TEXTURE_2D, name, value); }
void MesaCalls::pixelStore(GLenum name, GLint value) { glPixelStorei(name, value); }
GLuint MesaCalls::genList() { return glGenLists(1); }
void MesaCalls::newList(GLuint list) { glNewList(list, GL_COMPILE); }
void MesaCalls::endList() { glEndList(); }
void MesaCalls::callList(GLuint list) { glCallList(list); }
void MesaCalls::lineWidth(float width) { glLineWidth(width); }
void MesaCalls::pointSize(float size) { glPointSize(size); }
void MesaCalls::viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }
std::vector<uint8_t> MesaCalls::read()
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

void LayerCalls::perspective(double fovy, double aspect, double zNear, double zFar)
{
    c.multMatrix(gl1::perspectiveMatrix(fovy, aspect, zNear, zFar));
}
void LayerCalls::lightModel(GLenum name, int value)
{
    const float values[4] = {static_cast<float>(value), 0, 0, 0};
    c.lightModel(name, values);
}
GLuint LayerCalls::genTexture()
{
    GLuint name = 0;
    c.genTextures(1, &name);
    return name;
}
std::vector<uint8_t> LayerCalls::read()
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    c.pixelStore(GL_PACK_ALIGNMENT, 1);
    c.readPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

} // namespace tovnik::test
