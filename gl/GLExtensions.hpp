#pragma once
// The multitexture entry points, fetched once after the GL context exists through the lookup the
// caller hands in, every texture unit reset to one known state, and the GL state the show starts
// from. Without the multitexture extension the show runs on unit 0 alone: selecting another unit
// does nothing and unit 0's coordinates go through glTexCoord2fv.
#include <GL/gl.h>

namespace tovnik {

// Looks up one GL entry point by name; null when the driver has none.
using GLProcLookup = void* (*)(const char* name);

// Fetches the entry points through the context's own lookup and resets every texture unit; the
// last unit stays active. Multitexture counts as present when the driver advertises
// GL_ARB_multitexture and both the active-texture and the coordinate entry points were found.
void loadGLExtensions(GLProcLookup lookup);
// The state at the end of start-up: texture matrix, colour material, units 0 and 1, smooth
// shading, texture generation off, automatic normals and normalisation on.
void setStartupGLState();

// Multitexture calls that stay safe when the extension is missing.
void activeTexture(GLenum unit);
void multiTexCoord2fv(GLenum unit, const GLfloat* coordinates);
int textureUnitCount();

} // namespace tovnik
