#pragma once
// The layer's back end on the test's own desktop context: the GLES 2 level functions Mesa offers
// there, with GLSL ES 1.00 programs (ARB_ES2_compatibility) and program point sizes on.
#include "gl/web/GLES2Backend.hpp"

namespace tovnik::test {

gl1::GLES2Functions nativeGLES2Functions();

} // namespace tovnik::test
