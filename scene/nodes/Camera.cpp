/*
 * Sets the camera's node type and draws its debug marker: a 20-pixel yellow point at the current
 * origin, with lighting off.
 */
#include "scene/nodes/Camera.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

constexpr float kMarkerPointSize = 20.0f;

} // namespace

Camera::Camera() { nodeType = qiv::kNodeTypeCamera; }

void Camera::draw()
{
    glDisable(GL_LIGHTING);
    glPointSize(kMarkerPointSize);
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
}

} // namespace tovnik
