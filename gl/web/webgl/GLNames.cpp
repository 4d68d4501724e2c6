// The GL and GLU names the engine calls, defined by the layer: each hands its call to the one
// context, which draws through the WebGL context current at the first call.
#include "gl/web/Context.hpp"
#include "gl/web/webgl/WebGL.hpp"
#include "gl/web/webgl/WebGLFunctions.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <cstring>

namespace tovnik {
namespace {

// Both statics are built on the first call and shared by every entry point after it. The backend
// is declared first, so it is constructed before the context that is given it and, by the reverse
// order of static destruction, destroyed after it.
gl1::Context& context()
{
    static gl1::GLES2Backend backend(gl1::webGLFunctions());
    static gl1::Context context(backend);
    return context;
}

// Worked: 255 gives 1.0 and 128 gives about 0.502.
float unitColour(GLubyte value) { return static_cast<float>(value) / 255.0f; }

} // namespace
} // namespace tovnik

using tovnik::context;

extern "C" {

// Matrices.
void glMatrixMode(GLenum mode) { context().matrixMode(mode); }
void glLoadIdentity() { context().loadIdentity(); }
void glLoadMatrixf(const GLfloat* m) { context().loadMatrix(m); }
void glMultMatrixf(const GLfloat* m) { context().multMatrix(m); }
void glPushMatrix() { context().pushMatrix(); }
void glPopMatrix() { context().popMatrix(); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { context().translate(x, y, z); }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { context().rotate(angle, x, y, z); }
void glScalef(GLfloat x, GLfloat y, GLfloat z) { context().scale(x, y, z); }
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    context().ortho(left, right, bottom, top, zNear, zFar);
}
void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top)
{
    // Near -1 and far 1 make this the same as glOrtho with that depth range.
    context().ortho(left, right, bottom, top, -1.0, 1.0);
}
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    // The projection is multiplied onto the current matrix rather than loaded, as GLU's
    // gluPerspective does.
    context().multMatrix(tovnik::gl1::perspectiveMatrix(fovy, aspect, zNear, zFar));
}

// Capabilities.
void glEnable(GLenum capability) { context().enable(capability); }
void glDisable(GLenum capability) { context().disable(capability); }
// The context's bool is turned into GL's boolean constants.
GLboolean glIsEnabled(GLenum capability) { return context().isEnabled(capability) ? GL_TRUE : GL_FALSE; }

