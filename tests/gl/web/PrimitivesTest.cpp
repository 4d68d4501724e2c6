// glBegin modes turned into the points, lines and triangles WebGL draws.
#include "gl/web/Primitives.hpp"

#include <GL/gl.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace tovnik {
namespace {

using gl1::Primitive;
using testing::ElementsAreArray;

// order lists vertex indices in the sequence they are drawn, in groups of one, two or three
// according to primitive.
struct AssemblyCase {
    const char* name;
    GLenum mode;
    int count;
    Primitive primitive;
    std::vector<int> order;
};

// Several counts deliberately leave leftovers. With GL_LINES, 5 vertices give 2 lines and drop
// vertex 4. With GL_TRIANGLES, 7 give 2 triangles. With GL_QUADS, 9 give 2 quads and drop vertex
// 8. Each quad is split along its 1 to 3 diagonal. GL_QUAD_STRIP pairs (0,1,3,2) and (2,3,5,4).
const AssemblyCase kCases[] = {
    {"PointsAll", GL_POINTS, 3, Primitive::Points, {0, 1, 2}},
    {"LinesDropAnOddEnd", GL_LINES, 5, Primitive::Lines, {0, 1, 2, 3}},
    {"LineStrip", GL_LINE_STRIP, 3, Primitive::Lines, {0, 1, 1, 2}},
    {"LineLoopCloses", GL_LINE_LOOP, 3, Primitive::Lines, {0, 1, 1, 2, 2, 0}},
    {"TrianglesDropAPartialOne", GL_TRIANGLES, 7, Primitive::Triangles, {0, 1, 2, 3, 4, 5}},
    // Every other strip triangle swaps its first two corners to keep the winding.
    {"TriangleStripKeepsWinding", GL_TRIANGLE_STRIP, 5, Primitive::Triangles, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
    {"TriangleFan", GL_TRIANGLE_FAN, 5, Primitive::Triangles, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    {"Polygon", GL_POLYGON, 4, Primitive::Triangles, {0, 1, 2, 0, 2, 3}},
    {"QuadsSplitSecondToFourth", GL_QUADS, 9, Primitive::Triangles, {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}},
    {"QuadStrip", GL_QUAD_STRIP, 6, Primitive::Triangles, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
    {"TooFewForAnything", GL_TRIANGLES, 2, Primitive::Triangles, {}},
};

class AssembleTest : public testing::TestWithParam<AssemblyCase> {};

TEST_P(AssembleTest, GivesTheVerticesOfEachPrimitiveInOrder)
{
    const AssemblyCase& c = GetParam();
    Primitive primitive{};
    std::vector<int> order;
    // ASSERT stops the case if the mode is refused, because comparing an unfilled order would then
    // mean nothing.
    ASSERT_TRUE(gl1::assemble(c.mode, c.count, primitive, order));
    EXPECT_EQ(primitive, c.primitive);
    EXPECT_THAT(order, ElementsAreArray(c.order));
}

INSTANTIATE_TEST_SUITE_P(Modes, AssembleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AssemblyCase>& info) { return std::string(info.param.name); });

TEST(AssembleModesTest, SplitsEachQuadTheWayTheCallerChooses)
{
    Primitive primitive{};
    std::vector<int> order;
    // The split callback receives each quad's four vertex indices. Returning true only for the
    // quad starting at 4 moves that quad to the 0 to 2 diagonal (4,5,6 and 4,6,7). The first quad
    // keeps the default 0,1,3 and 1,2,3.
    const gl1::QuadSplit secondQuadOnly = [](const std::array<int, 4>& corners) { return corners[0] == 4; };
    ASSERT_TRUE(gl1::assemble(GL_QUADS, 8, primitive, order, secondQuadOnly));
    EXPECT_THAT(order, ElementsAreArray({0, 1, 3, 1, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(AssembleModesTest, RefusesAModeGLDoesNotHave)
{
    Primitive primitive{};
    std::vector<int> order;
    // Only the false return is checked. primitive and order are left unexamined after a refusal.
    EXPECT_FALSE(gl1::assemble(0x1234, 4, primitive, order));
}

} // namespace
} // namespace tovnik
