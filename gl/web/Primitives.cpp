/*
 * Turns a glBegin mode and a vertex count into an index list of whole points, lines or triangles
 * for WebGL to draw, appending to the caller's vector without clearing it. Quads and quad strips
 * go through quad, which asks the optional callback which diagonal to split along; with no
 * callback, quads are split from their second corner to their fourth.
 */
#include "gl/web/Primitives.hpp"

#include <GL/gl.h>

namespace tovnik::gl1 {
namespace {

void triangle(std::vector<int>& order, int a, int b, int c) { order.insert(order.end(), {a, b, c}); }

// v0 v1 v2 v3 counter-clockwise: (v0, v1, v3) and (v1, v2, v3), or (v0, v1, v2) and (v0, v2, v3).
void quad(std::vector<int>& order, int v0, int v1, int v2, int v3, const QuadSplit& firstToThird)
{
    // An empty std::function is tested before the call, since calling one throws
    // std::bad_function_call.
    if (firstToThird && firstToThird({v0, v1, v2, v3})) {
        triangle(order, v0, v1, v2);
        triangle(order, v0, v2, v3);
    } else {
        triangle(order, v0, v1, v3);
        triangle(order, v1, v2, v3);
    }
}

} // namespace

bool assemble(uint32_t mode, int count, Primitive& primitive, std::vector<int>& order, const QuadSplit& firstToThird)
{
    switch (mode) {
    case GL_POINTS:
        primitive = Primitive::Points;
        for (int i = 0; i < count; ++i) {
            order.push_back(i);
        }
        return true;
    case GL_LINES:
        primitive = Primitive::Lines;
        // Pairs advance by two, so count 5 gives 0-1 and 2-3 and drops vertex 4.
        for (int i = 0; i + 1 < count; i += 2) {
            order.insert(order.end(), {i, i + 1});
        }
        return true;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        primitive = Primitive::Lines;
        for (int i = 0; i + 1 < count; ++i) {
            order.insert(order.end(), {i, i + 1});
        }
        // The loop closes from the last vertex back to the first; a single vertex has no segment
        // to close.
        if (mode == GL_LINE_LOOP && count > 1) {
            order.insert(order.end(), {count - 1, 0});
        }
        return true;
    case GL_TRIANGLES:
        primitive = Primitive::Triangles;
        for (int i = 0; i + 2 < count; i += 3) {
            triangle(order, i, i + 1, i + 2);
        }
        return true;
    case GL_TRIANGLE_STRIP:
        primitive = Primitive::Triangles;
        for (int i = 0; i + 2 < count; ++i) {
            // Odd triangles swap their first two indices so all keep the strip's winding: i = 1
            // gives (2, 1, 3).
            if (i % 2 == 0) {
                triangle(order, i, i + 1, i + 2);
            } else {
                triangle(order, i + 1, i, i + 2);
            }
        }
        return true;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        primitive = Primitive::Triangles;
        // Every triangle shares vertex 0: count 5 gives (0, 1, 2), (0, 2, 3) and (0, 3, 4).
        for (int i = 1; i + 1 < count; ++i) {
            triangle(order, 0, i, i + 1);
        }
        return true;
    case GL_QUADS:
        primitive = Primitive::Triangles;
        for (int i = 0; i + 3 < count; i += 4) {
            quad(order, i, i + 1, i + 2, i + 3, firstToThird);
        }
        return true;
    case GL_QUAD_STRIP:
        primitive = Primitive::Triangles;
        for (int i = 0; i + 3 < count; i += 2) {
            // Strip vertices alternate sides, so winding order round a quad is i, i + 1, i + 3, i
            // + 2: i = 0 gives corners 0, 1, 3, 2.
            quad(order, i, i + 1, i + 3, i + 2, firstToThird);
        }
        return true;
    // Leaves primitive and order untouched so the caller can reject the mode.
    default: return false;
    }
}

} // namespace tovnik::gl1
