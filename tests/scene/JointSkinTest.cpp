/*
 * Tests joints and skins end to end: how a joint builds its local matrix, how its bind pose is
 * taken, and how a loaded scene turns joint motion into skin matrices and deformed vertices.
 * Scenes are built as descriptions, written with writeScene and loaded with loadQuietly. To
 * evaluate curves at a given time, the tests set scene.time and call update with 0. Broken skin
 * chunks must be rejected, clamped, or make the load report damage.
 */
#include "scene/Scene.hpp"
#include "scene/SceneFixtures.hpp"
#include "support/GLTestContext.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace tovnik {
namespace {

using test::loadQuietly;

const float kHalfTurn = std::numbers::pi_v<float> / 2;

void expectNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Joint, LocalMatrixAppliesScaleRotateAxisRotationOrientationThenTranslation)
{
    Joint joint;
    joint.setTranslate(1, 0, 0);
    joint.setScale(1, 1, 1);
    joint.setOri(0, 0, kHalfTurn);
    joint.setRotateAxis(kHalfTurn, 0, 0);
    // The rotate axis acts before the orientation. In the other order, (0, 1, 0) would turn to
    // (-1, 0, 0) and end at (0, 0, 0).
    joint.computeLocalMatrix();
    expectNear(transformPoint(joint.local, {0, 1, 0}), {1, 0, 1}); // axis: y to z; ori leaves z
    expectNear(transformPoint(joint.local, {1, 0, 0}), {1, 1, 0}); // ori: x to y

    // Without orientation and rotate axis, the pivot-free transform matrix; pivots are ignored.
    Joint plain;
    Transform reference;
    for (Transform* t : {static_cast<Transform*>(&plain), &reference}) {
        t->setTranslate(3, -1, 2);
        t->setRotate(0.4f, -0.3f, 1.2f);
        t->setScale(2, 0.5f, 1);
    }
    // The pivot is set on the joint alone, so matching the plain transform shows that the joint's
    // matrix leaves it out.
    plain.setRotatePivot(5, 5, 5);
    plain.computeLocalMatrix();
    reference.computeLocalMatrix();
    expectNear(plain.local, reference.local);
}

TEST(Joint, BindPoseIsASnapshotWithoutCurvesThatCopiesNeverShare)
{
    AnimCurve curve;
    curve.addKey({0, 2, 2, 2});
    Joint joint;
    joint.setScale(1, 1, 1);
    joint.connectCurve(&curve, qiv::kAttrTranslateX);
    joint.connectCurve(&curve, qiv::kAttrVisibility);
    joint.updateRootMatrix();
    joint.makeBindPose();
    ASSERT_NE(joint.bindPose, nullptr);
    EXPECT_FALSE(joint.bindPose->isAnimated());
    EXPECT_EQ(joint.bindPose->curves[0], nullptr);
    // bindInverse inverts the world matrix at snapshot time, so the product is identity.
    // updateRootMatrix above sets that world matrix first.
    expectNear(joint.bindPose->bindInverse * joint.world, Mat4::identity());

    joint.setTranslate(4, 0, 0);
    joint.dirty = 1;
    joint.updateRootMatrix();
    joint.makeBindPose();
    EXPECT_EQ(joint.bindPose->translate.x, 4.0f) << "a second snapshot replaces the first";

    const Joint copy(joint);
    // A copy gets no bind pose, so joints never share one snapshot, while fields such as translate
    // are copied.
    EXPECT_EQ(copy.bindPose, nullptr);
    EXPECT_EQ(copy.translate.x, 4.0f);
}

// Gives these tests a GL context so that scenes can be loaded and drawn.
class JointSkin : public test::GLTestContext {};

TEST_F(JointSkin, SkinMatricesAreIdentityUntilACurveMovesAJointButNotItsBindPose)
{
    qiv::SceneDesc desc;
    qiv::JointDesc root{.id = 1,
                        .name = "root",
                        .translate = {1, 2, 3},
                        .rotate = {0.3f, 0, 0.2f},
                        .scale = {1, 2, 1},
                        .ori = {0, 0.5f, 0},
                        .rotateAxis = {0.1f, 0, 0}};
    qiv::JointDesc child{.id = 2, .name = "child", .translate = {0, 1, 0}, .ori = {0, 0, 0.7f}};
    qiv::JointDesc underTransform{.id = 3, .name = "held", .translate = {0, 0, 2}};
    desc.joints = {root, child, underTransform};
    desc.transforms.push_back(test::unitTransform(4, "holder", {5, 0, 0}));
    desc.addChild(1, 2);
    desc.addChild(4, 3);
    desc.curves.push_back({5, "rootX", 0, 0, {{0, 1, 2, 2}, {30, 4, 2, 2}}});
    desc.connect(5, 1, qiv::kAttrTranslateX);
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);

    // At time 0 the linear curve gives 1, the root's own translate.x, so every pose equals its
    // bind pose and each skin matrix is identity, including the joint held under a transform.
    scene.update(0.0f);
    for (const Joint& joint : scene.joints) {
        SCOPED_TRACE(joint.name);
        expectNear(joint.skinMatrix, Mat4::identity(), 1e-5f);
    }

    scene.time = 30;
    scene.update(0.0f);
    const Joint& moved = scene.joints[0];
    EXPECT_EQ(moved.translate.x, 4.0f);
    EXPECT_EQ(moved.bindPose->translate.x, 1.0f);
    // At 30 the curve gives 4 against the bind pose's 1, so the root's skin matrix shifts by 4 - 1
    // = 3 in x. The child, linked under the root, inherits that shift and moves (7, 8, 9) to (10,
    // 8, 9).
    expectNear(moved.skinMatrix, Mat4::translation({3, 0, 0}));
    expectNear(transformPoint(scene.joints[1].skinMatrix, {7, 8, 9}), {10, 8, 9});
}

