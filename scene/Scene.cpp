#include "scene/Scene.hpp"

#include "base/ByteReader.hpp"
#include "base/Trace.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovnik {
namespace {

constexpr size_t kCountsBufferSize = 512;

Vec3 readVec3(ByteReader& reader)
{
    const float x = reader.f32();
    const float y = reader.f32();
    const float z = reader.f32();
    return {x, y, z};
}

qiv::ChunkHeader readChunkHeader(const uint8_t* data)
{
    ByteReader reader(data, qiv::kChunkHeaderSize);
    qiv::ChunkHeader header;
    header.type = reader.u32();
    header.id = reader.u32();
    header.size = reader.u32();
    reader.bytes(header.name, qiv::kNameFieldSize);
    header.name[qiv::kNameFieldSize] = '\0';
    return header;
}

template <typename NodeType>
NodeType* findIn(std::deque<NodeType>& nodes, uint32_t nodeID)
{
    for (NodeType& node : nodes) {
        if (node.nodeID == nodeID) {
            return &node;
        }
    }
    return nullptr;
}

void printCount(const char* format, size_t count)
{
    char line[kCountsBufferSize];
    std::snprintf(line, sizeof line, format, static_cast<int>(count));
    traceError("%s", line);
}

void printClearStep(const char* line)
{
    trace("%s", line);
    std::fflush(nullptr);
}

} // namespace

Scene::~Scene() { clear(); }

uint32_t Scene::load(const EmbeddedArchive& image, const char* fileName)
{
    textureImage_ = image;
    const ExtractedEntry file = extractEntry(image, fileName);
    if (!file) {
        return kLoadNotExtracted;
    }
    return loadFromMemory(file.bytes.get(), file.size);
}

uint32_t Scene::loadFromMemory(const uint8_t* data, size_t size)
{
    ByteReader header(data, size);
    if (header.u32() != qiv::kMagic || !header.ok()) {
        return kLoadWrongMagic;
    }
    // A chunk whose header or body would reach past the end of the file ends the walk.
    size_t offset = qiv::kFileHeaderSize;
    while (offset < size && size - offset >= qiv::kChunkHeaderSize) {
        const qiv::ChunkHeader chunk = readChunkHeader(data + offset);
        const size_t bodyOffset = offset + qiv::kChunkHeaderSize;
        if (chunk.size > size - bodyOffset) {
            break;
        }
        trace("chunk id   : %i\n", static_cast<int>(chunk.id));
        trace("chunk size : %i\n", static_cast<int>(chunk.size + qiv::kChunkHeaderSize));
        dispatchChunk(chunk, data + bodyOffset);
        offset = bodyOffset + chunk.size;
    }
    link();
    return kLoadOk;
}

void Scene::dispatchChunk(const qiv::ChunkHeader& header, const uint8_t* body)
{
    // One row per chunk type the loader knows: the trace line it prints (none for joints and the
    // hierarchy, whose readers print their own) and its reader (none for INFO, which is skipped).
    struct ChunkReader {
        uint32_t type;
        const char* traceLine;
        void (Scene::*read)(const qiv::ChunkHeader&, const uint8_t*);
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
        if (reader.read != nullptr) {
            (this->*reader.read)(header, body);
        }
        return;
    }
}

void Scene::readChunkTransform(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const Vec3 t = readVec3(reader);
    const Vec3 r = readVec3(reader);
    const Vec3 s = readVec3(reader);
    const Vec3 rp = readVec3(reader);
    const Vec3 sp = readVec3(reader);
    if (!reader.ok()) {
        return;
    }
    Transform& node = transforms.emplace_back();
    node.setTranslate(t.x, t.y, t.z);
    node.setRotate(r.x, r.y, r.z);
    node.setScale(s.x, s.y, s.z);
    node.setRotatePivot(rp.x, rp.y, rp.z);
    node.setScalePivot(sp.x, sp.y, sp.z);
    node.nodeID = header.id;
    node.name = header.name;
}

