/*
 * Turns a chunked scene file into nodes held by value in one deque per type, then links them into
 * a start pose. loadFromMemory checks the magic and walks the chunk headers that follow the file
 * header. It hands each whole body to the reader its type selects, and records every cut, refused
 * or unknown part in skipped_ without stopping at refusals. Readers append nodes and resolve
 * references by identifier through findNodeById, so a reference finds only nodes made by earlier
 * chunks or loads. link runs once after the walk, and clear, which the destructor also runs,
 * empties every array.
 */
#include "scene/Scene.hpp"

#include "base/ByteReader.hpp"
#include "base/Trace.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovnik {
namespace {

// Room for one formatted count line; snprintf cuts anything longer.
constexpr size_t kCountsBufferSize = 512;

// Named locals fix the read order to x, y, z as the file stores them.
Vec3 readVec3(ByteReader& reader)
{
    const float x = reader.f32();
    const float y = reader.f32();
    const float z = reader.f32();
    return {x, y, z};
}

// The caller guarantees kChunkHeaderSize readable bytes. The terminator goes one past the name
// field, so a name that fills its whole field still ends.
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

// Linear scan from index 0. The first node with the identifier wins, and the result is null when
// none has it.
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
    // The count is passed as int because every format here uses %i.
    std::snprintf(line, sizeof line, format, static_cast<int>(count));
    traceError("%s", line);
}

void printClearStep(const char* line)
{
    trace("%s", line);
    // Flushing every output stream after each marker puts the marker out before the next array is
    // destroyed.
    std::fflush(nullptr);
}

} // namespace

// Destruction goes through clear, so its step markers print then too.
Scene::~Scene() { clear(); }

uint32_t Scene::load(ContentSource& content, const char* fileName)
{
    const ExtractedEntry file = content.file(fileName);
    if (!file) {
        // An entry that cannot be extracted gives no scene bytes, so nothing is parsed and no node
        // is touched.
        return kLoadNotExtracted;
    }
    // content also becomes the source the TEXTURE chunks store for loading their pictures.
    return loadFromMemory(file.bytes.get(), file.size, &content);
}

uint32_t Scene::loadFromMemory(const uint8_t* data, size_t size, ContentSource* textures)
{
    // Set before any chunk is read, so every TEXTURE reader of this load stores this source.
    textures_ = textures;
    // Only the skip list restarts. Nodes from an earlier load stay, and this load appends to them.
    skipped_.clear();
    ByteReader header(data, size);
    // u32 runs before ok is tested, so a file under four bytes leaves the reader failed and counts
    // as wrong magic.
    if (header.u32() != qiv::kMagic || !header.ok()) {
        return kLoadWrongMagic;
    }
    if (size < qiv::kFileHeaderSize) {
        // The walk then starts at kFileHeaderSize, which is past size, so such a file gives no
        // chunks, still links, and returns kLoadDamaged.
        skipped_.push_back({Skipped::Why::FileHeaderCut, 0, size, {}});
    }
    // A chunk whose header or body would reach past the end of the file ends the walk.
    size_t offset = qiv::kFileHeaderSize;
    while (offset < size) {
        // Comparing the remainder, rather than offset plus header size, keeps the test from
        // overflowing.
        if (size - offset < qiv::kChunkHeaderSize) {
            skipped_.push_back({Skipped::Why::ChunkHeaderCut, offset, size - offset, {}});
            break;
        }
        const qiv::ChunkHeader chunk = readChunkHeader(data + offset);
        const size_t bodyOffset = offset + qiv::kChunkHeaderSize;
        // The body is tested by the same subtraction. For example, with size 200 and offset 100,
        // bodyOffset is 176 and leaves 24 body bytes, so a chunk.size of 30 ends the walk.
        if (chunk.size > size - bodyOffset) {
            skipped_.push_back({Skipped::Why::BodyCut, offset, size - offset, chunk});
            break;
        }
        trace("chunk id   : %i\n", static_cast<int>(chunk.id));
        // The printed size includes the chunk header.
        trace("chunk size : %i\n", static_cast<int>(chunk.size + qiv::kChunkHeaderSize));
        Skipped::Why why = Skipped::Why::BodyRefused;
        // A refused or unknown chunk is recorded, but the walk goes on past it.
        if (!dispatchChunk(chunk, data + bodyOffset, why)) {
            skipped_.push_back({why, offset, size - offset, chunk});
        }
        // The offset advances by the declared size, whatever the reader consumed.
        offset = bodyOffset + chunk.size;
    }
    // link runs even after a damaged file, over whatever did load.
    link();
    return skipped_.empty() ? kLoadOk : kLoadDamaged;
}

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
    // The first row with the header's type decides. A type without a row falls through to
    // UnknownType.
    for (const ChunkReader& reader : kReaders) {
        if (reader.type != header.type) {
            continue;
        }
        if (reader.traceLine != nullptr) {
            trace("%s", reader.traceLine);
        }
        why = Skipped::Why::BodyRefused;
        // A null reader, as for INFO, counts as accepted without touching the body.
        return reader.read == nullptr || (this->*reader.read)(header, body);
    }
    why = Skipped::Why::UnknownType;
    return false;
}

