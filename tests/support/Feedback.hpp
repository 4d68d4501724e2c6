#pragma once
// What GL's feedback mode reports for a draw instead of rasterising it: each primitive's vertices
// with their window position (pixels), colour and texture coordinates (after the texture matrix).
// Tests compare these with the geometry, colours and texture matrices a draw must give.
#include <GL/gl.h>

#include <functional>
#include <vector>

namespace tovnik::test {

struct FeedbackVertex {
    float x = 0.0f; // window position in pixels, (0, 0) bottom left
    float y = 0.0f;
    float z = 0.0f;
    float colour[4] = {};
    float texture[4] = {};
};

struct FeedbackPrimitive {
    GLenum token = 0; // GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, GL_POINT_TOKEN, ...
    std::vector<FeedbackVertex> vertices;
};

// Runs draw in feedback mode and returns the primitives it produced, in order.
std::vector<FeedbackPrimitive> captureFeedback(const std::function<void()>& draw);

} // namespace tovnik::test
