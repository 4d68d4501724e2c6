/*
 * Renders a draw into a float buffer in GL feedback mode, then walks that buffer token by token,
 * turning each primitive into its list of vertices.
 */
#include "support/Feedback.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace tovnik::test {
namespace {

// 262144 floats, enough for about 23800 eleven-float vertices.
constexpr size_t kBufferFloats = 1 << 18;
constexpr size_t kVertexFloats = 11; // x, y, z, RGBA, s, t, r, q

FeedbackVertex readVertex(const std::vector<GLfloat>& buffer, size_t& at)
{
    FeedbackVertex vertex;
    vertex.x = buffer[at];
    vertex.y = buffer[at + 1];
    vertex.z = buffer[at + 2];
    for (size_t i = 0; i < 4; ++i) {
        vertex.colour[i] = buffer[at + 3 + i];
        vertex.texture[i] = buffer[at + 7 + i];
    }
    at += kVertexFloats;
    return vertex;
}

} // namespace

std::vector<FeedbackPrimitive> captureFeedback(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(kBufferFloats);
    // GL_3D_COLOR_TEXTURE writes 3 coordinates, 4 colour and 4 texture values per vertex, the 11
    // that kVertexFloats counts.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Returns the number of floats written, or a negative count when the buffer overflowed; in
    // that case nothing is parsed.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "the feedback buffer overflowed";

    std::vector<FeedbackPrimitive> primitives;
    size_t at = 0;
    while (at < static_cast<size_t>(used > 0 ? used : 0)) {
        FeedbackPrimitive primitive;
        primitive.token = static_cast<GLenum>(buffer[at++]);
        size_t vertexCount = 0;
        switch (primitive.token) {
        // A polygon token is followed by its vertex count, read before the vertices themselves.
        case GL_POLYGON_TOKEN: vertexCount = static_cast<size_t>(buffer[at++]); break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: vertexCount = 2; break;
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN: vertexCount = 1; break;
        // A pass-through token carries one value and no vertices, so it is skipped.
        case GL_PASS_THROUGH_TOKEN: ++at; continue;
        // An unknown token gives no stride, so parsing stops here.
        default: ADD_FAILURE() << "unknown feedback token " << primitive.token; return primitives;
        }
        for (size_t v = 0; v < vertexCount; ++v) {
            primitive.vertices.push_back(readVertex(buffer, at));
        }
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

} // namespace tovnik::test
