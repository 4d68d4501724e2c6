#pragma once
// Antialiased shapes for generated pictures, described by signed distances in pixels (negative
// inside). A shape covers a pixel by clamp(0.5 - distance, 0, 1), so edges are one pixel soft.
#include "tools/textures/Image.hpp"

namespace tovnik::texturegen {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

float circleDistance(Point p, Point centre, float radius);
// A segment from a to b whose radius runs from ra at a to rb at b.
float limbDistance(Point p, Point a, Point b, float ra, float rb);
float roundedBoxDistance(Point p, Point centre, Point halfSize, float cornerRadius);
float coverage(float distance);

// Adds a shape to the mask (union by maximum of coverage); the distance function is given per pixel.
template <typename DistanceAt>
void fillShape(Mask& mask, DistanceAt distanceAt)
{
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const float c = coverage(distanceAt(Point{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
            if (c > mask.at(x, y)) {
                mask.at(x, y) = c;
            }
        }
    }
}

} // namespace tovnik::texturegen
