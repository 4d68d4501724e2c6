#pragma once
// The web build's GL: every GL and GLU name the engine calls is defined by the OpenGL 1.x layer
// and drawn with the WebGL context that is current when the first of them is called.

namespace tovnik {

// The layer's own function for a GL name (the multitexture entry points among them), null for a
// name it does not define: the lookup loadGLExtensions takes in the web build.
void* webGLProcAddress(const char* name);

} // namespace tovnik
