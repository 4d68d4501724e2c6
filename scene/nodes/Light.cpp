/*
 * Gives a light its node type, its debug marker and a curve-driven colour. connectCurve binds a
 * curve to one colour channel and marks the light animated. update copies the bound curves'
 * values, so those curves must be evaluated earlier in the frame for the colour to be current.
 */
#include "scene/nodes/Light.hpp"

#include "scene/nodes/AnimCurve.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

constexpr float kMarkerPointSize = 12.0f;

} // namespace

Light::Light() { nodeType = qiv::kNodeTypeLight; }

void Light::draw()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPointSize(kMarkerPointSize);
    glColor3f(color[0], color[1], color[2]);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
}

void Light::update()
{
    float next[3];
    for (int i = 0; i < 3; ++i) {
        // An unbound channel keeps its present value; alpha is forced to 1 only when some channel
        // changed.
        next[i] = colorCurves[i] != nullptr ? colorCurves[i]->value : color[i];
    }
    if (next[0] == color[0] && next[1] == color[1] && next[2] == color[2]) {
        return;
    }
    color[0] = next[0];
    color[1] = next[1];
    color[2] = next[2];
    color[3] = 1.0f;
}

void Light::setColor(float red, float green, float blue, float alpha)
{
    color[0] = red;
    color[1] = green;
    color[2] = blue;
    color[3] = alpha;
}

bool Light::connectCurve(AnimCurve* curve, uint32_t code)
{
    switch (code) {
    case qiv::kAttrColorRed: colorCurves[0] = curve; break;
    case qiv::kAttrColorGreen: colorCurves[1] = curve; break;
    case qiv::kAttrColorBlue: colorCurves[2] = curve; break;
    default: return false;
    }
    animated = 1;
    return true;
}

} // namespace tovnik