// Three vertices: one on the root joint (weight 1), one on both joints with weights 0.25 each, one
// with no influence.
qiv::SceneDesc skinnedTriangle()
{
    qiv::SceneDesc desc;
    // The joints are not linked to each other, so curve 5 moves only the root.
    desc.joints = {{.id = 1, .name = "root"}, {.id = 2, .name = "child"}};
    desc.meshes.push_back(test::triangleMesh(3, "skinShape", 2, 4, 2, 0));
    desc.transforms.push_back(test::unitTransform(4, "skin"));
    desc.addChild(4, 3);
    desc.curves.push_back({5, "rootX", 0, 0, {{0, 0, 2, 2}, {30, 3, 2, 2}}});
    desc.connect(5, 1, qiv::kAttrTranslateX);
    // Each vertex has one record, a list of (joint id, weight) pairs. The second record sums to
    // 0.5 and is used without normalizing.
    desc.skins.push_back({3, {{{1, 1.0f}}, {{1, 0.25f}, {2, 0.25f}}, {}}});
    return desc;
}

TEST_F(JointSkin, SkinDeformsFromTheBindPoseWithWeightsAsStored)
{
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(skinnedTriangle())), Scene::kLoadOk);
    ASSERT_EQ(scene.skins.size(), 1u);
    const Mesh& deformed = *scene.skins[0].deformedMesh;
    // Two updates at the same time give the same positions, so deformation starts from the source
    // mesh each time rather than piling up.
    for (int frame = 0; frame < 2; ++frame) {
        scene.update(0.0f);
        expectNear(deformed.positions[0], {2, 4, 0});
        expectNear(deformed.positions[1], {2, 2, 0}); // weights summing to 0.5: halfway to the origin
        expectNear(deformed.positions[2], {0, 0, 0});
    }
    scene.time = 30;
    scene.update(0.0f);
    expectNear(deformed.positions[0], {5, 4, 0});
    // At 30 the root has moved 3 in x. Vertex 0, with weight 1, goes from 2 to 5, while vertex 1
    // gains only 0.25 × 3 = 0.75 because the child joint stays put.
    expectNear(deformed.positions[1], {2.75f, 2, 0});
    expectNear(scene.meshes[0].positions[0], {2, 4, 0}); // the source keeps the bind pose
    scene.draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(JointSkin, BrokenSkinChunksAreRejectedOrClamped)
{
    struct Case {
        const char* what;
        qiv::SkinDesc skin;
        bool parented;
        size_t skins;
        size_t records;
    };
    const Case cases[] = {
        {"no such mesh", {99, {{}, {}, {}}}, true, 0, 0},
        {"a joint is not a mesh", {1, {{}, {}, {}}}, true, 0, 0},
        {"mesh without a parent", {3, {{}, {}, {}}}, false, 0, 0},
        {"more records than vertices", {3, {{}, {}, {}, {{1, 1}}, {}}}, true, 1, 3},
        {"fewer records than vertices", {3, {{{1, 1}}}}, true, 1, 1},
        {"an influence that is not a joint", {3, {{{4, 1}, {1, 1}}, {}, {}}}, true, 1, 3},
    };
    for (const Case& c : cases) {
        qiv::SceneDesc desc = skinnedTriangle();
        desc.skins = {c.skin};
        if (!c.parented) {
            desc.hierarchy.clear();
        }
        Scene scene;
        ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk) << c.what;
        ASSERT_EQ(scene.skins.size(), c.skins) << c.what;
        // The source mesh is marked intermediate exactly when a skin is made from it.
        EXPECT_EQ(scene.meshes[0].isIntermediate(), c.skins == 1) << c.what;
        if (c.skins == 1) {
            EXPECT_EQ(scene.skins[0].skinMap.size(), c.records) << c.what;
            scene.update(0.0f);
            scene.draw();
        }
    }

    // A negative influence count, and records cut short, make no skin, and the load says so.
    qiv::SceneDesc desc = skinnedTriangle();
    std::vector<uint8_t> negative = qiv::encodeSkin({3, {{}, {}, {}}});
    // Setting bytes 8 to 11 to 0xFF makes that count read as -1 as a signed 32-bit value.
    negative[8] = negative[9] = negative[10] = negative[11] = 0xFF;
    std::vector<uint8_t> cut = qiv::encodeSkin({3, {{{1, 1}}, {{1, 1}}, {{1, 1}}}});
    cut.resize(cut.size() - 4);
    for (const auto& body : {negative, cut}) {
        desc.skins.clear();
        std::vector<uint8_t> bytes = qiv::writeScene(desc);
        qiv::ChunkWriter skinChunk;
        skinChunk.chunk(qiv::kChunkSkin, 0, "", body);
        // Only the chunk is appended: the writer's own file header of kFileHeaderSize bytes is
        // skipped, so the scene's bytes gain one extra chunk.
        bytes.insert(bytes.end(), skinChunk.bytes().begin() + qiv::kFileHeaderSize, skinChunk.bytes().end());
        Scene scene;
        // The bad chunk is skipped and reported instead of failing the whole load, and the mesh
        // stays an ordinary, non-intermediate one.
        ASSERT_EQ(loadQuietly(scene, bytes), Scene::kLoadDamaged);
        ASSERT_EQ(scene.skipped().size(), 1u);
        EXPECT_EQ(scene.skipped()[0].header.type, qiv::kChunkSkin);
        EXPECT_TRUE(scene.skins.empty());
        EXPECT_FALSE(scene.meshes[0].isIntermediate());
    }
}

} // namespace
} // namespace tovnik
