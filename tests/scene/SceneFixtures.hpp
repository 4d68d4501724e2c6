#pragma once
// Small scene files for the scene tests, written by the project's scene writer.
#include "scene/Scene.hpp"
#include "tools/qiv/QivWriter.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tovnik::test {

// Identifiers of the every-chunk scene.
enum SceneID : uint32_t {
    kTextureID = 100,
    kMaterialID = 200,
    kLightID = 300,
    kLightParentID = 301,
    kFirstCameraID = 400,       // 400..404, the fifth is the show camera
    kFirstCameraParentID = 410, // 410..414
    kMeshID = 500,
    kMeshParentID = 501,
    kSkinnedMeshID = 510,
    kSkinnedMeshParentID = 511,
    kRootJointID = 600,
    kChildJointID = 601,
    kMoveCurveID = 700,
    kRedCurveID = 701,
    kJointCurveID = 702,
};

// A unit transform (scale 1) with the given translation.
qiv::TransformDesc unitTransform(uint32_t id, const std::string& name, Vec3 translate = {});
// A one-triangle mesh in the z = 0 plane, corners (x0, y0), (x0 + size, y0), (x0, y0 + size).
qiv::MeshDesc triangleMesh(uint32_t id, const std::string& name, float x0, float y0, float size, uint32_t materialID);
// The five cameras of a full scene file, each under a transform of its own (ids as above).
void addCameras(qiv::SceneDesc& scene, Vec3 showCameraPosition = {});

// One node of every kind: a texture, an audio node, a textured material, a light under a transform,
// five cameras, two meshes (the second skinned), transforms, two joints, three curves (a transform's
// translate.x, the light's red, the child joint's rotate.z), their connections, the hierarchy and a
// SKIN chunk binding the second mesh to both joints.
qiv::SceneDesc everyChunkScene();

// Loads bytes into scene with the trace captured; returns the loader's result.
uint32_t loadQuietly(Scene& scene, const std::vector<uint8_t>& bytes, std::string* trace = nullptr);

} // namespace tovnik::test
