/*
 * Exercises Scene::update and Scene::draw on a live GL surface. Each test builds a qiv::SceneDesc,
 * writes it with qiv::writeScene and loads it through loadQuietly. It then sets the clock, steps
 * it and reads back GL state such as the model-view matrix, the lights and pixels. Order matters,
 * since update evaluates curves and world matrices from scene.time and draw then consumes them, so
 * each check follows an update and usually a draw. One test needs no GL and only checks that the
 * clock's float sum keeps pace with a double one.
 */
#include "scene/Scene.hpp"
#include "scene/SceneFixtures.hpp"
#include "support/SurfaceGLTest.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace tovnik {
namespace {

using test::loadQuietly;

// Returns GL's current model-view matrix; GL fills it column-major, so elements 12 to 14 hold the
// translation that the tests below check.
Mat4 currentModelView()
{
    Mat4 m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    return m;
}

class SceneUpdate : public test::SurfaceGLTest {};

TEST_F(SceneUpdate, ClockAdvancesBySpeedTimesStepAndMatricesFollowTheCurves)
{
    qiv::SceneDesc desc;
    desc.transforms.push_back(test::unitTransform(1, "moved"));
    // Keys (0, 0) and (30, 3) drive transform 1's x translation, so x is time / 10 between them,
    // as the last check of the loop expects.
    desc.curves.push_back({2, "x", 0, 0, {{0, 0, 2, 2}, {30, 3, 2, 2}}});
    desc.connect(2, 1, qiv::kAttrTranslateX);
    struct Case {
        float start;
        float speed;
        float step;
        float expectedTime;
    };
    // The factor is the float just below 0.3: a step of 1 from 0 tells the two apart.
    static_assert(0.29999998f != 0.3f);
    // Each expected time is start + speed * factor * step: {15, 2, 5} gives 15 + 2 * 0.29999998 *
    // 5, about 18. A zero speed or a zero step leaves the start untouched.
    const Case cases[] = {{15, 1, 0, 15},
                          {15, 0, 10, 15},
                          {15, 1, 10, 15 + 0.29999998f * 10},
                          {15, 2, 5, 15 + 2 * 0.29999998f * 5},
                          {0, 1, 1, 0.29999998f}};
    for (const Case& c : cases) {
        // A fresh scene per case, so one case's clock cannot leak into the next.
        Scene scene;
        ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
        scene.speed = c.speed;
        scene.time = c.start;
        scene.update(c.step);
        // Compared exactly, not within a tolerance, so a clock that used 0.3 would fail, as the
        // static_assert above shows.
        EXPECT_EQ(scene.time, c.expectedTime) << c.start << " " << c.speed << " " << c.step;
        // world[12] is the x translation of the transform's world matrix; at time 18 the curve
        // gives about 1.8.
        EXPECT_NEAR(scene.transforms[0].world[12], scene.time / 10, 1e-5f) << "matrices follow the curve";
    }
}

TEST(SceneClock, AWholeShowOfStepsAddsUpWithoutDrift)
{
    // A whole show's worth of steps of a frame clock that jitters around 60 frames a second:
    // summed naively in single precision these end more than a unit (1/30 s) short.
    constexpr float kSteps[] = {1.7f, 1.6f, 1.7f, 1.7f};
    Scene scene;
    // The reference sums in double, where rounding over this many steps stays far below the
    // tolerance.
    double exact = 0.0;
    // Runs until the reference reaches 9720; at about 0.5 per update (0.3 times an average step of
    // 1.675) that is roughly 19,300 updates.
    for (int frame = 0; exact < 9720.0; ++frame) {
        const float step = kSteps[frame % 4];
        scene.update(step);
        exact += Scene::kSceneUnitsPerStep * step;
    }
    // A plain float sum would miss by more than a unit, so passing needs update to keep its sum
    // more precisely than repeated float addition.
    EXPECT_NEAR(scene.time, exact, 0.004);
}

TEST_F(SceneUpdate, WithoutAShowCameraParentTheCallersMatrixStays)
{
    qiv::SceneDesc fourCameras;
    test::addCameras(fourCameras, {1, 2, 3});
    // addCameras gives five cameras, as the note below says; with the last removed there are four
    // and no show camera parent is found.
    fourCameras.cameras.pop_back();
    // Five cameras, but the show camera and a mesh hang nowhere: both are skipped.
    qiv::SceneDesc orphans;
    test::addCameras(orphans, {1, 2, 3});
    orphans.hierarchy.pop_back();
    orphans.meshes.push_back(test::triangleMesh(50, "orphan", -1, -1, 2, 0));
    // The empty description covers a scene with no cameras at all.
    for (const qiv::SceneDesc& desc : {qiv::SceneDesc{}, fourCameras, orphans}) {
        Scene scene;
        ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A small translation makes the caller's matrix differ from identity, so a draw that reset
        // it to identity would fail the check below.
        glTranslatef(0.01f, 0, 0);
        const Mat4 before = currentModelView();
        scene.update(1.0f);
        scene.draw();
        EXPECT_EQ(currentModelView(), before);
        // The pixel must keep the black left by glClear, so nothing, the orphan mesh included, was
        // drawn there.
        EXPECT_TRUE(test::colourNear(readPixel(200, 150), {0, 0, 0})) << "a mesh without a parent is not drawn";
        GLint twoSided = 0;
        glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
        // Draw leaves two-sided lighting enabled even when it finds no camera.
        EXPECT_EQ(twoSided, 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SceneUpdate, ShowCameraParentGivesTheView)
{
    qiv::SceneDesc desc;
    // The show camera's parent sits at (1, 2, 3).
    test::addCameras(desc, {1, 2, 3});
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -10); // replaced, as the scrolly part's translation is
    scene.update(0.0f);
    scene.draw();
    const Mat4 view = currentModelView();
    // The view is the inverse of the parent's translation, so (1, 2, 3) becomes (-1, -2, -3); the
    // caller's (0, 0, -10) is gone, not combined.
    EXPECT_NEAR(view[12], -1, 1e-6f);
    EXPECT_NEAR(view[13], -2, 1e-6f);
    EXPECT_NEAR(view[14], -3, 1e-6f);
    // A first element of exactly 1 shows no scale on x.
    EXPECT_EQ(view[0], 1.0f);
}

TEST_F(SceneUpdate, EachLightTakesItsGLLightWithItsColourAtItsParentsTranslation)
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    qiv::SceneDesc desc;
    // Lights take GL lights by their place in this list: "orphan" is third, so GL_LIGHT2 stays off
    // even though lights follow it.
    desc.lights = {{1, "a", {1, 0, 0, 0}}, {2, "b", {0, 0.5f, 1, 0}}, {3, "orphan", {1, 1, 1, 1}}};
    desc.transforms = {test::unitTransform(11, "ta", {1, 2, 3}), test::unitTransform(12, "tb", {-4, 5, 6})};
    desc.addChild(11, 1);
    desc.addChild(12, 2);
    // Adds maxLights + 1 lights at list places 3 onward; with 8 GL lights, places 3 to 7 get
    // GL_LIGHT3 to GL_LIGHT7 and places 8 to 11 are ignored.
    for (int i = 3; i < maxLights + 4; ++i) { // more than GL offers: the rest are ignored
        desc.lights.push_back({static_cast<uint32_t>(100 + i), "extra"});
        desc.addChild(11, 100 + i);
    }
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
    glMatrixMode(GL_MODELVIEW);
    // An identity model-view and no cameras mean GL stores light positions as given, so the
    // read-back position is the parent's translation, with w = 1 for a positional light.
    glLoadIdentity();
    scene.update(0.0f);
    scene.draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    struct Expected {
        GLenum light;
        float diffuse[4];
        float position[4];
    };
    const Expected expected[] = {{GL_LIGHT0, {1, 0, 0, 0}, {1, 2, 3, 1}}, {GL_LIGHT1, {0, 0.5f, 1, 0}, {-4, 5, 6, 1}}};
    for (const Expected& e : expected) {
        EXPECT_TRUE(glIsEnabled(e.light));
        float diffuse[4];
        float position[4];
        glGetLightfv(e.light, GL_DIFFUSE, diffuse);
        glGetLightfv(e.light, GL_POSITION, position);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(diffuse[i], e.diffuse[i]);
            EXPECT_EQ(position[i], e.position[i]);
        }
    }
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2)) << "a light without a parent is skipped";
    // The last GL light is on, so lights after the orphan still got theirs up to the limit.
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + maxLights - 1));
}

