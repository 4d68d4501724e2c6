/*
 * Tests CubeRain's cube array and display list. allocate creates cubes only on its first call with
 * a positive count. scatter draws from the shared generator in a fixed order, which a reference
 * replay checks. reset gathers the cubes and update moves them. With a GL context, the tests check
 * that the cube list is built once and deleted by the destructor, that every face winds outward
 * under culling, and that draw places each cube from its own translation and rotation through GL
 * feedback.
 */
#include "effects/CubeRain.hpp"
#include "base/Random.hpp"
#include "support/Feedback.hpp"
#include "support/GLTestContext.hpp"
#include "support/ReferenceMatrix.hpp"
#include "support/ReferenceRandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tovnik {
namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, so recomputed float expressions may differ
// slightly.
void expectAxes(const CubeRain::Axes& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

TEST(CubeRain, AllocateCreatesCubesOnceAndNoneForCountsBelowOne)
{
    struct Case {
        int first;
        int second;
        int expected;
    };
    // A later allocate is ignored once cubes exist. A count below one creates nothing and leaves
    // the next call free to allocate, so 0 then 4 gives 4 while -5 then 0 gives none.
    for (const Case& c : {Case{3, 7, 3}, Case{0, 0, 0}, Case{-5, 0, 0}, Case{0, 4, 4}}) {
        CubeRain rain;
        rain.allocate(c.first);
        rain.allocate(c.second);
        EXPECT_EQ(rain.cubeCount, c.expected) << c.first << " then " << c.second;
        EXPECT_EQ(rain.cubes != nullptr, c.expected > 0);
        // These calls run in every case, including those with no cubes, so each must cope with an
        // empty cube array.
        rain.reset();
        rain.scatter();
        rain.update(1.0f);
    }
}

TEST(CubeRain, ScatterDrawsDepthHeightWidthThenTurnsZYXPerCube)
{
    constexpr uint32_t kSeed = 777;
    // kUnit maps a draw in 0..32767 onto 0..1.
    constexpr float kUnit = 1.0f / 32767.0f;
    CubeRain rain;
    rain.allocate(2);
    // The scale is set before scatter to show that scatter leaves scale alone.
    rain.cubes[1].scale = {2.0f, 3.0f, 4.0f};

    seedShowRandom(kSeed);
    rain.scatter();

    test::ReferenceRandom reference(kSeed);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<int> r = reference.take(6);
        // The first three draws of a cube give depth in [0, 10], height in [0, 50] and width in
        // [-25, 25]. A draw of 32767 would give z = 10, y = 50 and x = 25.
        const float z = static_cast<float>(r[0]) * kUnit * 10.0f;
        const float y = static_cast<float>(r[1]) * kUnit * 50.0f;
        const float x = (static_cast<float>(r[2]) * kUnit - 0.5f) * 2.0f * 25.0f;
        expectAxes(rain.cubes[i].translation, x, y, z);
        // Draws four to six turn z, then y, then x, so the reference values are passed in reverse
        // order.
        expectAxes(rain.cubes[i].rotation, static_cast<float>(r[5]) * kUnit, static_cast<float>(r[4]) * kUnit,
                   static_cast<float>(r[3]) * kUnit);
    }
    expectAxes(rain.cubes[1].scale, 2.0f, 3.0f, 4.0f);
    // Two cubes at six draws each means the generator must be exactly twelve draws in.
    EXPECT_EQ(nextShowRandom(), reference.next());
}

TEST(CubeRain, ResetGathersAndUpdateFallsAndTurns)
{
    CubeRain rain;
    rain.allocate(2);
    rain.scatter();
    rain.cubes[0].scale = {5.0f, 5.0f, 5.0f};
    rain.reset();
    for (int i = 0; i < 2; ++i) {
        expectAxes(rain.cubes[i].translation, 0.0f, -2.0f, 0.0f);
        expectAxes(rain.cubes[i].rotation, 0.0f, 0.0f, 0.0f);
        expectAxes(rain.cubes[i].scale, 1.0f, 1.0f, 1.0f);
    }
    rain.update(100.0f); // one second
    // A dt of 100 makes each cube fall 10 units, from -2 to -12, and turn by -1, -0.1 and -0.1
    // about x, y and z.
    expectAxes(rain.cubes[1].translation, 0.0f, -12.0f, 0.0f);
    expectAxes(rain.cubes[1].rotation, -1.0f, -0.1f, -0.1f);
}

class CubeRainList : public test::GLTestContext {};

