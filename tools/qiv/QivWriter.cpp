/*
 * Builds .qiv file images in memory. A SceneDesc collects node descriptions, and addChild and
 * connect fill its hierarchy and connection lists. Each encode* function turns one description
 * into a chunk body through its describe overload and a BodyWriter. ChunkWriter frames those
 * bodies behind an 8-byte header. writeScene runs the whole path: it walks every list in a fixed
 * chunk-type order, makes one chunk per item, and writes the connection and hierarchy chunks once
 * each even when their lists are empty.
 */
#include "tools/qiv/QivWriter.hpp"

#include <algorithm>
#include <utility>

namespace tovnik::qiv {
namespace {

// Names for the chunks that occur once per scene; they fill the name field while the id stays 0.
constexpr const char* kInfoName = "DEFAULTINFO";
constexpr const char* kHierarchyName = "DEFAULTHIERARCHY";
constexpr const char* kConnectionsName = "DEFAULTKONNECT";

// Writes the four bytes lowest first, so 0x01020304 becomes 04 03 02 01.
void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A chunk body written by its description.
template <typename Body>
std::vector<uint8_t> encodeBody(const Body& body)
{
    // The describe overload chosen for Body at compile time writes the fields into writer.data,
    // which is then moved out instead of copied.
    BodyWriter writer;
    describe(writer, body);
    return std::move(writer.data);
}

} // namespace

ChunkWriter::ChunkWriter()
{
    // The 8-byte header goes in first, so every later chunk call lands after it.
    appendU32(bytes_, kMagic);
    appendU32(bytes_, kHeaderWord);
}

// Each chunk is three little-endian words (type, id, body size), then a name field of
// kNameFieldSize bytes, then the body.
void ChunkWriter::chunk(uint32_t type, uint32_t id, std::string_view name, const std::vector<uint8_t>& body)
{
    appendU32(bytes_, type);
    appendU32(bytes_, id);
    // The size counts only the body, not the 12 word bytes or the name field.
    appendU32(bytes_, static_cast<uint32_t>(body.size()));
    // Names are cut to kMaxNameLength and the rest of the field is zero-filled. So "DEFAULTINFO"
    // (11 bytes) is followed by kNameFieldSize - 11 zeros, and an empty name leaves the field all
    // zero.
    const size_t nameLength = std::min(name.size(), kMaxNameLength);
    bytes_.insert(bytes_.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    bytes_.insert(bytes_.end(), kNameFieldSize - nameLength, 0);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
}

// A linear search keeps one record per parent. Repeated calls for the same parent append children
// in call order, and a child given twice is listed twice.
void SceneDesc::addChild(uint32_t parentID, uint32_t childID)
{
    for (HierarchyRecord& record : hierarchy) {
        if (record.parentID == parentID) {
            record.childIDs.push_back(childID);
            return;
        }
    }
    // Parents get their records in the order of their first addChild call.
    hierarchy.push_back({parentID, {childID}});
}

void SceneDesc::connect(uint32_t curveID, uint32_t targetID, uint32_t code)
{
    // Connections are kept in call order, with no check for duplicates.
    connections.push_back({curveID, targetID, code});
}

// The text is copied into an InfoDesc; where it sits in the fixed-size body is up to that type's
// description.
std::vector<uint8_t> encodeInfo(std::string_view text) { return encodeBody(InfoDesc{std::string(text)}); }
std::vector<uint8_t> encodeTexture(const TextureDesc& texture) { return encodeBody(texture); }
std::vector<uint8_t> encodeAudio(const AudioDesc& audio) { return encodeBody(audio); }
std::vector<uint8_t> encodeMaterial(const MaterialDesc& material) { return encodeBody(material); }
std::vector<uint8_t> encodeLight(const LightDesc& light) { return encodeBody(light); }
std::vector<uint8_t> encodeCamera(const CameraDesc& camera) { return encodeBody(camera); }
std::vector<uint8_t> encodeMesh(const MeshDesc& mesh) { return encodeBody(mesh); }
std::vector<uint8_t> encodeTransform(const TransformDesc& transform) { return encodeBody(transform); }
std::vector<uint8_t> encodeJoint(const JointDesc& joint) { return encodeBody(joint); }
std::vector<uint8_t> encodeCurve(const CurveDesc& curve) { return encodeBody(curve); }
std::vector<uint8_t> encodeConnections(const std::vector<ConnectionDesc>& connections)
{
    return encodeBody(connections);
}
std::vector<uint8_t> encodeHierarchy(const std::vector<HierarchyRecord>& records) { return encodeBody(records); }
std::vector<uint8_t> encodeSkin(const SkinDesc& skin) { return encodeBody(skin); }

std::vector<uint8_t> writeScene(const SceneDesc& scene)
{
    ChunkWriter file;
    if (scene.writeInfo) {
        // Singleton chunks carry id 0.
        file.chunk(kChunkInfo, 0, kInfoName, encodeInfo(scene.infoText));
    }
    for (const TextureDesc& texture : scene.textures) {
        file.chunk(kChunkTexture, texture.id, texture.name, encodeTexture(texture));
    }
    for (const AudioDesc& audio : scene.audios) {
        // Audio and skin chunks carry id 0 and an empty name, so their name field is all zeros.
        file.chunk(kChunkAudio, 0, "", encodeAudio(audio));
    }
    for (const MaterialDesc& material : scene.materials) {
        file.chunk(kChunkMaterial, material.id, material.name, encodeMaterial(material));
    }
    for (const LightDesc& light : scene.lights) {
        file.chunk(kChunkLight, light.id, light.name, encodeLight(light));
    }
    for (const CameraDesc& camera : scene.cameras) {
        file.chunk(kChunkCamera, camera.id, camera.name, encodeCamera(camera));
    }
    for (const MeshDesc& mesh : scene.meshes) {
        file.chunk(kChunkMesh, mesh.id, mesh.name, encodeMesh(mesh));
    }
    for (const TransformDesc& transform : scene.transforms) {
        file.chunk(kChunkTransform, transform.id, transform.name, encodeTransform(transform));
    }
    for (const JointDesc& joint : scene.joints) {
        file.chunk(kChunkJoint, joint.id, joint.name, encodeJoint(joint));
    }
    for (const CurveDesc& curve : scene.curves) {
        file.chunk(kChunkAnimCurve, curve.id, curve.name, encodeCurve(curve));
    }
    // These two chunks are written unconditionally, so a scene with no connections or hierarchy
    // still gets them, each with whatever body an empty list describes to.
    file.chunk(kChunkConnections, 0, kConnectionsName, encodeConnections(scene.connections));
    file.chunk(kChunkHierarchy, 0, kHierarchyName, encodeHierarchy(scene.hierarchy));
    for (const SkinDesc& skin : scene.skins) {
        file.chunk(kChunkSkin, 0, "", encodeSkin(skin));
    }
    // bytes() returns a reference; returning it copies the image out of the local writer.
    return file.bytes();
}

} // namespace tovnik::qiv
