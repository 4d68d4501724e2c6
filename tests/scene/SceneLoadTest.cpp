/*
 * Loads scene files written by the project's scene writer into a Scene and checks node counts, the
 * console trace, hierarchy links, curve connections and skins. It also checks how the loader
 * reports wrong magic, unknown chunks, short bodies and truncated files. The helpers counts,
 * linesAmong and chunkEnds reduce a loaded scene or the written bytes to values the tests compare.
 * Every test builds its own Scene, and most load through loadQuietly so the loader's trace stays
 * out of the test log.
 */
#include "archive/EmbeddedImages.hpp"
#include "scene/Scene.hpp"
#include "scene/SceneFixtures.hpp"
#include "support/GLTestContext.hpp"
#include "tools/qiv/QivWriter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace tovnik {
namespace {

using test::loadQuietly;

// Same order as the loader's stderr count lines: mesh, skins, animkurve, joint, transform, camera,
// light, material, texture, audio. Index 9 is therefore the audio count.
std::vector<size_t> counts(const Scene& s)
{
    return {s.meshes.size(),  s.skins.size(),  s.animKurves.size(), s.joints.size(),   s.transforms.size(),
            s.cameras.size(), s.lights.size(), s.materials.size(),  s.textures.size(), s.audios.size()};
}

// The lines of text that are exactly one of wanted, in order.
std::vector<std::string> linesAmong(const std::string& text, const std::vector<std::string>& wanted)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) {
            found.push_back(line);
        }
    }
    return found;
}

class SceneLoad : public test::GLTestContext {};

