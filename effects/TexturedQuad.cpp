/*
 * Binds the texture, then sends each corner's texture coordinate before its vertex so that the
 * vertex takes it. The corners run counter-clockwise from the bottom left, which faces front under
 * GL's default winding.
 */
#include "effects/TexturedQuad.hpp"

#include "effects/ImageTexture.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

struct QuadCorner {
    GLfloat texture[2];
    GLfloat vertex[2];
};

constexpr QuadCorner kCorners[] = {
    {{0.0f, 0.0f}, {-1.0f, -1.0f}},
    {{1.0f, 0.0f}, {1.0f, -1.0f}},
    {{1.0f, 1.0f}, {1.0f, 1.0f}},
    {{0.0f, 1.0f}, {-1.0f, 1.0f}},
};

} // namespace

void drawTexturedQuad(const ImageTexture& texture)
{
    texture.bind();
    glBegin(GL_QUADS);
    for (const QuadCorner& corner : kCorners) {
        glTexCoord2fv(corner.texture);
        glVertex2fv(corner.vertex);
    }
    glEnd();
}

} // namespace tovnik
