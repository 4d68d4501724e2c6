#include "gl/RenderState.hpp"

namespace tovnik {
namespace {

// Like the GL state it stands beside, this belongs to the thread that owns the context.
bool clampWanted = false;

} // namespace

void blendWith(GLenum sourceFactor, GLenum destinationFactor)
{
    glBlendFunc(sourceFactor, destinationFactor);
    glEnable(GL_BLEND);
}

void disableSphereMap()
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void resetTextureMatrixToModelView()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void clampTextures(bool clamp) { clampWanted = clamp; }

bool texturesClamped() { return clampWanted; }

GLint textureWrapMode() { return clampWanted ? GL_CLAMP : GL_REPEAT; }

} // namespace tovnik
