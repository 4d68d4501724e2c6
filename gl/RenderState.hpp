#pragma once
// Render-state helpers that the part renderer, the effects and the scene's materials share: blending,
// texture-coordinate generation off, the texture matrix reset, and the wrap mode textures take when
// they are bound (GL_CLAMP while clamping is asked for, else GL_REPEAT). Main thread only, like every
// GL call.
#include <GL/gl.h>

namespace tovnik {

// Blends with these factors from now on.
void blendWith(GLenum sourceFactor, GLenum destinationFactor);
// No texture coordinates generated on S and T.
void disableSphereMap();
// The texture matrix back to identity; matrix mode GL_MODELVIEW afterwards.
void resetTextureMatrixToModelView();

// The wrap mode of every texture bound from now on: GL_CLAMP while set, GL_REPEAT otherwise.
void clampTextures(bool clamp);
bool texturesClamped();
GLint textureWrapMode();

} // namespace tovnik