TEST_F(CubeRainList, BuildingTwiceKeepsTheFirstListAndTheDestructorDeletesIt)
{
    // The list name is kept outside the scope so that it can be checked after the destructor has
    // run.
    GLuint list = 0;
    {
        CubeRain rain;
        rain.buildCubeList();
        list = rain.cubeList;
        ASSERT_NE(list, 0u);
        rain.buildCubeList();
        // A second build must not replace or leak the first list.
        EXPECT_EQ(rain.cubeList, list);
        EXPECT_TRUE(glIsList(list));
    }
    EXPECT_FALSE(glIsList(list));
}

// Under back-face culling every face of the cube still shows from outside: each triangle winds
// counter-clockwise about its face's normal, as the lit and culled cubes of the rain need.
TEST_F(CubeRainList, EveryFaceFacesOutward)
{
    CubeRain rain;
    rain.buildCubeList();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Look at the cube's centre from outside each face in turn.
    const float turns[][4] = {{0, 0, 1, 0},   {180, 0, 1, 0}, {90, 1, 0, 0},
                              {-90, 1, 0, 0}, {90, 0, 1, 0},  {-90, 0, 1, 0}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(testing::Message() << turn[0] << " about " << turn[1] << turn[2] << turn[3]);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -5.0f);
        glRotatef(turn[0], turn[1], turn[2], turn[3]);
        // Moving by -0.5 on each axis centres the unit cube, spanning 0 to 1, on the rotation
        // point.
        glTranslatef(-0.5f, -0.5f, -0.5f);
        glCallList(rain.cubeList);
        // The window's centre pixel is white only if the face toward the viewer survived culling.
        EXPECT_EQ(readPixel(320, 240)[0], 255);
    }
}

// Each cube is drawn at its translation, turned about X, then Y, then Z by its rotation in turns,
// unscaled, and no cube's placement leaks into the next: every corner of each cube's triangles lands
// on a corner of its own transformed unit cube, and every such corner is drawn.
TEST_F(CubeRainList, DrawPlacesEachCubeByItsTranslationAndTurns)
{
    CubeRain rain;
    rain.buildCubeList();
    // Cubes are allocated after the list is built, and cube 0's scale of 2 shows that draw ignores
    // scale.
    rain.allocate(2);
    rain.cubes[0].translation = {1.0f, 2.0f, -3.0f};
    rain.cubes[0].rotation = {0.1f, 0.05f, 0.2f};
    rain.cubes[0].scale = {2.0f, 2.0f, 2.0f};
    rain.cubes[1].translation = {-4.0f, 0.5f, 1.0f};
    rain.cubes[1].rotation = {-0.3f, 0.15f, 0.0f};

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This view maps x in [-10, 10] onto 640 pixels and y onto 480, so window x = (x / 10 + 1) x
    // 320.
    glOrtho(-10, 10, -10, 10, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    const auto drawn = test::captureFeedback([&] { rain.draw(); });
    ASSERT_EQ(drawn.size(), 24u) << "twelve triangles a cube";

    for (int cube = 0; cube < 2; ++cube) {
        SCOPED_TRACE(cube);
        const CubeRain::Cube& c = rain.cubes[cube];
        test::ReferenceMatrix place;
        // Rotations are stored in turns and converted to degrees. They are applied about X, then
        // Y, then Z after the translation.
        place.translate(c.translation.x, c.translation.y, c.translation.z)
            .rotate(c.rotation.x * 360.0, 1, 0, 0)
            .rotate(c.rotation.y * 360.0, 0, 1, 0)
            .rotate(c.rotation.z * 360.0, 0, 0, 1);
        std::vector<std::array<double, 2>> corners;
        for (int corner = 0; corner < 8; ++corner) {
            // Bit 0 of the corner index picks x, bit 1 picks y and bit 2 picks z, so the eight
            // indices cover every unit-cube corner.
            const auto p = place.apply(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
            corners.push_back({(p[0] / 10 + 1) * 320, (p[1] / 10 + 1) * 240});
        }
        std::vector<bool> hit(8, false);
        for (size_t triangle = 0; triangle < 12; ++triangle) {
            // The first twelve primitives belong to cube 0 and the next twelve to cube 1.
            for (const test::FeedbackVertex& v : drawn[cube * 12 + triangle].vertices) {
                size_t nearest = 0;
                for (size_t k = 1; k < 8; ++k) {
                    if (std::hypot(v.x - corners[k][0], v.y - corners[k][1]) <
                        std::hypot(v.x - corners[nearest][0], v.y - corners[nearest][1])) {
                        nearest = k;
                    }
                }
                EXPECT_LT(std::hypot(v.x - corners[nearest][0], v.y - corners[nearest][1]), 0.01)
                    << "triangle " << triangle << " at " << v.x << ", " << v.y;
                hit[nearest] = true;
            }
        }
        // All eight corners must be reached, so no corner of the cube is missing.
        EXPECT_EQ(std::count(hit.begin(), hit.end(), true), 8);
    }
}

} // namespace
} // namespace tovnik