TEST_F(SceneLoad, EveryChunkTypeLoadsToItsCountsHierarchyAndTrace)
{
    Scene scene;
    std::string trace;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Writing happens inside the captures, so anything the writer prints is kept out of the log as
    // well.
    const std::vector<uint8_t> bytes = qiv::writeScene(test::everyChunkScene());
    ASSERT_EQ(scene.loadFromMemory(bytes.data(), bytes.size()), Scene::kLoadOk);
    trace = testing::internal::GetCapturedStdout();
    const std::string debugCounts = testing::internal::GetCapturedStderr();

    // Eight transforms: the light's parent, five camera parents and two mesh parents.
    EXPECT_EQ(counts(scene), (std::vector<size_t>{2, 1, 3, 2, 8, 5, 1, 1, 1, 1}));
    EXPECT_NE(debugCounts.find("mesh 2\nskins 1\nanimkurve 3\njoint 2\ntransform 8\ncamera 5\nlight 1\n"
                               "material 1\ntexture 1\naudio 1\n"),
              std::string::npos);

    // The INFO chunk comes first: its id and its size with the header.
    EXPECT_EQ(trace.rfind("chunk id   : 0\nchunk size : 612\nINFO\n", 0), 0u);
    // JOINT and the hierarchy chunk are not among these lines, so joint and hierarchy chunks add
    // nothing to the filtered trace.
    const std::vector<std::string> typeLines = {"TRANSFORM", "MESH", "LIGHT",   "CAMERA",       "ANIMKURVE", "SKIN",
                                                "MATERIAL",  "INFO", "TEXTURE", "KURVEKONNECT", "AUDIO"};
    std::vector<std::string> expected = {"INFO", "TEXTURE", "AUDIO", "MATERIAL", "LIGHT"};
    expected.insert(expected.end(), 5, "CAMERA");
    expected.insert(expected.end(), 2, "MESH");
    expected.insert(expected.end(), 8, "TRANSFORM");
    expected.insert(expected.end(), 3, "ANIMKURVE");
    expected.push_back("KURVEKONNECT");
    expected.push_back("SKIN");
    EXPECT_EQ(linesAmong(trace, typeLines), expected);
    for (const char* line :
         {"ori        : 0.000000 0.000000 0.000000\n", "410 1 (hello)\n", "\t + 400 (hello)\n", "skin numVertices 3\n",
          "delete pSkinMap\n", "push_back skin\n", "0 - 500\n", "1 - 510\n", "vertices: 3\n"}) {
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    }

    // The hierarchy: every node under its transform, the joints chained.
    Node* lightParent = scene.findNodeById(test::kLightParentID);
    EXPECT_EQ(scene.lights[0].getParent(), lightParent);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scene.cameras[i].getParent(), scene.findNodeById(test::kFirstCameraParentID + i));
    }
    EXPECT_EQ(scene.joints[1].getParent(), &scene.joints[0]);
    EXPECT_EQ(scene.meshes[0].getParent(), scene.findNodeById(test::kMeshParentID));
    EXPECT_EQ(scene.cameras[4].name, "cameraShape1");
    EXPECT_EQ(scene.cameras[4].fieldOfView, 0.950021505f) << "the chunk replaces the default 70";

    // The connections and the start pose: curves were evaluated at -2000 (their first keys).
    Transform& moved = *static_cast<Transform*>(scene.findNodeById(test::kMeshParentID));
    EXPECT_EQ(moved.curves[0], &scene.animKurves[0]);
    EXPECT_EQ(scene.lights[0].colorCurves[0], &scene.animKurves[1]);
    // The child joint's curve slot 5 receives the curve connected with kAttrRotateZ.
    EXPECT_EQ(scene.joints[1].curves[5], &scene.animKurves[2]);
    EXPECT_EQ(scene.lights[0].color[0], 1.0f);
    // world[12] is the x translation, 0 from tri_translateX's first key.
    EXPECT_EQ(moved.world[12], 0.0f);

    // The skin: the source mesh is intermediate, its copy hangs under the same parent, outside meshes.
    const SkinCluster& skin = scene.skins[0];
    EXPECT_EQ(skin.sourceMesh, &scene.meshes[1]);
    EXPECT_TRUE(scene.meshes[1].isIntermediate());
    ASSERT_NE(skin.deformedMesh, nullptr);
    EXPECT_EQ(skin.deformedMesh->getParent(), scene.meshes[1].getParent());
    // The parent holds the source mesh and, at index 1, the deformed copy added by the skin.
    EXPECT_EQ(scene.meshes[1].getParent()->numChild(), 2);
    EXPECT_EQ(scene.meshes[1].getParent()->children[1], skin.deformedMesh);
    for (const Mesh& mesh : scene.meshes) {
        EXPECT_NE(&mesh, skin.deformedMesh);
    }
    ASSERT_EQ(skin.skinMap.size(), 3u);
    EXPECT_EQ(skin.skinMap[2].influenceJoints[1], &scene.joints[1]);
    EXPECT_EQ(skin.deformedMesh->groupMaterials[0], &scene.materials[0]) << "link gives the copy its materials";
}

TEST_F(SceneLoad, HeaderOnlyFileLoadsEmptyWithTenZeroCounts)
{
    // A writer with no chunks produces only the file header.
    qiv::ChunkWriter file;
    Scene scene;
    testing::internal::CaptureStderr();
    EXPECT_EQ(scene.loadFromMemory(file.bytes().data(), file.bytes().size()), Scene::kLoadOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mesh 0\nskins 0\nanimkurve 0\njoint 0\ntransform 0\ncamera 0\nlight 0\nmaterial 0\ntexture 0\n"
              "audio 0\n");
    EXPECT_EQ(counts(scene), std::vector<size_t>(10, 0));
}

TEST_F(SceneLoad, FilesThatAreNotScenesAreRefusedUntouched)
{
    const std::vector<uint8_t> cases[] = {{}, {'A', 'Q', 'I'}, {'Q', 'I', 'V', 'A', 0, 0, 0, 0}};
    for (const auto& bytes : cases) {
        Scene scene;
        EXPECT_EQ(loadQuietly(scene, bytes), Scene::kLoadWrongMagic);
    }
    Scene scene;
    ContentSource content(dataImage());
    // A name that is not in the data image fails before any parsing and leaves every array empty.
    EXPECT_EQ(scene.load(content, "nosuchscene.qiv"), Scene::kLoadNotExtracted);
    EXPECT_EQ(counts(scene), std::vector<size_t>(10, 0));
}