// Immediate mode.
void glBegin(GLenum mode) { context().begin(mode); }
void glEnd() { context().end(); }
// Two-component vertices get z = 0.
void glVertex2f(GLfloat x, GLfloat y) { context().vertex(x, y, 0.0f); }
void glVertex2fv(const GLfloat* v) { context().vertex(v[0], v[1], 0.0f); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { context().vertex(x, y, z); }
void glVertex3fv(const GLfloat* v) { context().vertex(v[0], v[1], v[2]); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { context().normal(x, y, z); }
void glNormal3fv(const GLfloat* v) { context().normal(v[0], v[1], v[2]); }
// Three-component colours get alpha 1.
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { context().colour(r, g, b, 1.0f); }
void glColor3fv(const GLfloat* v) { context().colour(v[0], v[1], v[2], 1.0f); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { context().colour(r, g, b, a); }
void glColor4fv(const GLfloat* v) { context().colour(v[0], v[1], v[2], v[3]); }
void glColor3ub(GLubyte r, GLubyte g, GLubyte b)
{
    using tovnik::unitColour;
    context().colour(unitColour(r), unitColour(g), unitColour(b), 1.0f);
}
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    using tovnik::unitColour;
    context().colour(unitColour(r), unitColour(g), unitColour(b), unitColour(a));
}
void glTexCoord2f(GLfloat s, GLfloat t) { context().texCoord(0, s, t); }
void glTexCoord2fv(const GLfloat* v) { context().texCoord(0, v[0], v[1]); }
// The unit enum becomes a zero-based index: GL_TEXTURE1 gives 1.
void glMultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t) { context().texCoord(int(unit - GL_TEXTURE0), s, t); }
void glMultiTexCoord2fv(GLenum unit, const GLfloat* v) { context().texCoord(int(unit - GL_TEXTURE0), v[0], v[1]); }
// The ARB names forward to the core entry points, so both behave the same.
void glMultiTexCoord2fARB(GLenum unit, GLfloat s, GLfloat t) { glMultiTexCoord2f(unit, s, t); }
void glMultiTexCoord2fvARB(GLenum unit, const GLfloat* v) { glMultiTexCoord2fv(unit, v); }

// Lighting.
void glLightfv(GLenum light, GLenum name, const GLfloat* values) { context().light(light, name, values); }
void glLightModelfv(GLenum name, const GLfloat* values) { context().lightModel(name, values); }
void glLightModeli(GLenum name, GLint value)
{
    // The integer goes in the first of four floats so lightModel reads every name from one array:
    // a two-side value of 1 arrives as 1.0f.
    const GLfloat values[4] = {static_cast<GLfloat>(value), 0, 0, 0};
    context().lightModel(name, values);
}
void glMaterialfv(GLenum face, GLenum name, const GLfloat* values) { context().material(face, name, values); }
void glColorMaterial(GLenum face, GLenum mode) { context().colourMaterial(face, mode); }
// Smooth shading is the only kind drawn.
void glShadeModel(GLenum) {}

// Raster state.
void glBlendFunc(GLenum source, GLenum destination) { context().blendFunction(source, destination); }
// Any nonzero GLboolean counts as true.
void glDepthMask(GLboolean write) { context().depthMask(write != GL_FALSE); }
void glDepthFunc(GLenum function) { context().depthFunction(function); }
void glCullFace(GLenum mode) { context().cullFace(mode); }
void glFrontFace(GLenum mode) { context().frontFace(mode); }
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) { context().scissor(x, y, width, height); }
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) { context().viewport(x, y, width, height); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { context().clearColour(r, g, b, a); }
// Narrowed to float, the precision clearDepthf takes.
void glClearDepth(GLclampd depth) { context().clearDepth(static_cast<float>(depth)); }
void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    context().colourMask(r != GL_FALSE, g != GL_FALSE, b != GL_FALSE, a != GL_FALSE);
}
void glClear(GLbitfield mask) { context().clear(mask); }
void glLineWidth(GLfloat width) { context().lineWidth(width); }
void glPointSize(GLfloat size) { context().pointSize(size); }
void glAlphaFunc(GLenum function, GLclampf reference) { context().alphaFunction(function, reference); }
void glPushAttrib(GLbitfield mask) { context().pushAttrib(mask); }
void glPopAttrib() { context().popAttrib(); }
// Hints are accepted and have no effect.
void glHint(GLenum, GLenum) {}

// Textures.
void glActiveTexture(GLenum unit) { context().activeTexture(unit); }
// Same as glActiveTexture, for callers that use the ARB name.
void glActiveTextureARB(GLenum unit) { context().activeTexture(unit); }
// Only immediate mode is drawn, so the client unit selects nothing.
void glClientActiveTexture(GLenum) {}
// The ARB name is accepted and has no effect, like glClientActiveTexture.
void glClientActiveTextureARB(GLenum) {}
void glTexEnvi(GLenum, GLenum name, GLint value) { context().texEnv(name, value); }
// The float is truncated to an int, which keeps integral enum values unchanged.
void glTexEnvf(GLenum, GLenum name, GLfloat value) { context().texEnv(name, static_cast<GLint>(value)); }
void glTexGeni(GLenum coordinate, GLenum name, GLint value) { context().texGen(coordinate, name, value); }
void glGenTextures(GLsizei count, GLuint* names) { context().genTextures(count, names); }
void glDeleteTextures(GLsizei count, const GLuint* names) { context().deleteTextures(count, names); }
void glBindTexture(GLenum target, GLuint name) { context().bindTexture(target, name); }
// The target and border arguments are not passed on; the context receives the rest.
void glTexImage2D(GLenum, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint, GLenum format,
                  GLenum type, const GLvoid* pixels)
{
    context().texImage2D(level, internalFormat, width, height, format, type, pixels);
}
void glTexParameteri(GLenum, GLenum name, GLint value) { context().texParameter(name, value); }
// Truncated to an int like glTexEnvf.
void glTexParameterf(GLenum, GLenum name, GLfloat value) { context().texParameter(name, static_cast<GLint>(value)); }
void glPixelStorei(GLenum name, GLint value) { context().pixelStore(name, value); }