void Scene::readChunkJoint(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const Vec3 t = readVec3(reader);
    const Vec3 r = readVec3(reader);
    const Vec3 s = readVec3(reader);
    const Vec3 o = readVec3(reader);
    const Vec3 a = readVec3(reader);
    if (!reader.ok()) {
        return;
    }
    Joint& node = joints.emplace_back();
    node.setTranslate(t.x, t.y, t.z);
    node.setRotate(r.x, r.y, r.z);
    node.setScale(s.x, s.y, s.z);
    node.setOri(o.x, o.y, o.z);
    node.setRotateAxis(a.x, a.y, a.z);
    node.nodeID = header.id;
    node.name = header.name;
    node.print();
}

void Scene::readChunkLight(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    float color[4];
    for (float& component : color) {
        component = reader.f32();
    }
    if (!reader.ok()) {
        return;
    }
    Light& node = lights.emplace_back();
    node.nodeID = header.id;
    node.name = header.name;
    node.setColor(color[0], color[1], color[2], color[3]);
}

void Scene::readChunkCamera(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const float fieldOfView = reader.f32();
    if (!reader.ok()) {
        return;
    }
    Camera& node = cameras.emplace_back();
    node.nodeID = header.id;
    node.name = header.name;
    node.setFieldOfView(fieldOfView);
}

void Scene::readChunkAnimCurve(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const int32_t preInfinity = reader.i32();
    const int32_t postInfinity = reader.i32();
    const int32_t keyCount = reader.i32();
    if (keyCount <= 0 || !reader.has(static_cast<size_t>(keyCount) * qiv::kKeySize)) {
        return;
    }
    AnimCurve& curve = animKurves.emplace_back();
    curve.keys.reserve(static_cast<size_t>(keyCount));
    for (int32_t k = 0; k < keyCount; ++k) {
        Key key;
        key.time = reader.f32();
        key.value = reader.f32();
        key.inType = reader.i32();
        key.outType = reader.i32();
        curve.addKey(key);
    }
    curve.nodeID = header.id;
    curve.name = header.name;
    curve.preInfinity = preInfinity;
    curve.postInfinity = postInfinity;
}

