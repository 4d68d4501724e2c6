/*
 * Builds the layer's GLES 2 function table from whatever GL context the test has made current,
 * looking each entry point up by name through SDL. Each member of gl1::GLES2Functions is filled
 * from the symbol of the same GL name, so the layer drives Mesa's desktop driver directly instead
 * of WebGL. The function also changes one piece of state on that context, so a context must
 * already be current when it is called. Nothing in it checks for a failed lookup.
 */
#include "gl/web/NativeGLES2.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

namespace tovnik::test {
namespace {

// Casts the untyped address SDL returns to the exact pointer type of the member, so each entry
// keeps its own signature. If the driver lacks the name, SDL returns null and the member is left
// null.
template <typename Function>
void load(Function& function, const char* name)
{
    // SDL_GL_GetProcAddress needs the GL library loaded, which the test's context creation has
    // already done.
    function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

} // namespace

gl1::GLES2Functions nativeGLES2Functions()
{
    // Value-initialising the table leaves every function pointer null until load assigns it.
    gl1::GLES2Functions f{};
    load(f.activeTexture, "glActiveTexture");
    load(f.attachShader, "glAttachShader");
    load(f.bindAttribLocation, "glBindAttribLocation");
    load(f.bindBuffer, "glBindBuffer");
    load(f.bindTexture, "glBindTexture");
    load(f.blendFunc, "glBlendFunc");
    load(f.bufferData, "glBufferData");
    load(f.clear, "glClear");
    load(f.clearColor, "glClearColor");
    load(f.clearDepthf, "glClearDepthf");
    load(f.colorMask, "glColorMask");
    load(f.compileShader, "glCompileShader");
    load(f.createProgram, "glCreateProgram");
    load(f.createShader, "glCreateShader");
    load(f.cullFace, "glCullFace");
    load(f.deleteBuffers, "glDeleteBuffers");
    load(f.deleteProgram, "glDeleteProgram");
    load(f.deleteShader, "glDeleteShader");
    load(f.deleteTextures, "glDeleteTextures");
    load(f.depthFunc, "glDepthFunc");
    load(f.depthMask, "glDepthMask");
    load(f.disable, "glDisable");
    load(f.disableVertexAttribArray, "glDisableVertexAttribArray");
    load(f.drawArrays, "glDrawArrays");
    load(f.enable, "glEnable");
    load(f.enableVertexAttribArray, "glEnableVertexAttribArray");
    load(f.finish, "glFinish");
    load(f.frontFace, "glFrontFace");
    load(f.genBuffers, "glGenBuffers");
    load(f.genTextures, "glGenTextures");
    load(f.getProgramInfoLog, "glGetProgramInfoLog");
    load(f.getProgramiv, "glGetProgramiv");
    load(f.getShaderInfoLog, "glGetShaderInfoLog");
    load(f.getShaderiv, "glGetShaderiv");
    load(f.getUniformLocation, "glGetUniformLocation");
    load(f.linkProgram, "glLinkProgram");
    load(f.pixelStorei, "glPixelStorei");
    load(f.readPixels, "glReadPixels");
    load(f.scissor, "glScissor");
    load(f.shaderSource, "glShaderSource");
    load(f.texImage2D, "glTexImage2D");
    load(f.texParameteri, "glTexParameteri");
    load(f.uniform1f, "glUniform1f");
    load(f.uniform1i, "glUniform1i");
    load(f.uniform2fv, "glUniform2fv");
    load(f.uniform4fv, "glUniform4fv");
    load(f.uniformMatrix3fv, "glUniformMatrix3fv");
    load(f.uniformMatrix4fv, "glUniformMatrix4fv");
    load(f.useProgram, "glUseProgram");
    load(f.vertexAttrib4fv, "glVertexAttrib4fv");
    load(f.vertexAttribPointer, "glVertexAttribPointer");
    load(f.viewport, "glViewport");
    // WebGL always takes gl_PointSize from the program; desktop GL only when asked.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // The table is returned by value. Its pointers stay tied to the GL library that was loaded,
    // not to this call.
    return f;
}

} // namespace tovnik::test