TEST_F(SceneUpdate, LightColourCurvesSetAlphaOnlyWhenTheColourChanges)
{
    qiv::SceneDesc desc;
    desc.lights = {{1, "l", {0.25f, 0.5f, 0.75f, 0}}};
    desc.transforms = {test::unitTransform(2, "t")};
    desc.addChild(2, 1);
    // The curve starts at 0.25, the light's stored red, and reaches 1 at time 30.
    desc.curves = {{3, "red", 0, 0, {{0, 0.25f, 2, 2}, {30, 1, 2, 2}}}};
    desc.connect(3, 1, qiv::kAttrColorRed);
    desc.connect(3, 1, qiv::kAttrTranslateX); // not a light attribute
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
    scene.update(0.0f);
    // At time 0 the curve's 0.25 equals the stored red, so the colour counts as unchanged and
    // alpha keeps its stored 0.
    EXPECT_EQ(scene.lights[0].color[3], 0.0f) << "the curve yields the stored colour";
    // Setting the clock directly and stepping by 0 evaluates the curves at exactly time 30.
    scene.time = 30;
    scene.update(0.0f);
    // Red follows the curve to 1 and alpha becomes 1; green and blue keep their stored values,
    // untouched by the translate-x connection.
    const float expected[4] = {1, 0.5f, 0.75f, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scene.lights[0].color[i], expected[i]);
    }
}

