#pragma once
// The GLES 2 function table of the WebGL context, for the layer's back end.
#include "gl/web/GLES2Backend.hpp"

namespace tovnik::gl1 {

const GLES2Functions& webGLFunctions();

} // namespace tovnik::gl1
