/*
 * Builds a three-joint arm from scene source and checks the skin the builder makes for it. Every
 * vertex's joint weights must sum to one, with an even split on the ring at each joint. Every
 * triangle must wind outward from the limb axis, and faulty joint and skin statements must be
 * refused with their line. Once emitted and loaded under a GL context, the elbow curve must move
 * the forearm rigidly while the elbow ring lands halfway.
 */
#include "scene/Scene.hpp"
#include "support/GLTestContext.hpp"
#include "tools/scenes/QivEmitter.hpp"
#include "tools/scenes/SceneSource.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tovnik::scenebuild {
namespace {

// An arm: a shoulder at the origin, an elbow 2 up and a wrist 2 above that. The elbow bends 90
// degrees about z between 1 s and 2 s and holds; before 1 s it is at rest.
constexpr const char* kArm = R"(texture tex black.tga
material mat tex
transform cam t 0 0 10
camera cameraShape1 cam
transform body
joint shoulder
joint elbow parent shoulder t 0 2 0 radius 0.3 0.3
joint wrist parent elbow t 0 2 0 radius 0.3 0.2
skin armShape body mat shoulder sides 8
curve elbow.rz flat 1=0 2=90
)";

// Returns the model even when parsing fails; the failure is recorded against the test.
SceneModel parse(const std::string& source)
{
    SceneModel model;
    std::string error;
    EXPECT_TRUE(parseSceneSource(source, "arm.scene", model, error)) << error;
    return model;
}

TEST(SkinnedLimbs, WeightsSumToOneAndBlendHalfAndHalfAtEachJoint)
{
    const SceneModel model = parse(kArm);
    ASSERT_EQ(model.skins.size(), 1u);
    ASSERT_EQ(model.meshes.size(), 1u);
    const MeshDef& mesh = model.meshes[0];
    const SkinDef& skin = model.skins[0];
    ASSERT_EQ(skin.vertices.size(), mesh.positions.size());
    // Each face has three uv pairs and three normals of three floats each, so it carries 6 uv
    // values and 9 normal values.
    EXPECT_EQ(mesh.uvs.size(), mesh.faces.size() * 6);
    EXPECT_EQ(mesh.normals.size(), mesh.faces.size() * 9);

    bool sawBlend = false;
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        // Weights are summed per joint, so a joint listed twice for one vertex still appears only
        // once in the map.
        std::map<std::string, float> w;
        float sum = 0.0f;
        for (const Influence& i : skin.vertices[v]) {
            w[i.joint] += i.weight;
            sum += i.weight;
            EXPECT_GE(i.weight, 0.0f);
        }
        // Every vertex's weights must add up to 1 within 1e-5, and none of them may be negative.
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
        const float y = mesh.positions[v].y;
        if (std::fabs(y - 2.0f) < 1e-4f) { // the ring at the elbow: half each side
            EXPECT_NEAR(w["shoulder"], 0.5f, 1e-4f);
            EXPECT_NEAR(w["elbow"], 0.5f, 1e-4f);
            sawBlend = true;
        }
        if (y > 0.2f && y < 1.4f) { // well inside the upper arm: the shoulder alone
            EXPECT_NEAR(w["shoulder"], 1.0f, 1e-5f) << y;
        }
        if (y > 2.5f && y < 3.6f) { // well inside the forearm: the elbow alone (the wrist ends it)
            EXPECT_NEAR(w["elbow"], 1.0f, 1e-5f) << y;
        }
    }
    // Without this check, a mesh with no ring at exactly y = 2 would skip the blend check entirely
    // and still pass.
    EXPECT_TRUE(sawBlend);
}

TEST(SkinnedLimbs, FacesPointOutwards)
{
    const SceneModel model = parse(kArm);
    const MeshDef& mesh = model.meshes[0];
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        const Vec& a = mesh.positions[static_cast<size_t>(mesh.faces[f][0])];
        const Vec& b = mesh.positions[static_cast<size_t>(mesh.faces[f][1])];
        const Vec& c = mesh.positions[static_cast<size_t>(mesh.faces[f][2])];
        const Vec ab{b.x - a.x, b.y - a.y, b.z - a.z};
        const Vec ac{c.x - a.x, c.y - a.y, c.z - a.z};
        // The cross product of the two edges points out of the side from which a, b and c run
        // counter-clockwise.
        const Vec n{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
        // The limbs run along the y axis from 0 to 4: outward is away from the nearest point of it.
        const Vec centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        // Clamping the centroid's height to 0..4 gives the nearest axis point, which for an end
        // cap is one end of the axis. A side face centred at (0.3, 1, 0) is compared against (0,
        // 1, 0), so only n.x counts and it must be positive.
        const float axisY = std::clamp(centre.y, 0.0f, 4.0f);
        const float outward = n.x * centre.x + n.y * (centre.y - axisY) + n.z * centre.z;
        EXPECT_GT(outward, 0.0f) << "face " << f;
    }
}