// A 0.5 x 0.5 textured quad at the origin seen through a show camera whose parent sits at
// (0.5, 0.5, 0): with the identity projection it lands on clip [-0.5, 0] x [-0.5, 0]. A second
// quad under a transform that a visibility curve hides is not drawn.
TEST_F(SceneUpdate, TexturedMeshesRenderThroughTheShowCameraAndHiddenParentsHideThem)
{
    qiv::SceneDesc desc;
    desc.textures.push_back({1, "file1", "nosuchentry_2_2.tga"});
    desc.materials.push_back({2, "lambert2", {}, {}, {}, {{1, 1}}});
    desc.lights.push_back({3});
    desc.transforms.push_back(test::unitTransform(4, "light"));
    desc.addChild(4, 3);
    test::addCameras(desc, {0.5f, 0.5f, 0});
    for (uint32_t i = 0; i < 2; ++i) {
        qiv::MeshDesc quad;
        quad.id = 20 + i;
        quad.name = "quad";
        // Positions span 0 to 0.5 while texture coordinates span 0 to 1, so the whole 2 x 2
        // texture covers each quad.
        quad.positions = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0, 0.5f, 0}};
        const std::array<Vec3, 3> normals = {Vec3{0, 0, 1}, Vec3{0, 0, 1}, Vec3{0, 0, 1}};
        quad.addFace({0, 1, 2}, {0, 0, 1, 0, 1, 1}, normals);
        quad.addFace({0, 2, 3}, {0, 0, 1, 1, 0, 1}, normals);
        quad.addGroup(2, 2);
        desc.meshes.push_back(quad);
        // The second quad sits 0.5 further along x, beside the first, under transform 31.
        desc.transforms.push_back(test::unitTransform(30 + i, "quadT", {i * 0.5f, 0, 0}));
        desc.addChild(30 + i, 20 + i);
    }
    // A single key of value 0 holds visibility at 0 for every time, hiding transform 31 and the
    // quad under it.
    desc.curves.push_back({5, "hide", 0, 0, {{0, 0, 2, 2}}});
    desc.connect(5, 31, qiv::kAttrVisibility);

    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
    // The entry is not in the data image; give the texture its image as a successful load would.
    prepareTexture(scene.textures[0], 2, 2, {200, 0, 0, 0, 200, 0, 0, 0, 200, 200, 200, 0});
    glClear(GL_COLOR_BUFFER_BIT); // the link pass drew each mesh once while compiling its list
    scene.update(0.0f);
    scene.draw();
    // The four 3-byte texels show as red, green, blue and yellow in the quad's quarters; the
    // tolerance of 8 allows small colour differences.
    EXPECT_TRUE(test::colourNear(readPixel(200, 150), {200, 0, 0}, 8));
    EXPECT_TRUE(test::colourNear(readPixel(280, 150), {0, 200, 0}, 8));
    EXPECT_TRUE(test::colourNear(readPixel(200, 210), {0, 0, 200}, 8));
    EXPECT_TRUE(test::colourNear(readPixel(280, 210), {200, 200, 0}, 8));
    EXPECT_TRUE(test::colourNear(readPixel(360, 180), {0, 0, 0})) << "the hidden quad";
    EXPECT_TRUE(test::colourNear(readPixel(400, 300), {0, 0, 0})) << "where the quad would be without the view";
}

} // namespace
} // namespace tovnik
