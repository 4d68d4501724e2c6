// The chunk readers and their dispatch table. Each reader reads its body through the body's one
// description (scene/ChunkBodies.hpp), then makes its node of what was read. Texture references of
// a material and the nodes of the hierarchy and of a skin resolve when their chunk is read, so
// those chunks come after the chunks of the nodes they name.
#include "scene/ChunkBodies.hpp"
#include "scene/Scene.hpp"

#include "base/Trace.hpp"

#include <array>
#include <cstring>
#include <utility>

namespace tovnik {
namespace {

// A body read through its description; ok() says whether the body held all of it.
template <typename Body>
struct ReadBody {
    ReadBody(const qiv::ChunkHeader& header, const uint8_t* bytes) : reader(bytes, header.size)
    {
        qiv::describe(reader, body);
    }
    bool ok() const { return reader.ok(); }
    // The first count the body stored, or 0 when the body ends before it.
    int32_t firstStoredCount() const
    {
        const auto& counts = reader.storedCounts();
        return counts.empty() ? 0 : static_cast<int32_t>(counts.front());
    }

    qiv::BodyReader reader;
    Body body{};
};

template <typename NodeType>
NodeType& addNode(std::deque<NodeType>& nodes, const qiv::ChunkHeader& header)
{
    NodeType& node = nodes.emplace_back();
    node.nodeID = header.id;
    node.name = header.name;
    return node;
}

} // namespace

bool Scene::dispatchChunk(const qiv::ChunkHeader& header, const uint8_t* body, Skipped::Why& why)
{
    // One row per chunk type the loader knows: the trace line it prints (none for joints and the
    // hierarchy, whose readers print their own) and its reader (none for INFO, which is skipped).
    struct ChunkReader {
        uint32_t type;
        const char* traceLine;
        bool (Scene::*read)(const qiv::ChunkHeader&, const uint8_t*);
    };
    static constexpr ChunkReader kReaders[] = {
        {qiv::kChunkTransform, "TRANSFORM\n", &Scene::readChunkTransform},
        {qiv::kChunkJoint, nullptr, &Scene::readChunkJoint},
        {qiv::kChunkMesh, "MESH\n", &Scene::readChunkMesh},
        {qiv::kChunkLight, "LIGHT\n", &Scene::readChunkLight},
        {qiv::kChunkCamera, "CAMERA\n", &Scene::readChunkCamera},
        {qiv::kChunkAnimCurve, "ANIMKURVE\n", &Scene::readChunkAnimCurve},
        {qiv::kChunkSkin, "SKIN\n", &Scene::readChunkSkinCluster},
        {qiv::kChunkMaterial, "MATERIAL\n", &Scene::readChunkMaterial},
        {qiv::kChunkHierarchy, nullptr, &Scene::readChunkHierarchy},
        {qiv::kChunkInfo, "INFO\n", nullptr},
        {qiv::kChunkTexture, "TEXTURE\n", &Scene::readChunkTexture},
        {qiv::kChunkConnections, "KURVEKONNECT\n", &Scene::readChunkConnections},
        {qiv::kChunkAudio, "AUDIO\n", &Scene::readChunkAudio},
    };
    for (const ChunkReader& reader : kReaders) {
        if (reader.type != header.type) {
            continue;
        }
        if (reader.traceLine != nullptr) {
            trace("%s", reader.traceLine);
        }
        why = Skipped::Why::BodyRefused;
        return reader.read == nullptr || (this->*reader.read)(header, body);
    }
    why = Skipped::Why::UnknownType;
    return false;
}

bool Scene::readChunkTransform(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::TransformDesc> read(header, bytes);
    if (!read.ok()) {
        return false;
    }
    const qiv::TransformDesc& body = read.body;
    Transform& node = addNode(transforms, header);
    node.setTranslate(body.translate.x, body.translate.y, body.translate.z);
    node.setRotate(body.rotate.x, body.rotate.y, body.rotate.z);
    node.setScale(body.scale.x, body.scale.y, body.scale.z);
    node.setRotatePivot(body.rotatePivot.x, body.rotatePivot.y, body.rotatePivot.z);
    node.setScalePivot(body.scalePivot.x, body.scalePivot.y, body.scalePivot.z);
    return true;
}

bool Scene::readChunkJoint(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::JointDesc> read(header, bytes);
    if (!read.ok()) {
        return false;
    }
    const qiv::JointDesc& body = read.body;
    Joint& node = addNode(joints, header);
    node.setTranslate(body.translate.x, body.translate.y, body.translate.z);
    node.setRotate(body.rotate.x, body.rotate.y, body.rotate.z);
    node.setScale(body.scale.x, body.scale.y, body.scale.z);
    node.setOri(body.ori.x, body.ori.y, body.ori.z);
    node.setRotateAxis(body.rotateAxis.x, body.rotateAxis.y, body.rotateAxis.z);
    node.print();
    return true;
}

bool Scene::readChunkLight(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::LightDesc> read(header, bytes);
    if (!read.ok()) {
        return false;
    }
    const std::array<float, 4>& color = read.body.color;
    addNode(lights, header).setColor(color[0], color[1], color[2], color[3]);
    return true;
}

bool Scene::readChunkCamera(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::CameraDesc> read(header, bytes);
    if (!read.ok()) {
        return false;
    }
    addNode(cameras, header).setFieldOfView(read.body.fieldOfView);
    return true;
}

// A curve needs at least one key.
bool Scene::readChunkAnimCurve(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::CurveDesc> read(header, bytes);
    if (!read.ok() || read.body.keys.empty()) {
        return false;
    }
    AnimCurve& curve = addNode(animKurves, header);
    curve.keys.reserve(read.body.keys.size());
    for (const qiv::KeyDesc& key : read.body.keys) {
        curve.addKey({key.time, key.value, key.inType, key.outType});
    }
    curve.preInfinity = read.body.preInfinity;
    curve.postInfinity = read.body.postInfinity;
    return true;
}

// The mesh must exist and already hang in the hierarchy; a skin of any other mesh is passed over
// whatever its records hold, as long as its record count fits the body.
bool Scene::readChunkSkinCluster(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::SkinDesc> read(header, bytes);
    // A record count that fits sizes the records before any of them is read.
    const bool countFits = read.ok() || !read.body.vertices.empty();
    if (!countFits) {
        return false;
    }
    Mesh* mesh = dynamic_cast<Mesh*>(findNodeById(read.body.meshID));
    if (mesh == nullptr || mesh->getParent() == nullptr) {
        return true;
    }
    const auto recordCount = static_cast<int32_t>(read.body.vertices.size());
    trace("skin numVertices %i\n", recordCount);
    if (!read.ok()) {
        return false;
    }
    std::vector<SkinVertex> pSkinMap(read.body.vertices.size());
    for (size_t v = 0; v < pSkinMap.size(); ++v) {
        const std::vector<qiv::Influence>& influences = read.body.vertices[v];
        SkinVertex& record = pSkinMap[v];
        record.numInfluences = static_cast<int32_t>(influences.size());
        record.influenceJoints.reserve(influences.size());
        record.influenceWeights.reserve(influences.size());
        for (const qiv::Influence& influence : influences) {
            record.influenceJoints.push_back(dynamic_cast<Joint*>(findNodeById(influence.jointID)));
            record.influenceWeights.push_back(influence.weight);
        }
    }
    trace("readChunkSkinCluster %i %i\n", recordCount, static_cast<int>(reinterpret_cast<intptr_t>(pSkinMap.data())));

    SkinCluster& skin = skins.emplace_back();
    deformedMeshes.push_back(skin.attachMesh(*mesh));
    // More records than vertices: the extra ones are dropped; fewer: the rest keep the bind pose.
    const int count = recordCount < skin.numVertices ? recordCount : skin.numVertices;
    skin.setSkinMap(count, pSkinMap.data());
    trace("delete pSkinMap\n");
    trace("push_back skin\n");
    return true;
}

// Every record read before a cut links and is traced: its parent and child count, then each child.
bool Scene::readChunkHierarchy(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    static const char* const kHierarchyMarker = "hello"; // the tag every hierarchy trace line carries
    const ReadBody<std::vector<qiv::HierarchyRecord>> read(header, bytes);
    // The stored counts: the record count, then each record's child count.
    const std::vector<uint32_t>& counts = read.reader.storedCounts();
    for (size_t r = 0; r < read.body.size() && r + 1 < counts.size(); ++r) {
        const qiv::HierarchyRecord& record = read.body[r];
        trace("%i %i (%s)\n", static_cast<int>(record.parentID), static_cast<int>(counts[r + 1]), kHierarchyMarker);
        for (const uint32_t childID : record.childIDs) {
            trace("\t + %i (%s)\n", static_cast<int>(childID), kHierarchyMarker);
            DagNode* parentNode = asDagNode(findNodeById(record.parentID));
            DagNode* child = asDagNode(findNodeById(childID));
            // Only hierarchy nodes connect, never into a cycle, and a child has one parent at a
            // time: a later parent takes it over.
            if (parentNode == nullptr || child == nullptr || child->getParent() == parentNode ||
                parentNode->hasAncestorOrSelf(child)) {
                continue;
            }
            if (child->getParent() != nullptr) {
                child->getParent()->removeChild(child);
            }
            parentNode->addChild(child);
            child->setParent(parentNode);
        }
    }
    return read.ok();
}

// A negative record count connects nothing and refuses the body.
bool Scene::readChunkConnections(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<std::vector<qiv::ConnectionDesc>> read(header, bytes);
    for (const qiv::ConnectionDesc& connection : read.body) {
        if (AnimCurve* curve = findIn(animKurves, connection.curveID)) {
            applyConnection(*curve, connection.targetID, connection.code);
        }
    }
    return read.ok() && read.firstStoredCount() >= 0;
}

// The body is not read.
bool Scene::readChunkAudio(const qiv::ChunkHeader&, const uint8_t*)
{
    audios.emplace_back();
    return true;
}

// A body that cannot hold what its counts announce, or whose corners or groups reach outside its
// arrays, makes no mesh.
bool Scene::readChunkMesh(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    ReadBody<qiv::MeshDesc> read(header, bytes);
    trace("vertices: %i\n", read.firstStoredCount());
    if (!read.ok()) {
        return false;
    }
    qiv::MeshDesc& body = read.body;
    Mesh mesh;
    mesh.nodeID = header.id;
    mesh.name = header.name;
    mesh.numVertices = static_cast<int32_t>(body.positions.size());
    mesh.positions = std::move(body.positions);
    mesh.numFaces = static_cast<int32_t>(body.faces.size());
    // The face and normal arrays change only their element type: three values per corner or face.
    static_assert(sizeof(body.faces[0]) == qiv::kIndicesPerFace * sizeof(int32_t));
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    mesh.faceIndices.resize(body.faces.size() * qiv::kIndicesPerFace);
    mesh.cornerNormals.resize(body.cornerNormals.size() / 3);
    if (!body.faces.empty()) {
        std::memcpy(mesh.faceIndices.data(), body.faces.data(), mesh.faceIndices.size() * sizeof(int32_t));
        std::memcpy(mesh.cornerNormals.data(), body.cornerNormals.data(), mesh.cornerNormals.size() * sizeof(Vec3));
    }
    mesh.numUVSets = body.numUVSets;
    mesh.uvs = std::move(body.uvs);
    mesh.numGroups = static_cast<int32_t>(body.groupEnds.size());
    mesh.groupEnds = std::move(body.groupEnds);
    mesh.groupMaterialIDs.assign(body.groupMaterialIDs.begin(), body.groupMaterialIDs.end());
    mesh.groupMaterials.assign(mesh.groupMaterialIDs.size(), nullptr);
    if (!mesh.drawable()) {
        return false;
    }
    meshes.push_back(mesh);
    return true;
}

bool Scene::readChunkTexture(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::TextureDesc> read(header, bytes);
    if (!read.ok()) {
        return false;
    }
    Texture texture;
    texture.setFileName(read.body.fileName);
    texture.content = textures_;
    texture.nodeID = header.id;
    texture.name = header.name;
    textures.push_back(texture);
    return true;
}

// A body cut inside its references keeps the material with the references before the cut.
bool Scene::readChunkMaterial(const qiv::ChunkHeader& header, const uint8_t* bytes)
{
    const ReadBody<qiv::MaterialDesc> read(header, bytes);
    // The reference count comes after the colours: without it the body makes no material.
    if (read.reader.storedCounts().empty()) {
        return false;
    }
    Material material;
    material.nodeID = header.id;
    material.name = header.name;
    material.color1 = read.body.color1;
    material.color2 = read.body.color2;
    material.color3 = read.body.color3;
    material.numTextures = read.firstStoredCount();
    for (size_t slot = 0; slot < read.body.textures.size(); ++slot) {
        const qiv::TextureReference& reference = read.body.textures[slot];
        Node* node = findNodeById(reference.textureID);
        if (node != nullptr && node->nodeType == qiv::kNodeTypeTexture) {
            material.setTexture(static_cast<int>(slot), static_cast<Texture*>(node), reference.value);
        }
    }
    materials.push_back(material);
    return read.ok();
}

} // namespace tovnik
