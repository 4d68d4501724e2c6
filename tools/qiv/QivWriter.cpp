#include "tools/qiv/QivWriter.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace tovnik::qiv {
namespace {

constexpr const char* kInfoName = "DEFAULTINFO";
constexpr const char* kHierarchyName = "DEFAULTHIERARCHY";
constexpr const char* kConnectionsName = "DEFAULTKONNECT";

void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void appendString(BodyWriter& body, std::string_view text)
{
    body.i32(static_cast<int32_t>(text.size()));
    body.bytes(text.data(), text.size());
}

} // namespace

void BodyWriter::u32(uint32_t value) { appendU32(data, value); }

void BodyWriter::f32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
}

void BodyWriter::vec3(const Vec3& v)
{
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

void BodyWriter::rgba(const std::array<float, 4>& color)
{
    for (float component : color) {
        f32(component);
    }
}

void BodyWriter::bytes(const void* source, size_t size)
{
    const auto* first = static_cast<const uint8_t*>(source);
    data.insert(data.end(), first, first + size);
}

void BodyWriter::zeros(size_t count) { data.insert(data.end(), count, 0); }

ChunkWriter::ChunkWriter()
{
    appendU32(bytes_, kMagic);
    appendU32(bytes_, kHeaderWord);
}

void ChunkWriter::chunk(uint32_t type, uint32_t id, std::string_view name, const std::vector<uint8_t>& body)
{
    appendU32(bytes_, type);
    appendU32(bytes_, id);
    appendU32(bytes_, static_cast<uint32_t>(body.size()));
    const size_t nameLength = std::min(name.size(), kMaxNameLength);
    bytes_.insert(bytes_.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    bytes_.insert(bytes_.end(), kNameFieldSize - nameLength, 0);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
}

void MeshDesc::addGroup(int32_t faceCount, uint32_t materialID)
{
    // Stored ends: the first face after each group, except the last group, which stores its last
    // face. Adding a group turns the previous last group's end back into the first-face-after form.
    if (!groupEnds.empty()) {
        groupEnds.back() += 1;
    }
    const int32_t start = groupEnds.empty() ? 0 : groupEnds.back();
    groupEnds.push_back(start + faceCount - 1);
    groupMaterialIDs.push_back(materialID);
}

void MeshDesc::addFace(const std::array<int32_t, 3>& corners, const std::array<float, 6>& cornerUVs,
                       const std::array<Vec3, 3>& normals)
{
    faces.push_back(corners);
    uvs.insert(uvs.end(), cornerUVs.begin(), cornerUVs.end());
    for (const Vec3& n : normals) {
        cornerNormals.insert(cornerNormals.end(), {n.x, n.y, n.z});
    }
}

void SceneDesc::addChild(uint32_t parentID, uint32_t childID)
{
    for (HierarchyRecord& record : hierarchy) {
        if (record.parentID == parentID) {
            record.childIDs.push_back(childID);
            return;
        }
    }
    hierarchy.push_back({parentID, {childID}});
}

void SceneDesc::connect(uint32_t curveID, uint32_t targetID, uint32_t code)
{
    connections.push_back({curveID, targetID, code});
}

std::string fileIdentifier(std::string_view fileName)
{
    std::string identifier(fileName);
    for (char& c : identifier) {
        c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return identifier;
}

std::vector<uint8_t> encodeInfo(std::string_view text)
{
    BodyWriter body;
    const size_t length = std::min(text.size(), kInfoBodySize);
    body.bytes(text.data(), length);
    body.zeros(kInfoBodySize - length);
    return body.data;
}

std::vector<uint8_t> encodeTexture(const TextureDesc& texture)
{
    BodyWriter body;
    appendString(body, texture.fileName);
    appendString(body, fileIdentifier(texture.fileName));
    body.zeros(kTextureTrailerSize);
    return body.data;
}

std::vector<uint8_t> encodeAudio(const AudioDesc& audio)
{
    BodyWriter body;
    body.i32(0);
    appendString(body, audio.fileName);
    appendString(body, fileIdentifier(audio.fileName));
    return body.data;
}

std::vector<uint8_t> encodeMaterial(const MaterialDesc& material)
{
    BodyWriter body;
    body.rgba(material.color1);
    body.rgba(material.color2);
    body.rgba(material.color3);
    body.i32(static_cast<int32_t>(material.textures.size()));
    for (const TextureReference& reference : material.textures) {
        body.u32(reference.textureID);
        body.i32(reference.value);
    }
    return body.data;
}

std::vector<uint8_t> encodeLight(const LightDesc& light)
{
    BodyWriter body;
    body.rgba(light.color);
    return body.data;
}

std::vector<uint8_t> encodeCamera(const CameraDesc& camera)
{
    BodyWriter body;
    body.f32(camera.fieldOfView);
    return body.data;
}

std::vector<uint8_t> encodeMesh(const MeshDesc& mesh)
{
    BodyWriter body;
    body.i32(static_cast<int32_t>(mesh.positions.size()));
    for (const Vec3& p : mesh.positions) {
        body.vec3(p);
    }
    body.i32(static_cast<int32_t>(mesh.faces.size()));
    for (const auto& face : mesh.faces) {
        for (int32_t corner : face) {
            body.i32(corner);
        }
    }
    body.i32(mesh.numUVSets);
    for (float f : mesh.uvs) {
        body.f32(f);
    }
    for (float f : mesh.cornerNormals) {
        body.f32(f);
    }
    // The face vectors are not read; the writer leaves them undefined.
    for (size_t i = 0; i < mesh.faces.size() * kFaceVectorFloatsPerFace; ++i) {
        body.f32(std::numeric_limits<float>::quiet_NaN());
    }
    body.i32(static_cast<int32_t>(mesh.groupEnds.size()));
    for (int32_t end : mesh.groupEnds) {
        body.i32(end);
    }
    for (uint32_t id : mesh.groupMaterialIDs) {
        body.u32(id);
    }
    return body.data;
}

std::vector<uint8_t> encodeTransform(const TransformDesc& transform)
{
    BodyWriter body;
    body.vec3(transform.translate);
    body.vec3(transform.rotate);
    body.vec3(transform.scale);
    body.vec3(transform.rotatePivot);
    body.vec3(transform.scalePivot);
    return body.data;
}

std::vector<uint8_t> encodeJoint(const JointDesc& joint)
{
    BodyWriter body;
    body.vec3(joint.translate);
    body.vec3(joint.rotate);
    body.vec3(joint.scale);
    body.vec3(joint.ori);
    body.vec3(joint.rotateAxis);
    return body.data;
}

std::vector<uint8_t> encodeCurve(const CurveDesc& curve)
{
    BodyWriter body;
    body.i32(curve.preInfinity);
    body.i32(curve.postInfinity);
    body.i32(static_cast<int32_t>(curve.keys.size()));
    for (const KeyDesc& key : curve.keys) {
        body.f32(key.time);
        body.f32(key.value);
        body.i32(key.inType);
        body.i32(key.outType);
    }
    return body.data;
}

std::vector<uint8_t> encodeConnections(const std::vector<ConnectionDesc>& connections)
{
    BodyWriter body;
    body.i32(static_cast<int32_t>(connections.size()));
    for (const ConnectionDesc& connection : connections) {
        body.u32(connection.curveID);
        body.u32(connection.targetID);
        body.u32(connection.code);
    }
    return body.data;
}

std::vector<uint8_t> encodeHierarchy(const std::vector<HierarchyRecord>& records)
{
    BodyWriter body;
    body.u32(static_cast<uint32_t>(records.size()));
    for (const HierarchyRecord& record : records) {
        body.u32(record.parentID);
        body.u32(static_cast<uint32_t>(record.childIDs.size()));
        for (uint32_t child : record.childIDs) {
            body.u32(child);
        }
    }
    return body.data;
}

std::vector<uint8_t> encodeSkin(const SkinDesc& skin)
{
    BodyWriter body;
    body.u32(skin.meshID);
    body.i32(static_cast<int32_t>(skin.vertices.size()));
    for (const auto& influences : skin.vertices) {
        body.i32(static_cast<int32_t>(influences.size()));
        for (const Influence& influence : influences) {
            body.u32(influence.jointID);
        }
        for (const Influence& influence : influences) {
            body.f32(influence.weight);
        }
    }
    return body.data;
}

std::vector<uint8_t> writeScene(const SceneDesc& scene)
{
    ChunkWriter file;
    if (scene.writeInfo) {
        file.chunk(kChunkInfo, 0, kInfoName, encodeInfo(scene.infoText));
    }
    for (const TextureDesc& texture : scene.textures) {
        file.chunk(kChunkTexture, texture.id, texture.name, encodeTexture(texture));
    }
    for (const AudioDesc& audio : scene.audios) {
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
    file.chunk(kChunkConnections, 0, kConnectionsName, encodeConnections(scene.connections));
    file.chunk(kChunkHierarchy, 0, kHierarchyName, encodeHierarchy(scene.hierarchy));
    for (const SkinDesc& skin : scene.skins) {
        file.chunk(kChunkSkin, 0, "", encodeSkin(skin));
    }
    return file.bytes();
}

} // namespace tovnik::qiv