// The unknown chunk is skipped by its size, silently in the trace, and reported; INFO is never read.
TEST_F(SceneLoad, UnknownChunkIsSkippedAndTheNextOneLoads)
{
    qiv::ChunkWriter file;
    file.chunk(qiv::kChunkTransform, 1, "first", qiv::encodeTransform(test::unitTransform(1, "first")));
    // The trace's chunk sizes are each body plus the same 76 bytes: 60 + 76 = 136 here and 7 + 76
    // = 83 for INFO.
    file.chunk(0x0A00A000, 2, "unknown", std::vector<uint8_t>(60, 0xFF));
    file.chunk(qiv::kChunkInfo, 0, "DEFAULTINFO", std::vector<uint8_t>(7, 0xEE));
    file.chunk(qiv::kChunkTransform, 3, "second", qiv::encodeTransform(test::unitTransform(3, "second")));
    Scene scene;
    std::string trace;
    // A single skipped chunk makes the whole load kLoadDamaged even though both transforms load.
    ASSERT_EQ(loadQuietly(scene, file.bytes(), &trace), Scene::kLoadDamaged);
    ASSERT_EQ(scene.skipped().size(), 1u);
    EXPECT_EQ(scene.skipped()[0].why, Scene::Skipped::Why::UnknownType);
    // The recorded offset is where the unknown chunk starts: just after the file header and the
    // first transform chunk.
    EXPECT_EQ(scene.skipped()[0].offset, qiv::kFileHeaderSize + qiv::kChunkHeaderSize + qiv::kTransformBodySize);
    ASSERT_EQ(scene.transforms.size(), 2u);
    EXPECT_EQ(scene.transforms[1].name, "second");
    EXPECT_NE(trace.find("chunk id   : 2\nchunk size : 136\nchunk id   : 0\nchunk size : 83\nINFO\n"),
              std::string::npos);
}

// Offsets where each chunk of a file ends, and its type.
std::vector<std::pair<size_t, uint32_t>> chunkEnds(const std::vector<uint8_t>& bytes)
{
    // Walks the bytes as well-formed chunks. Each header's type is at byte 0 and its size at byte
    // 8, and the size covers only the body, so the next header starts after the header size plus
    // that size.
    std::vector<std::pair<size_t, uint32_t>> ends;
    for (size_t offset = qiv::kFileHeaderSize; offset < bytes.size();) {
        uint32_t type;
        uint32_t size;
        std::memcpy(&type, &bytes[offset], 4);
        std::memcpy(&size, &bytes[offset + 8], 4);
        offset += qiv::kChunkHeaderSize + size;
        ends.emplace_back(offset, type);
    }
    return ends;
}

