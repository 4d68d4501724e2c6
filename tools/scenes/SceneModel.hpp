#pragma once
// A scene as its source describes it, before it becomes a .qiv file: named nodes, mesh geometry,
// keyed curves. Distances are scene units, angles radians, key times scene time units (30 per
// second of show time). The builder gives node identifiers and chunk order when it writes the file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovnik::scenebuild {

struct Vec {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct TransformDef {
    std::string name;
    std::string parent; // empty for a root
    Vec translate;
    Vec rotate;
    Vec scale{1.0f, 1.0f, 1.0f};
    Vec pivot; // rotate and scale pivot
};

// A skeleton bone. Joints hang only under joints; a root joint sits in the space of the mesh its
// skin binds, so the rest pose (translate, rotate) is also where the limb mesh is modelled.
struct JointDef {
    std::string name;
    std::string parent; // empty for a root
    Vec translate;
    Vec rotate;
    float radiusStart = 0.0f; // thickness of the limb from the parent to this joint, at the parent
    float radiusEnd = 0.0f;   // ... and at this joint
};

struct Influence {
    std::string joint;
    float weight = 0.0f;
};

// Binds a mesh to joints: one list of influences per vertex of the mesh, weights summing to 1.
struct SkinDef {
    std::string mesh;
    std::vector<std::vector<Influence>> vertices;
};

struct TextureDef {
    std::string name;
    std::string file;
};

struct MaterialDef {
    std::string name;
    std::string texture; // empty: no texture
};

struct LightDef {
    std::string name;
    std::string parent;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 0.0f};
};

struct CameraDef {
    std::string name;
    std::string parent;
};

struct MeshGroup {
    std::string material;
    int faceEnd = 0; // one past the group's last face
};

struct MeshDef {
    std::string name;
    std::string parent;
    std::vector<Vec> positions;
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<float> uvs;     // 6 per face: (s, t) of corners 0, 1, 2
    std::vector<float> normals; // 9 per face
    std::vector<MeshGroup> groups;
};

struct KeyDef {
    float time = 0.0f;
    float value = 0.0f;
    int32_t inType = 0;
    int32_t outType = 0;
};

struct CurveDef {
    std::string name;
    std::string target; // a transform or a light
    uint32_t attribute = 0;
    int32_t preInfinity = 0;
    int32_t postInfinity = 0;
    std::vector<KeyDef> keys;
};

struct SceneModel {
    std::string name;
    std::string info;
    std::string audio; // sound file the AUDIO chunk names; empty: no AUDIO chunk
    std::vector<TextureDef> textures;
    std::vector<MaterialDef> materials;
    std::vector<LightDef> lights;
    std::vector<CameraDef> cameras; // the show camera; the four standard views are added on writing
    std::vector<MeshDef> meshes;
    std::vector<TransformDef> transforms;
    std::vector<JointDef> joints;
    std::vector<CurveDef> curves; // a curve's target is a transform, a joint or a light
    std::vector<SkinDef> skins;
};

} // namespace tovnik::scenebuild
