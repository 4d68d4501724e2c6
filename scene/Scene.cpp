#include "scene/Scene.hpp"

#include "base/ByteReader.hpp"
#include "base/Trace.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovnik {
namespace {

constexpr size_t kCountsBufferSize = 512;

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

uint32_t Scene::load(ContentSource& content, const char* fileName)
{
    const ExtractedEntry file = content.file(fileName);
    if (!file) {
        return kLoadNotExtracted;
    }
    return loadFromMemory(file.bytes.get(), file.size, &content);
}

uint32_t Scene::loadFromMemory(const uint8_t* data, size_t size, ContentSource* textures)
{
    textures_ = textures;
    skipped_.clear();
    ByteReader header(data, size);
    if (header.u32() != qiv::kMagic || !header.ok()) {
        return kLoadWrongMagic;
    }
    if (size < qiv::kFileHeaderSize) {
        skipped_.push_back({Skipped::Why::FileHeaderCut, 0, size, {}});
    }
    // A chunk whose header or body would reach past the end of the file ends the walk.
    size_t offset = qiv::kFileHeaderSize;
    while (offset < size) {
        if (size - offset < qiv::kChunkHeaderSize) {
            skipped_.push_back({Skipped::Why::ChunkHeaderCut, offset, size - offset, {}});
            break;
        }
        const qiv::ChunkHeader chunk = readChunkHeader(data + offset);
        const size_t bodyOffset = offset + qiv::kChunkHeaderSize;
        if (chunk.size > size - bodyOffset) {
            skipped_.push_back({Skipped::Why::BodyCut, offset, size - offset, chunk});
            break;
        }
        trace("chunk id   : %i\n", static_cast<int>(chunk.id));
        trace("chunk size : %i\n", static_cast<int>(chunk.size + qiv::kChunkHeaderSize));
        Skipped::Why why = Skipped::Why::BodyRefused;
        if (!dispatchChunk(chunk, data + bodyOffset, why)) {
            skipped_.push_back({why, offset, size - offset, chunk});
        }
        offset = bodyOffset + chunk.size;
    }
    link();
    return skipped_.empty() ? kLoadOk : kLoadDamaged;
}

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
