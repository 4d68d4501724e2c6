#pragma once
// The scene writer: the loader's mirror. Describe a scene's nodes in memory (SceneDesc) and turn it
// into the bytes of a .qiv file with writeScene, chunks in the order the loader needs (node chunks
// first, then KURVEKONNECT and the hierarchy, SKIN last). For files in any other shape, encode single
// chunk bodies with the encode* functions and append them with ChunkWriter. The layout constants
// (scene/ChunkFormat.hpp) and the body descriptions (scene/ChunkBodies.hpp) are the loader's own.
#include "scene/ChunkBodies.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovnik::qiv {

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

// Chunk bodies, written by their descriptions in scene/ChunkBodies.hpp.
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

// The whole file: INFO (when writeInfo), TEXTURE, AUDIO, MATERIAL, LIGHT, CAMERA, MESH, TRANSFORM,
// joint, ANIMKURVE, one KURVEKONNECT, the hierarchy ("DEFAULTHIERARCHY"), then SKIN.
std::vector<uint8_t> writeScene(const SceneDesc& scene);

} // namespace tovnik::qiv