void Scene::readChunkSkinCluster(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const uint32_t meshID = reader.u32();
    const int32_t recordCount = reader.i32();
    // The mesh must exist and already hang in the hierarchy; each record takes at least 4 bytes.
    Mesh* mesh = dynamic_cast<Mesh*>(findNodeById(meshID));
    if (!reader.ok() || mesh == nullptr || mesh->getParent() == nullptr || recordCount < 0 ||
        static_cast<size_t>(recordCount) > reader.remaining() / sizeof(int32_t)) {
        return;
    }
    trace("skin numVertices %i\n", recordCount);
    std::vector<SkinVertex> pSkinMap(static_cast<size_t>(recordCount));
    for (SkinVertex& record : pSkinMap) {
        const int32_t influences = reader.i32();
        if (influences < 0 || !reader.has(static_cast<size_t>(influences) * 2 * sizeof(int32_t))) {
            return;
        }
        record.numInfluences = influences;
        record.influenceJoints.resize(static_cast<size_t>(influences));
        record.influenceWeights.resize(static_cast<size_t>(influences));
        for (Joint*& joint : record.influenceJoints) {
            joint = dynamic_cast<Joint*>(findNodeById(reader.u32()));
        }
        for (float& weight : record.influenceWeights) {
            weight = reader.f32();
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
}

void Scene::readChunkHierarchy(const qiv::ChunkHeader& header, const uint8_t* body)
{
    static const char* const kHierarchyMarker = "hello"; // the tag every hierarchy trace line carries
    ByteReader reader(body, header.size);
    const uint32_t recordCount = reader.u32();
    for (uint32_t record = 0; record < recordCount && reader.ok(); ++record) {
        const uint32_t parentID = reader.u32();
        const uint32_t childCount = reader.u32();
        if (!reader.ok()) {
            break;
        }
        trace("%i %i (%s)\n", static_cast<int>(parentID), static_cast<int>(childCount), kHierarchyMarker);
        for (uint32_t i = 0; i < childCount; ++i) {
            const uint32_t childID = reader.u32();
            if (!reader.ok()) {
                break;
            }
            trace("\t + %i (%s)\n", static_cast<int>(childID), kHierarchyMarker);
            DagNode* parentNode = asDagNode(findNodeById(parentID));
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
}

void Scene::readChunkConnections(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const int32_t recordCount = reader.i32();
    for (int32_t record = 0; record < recordCount; ++record) {
        const uint32_t curveID = reader.u32();
        const uint32_t targetID = reader.u32();
        const uint32_t code = reader.u32();
        if (!reader.ok()) {
            break;
        }
        if (AnimCurve* curve = findIn(animKurves, curveID)) {
            applyConnection(*curve, targetID, code);
        }
    }
}

void Scene::readChunkAudio(const qiv::ChunkHeader&, const uint8_t*) { audios.emplace_back(); }

uint32_t Scene::applyConnection(AnimCurve& curve, uint32_t targetID, uint32_t code)
{
    if (Transform* transform = findIn(transforms, targetID)) {
        transform->connectCurve(&curve, code);
        return 0;
    }
    if (Joint* joint = findIn(joints, targetID)) {
        joint->connectCurve(&curve, code);
        return 0;
    }
    if (Light* light = findIn(lights, targetID)) {
        light->connectCurve(&curve, code);
        return 0;
    }
    return kTargetNotFound;
}

Node* Scene::findNodeById(uint32_t nodeID)
{
    if (Node* node = findIn(meshes, nodeID)) {
        return node;
    }
    if (Node* node = findIn(joints, nodeID)) {
        return node;
    }
    if (Node* node = findIn(transforms, nodeID)) {
        return node;
    }
    if (Node* node = findIn(lights, nodeID)) {
        return node;
    }
    if (Node* node = findIn(cameras, nodeID)) {
        return node;
    }
    return findIn(textures, nodeID);
}

void Scene::link()
{
    for (AnimCurve& curve : animKurves) {
        curve.computeTangents();
    }
    for (AnimCurve& curve : animKurves) {
        curve.evaluate(kLinkEvaluationTime);
    }
    for (Mesh& mesh : meshes) {
        for (Material& material : materials) {
            mesh.linkMaterial(material);
        }
        mesh.buildDisplayList();
    }
    for (SkinCluster& skin : skins) {
        for (Material& material : materials) {
            skin.deformedMesh->linkMaterial(material);
        }
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        trace("%i - %i\n", static_cast<int>(i), static_cast<int>(meshes[i].nodeID));
    }
    for (Joint& joint : joints) {
        if (joint.isAnimated()) {
            joint.update();
        }
    }
    for (Transform& transform : transforms) {
        if (transform.isAnimated()) {
            transform.update();
        }
    }
    for (Joint& joint : joints) {
        joint.computeLocalMatrix();
        joint.updateRootMatrix();
    }
    for (Transform& transform : transforms) {
        transform.computeLocalMatrix();
        transform.updateRootMatrix();
    }
    for (Transform& transform : transforms) {
        if (transform.getParent() == nullptr) {
            transform.propagateMatrices();
        }
    }
    for (Joint& joint : joints) {
        if (joint.getParent() == nullptr) {
            joint.propagateMatrices();
        }
    }
    for (Joint& joint : joints) {
        joint.makeBindPose();
        if (joint.isAnimated()) {
            joint.update();
        }
        joint.computeLocalMatrix();
        joint.updateRootMatrix();
        joint.computeSkinMatrix();
    }
    printCounts();
}

void Scene::printCounts() const
{
    printCount("mesh %i\n", meshes.size());
    printCount("skins %i\n", skins.size());
    printCount("animkurve %i\n", animKurves.size());
    printCount("joint %i\n", joints.size());
    printCount("transform %i\n", transforms.size());
    printCount("camera %i\n", cameras.size());
    printCount("light %i\n", lights.size());
    printCount("material %i\n", materials.size());
    printCount("texture %i\n", textures.size());
    printCount("audio %i\n", audios.size());
}

void Scene::clear()
{
    time = 0.0f;
    speed = 0.0f;
    printClearStep("1\n");
    meshes.clear();
    printClearStep("2\n");
    joints.clear();
    printClearStep("3\n");
    transforms.clear();
    printClearStep("4\n");
    cameras.clear();
    printClearStep("5\n");
    lights.clear();
    printClearStep("6\n");
    animKurves.clear();
    printClearStep("7\n");
    materials.clear();
    printClearStep("8\n");
    textures.clear();
    printClearStep("9\n");
    skins.clear();
    deformedMeshes.clear();
    printClearStep("10\n");
    audios.clear();
    printClearStep("11\n");
    printClearStep("---------------------\n");
}

} // namespace tovnik