// A cut anywhere but between chunks is reported as damage; what loads is the same either way.
TEST_F(SceneLoad, TruncationAtEveryByteKeepsTheCompleteChunksOnly)
{
    qiv::SceneDesc desc;
    // Without an INFO chunk, every chunk in the file comes from the description below.
    desc.writeInfo = false;
    desc.textures.push_back({1, "t", "a.tga"});
    desc.transforms = {test::unitTransform(2, "a"), test::unitTransform(3, "b")};
    // Material 9 is not described, so the mesh loads with an unresolved material.
    desc.meshes.push_back(test::triangleMesh(4, "m", 0, 0, 1, 9));
    desc.curves.push_back({5, "c", 2, 2, {{0, 0, 4, 4}, {10, 1, 4, 4}}});
    desc.connect(5, 2, qiv::kAttrTranslateY);
    desc.addChild(2, 3);
    desc.addChild(3, 4);
    const std::vector<uint8_t> bytes = qiv::writeScene(desc);
    const auto ends = chunkEnds(bytes);

    // Every prefix from 0 bytes to the whole file is loaded.
    for (size_t length = 0; length <= bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        Scene scene;
        const uint32_t result = loadQuietly(scene, cut);
        // A cut exactly at the end of the file header or of a complete chunk counts as a clean
        // file.
        bool betweenChunks = length == qiv::kFileHeaderSize;
        for (const auto& [end, type] : ends) {
            betweenChunks = betweenChunks || end == length;
        }
        // Fewer than four bytes are refused as wrong magic. From four bytes on, a cut is damage
        // unless it falls between chunks.
        ASSERT_EQ(result, length < 4      ? Scene::kLoadWrongMagic
                          : betweenChunks ? Scene::kLoadOk
                                          : Scene::kLoadDamaged)
            << length;
        EXPECT_EQ(scene.skipped().size(), result == Scene::kLoadDamaged ? 1u : 0u) << length;
        size_t transforms = 0;
        size_t meshes = 0;
        bool hierarchy = false;
        // The expected counts come only from chunks that end at or before the cut.
        for (const auto& [end, type] : ends) {
            if (end <= length) {
                transforms += type == qiv::kChunkTransform;
                meshes += type == qiv::kChunkMesh;
                hierarchy = hierarchy || type == qiv::kChunkHierarchy;
            }
        }
        ASSERT_EQ(scene.transforms.size(), transforms) << length;
        ASSERT_EQ(scene.meshes.size(), meshes) << length;
        // The second transform can only be checked when both exist. It has a parent exactly when
        // the hierarchy chunk was complete.
        if (transforms == 2) {
            EXPECT_EQ(scene.transforms[1].getParent() != nullptr, hierarchy) << length;
        }
        // update must run on any partly loaded scene, for example one with a curve but no
        // connection.
        scene.update(1.0f);
    }
}

// The loader reports the chunk it skipped and loads the rest.
TEST_F(SceneLoad, BodyShorterThanItsCountsMakesNoNode)
{
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> body;
    };
    // Drops bytes from the end of a body whose counts still claim the full length.
    auto cut = [](std::vector<uint8_t> body, size_t bytes) {
        body.resize(body.size() - bytes);
        return body;
    };
    qiv::CurveDesc curve{7, "c", 0, 0, {{0, 0, 2, 2}, {1, 1, 2, 2}, {2, 0, 2, 2}}};
    qiv::CurveDesc empty{7, "c", 0, 0, {}};
    std::vector<uint8_t> negativeKeys = qiv::encodeCurve(empty);
    negativeKeys[8] = 0xFF;
    negativeKeys[11] = 0xFF;
    const Case cases[] = {
        {"transform", qiv::kChunkTransform, cut(qiv::encodeTransform(test::unitTransform(7, "t")), 1)},
        {"joint", qiv::kChunkJoint, cut(qiv::encodeJoint({7, "j"}), 4)},
        {"light", qiv::kChunkLight, cut(qiv::encodeLight({7}), 1)},
        {"camera", qiv::kChunkCamera, {}},
        {"curve with a key missing", qiv::kChunkAnimCurve, cut(qiv::encodeCurve(curve), 16)},
        {"curve without keys", qiv::kChunkAnimCurve, qiv::encodeCurve(empty)},
        {"curve with a negative key count", qiv::kChunkAnimCurve, negativeKeys},
    };
    for (const Case& c : cases) {
        qiv::ChunkWriter file;
        file.chunk(c.type, 7, "short", c.body);
        // An empty audio chunk follows the refused chunk, showing that loading continues after a
        // skipped chunk.
        file.chunk(qiv::kChunkAudio, 0, "", {});
        Scene scene;
        ASSERT_EQ(loadQuietly(scene, file.bytes()), Scene::kLoadDamaged) << c.what;
        std::vector<size_t> onlyTheAudio(10, 0);
        onlyTheAudio[9] = 1;
        EXPECT_EQ(counts(scene), onlyTheAudio) << c.what;
        ASSERT_EQ(scene.skipped().size(), 1u) << c.what;
        EXPECT_EQ(scene.skipped()[0].why, Scene::Skipped::Why::BodyRefused) << c.what;
        // The refused chunk is the first in the file, right after the header.
        EXPECT_EQ(scene.skipped()[0].offset, qiv::kFileHeaderSize) << c.what;
        EXPECT_EQ(scene.skipped()[0].header.type, c.type) << c.what;
    }
}

