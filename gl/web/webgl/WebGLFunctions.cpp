// emscripten's WebGL calls under their own names, so they do not meet the layer's GL names.
#include "gl/web/webgl/WebGLFunctions.hpp"

#include <webgl/webgl1.h>

namespace tovnik::gl1 {

// Returns one table shared by every caller. It is built on the first call, and the C++ rules for a
// function-local static make that first build happen only once, even when threads race.
const GLES2Functions& webGLFunctions()
{
    // The entries fill GLES2Functions by position. An added or reordered function must sit at the
    // same place as its member, or the call reaches a different WebGL entry point.
    static const GLES2Functions functions{
        emscripten_glActiveTexture,
        emscripten_glAttachShader,
        emscripten_glBindAttribLocation,
        emscripten_glBindBuffer,
        emscripten_glBindTexture,
        emscripten_glBlendFunc,
        emscripten_glBufferData,
        emscripten_glClear,
        emscripten_glClearColor,
        emscripten_glClearDepthf,
        emscripten_glColorMask,
        emscripten_glCompileShader,
        emscripten_glCreateProgram,
        emscripten_glCreateShader,
        emscripten_glCullFace,
        emscripten_glDeleteBuffers,
        emscripten_glDeleteProgram,
        emscripten_glDeleteShader,
        emscripten_glDeleteTextures,
        emscripten_glDepthFunc,
        emscripten_glDepthMask,
        emscripten_glDisable,
        emscripten_glDisableVertexAttribArray,
        emscripten_glDrawArrays,
        emscripten_glEnable,
        emscripten_glEnableVertexAttribArray,
        emscripten_glFinish,
        emscripten_glFrontFace,
        emscripten_glGenBuffers,
        emscripten_glGenTextures,
        emscripten_glGetProgramInfoLog,
        emscripten_glGetProgramiv,
        emscripten_glGetShaderInfoLog,
        emscripten_glGetShaderiv,
        emscripten_glGetUniformLocation,
        emscripten_glLinkProgram,
        emscripten_glPixelStorei,
        emscripten_glReadPixels,
        emscripten_glScissor,
        emscripten_glShaderSource,
        emscripten_glTexImage2D,
        emscripten_glTexParameteri,
        emscripten_glUniform1f,
        emscripten_glUniform1i,
        emscripten_glUniform2fv,
        emscripten_glUniform4fv,
        emscripten_glUniformMatrix3fv,
        emscripten_glUniformMatrix4fv,
        emscripten_glUseProgram,
        emscripten_glVertexAttrib4fv,
        emscripten_glVertexAttribPointer,
        emscripten_glViewport,
    };
    // A reference to the static stays valid for the rest of the program, so callers may keep it.
    return functions;
}

} // namespace tovnik::gl1
