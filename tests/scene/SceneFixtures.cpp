/*
 * Builds scene descriptions for the scene tests with the scene writer's description types, and
 * loads written bytes into a Scene with its console output captured. everyChunkScene assembles its
 * scene from unitTransform, triangleMesh and addCameras, then links the nodes through addChild and
 * connect using the SceneID identifiers. Every identifier that a hierarchy entry or connection
 * names is also described in the same scene.
 */
#include "scene/SceneFixtures.hpp"

#include <gtest/gtest.h>

namespace tovnik::test {

qiv::TransformDesc unitTransform(uint32_t id, const std::string& name, Vec3 translate)
{
    qiv::TransformDesc transform;
    transform.id = id;
    transform.name = name;
    transform.translate = translate;
    return transform;
}

qiv::MeshDesc triangleMesh(uint32_t id, const std::string& name, float x0, float y0, float size, uint32_t materialID)
{
    qiv::MeshDesc mesh;
    mesh.id = id;
    mesh.name = name;
    mesh.positions = {{x0, y0, 0}, {x0 + size, y0, 0}, {x0, y0 + size, 0}};
    // The face's three corners take texture coordinates (0,0), (1,0) and (0,1), and each has a
    // normal facing +z. The single group gives that one face to materialID.
    mesh.addFace({0, 1, 2}, {0, 0, 1, 0, 0, 1}, {Vec3{0, 0, 1}, Vec3{0, 0, 1}, Vec3{0, 0, 1}});
    mesh.addGroup(1, materialID);
    return mesh;
}

void addCameras(qiv::SceneDesc& scene, Vec3 showCameraPosition)
{
    const char* names[] = {"perspShape", "topShape", "frontShape", "sideShape", "cameraShape1"};
    for (uint32_t i = 0; i < 5; ++i) {
        scene.cameras.push_back({kFirstCameraID + i, names[i]});
        // Only the fifth camera (cameraShape1) takes showCameraPosition. The other four sit at z =
        // 100.
        const Vec3 position = i == 4 ? showCameraPosition : Vec3{0, 0, 100};
        // Each camera's transform has the camera's name with a T appended, and its identifier at
        // the same offset from kFirstCameraParentID.
        scene.transforms.push_back(unitTransform(kFirstCameraParentID + i, std::string(names[i]) + "T", position));
        scene.addChild(kFirstCameraParentID + i, kFirstCameraID + i);
    }
}

qiv::SceneDesc everyChunkScene()
{
    qiv::SceneDesc scene;
    scene.infoText = "fixture";
    scene.textures.push_back({kTextureID, "file1", "checker_2_2.tga"});
    scene.audios.push_back({"g.it.wav"});
    scene.materials.push_back({kMaterialID, "lambert2", {0, 0, 0, 0}, {}, {}, {{kTextureID, 1}}});
    scene.lights.push_back({kLightID, "pointLightShape1", {1, 0.5f, 0.25f, 0}});
    scene.transforms.push_back(unitTransform(kLightParentID, "pointLight1", {0, 0, 5}));
    scene.addChild(kLightParentID, kLightID);
    addCameras(scene);
    scene.meshes.push_back(triangleMesh(kMeshID, "triShape", -0.5f, -0.5f, 1, kMaterialID));
    scene.meshes.push_back(triangleMesh(kSkinnedMeshID, "skinShape", 0, 0, 0.5f, kMaterialID));
    scene.transforms.push_back(unitTransform(kMeshParentID, "tri"));
    scene.transforms.push_back(unitTransform(kSkinnedMeshParentID, "skin"));
    scene.addChild(kMeshParentID, kMeshID);
    scene.addChild(kSkinnedMeshParentID, kSkinnedMeshID);

    qiv::JointDesc root{kRootJointID, "joint1"};
    qiv::JointDesc child{kChildJointID, "joint2"};
    child.translate = {1, 0, 0};
    scene.joints = {root, child};
    scene.addChild(kRootJointID, kChildJointID);

    scene.curves.push_back({kMoveCurveID, "tri_translateX", 0, 0, {{0, 0, 2, 2}, {30, 3, 2, 2}}});
    scene.curves.push_back({kRedCurveID, "light_colorR", 0, 0, {{0, 1, 2, 2}, {30, 0, 2, 2}}});
    scene.curves.push_back({kJointCurveID, "joint2_rotateZ", 0, 0, {{0, 0, 2, 2}}});
    scene.connect(kMoveCurveID, kMeshParentID, qiv::kAttrTranslateX);
    scene.connect(kRedCurveID, kLightID, qiv::kAttrColorRed);
    scene.connect(kJointCurveID, kChildJointID, qiv::kAttrRotateZ);

    qiv::SkinDesc skin{kSkinnedMeshID, {}};
    // One influence list per mesh vertex, three for the triangle: vertex 0 goes wholly to the
    // root, vertex 1 to the child, and vertex 2 half to each.
    skin.vertices = {{{kRootJointID, 1.0f}}, {{kChildJointID, 1.0f}}, {{kRootJointID, 0.5f}, {kChildJointID, 0.5f}}};
    scene.skins.push_back(skin);
    return scene;
}

uint32_t loadQuietly(Scene& scene, const std::vector<uint8_t>& bytes, std::string* trace)
{
    testing::internal::CaptureStdout();
    // stderr is captured as well because the loader writes its node counts there; they are thrown
    // away.
    testing::internal::CaptureStderr();
    const uint32_t result = scene.loadFromMemory(bytes.data(), bytes.size());
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // The trace is optional; a null pointer discards it.
    if (trace != nullptr) {
        *trace = out;
    }
    return result;
}

} // namespace tovnik::test