TEST_F(SceneLoad, LookupsTakeTheFirstMatchInMeshJointTransformLightCameraTextureOrder)
{
    constexpr uint32_t kShared = 42;
    // Types in lookup order; file order is the reverse, so the lookup order cannot come from it.
    const uint32_t order[] = {qiv::kNodeTypeMesh,  qiv::kNodeTypeJoint,  qiv::kNodeTypeTransform,
                              qiv::kNodeTypeLight, qiv::kNodeTypeCamera, qiv::kNodeTypeTexture};
    for (size_t first = 0; first < std::size(order); ++first) {
        qiv::ChunkWriter file;
        // Counts down from the last type to `first`. For first = 2, texture, camera, light and
        // transform are written in that order, and the transform must be found.
        for (size_t i = std::size(order); i-- > first;) {
            switch (order[i]) {
            case qiv::kNodeTypeTexture:
                file.chunk(qiv::kChunkTexture, kShared, "x", qiv::encodeTexture({kShared, "x", "x.tga"}));
                break;
            case qiv::kNodeTypeCamera: file.chunk(qiv::kChunkCamera, kShared, "x", qiv::encodeCamera({kShared})); break;
            case qiv::kNodeTypeLight: file.chunk(qiv::kChunkLight, kShared, "x", qiv::encodeLight({kShared})); break;
            case qiv::kNodeTypeTransform:
                file.chunk(qiv::kChunkTransform, kShared, "x", qiv::encodeTransform(test::unitTransform(kShared, "x")));
                break;
            case qiv::kNodeTypeJoint:
                file.chunk(qiv::kChunkJoint, kShared, "x", qiv::encodeJoint({kShared, "x"}));
                break;
            case qiv::kNodeTypeMesh:
                file.chunk(qiv::kChunkMesh, kShared, "x",
                           qiv::encodeMesh(test::triangleMesh(kShared, "x", 0, 0, 1, 0)));
                break;
            }
        }
        Scene scene;
        ASSERT_EQ(loadQuietly(scene, file.bytes()), Scene::kLoadOk);
        ASSERT_NE(scene.findNodeById(kShared), nullptr);
        EXPECT_EQ(scene.findNodeById(kShared)->nodeType, order[first]) << first;
    }

    // Within one array the earlier chunk wins, for lookups and for connections alike.
    qiv::SceneDesc desc;
    desc.writeInfo = false;
    // Two transforms share one identifier; lookups must return the earlier one.
    desc.transforms = {test::unitTransform(kShared, "earlier"), test::unitTransform(kShared, "later")};
    desc.lights.push_back({43});
    desc.joints.push_back({43, "joint"});
    // Both curves have identifier 7, and the connections must go to the first.
    desc.curves = {{7, "first", 0, 0, {{0, 1, 2, 2}}}, {7, "second", 0, 0, {{0, 2, 2, 2}}}};
    desc.connect(7, kShared, qiv::kAttrTranslateX);
    // Identifier 43 is both a light and a joint. The joint wins, so the translate.y connection
    // lands in the joint's curve slot 1.
    desc.connect(7, 43, qiv::kAttrTranslateY);
    const std::vector<uint8_t> bytes = qiv::writeScene(desc);
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, bytes), Scene::kLoadOk);
    EXPECT_EQ(scene.findNodeById(kShared)->name, "earlier");
    EXPECT_EQ(scene.transforms[0].curves[0], &scene.animKurves[0]);
    EXPECT_EQ(scene.transforms[1].curves[0], nullptr);
    EXPECT_EQ(scene.joints[0].curves[1], &scene.animKurves[0]) << "joints before lights";
    // The colour attribute resolves identifier 43 to the joint. The test expects 0 and the light's
    // colour slot left empty.
    EXPECT_EQ(scene.applyConnection(scene.animKurves[1], 43, qiv::kAttrColorRed), 0u);
    EXPECT_EQ(scene.lights[0].colorCurves[0], nullptr) << "the joint took the connection, refusing the code";
    // An identifier that names no node returns kTargetNotFound.
    EXPECT_EQ(scene.applyConnection(scene.animKurves[1], 999, qiv::kAttrTranslateX), Scene::kTargetNotFound);
}

