#include "archive/EmbeddedImages.hpp"
#include "scene/ChunkFormat.hpp"
#include "scene/Scene.hpp"
#include "support/GLTestContext.hpp"
#include "tools/scenes/QivEmitter.hpp"
#include "tools/scenes/SceneSource.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace tovnik::scenebuild {
namespace {

struct ShowScene {
    const char* name;
    bool lit; // drawn with lighting: carries the light
    bool audio;
};

// The ten scenes in data-image order.
constexpr ShowScene kShowScenes[] = {
    {"scrolly", false, true},    {"cube", true, true},      {"blanker", false, false}, {"credits", false, true},
    {"man", false, true},        {"fall", true, false},     {"poems", false, true},    {"blood", false, true},
    {"noise_close", true, true}, {"noise_far", true, true},
};

std::vector<uint8_t> buildShowScene(const std::string& name, SceneModel& model)
{
    const std::string path = std::string(TOVNIK_SOURCE_DIR) + "/data/scenes/" + name + ".scene";
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    EXPECT_TRUE(parseSceneSource(text.str(), path, model, error)) << error;
    return emitQiv(model);
}

class ShowScenes : public test::GLTestContext {};

// The scenes as the show loads them: from the data image, textures decoded on the way.
TEST_F(ShowScenes, EachSceneLoadsFromTheDataImageWithTheShowsLayoutWithinLimits)
{
    int withAudio = 0;
    ContentSource content(dataImage());
    for (const ShowScene& s : kShowScenes) {
        SCOPED_TRACE(s.name);
        Scene scene;
        ASSERT_EQ(scene.load(content, (std::string(s.name) + ".qiv").c_str()), Scene::kLoadOk);

        ASSERT_EQ(scene.cameras.size(), 5u);
        const char* views[] = {"perspShape", "topShape", "frontShape", "sideShape"};
        std::set<const DagNode*> cameraParents;
        for (size_t i = 0; i < 5; ++i) {
            if (i < 4) {
                EXPECT_EQ(scene.cameras[i].name, views[i]);
            }
            const DagNode* parent = scene.cameras[i].getParent();
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(parent->getParent(), nullptr) << "a camera's transform is a root";
            cameraParents.insert(parent);
        }
        EXPECT_EQ(cameraParents.size(), 5u) << "each camera under its own transform";

        ASSERT_EQ(scene.lights.empty(), !s.lit);
        if (s.lit) {
            EXPECT_EQ(scene.lights[0].name, "pointLightShape1");
        }
        for (const Light& light : scene.lights) {
            EXPECT_NE(light.getParent(), nullptr) << light.name;
        }
        EXPECT_EQ(scene.audios.size(), s.audio ? 1u : 0u);
        withAudio += s.audio ? 1 : 0;

        EXPECT_GE(scene.transforms.size(), 7u);
        EXPECT_LE(scene.transforms.size(), kMaxTransforms);
        EXPECT_GE(scene.animKurves.size(), 3u);
        EXPECT_LE(scene.animKurves.size(), kMaxCurves);
        EXPECT_GE(scene.meshes.size(), 1u);
        EXPECT_LE(scene.meshes.size(), kMaxMeshes);
        for (const Mesh& mesh : scene.meshes) {
            ASSERT_NE(mesh.getParent(), nullptr) << mesh.name;
        }
        // Every texture a material names came out of the data image and decoded as 24-bit.
        ASSERT_FALSE(scene.textures.empty());
        for (const Texture& texture : scene.textures) {
            EXPECT_EQ(texture.loaded, 1) << texture.fileName;
            EXPECT_EQ(texture.bytesPerPixel, 3) << texture.fileName;
            EXPECT_NE(texture.glName, 0u) << texture.fileName;
        }
    }
    EXPECT_EQ(withAudio, 8);
}

// Scenes drawn opaque must stay hidden outside their sections: at the show's start every mesh
// below a visibility curve is hidden, and in the quiet first 20 s nothing opaque shows (the poems,
// added to the picture, show the logo there).
TEST_F(ShowScenes, OpaqueScenesAreHiddenOutsideTheirSections)
{
    struct Check {
        const char* scene;
        float seconds;
        bool anyVisible;
    };
    const Check checks[] = {
        {"blood", 0.0f, false},     {"blood", 20.0f, false},   {"blood", 47.02f, true},    {"blood", 47.2f, false},
        {"scrolly", 0.0f, false},   {"scrolly", 130.0f, true}, {"scrolly", 150.0f, false}, {"credits", 0.0f, false},
        {"credits", 310.0f, true},  {"credits", 319.0f, true}, {"credits", 321.0f, false}, {"blanker", 0.0f, false},
        {"blanker", 100.0f, false}, {"blanker", 323.0f, true}, {"man", 10.0f, false},      {"man", 40.0f, true},
        {"cube", 20.0f, false},     {"cube", 60.0f, true},     {"poems", 1.0f, false},     {"poems", 20.0f, true},
        {"poems", 100.0f, true},
    };
    for (const Check& c : checks) {
        SceneModel model;
        const std::vector<uint8_t> file = buildShowScene(c.scene, model);
        Scene scene;
        ASSERT_EQ(scene.loadFromMemory(file.data(), file.size()), Scene::kLoadOk);
        scene.time = c.seconds * kUnitsPerSecond;
        scene.update(0.0f);
        // A mesh shows when its parent transform and every transform above it are visible.
        bool anyVisible = false;
        for (const MeshDef& mesh : model.meshes) {
            const DagNode* parent = nullptr;
            for (const Transform& t : scene.transforms) {
                parent = t.name == mesh.parent ? &t : parent;
            }
            ASSERT_NE(parent, nullptr) << mesh.parent;
            bool shown = true;
            for (const DagNode* n = parent; n != nullptr; n = n->getParent()) {
                shown = shown && n->isVisible();
            }
            anyVisible = anyVisible || shown;
        }
        EXPECT_EQ(anyVisible, c.anyVisible) << c.scene << " at " << c.seconds << " s";
    }
}

// The figure is a skinned body that the show deforms on every update: at least 12 joints and 1,000
// triangles in both scenes that carry it, and in the man scene its joint curves change its pose.
TEST_F(ShowScenes, TheFigureIsASkinnedBodyThatChangesPose)
{
    ContentSource content(dataImage());
    for (const char* name : {"man.qiv", "fall.qiv"}) {
        SCOPED_TRACE(name);
        Scene scene;
        ASSERT_EQ(scene.load(content, name), Scene::kLoadOk);
        ASSERT_EQ(scene.skins.size(), 1u);
        EXPECT_GE(scene.joints.size(), 12u);
        ASSERT_NE(scene.skins[0].deformedMesh, nullptr);
        EXPECT_GE(scene.skins[0].deformedMesh->numFaces, 1000);
    }
    Scene man;
    ASSERT_EQ(man.load(content, "man.qiv"), Scene::kLoadOk);
    const Mesh& body = *man.skins[0].deformedMesh;
    man.time = 27.0f * kUnitsPerSecond;
    man.update(0.0f);
    const std::vector<Vec3> before = body.positions;
    man.time = 31.0f * kUnitsPerSecond;
    man.update(0.0f);
    float largestMove = 0.0f;
    for (size_t v = 0; v < before.size(); ++v) {
        const Vec3 d{body.positions[v].x - before[v].x, body.positions[v].y - before[v].y,
                     body.positions[v].z - before[v].z};
        largestMove = std::max(largestMove, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    EXPECT_GT(largestMove, 0.5f) << "the pose at 31 s differs from the pose at 27 s";
}

} // namespace
} // namespace tovnik::scenebuild
