/*
 * Each overlay is a blend-factor pair and a constant colour passed to drawOverlay. It turns off
 * texturing, depth tests and writes, lighting and culling, blends with that pair, and replaces the
 * model-view with a translation one unit ahead. It then sends one quad of that colour under the
 * caller's projection.
 */
#include "effects/Overlays.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

struct Overlay {
    GLenum sourceFactor;
    GLenum destinationFactor;
    GLfloat colour[4];
};

constexpr Overlay kTrail = {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, {0.1f, 0.1f, 0.1f, 0.1f}};
// Both factors use colours, so the result is source x source + destination x destination. With
// source (0.1, 0.3, 0.2), green gains 0.3 x 0.3 = 0.09.
constexpr Overlay kBurn = {GL_SRC_COLOR, GL_DST_COLOR, {0.1f, 0.3f, 0.2f, 0.1f}};
constexpr Overlay kTint = {GL_DST_COLOR, GL_ONE_MINUS_DST_ALPHA, {1.0f, 0.0f, 0.5f, 0.6f}};

// At distance 1 the 35-degree projection shows about +-0.42 by +-0.32: the quad covers the screen.
constexpr GLfloat kOverlayDistance = -1.0f;
constexpr GLfloat kQuadCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};

void drawOverlay(const Overlay& overlay)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);

    glBlendFunc(overlay.sourceFactor, overlay.destinationFactor);
    glEnable(GL_BLEND);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, kOverlayDistance);
    glColor4fv(overlay.colour);

    glBegin(GL_QUADS);
    for (const auto& corner : kQuadCorners) {
        glVertex3f(corner[0], corner[1], 0.0f);
    }
    glEnd();

    // These are set to fixed values, not restored, so any blending or disabled culling the caller
    // had before is lost.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

} // namespace

void trailOverlay() { drawOverlay(kTrail); }

void burnOverlay() { drawOverlay(kBurn); }

void tintOverlay() { drawOverlay(kTint); }

} // namespace tovnik