// Display lists.
GLuint glGenLists(GLsizei range) { return context().genLists(range); }
void glNewList(GLuint list, GLenum mode) { context().newList(list, mode); }
void glEndList() { context().endList(); }
void glCallList(GLuint list) { context().callList(list); }
void glDeleteLists(GLuint list, GLsizei range) { context().deleteLists(list, range); }
GLboolean glIsList(GLuint list) { return context().isList(list) ? GL_TRUE : GL_FALSE; }

// Vertex arrays are never drawn, so there is nothing to lock.
void glLockArraysEXT(GLint, GLsizei) {}
// Accepted and has no effect, like glLockArraysEXT.
void glUnlockArraysEXT() {}

// Queries and reads.
void glGetIntegerv(GLenum name, GLint* values) { context().getIntegers(name, values); }
void glGetFloatv(GLenum name, GLfloat* values) { context().getFloats(name, values); }
const GLubyte* glGetString(GLenum name)
{
    // Each result is a string literal, so the pointer stays valid for the program's life; names
    // not listed get an empty literal, never null.
    const char* text = "";
    switch (name) {
    case GL_VENDOR: text = "tovnik"; break;
    case GL_RENDERER: text = "OpenGL 1.x on WebGL"; break;
    // Reports 1.3 with the two extensions whose entry points webGLProcAddress returns.
    case GL_VERSION: text = "1.3"; break;
    case GL_EXTENSIONS: text = "GL_ARB_multitexture GL_EXT_compiled_vertex_array"; break;
    default: break;
    }
    return reinterpret_cast<const GLubyte*>(text);
}
// No error is ever recorded, so this always reports GL_NO_ERROR.
GLenum glGetError() { return GL_NO_ERROR; }
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels)
{
    context().readPixels(x, y, width, height, format, type, pixels);
}
void glFlush() { context().flush(); }
void glFinish() { context().finish(); }

} // extern "C"

namespace tovnik {

// Looks up the multitexture and compiled-vertex-array entry points by exact, case-sensitive name;
// any other name gives null.
void* webGLProcAddress(const char* name)
{
    struct Entry {
        const char* name;
        void* function;
    };
    // The table is static, so it is built once, and each entry points at one of the extern "C"
    // functions above.
    static const Entry kEntries[] = {
        {"glActiveTextureARB", reinterpret_cast<void*>(&glActiveTextureARB)},
        {"glClientActiveTextureARB", reinterpret_cast<void*>(&glClientActiveTextureARB)},
        {"glMultiTexCoord2fARB", reinterpret_cast<void*>(&glMultiTexCoord2fARB)},
        {"glMultiTexCoord2fvARB", reinterpret_cast<void*>(&glMultiTexCoord2fvARB)},
        {"glActiveTexture", reinterpret_cast<void*>(&glActiveTexture)},
        {"glClientActiveTexture", reinterpret_cast<void*>(&glClientActiveTexture)},
        {"glMultiTexCoord2f", reinterpret_cast<void*>(&glMultiTexCoord2f)},
        {"glMultiTexCoord2fv", reinterpret_cast<void*>(&glMultiTexCoord2fv)},
        {"glLockArraysEXT", reinterpret_cast<void*>(&glLockArraysEXT)},
        {"glUnlockArraysEXT", reinterpret_cast<void*>(&glUnlockArraysEXT)},
    };
    // A linear scan, enough for ten entries.
    for (const Entry& entry : kEntries) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.function;
        }
    }
    return nullptr;
}

} // namespace tovnik