bool Scene::readChunkTransform(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const Vec3 t = readVec3(reader);
    const Vec3 r = readVec3(reader);
    const Vec3 s = readVec3(reader);
    const Vec3 rp = readVec3(reader);
    const Vec3 sp = readVec3(reader);
    // One check covers all fifteen floats. A short body makes no node and leaves the arrays as
    // they were.
    if (!reader.ok()) {
        return false;
    }
    Transform& node = transforms.emplace_back();
    node.setTranslate(t.x, t.y, t.z);
    node.setRotate(r.x, r.y, r.z);
    node.setScale(s.x, s.y, s.z);
    node.setRotatePivot(rp.x, rp.y, rp.z);
    node.setScalePivot(sp.x, sp.y, sp.z);
    // The identifier and the name come from the chunk header, not from the body.
    node.nodeID = header.id;
    node.name = header.name;
    return true;
}

bool Scene::readChunkJoint(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const Vec3 t = readVec3(reader);
    const Vec3 r = readVec3(reader);
    const Vec3 s = readVec3(reader);
    const Vec3 o = readVec3(reader);
    const Vec3 a = readVec3(reader);
    if (!reader.ok()) {
        return false;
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
    return true;
}

bool Scene::readChunkLight(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    float color[4];
    for (float& component : color) {
        component = reader.f32();
    }
    // A light is made only when all four color components were present.
    if (!reader.ok()) {
        return false;
    }
    Light& node = lights.emplace_back();
    node.nodeID = header.id;
    node.name = header.name;
    node.setColor(color[0], color[1], color[2], color[3]);
    return true;
}

bool Scene::readChunkCamera(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const float fieldOfView = reader.f32();
    if (!reader.ok()) {
        return false;
    }
    Camera& node = cameras.emplace_back();
    node.nodeID = header.id;
    node.name = header.name;
    node.setFieldOfView(fieldOfView);
    return true;
}

bool Scene::readChunkAnimCurve(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const int32_t preInfinity = reader.i32();
    const int32_t postInfinity = reader.i32();
    const int32_t keyCount = reader.i32();
    // Zero or negative key counts are refused. The body must hold every key before any is read, so
    // the loop below reads without further checks.
    if (keyCount <= 0 || !reader.has(static_cast<size_t>(keyCount) * qiv::kKeySize)) {
        return false;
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
    return true;
}

bool Scene::readChunkSkinCluster(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const uint32_t meshID = reader.u32();
    const int32_t recordCount = reader.i32();
    // Each record takes at least 4 bytes. The mesh must exist and already hang in the hierarchy.
    if (!reader.ok() || recordCount < 0 || static_cast<size_t>(recordCount) > reader.remaining() / sizeof(int32_t)) {
        return false;
    }
    Mesh* mesh = dynamic_cast<Mesh*>(findNodeById(meshID));
    if (mesh == nullptr || mesh->getParent() == nullptr) {
        // A missing mesh, or one not yet in the hierarchy, drops the whole skin as accepted, with
        // no records read.
        return true;
    }
    trace("skin numVertices %i\n", recordCount);
    std::vector<SkinVertex> pSkinMap(static_cast<size_t>(recordCount));
    for (SkinVertex& record : pSkinMap) {
        const int32_t influences = reader.i32();
        // Each influence needs a joint identifier and a weight, 8 bytes, and all of them are
        // checked before either array fills.
        if (influences < 0 || !reader.has(static_cast<size_t>(influences) * 2 * sizeof(int32_t))) {
            return false;
        }
        record.numInfluences = influences;
        record.influenceJoints.resize(static_cast<size_t>(influences));
        record.influenceWeights.resize(static_cast<size_t>(influences));
        for (Joint*& joint : record.influenceJoints) {
            // An identifier that names no joint leaves a null entry.
            joint = dynamic_cast<Joint*>(findNodeById(reader.u32()));
        }
        for (float& weight : record.influenceWeights) {
            weight = reader.f32();
        }
    }
    trace("readChunkSkinCluster %i %i\n", recordCount, static_cast<int>(reinterpret_cast<intptr_t>(pSkinMap.data())));

    SkinCluster& skin = skins.emplace_back();
    // deformedMeshes owns the deformed copy, while the cluster itself stays in skins.
    deformedMeshes.push_back(skin.attachMesh(*mesh));
    // More records than vertices: the extra ones are dropped; fewer: the rest keep the bind pose.
    const int count = recordCount < skin.numVertices ? recordCount : skin.numVertices;
    skin.setSkinMap(count, pSkinMap.data());
    trace("delete pSkinMap\n");
    trace("push_back skin\n");
    return true;
}

bool Scene::readChunkHierarchy(const qiv::ChunkHeader& header, const uint8_t* body)
{
    static const char* const kHierarchyMarker = "hello"; // the tag every hierarchy trace line carries
    ByteReader reader(body, header.size);
    const uint32_t recordCount = reader.u32();
    // Stops at the first record the body cannot finish, and the chunk then returns false.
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
            // The child is detached from its earlier parent first, so no node still lists a child
            // it no longer parents.
            if (child->getParent() != nullptr) {
                child->getParent()->removeChild(child);
            }
            parentNode->addChild(child);
            child->setParent(parentNode);
        }
    }
    return reader.ok();
}

