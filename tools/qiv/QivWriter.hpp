#pragma once
// The scene writer: the loader's mirror. Describe a scene's nodes in memory (SceneDesc) and turn it
// into the bytes of a .qiv file with writeScene, chunks in the order the loader needs (node chunks
// first, then KURVEKONNECT and the hierarchy, SKIN last). For files in any other shape, encode single
// chunk bodies with the encode* functions and append them with ChunkWriter. Layout constants come
// from scene/ChunkFormat.hpp, which the loader reads with.
#include "math/Vec3.hpp"
#include "scene/ChunkFormat.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovnik::qiv {

// Little-endian body bytes.
class BodyWriter {
public:
    void u32(uint32_t value);
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(float value);
    void vec3(const Vec3& v);
    void rgba(const std::array<float, 4>& color);
    void bytes(const void* data, size_t size);
    void zeros(size_t count);

    std::vector<uint8_t> data;
};

// A file: the 8-byte header, then chunks appended in call order.
class ChunkWriter {
public:
    ChunkWriter();
    // A name longer than 63 characters is cut to 63.
    void chunk(uint32_t type, uint32_t id, std::string_view name, const std::vector<uint8_t>& body);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct TextureDesc {
    uint32_t id = 0;
    std::string name{};
    std::string fileName{}; // archive entry, e.g. "black.tga"
};

struct AudioDesc {
    std::string fileName = "g.wav";
};

struct TextureReference {
    uint32_t textureID = 0;
    int32_t value = 1;
};

struct MaterialDesc {
    uint32_t id = 0;
    std::string name{};
    std::array<float, 4> color1 = {0.5f, 0.5f, 0.5f, 0.0f};
    std::array<float, 4> color2 = {};
    std::array<float, 4> color3 = {};
    std::vector<TextureReference> textures{}; // at most two
};

struct LightDesc {
    uint32_t id = 0;
    std::string name = "pointLightShape1";
    std::array<float, 4> color = {1.0f, 1.0f, 1.0f, 0.0f};
};

struct CameraDesc {
    uint32_t id = 0;
    std::string name{};
    float fieldOfView = 0.950021505f;
};

struct MeshDesc {
    uint32_t id = 0;
    std::string name{};
    std::vector<Vec3> positions{};
    std::vector<std::array<int32_t, 3>> faces{};
    int32_t numUVSets = 1;
    std::vector<float> uvs{};           // numUVSets * faces * 6: per face, (s, t) of corners 0, 1, 2
    std::vector<float> cornerNormals{}; // faces * 9: per face, the normals of corners 0, 1, 2
    std::vector<int32_t> groupEnds{};   // as stored: first face after each group, last face of the last
    std::vector<uint32_t> groupMaterialIDs{};

    // Appends a group of faceCount faces after the previous groups, using material materialID, and
    // keeps groupEnds in the stored form.
    void addGroup(int32_t faceCount, uint32_t materialID);
    // Appends one triangle with one UV pair and one normal per corner (for one UV set).
    void addFace(const std::array<int32_t, 3>& corners, const std::array<float, 6>& cornerUVs,
                 const std::array<Vec3, 3>& normals);
};

struct TransformDesc {
    uint32_t id = 0;
    std::string name{};
    Vec3 translate{};
    Vec3 rotate{}; // radians
    Vec3 scale = {1.0f, 1.0f, 1.0f};
    Vec3 rotatePivot{};
    Vec3 scalePivot{};
};

struct JointDesc {
    uint32_t id = 0;
    std::string name{};
    Vec3 translate{};
    Vec3 rotate{}; // radians
    Vec3 scale = {1.0f, 1.0f, 1.0f};
    Vec3 ori{};        // radians
    Vec3 rotateAxis{}; // radians
};

struct KeyDesc {
    float time = 0.0f; // scene units, 30 per second of show time
    float value = 0.0f;
    int32_t inType = kTangentSmooth;
    int32_t outType = kTangentSmooth;
};

struct CurveDesc {
    uint32_t id = 0;
    std::string name{};
    int32_t preInfinity = 0;
    int32_t postInfinity = 0;
    std::vector<KeyDesc> keys{};
};

struct ConnectionDesc {
    uint32_t curveID = 0;
    uint32_t targetID = 0;
    uint32_t code = 0;
};

struct HierarchyRecord {
    uint32_t parentID = 0;
    std::vector<uint32_t> childIDs{};
};

struct Influence {
    uint32_t jointID = 0;
    float weight = 0.0f;
};

struct SkinDesc {
    uint32_t meshID = 0;
    std::vector<std::vector<Influence>> vertices{}; // one list per vertex of the mesh
};

struct SceneDesc {
    bool writeInfo = true;
    std::string infoText{}; // at the start of the 536-byte INFO body
    std::vector<TextureDesc> textures{};
    std::vector<AudioDesc> audios{};
    std::vector<MaterialDesc> materials{};
    std::vector<LightDesc> lights{};
    std::vector<CameraDesc> cameras{};
    std::vector<MeshDesc> meshes{};
    std::vector<TransformDesc> transforms{};
    std::vector<JointDesc> joints{};
    std::vector<CurveDesc> curves{};
    std::vector<ConnectionDesc> connections{};
    std::vector<HierarchyRecord> hierarchy{};
    std::vector<SkinDesc> skins{};

    // Lists childID under parentID, appending to that parent's record (made on first use).
    void addChild(uint32_t parentID, uint32_t childID);
    // Connects curveID to attribute code of targetID.
    void connect(uint32_t curveID, uint32_t targetID, uint32_t code);
};

// Chunk bodies.
std::vector<uint8_t> encodeInfo(std::string_view text);
std::vector<uint8_t> encodeTexture(const TextureDesc& texture);
std::vector<uint8_t> encodeAudio(const AudioDesc& audio);
std::vector<uint8_t> encodeMaterial(const MaterialDesc& material);
std::vector<uint8_t> encodeLight(const LightDesc& light);
std::vector<uint8_t> encodeCamera(const CameraDesc& camera);
std::vector<uint8_t> encodeMesh(const MeshDesc& mesh);
std::vector<uint8_t> encodeTransform(const TransformDesc& transform);
std::vector<uint8_t> encodeJoint(const JointDesc& joint);
std::vector<uint8_t> encodeCurve(const CurveDesc& curve);
std::vector<uint8_t> encodeConnections(const std::vector<ConnectionDesc>& connections);
std::vector<uint8_t> encodeHierarchy(const std::vector<HierarchyRecord>& records);
std::vector<uint8_t> encodeSkin(const SkinDesc& skin);

// The archive identifier written beside a file name: upper case, '.' replaced by '_'.
std::string fileIdentifier(std::string_view fileName);

// The whole file: INFO (when writeInfo), TEXTURE, AUDIO, MATERIAL, LIGHT, CAMERA, MESH, TRANSFORM,
// joint, ANIMKURVE, one KURVEKONNECT, the hierarchy ("DEFAULTHIERARCHY"), then SKIN.
std::vector<uint8_t> writeScene(const SceneDesc& scene);

} // namespace tovnik::qiv
