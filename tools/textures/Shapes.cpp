/*
 * Signed distance functions in pixels, negative inside, for circles, tapered segments and rounded
 * boxes; coverage turns a distance into antialiased alpha for fillShape.
 */
#include "tools/textures/Shapes.hpp"

#include <algorithm>
#include <cmath>

namespace tovnik::texturegen {

float circleDistance(Point p, Point centre, float radius)
{
    return std::hypot(p.x - centre.x, p.y - centre.y) - radius;
}

float limbDistance(Point p, Point a, Point b, float ra, float rb)
{
    const float bax = b.x - a.x;
    const float bay = b.y - a.y;
    const float lengthSquared = bax * bax + bay * bay;
    const float h =
        lengthSquared > 0.0f ? std::clamp(((p.x - a.x) * bax + (p.y - a.y) * bay) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    const float dx = p.x - (a.x + bax * h);
    const float dy = p.y - (a.y + bay * h);
    // The radius is interpolated along h, giving a taper from ra to rb.
    return std::hypot(dx, dy) - (ra + (rb - ra) * h);
}

float roundedBoxDistance(Point p, Point centre, Point halfSize, float cornerRadius)
{
    const float qx = std::fabs(p.x - centre.x) - halfSize.x + cornerRadius;
    const float qy = std::fabs(p.y - centre.y) - halfSize.y + cornerRadius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The inside term is negative only when p lies within the shrunken box, so interior distances
    // come out negative.
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - cornerRadius;
}

// Distance 0 gives 0.5; -0.5 or less gives full coverage and +0.5 or more gives none.
float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

} // namespace tovnik::texturegen