TEST_F(SceneLoad, HierarchyConnectsNoCycleNoStrangerAndOneParentAtATime)
{
    qiv::SceneDesc desc;
    desc.writeInfo = false;
    desc.textures.push_back({9, "tex", "a.tga"});
    for (uint32_t id = 1; id <= 4; ++id) {
        desc.transforms.push_back(test::unitTransform(id, "t" + std::to_string(id), {1, 0, 0}));
    }
    desc.hierarchy = {
        {1, {2}},     // 1 -> 2
        {2, {3, 2}},  // 2 -> 3; 2 as its own child is refused
        {3, {1}},     // would close the cycle 1 -> 2 -> 3 -> 1: refused
        {9, {4}},     // a texture parents nothing
        {4, {9, 77}}, // nor is it a child; 77 names nothing
        {4, {3}},     // 3 moves from 2 to 4
        {2, {4, 4}},  // 4 under 2, listed twice: one link
    };
    const std::vector<uint8_t> bytes = qiv::writeScene(desc);
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, bytes), Scene::kLoadOk);
    DagNode& t1 = scene.transforms[0];
    DagNode& t2 = scene.transforms[1];
    DagNode& t3 = scene.transforms[2];
    DagNode& t4 = scene.transforms[3];
    // The entries leave the chain t1 → t2 → t4 → t3, and each node has exactly one entry in its
    // parent's children.
    EXPECT_EQ(t1.getParent(), nullptr);
    EXPECT_EQ(t2.getParent(), &t1);
    EXPECT_EQ(t3.getParent(), &t4);
    EXPECT_EQ(t4.getParent(), &t2);
    EXPECT_EQ(t1.children, std::vector<DagNode*>{&t2});
    EXPECT_EQ(t2.children, std::vector<DagNode*>{&t4});
    EXPECT_EQ(t4.children, std::vector<DagNode*>{&t3});

    // Each transform translates x by 1, and t3 sits fourth in the chain, so its world x is 4.
    scene.update(1.0f);
    EXPECT_EQ(scene.transforms[2].world[12], 4.0f);
}

TEST_F(SceneLoad, DeepHierarchiesLoadUpdateAndDrawWithoutExhaustingTheStack)
{
    // Twenty thousand transforms, each the child of the one before. Update and draw must still
    // finish.
    constexpr uint32_t kDepth = 20000;
    qiv::SceneDesc desc;
    desc.writeInfo = false;
    for (uint32_t id = 1; id <= kDepth; ++id) {
        desc.transforms.push_back(test::unitTransform(id, "t"));
        if (id > 1) {
            desc.addChild(id - 1, id);
        }
    }
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
    scene.update(1.0f);
    scene.draw();
    // The link just below kMaxDepth must still be in place after loading.
    EXPECT_EQ(scene.transforms[DagNode::kMaxDepth].getParent(), &scene.transforms[DagNode::kMaxDepth - 1]);
}

TEST_F(SceneLoad, ClearEmptiesEveryArrayWithNumberedTraceLines)
{
    Scene scene;
    ASSERT_EQ(loadQuietly(scene, qiv::writeScene(test::everyChunkScene())), Scene::kLoadOk);
    testing::internal::CaptureStdout();
    scene.clear();
    // clear prints the numbers 1 to 11 on separate lines, then a rule line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n---------------------\n");
    EXPECT_EQ(counts(scene), std::vector<size_t>(10, 0));
    // Besides the ten counted arrays, clear empties deformedMeshes and resets speed to 0.
    EXPECT_TRUE(scene.deformedMeshes.empty());
    EXPECT_EQ(scene.speed, 0.0f);
}

} // namespace
} // namespace tovnik