TEST(SkinnedLimbs, BrokenStatementsAreRefused)
{
    struct Case {
        const char* source;
        const char* message;
    };
    const std::string head = "texture t x.tga\nmaterial m t\ntransform a\ncamera c a\n";
    const Case cases[] = {
        {"joint j parent nobody\n", "arm.scene:5: a joint's parent must name a joint"},
        {"transform b\njoint j parent b\n", "arm.scene:6: a joint's parent must name a joint"},
        {"joint j radius -1 1\n", "arm.scene:5: a limb radius is not negative"},
        {"joint j\nskin s a m nobody\n", "arm.scene:6: unknown joint 'nobody'"},
        {"joint j\nskin s a m j\n", "arm.scene:6: joint 'j' has no bones below it"},
        {"joint j\njoint k parent j t 0 1 0\nskin s a m j sides 2\n", "arm.scene:7: a limb has 3 to 32 sides"},
        {"joint j\ncurve j.visible step 0=1\n", "arm.scene:6: a joint has no visibility"},
        {"joint j\ncurve j.rz linear cycle 0=0 1=90\n", "arm.scene:6: a joint's curve starts after the bind"},
    };
    for (const Case& c : cases) {
        SceneModel model;
        std::string error;
        EXPECT_FALSE(parseSceneSource(head + c.source, "arm.scene", model, error)) << c.source;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
    }
}

// Supplies the GL context that the loader runs under.
class SkinnedLimbsLoad : public test::GLTestContext {};

// The show's loader binds the skin in the rest pose and the joint curves bend it every update.
TEST_F(SkinnedLimbsLoad, TheElbowCurveBendsTheForearmAndHalfTheElbowRing)
{
    const SceneModel model = parse(kArm);
    const std::vector<uint8_t> file = emitQiv(model);
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(file.data(), file.size()), Scene::kLoadOk);
    ASSERT_EQ(scene.joints.size(), 3u);
    ASSERT_EQ(scene.skins.size(), 1u);
    const SkinCluster& skin = scene.skins[0];
    ASSERT_NE(skin.deformedMesh, nullptr);
    // The loaded skin keeps one deformed vertex per source vertex, so the indexes below line up
    // with model.meshes[0].
    ASSERT_EQ(skin.numVertices, static_cast<int32_t>(model.meshes[0].positions.size()));

    scene.time = 0.5f * kUnitsPerSecond; // before the first key: the rest pose
    scene.update(0.0f);
    // Before the first key, every deformed vertex must match its source position, which shows the
    // skin was bound in the rest pose.
    for (int v = 0; v < skin.numVertices; ++v) {
        const Vec3& p = skin.deformedMesh->positions[static_cast<size_t>(v)];
        const Vec& rest = model.meshes[0].positions[static_cast<size_t>(v)];
        EXPECT_NEAR(p.x, rest.x, 1e-4f);
        EXPECT_NEAR(p.y, rest.y, 1e-4f);
        EXPECT_NEAR(p.z, rest.z, 1e-4f);
    }

    scene.time = 3.0f * kUnitsPerSecond; // bent 90 degrees: about the elbow, (x, y) -> (-(y - 2), 2 + x)
    scene.update(0.0f);
    int forearm = 0;
    int elbowRing = 0;
    for (int v = 0; v < skin.numVertices; ++v) {
        const Vec3& p = skin.deformedMesh->positions[static_cast<size_t>(v)];
        const Vec& rest = model.meshes[0].positions[static_cast<size_t>(v)];
        // For a forearm vertex resting at (0.3, 3, 0), this gives (-1, 2.3, 0).
        const Vec3 bent{-(rest.y - 2.0f), 2.0f + rest.x, rest.z};
        if (rest.y > 2.5f && rest.y < 3.6f) {
            EXPECT_NEAR(p.x, bent.x, 1e-4f);
            EXPECT_NEAR(p.y, bent.y, 1e-4f);
            ++forearm;
        } else if (rest.y > 0.2f && rest.y < 1.4f) {
            // The upper arm hangs on the shoulder alone, which no curve moves, so it stays where
            // it rests.
            EXPECT_NEAR(p.x, rest.x, 1e-4f);
            EXPECT_NEAR(p.y, rest.y, 1e-4f);
        } else if (std::fabs(rest.y - 2.0f) < 1e-4f) {
            // With half the weight on each joint, the ring lands midway: a vertex resting at (0.3,
            // 2, 0) bends to (0, 2.3, 0) and is expected at (0.15, 2.15).
            EXPECT_NEAR(p.x, 0.5f * (rest.x + bent.x), 1e-4f);
            EXPECT_NEAR(p.y, 0.5f * (rest.y + bent.y), 1e-4f);
            ++elbowRing;
        }
    }
    // Both bands must have held vertices, or the checks above would have passed without checking
    // anything.
    EXPECT_GT(forearm, 0);
    EXPECT_GT(elbowRing, 0);
}

} // namespace
} // namespace tovnik::scenebuild
