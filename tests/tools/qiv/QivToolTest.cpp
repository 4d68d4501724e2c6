/*
 * Tests the scene-file writer and the inspector's loading, summary and evaluation printers. Each
 * test builds a scene description and encodes it with the writer. Some then check byte sizes and
 * fields directly. Others load the bytes into a Scene and compare the text that printSummary or
 * printEvaluation writes into the memory stream gathered by printed. The QivTool tests run under
 * the GL test context.
 */
#include "archive/EmbeddedImages.hpp"
#include "base/WholeFile.hpp"
#include "scene/Scene.hpp"
#include "scene/SceneFixtures.hpp"
#include "support/GLTestContext.hpp"
#include "support/TempFolder.hpp"
#include "tools/qiv/QivInspect.hpp"
#include "tools/qiv/QivWriter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tovnik {
namespace {

// What print writes to a FILE*, as a string.
template <typename Print>
std::string printed(Print print)
{
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream fills a growing malloc'd buffer whose pointer and size are settled only by
    // fclose. That is why the string is built after closing and the buffer is released with free.
    std::FILE* out = open_memstream(&buffer, &size);
    print(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(QivWriter, StoresGroupEndsAndIdentifiersAsTheLoaderReadsThem)
{
    qiv::MeshDesc cube;
    for (int g = 0; g < 6; ++g) {
        // Six groups of two faces each.
        cube.addGroup(2, static_cast<uint32_t>(g));
    }
    // As the expectations show, each end is the running face total except the last group's, which
    // is one less: 12 faces end at 11, and a single group of 5 ends at 4.
    EXPECT_EQ(cube.groupEnds, (std::vector<int32_t>{2, 4, 6, 8, 10, 11}));
    qiv::MeshDesc single;
    single.addGroup(5, 1);
    EXPECT_EQ(single.groupEnds, std::vector<int32_t>{4});

    EXPECT_EQ(qiv::fileIdentifier("black.tga"), "BLACK_TGA");
    // The audio body grows with the file name: three more characters add six bytes.
    EXPECT_EQ(qiv::encodeAudio({"g.it.wav"}).size(), 28u);
    EXPECT_EQ(qiv::encodeAudio({"g.wav"}).size(), 22u);
    EXPECT_EQ(qiv::encodeInfo("x").size(), 536u);

    // A name of 63 characters and its NUL fill the 64-byte field; a longer one is cut.
    qiv::ChunkWriter file;
    // An audio chunk with an empty body, so the file is its header plus one chunk header.
    file.chunk(qiv::kChunkAudio, 0, std::string(70, 'n'), {});
    ASSERT_EQ(file.bytes().size(), qiv::kFileHeaderSize + qiv::kChunkHeaderSize);
    // The name field starts 12 bytes into the chunk header; byte 62 still holds 'n' and byte 63
    // the NUL, so 63 of the 70 characters are kept.
    EXPECT_EQ(file.bytes()[qiv::kFileHeaderSize + 12 + 62], 'n');
    EXPECT_EQ(file.bytes()[qiv::kFileHeaderSize + 12 + 63], 0);
}

class QivTool : public test::GLTestContext {};

TEST_F(QivTool, DumpShowsCountsHierarchyKeysAndConnections)
{
    const test::TempFolder dir;
    const auto path = dir / "dump.qiv";
    std::string reason;
    ASSERT_TRUE(writeWholeFile(path, qiv::writeScene(test::everyChunkScene()), reason)) << reason;
    ContentSource content(dataImage());
    Scene scene;
    // Both streams are captured and thrown away so the loader's own report stays out of the test
    // log.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const uint32_t result = qiv::loadSceneArgument(scene, content, path.string());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, Scene::kLoadOk);
    const std::string text = printed([&](std::FILE* out) { qiv::printSummary(scene, out); });
    for (const char* line :
         {"counts: mesh 2 skins 1 animkurve 3 joint 2 transform 8 camera 5 light 1 material 1 "
          "texture 1 audio 1\n",
          "  transform 501 \"tri\"\n    mesh 500 \"triShape\"\n", "  joint 600 \"joint1\"\n    joint 601 \"joint2\"\n",
          "  curve 1 701 \"light_colorR\" pre 0 post 0 keys 2\n    key 0 1 in 2 out 2\n"
          "    key 30 0 in 2 out 2\n    -> light 300 \"pointLightShape1\" color.r\n",
          "    -> transform 501 \"tri\" translate.x\n", "    -> joint 601 \"joint2\" rotate.z\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
    // A path that does not exist returns kLoadNotExtracted.
    EXPECT_EQ(qiv::loadSceneArgument(scene, content, "/nonexistent/scene.qiv"), Scene::kLoadNotExtracted);
}

TEST_F(QivTool, EvalPrintsCurveValuesAndWorldMatricesAtEachTime)
{
    qiv::SceneDesc desc;
    desc.transforms = {test::unitTransform(1, "parent", {0, 1, 0}), test::unitTransform(2, "child")};
    desc.addChild(1, 2);
    // Keys at times 0, 10 and 30 hold 0, 1.5 and 3. Held as steps, the curve gives 1.5 at time 15
    // and 3 at time 45, past the last key.
    desc.curves.push_back({3, "x", 0, 0, {{0, 0, 1, 1}, {10, 1.5f, 1, 1}, {30, 3, 1, 1}}}); // steps
    desc.connect(3, 2, qiv::kAttrTranslateX);
    Scene scene;
    ASSERT_EQ(test::loadQuietly(scene, qiv::writeScene(desc)), Scene::kLoadOk);
    const std::string text = printed([&](std::FILE* out) { qiv::printEvaluation(scene, {15.0f, 45.0f}, out); });
    // Each transform line gives the index, the ID and the 16 world-matrix numbers. The child's
    // last row adds the curve's x to the parent's translation 0, 1, 0, giving 1.5 1 0 1 at time 15
    // and 3 1 0 1 at time 45.
    EXPECT_EQ(text, "curve 0 3 1.5\n"
                    "transform 0 1 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1\n"
                    "transform 1 2 1 0 0 0 0 1 0 0 0 0 1 0 1.5 1 0 1\n"
                    "curve 0 3 3\n"
                    "transform 0 1 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1\n"
                    "transform 1 2 1 0 0 0 0 1 0 0 0 0 1 0 3 1 0 1\n");
    // Evaluation leaves scene.time at the last time it was given.
    EXPECT_EQ(scene.time, 45.0f);
}

} // namespace
} // namespace tovnik