bool Scene::readChunkConnections(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const int32_t recordCount = reader.i32();
    // A negative count runs no records and is refused by the test at the end.
    for (int32_t record = 0; record < recordCount; ++record) {
        const uint32_t curveID = reader.u32();
        const uint32_t targetID = reader.u32();
        const uint32_t code = reader.u32();
        if (!reader.ok()) {
            break;
        }
        // Identifiers that name no curve are dropped, and applyConnection's result is not checked
        // here.
        if (AnimCurve* curve = findIn(animKurves, curveID)) {
            applyConnection(*curve, targetID, code);
        }
    }
    return reader.ok() && recordCount >= 0;
}

bool Scene::readChunkAudio(const qiv::ChunkHeader&, const uint8_t*)
{
    // The body is ignored; each AUDIO chunk adds one default node.
    audios.emplace_back();
    return true;
}

uint32_t Scene::applyConnection(AnimCurve& curve, uint32_t targetID, uint32_t code)
{
    // code is passed on unread. Transforms are searched before joints, and joints before lights.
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

// Anim curves, materials and audio nodes are not searched. When an identifier is shared, the
// earlier array in this order wins.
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
    // Every curve gets its tangents before any curve is evaluated.
    for (AnimCurve& curve : animKurves) {
        curve.computeTangents();
    }
    for (AnimCurve& curve : animKurves) {
        curve.evaluate(kLinkEvaluationTime);
    }
    for (Mesh& mesh : meshes) {
        // Every material is offered to every mesh before that mesh's display list is built.
        for (Material& material : materials) {
            mesh.linkMaterial(material);
        }
        mesh.buildDisplayList();
    }
    for (SkinCluster& skin : skins) {
        // The deformed copies get the materials too, but no display list is built for them here.
        for (Material& material : materials) {
            skin.deformedMesh->linkMaterial(material);
        }
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        trace("%i - %i\n", static_cast<int>(i), static_cast<int>(meshes[i].nodeID));
    }
    // Animated joints and transforms take their curve values before their local matrices are
    // computed below.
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
    // Propagation starts only at roots, transforms before joints.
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
    // After the bind pose, each joint is posed again from its curves and then gets its skin
    // matrix.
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
    viewOffsetX = 0.0f;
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
    // The deformed meshes are destroyed right after the clusters that made them.
    deformedMeshes.clear();
    printClearStep("10\n");
    audios.clear();
    printClearStep("11\n");
    viewOffsetX = 0.0f;
    printClearStep("---------------------\n");
}

} // namespace tovnik
