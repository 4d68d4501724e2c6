/*
 * Parses a small scene description into a SceneModel, emits it as a chunked qiv file, and checks
 * the result from three sides. A chunk walker written here checks the order, sizes and identifiers
 * of the chunks. The show's Scene loader, running under a GL context, reads the same bytes back
 * and plays their curves. Broken or oversized sources must be refused with a message that starts
 * with the file name and the faulty line.
 */
#include "scene/ChunkFormat.hpp"
#include "scene/Scene.hpp"
#include "support/GLTestContext.hpp"
#include "tools/scenes/QivEmitter.hpp"
#include "tools/scenes/SceneSource.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tovnik::scenebuild {
namespace {

// One chunk as found in the file: its type, id and declared body size from the header, the name
// field, and the file offset where the body begins.
struct ChunkView {
    uint32_t type;
    uint32_t id;
    uint32_t size;
    std::string name;
    size_t body;
};

// Little-endian read; each byte is widened before shifting so the top byte cannot overflow a
// signed int.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Walks the chunks independently of the loader; fails the test on a chunk that overruns the file.
std::vector<ChunkView> chunksOf(const std::vector<uint8_t>& file)
{
    std::vector<ChunkView> chunks;
    EXPECT_GE(file.size(), qiv::kFileHeaderSize);
    EXPECT_EQ(u32At(file, 0), qiv::kMagic);
    size_t at = qiv::kFileHeaderSize;
    // The loop runs while a whole chunk header still fits. A body that overruns the file pushes at
    // past the end, which ends the loop and fails the check after it.
    while (at + qiv::kChunkHeaderSize <= file.size()) {
        // Type, id and size are the header's first three 32-bit words, and the body starts right
        // after the full header.
        ChunkView c{u32At(file, at), u32At(file, at + 4), u32At(file, at + 8), {}, at + qiv::kChunkHeaderSize};
        const char* name = reinterpret_cast<const char*>(file.data() + at + 12);
        // The name is read up to its first NUL or the field's full width, so a name that fills the
        // field needs no terminator.
        c.name.assign(name, strnlen(name, qiv::kNameFieldSize));
        chunks.push_back(c);
        at = c.body + c.size;
    }
    EXPECT_EQ(at, file.size()) << "chunks must end exactly at the end of the file";
    return chunks;
}

// The trailing backslash continues the show statement onto the next line, giving child the two
// windows 2-3 and 5-6 seconds.
constexpr const char* kSmallScene = R"(# a small scene
info test scene
audio g.it.wav
texture tex black.tga
material mat tex
transform lamp t 1 2 3
light pointLightShape1 lamp
transform cam t 0 0 10
camera cameraShape1 cam
transform spin r 0 90 0
transform child parent spin
mesh cubeShape child mat box 1 1 1
curve spin.ry linear 0=0 10=360
show child 2-3 \
    5-6
)";

// A parse failure is recorded against the test, but the model is still emitted, so the checks that
// follow also run.
std::vector<uint8_t> build(const std::string& source)
{
    SceneModel model;
    std::string error;
    EXPECT_TRUE(parseSceneSource(source, "small.scene", model, error)) << error;
    return emitQiv(model);
}

TEST(SceneBuild, SmallSourceGivesTheShowsChunkLayout)
{
    const std::vector<ChunkView> chunks = chunksOf(build(kSmallScene));
    std::vector<uint32_t> types;
    for (const ChunkView& c : chunks) {
        types.push_back(c.type);
    }
    const uint32_t T = qiv::kChunkTransform;
    const uint32_t C = qiv::kChunkCamera;
    // Info, texture, audio, material and light come first. Then come the four built-in view
    // cameras and the source's camera, the one mesh, and eight transforms: the four the source
    // declares plus one per built-in camera, matching the loader test's count. Two curves follow,
    // and the connection and hierarchy chunks come last.
    const std::vector<uint32_t> expected{qiv::kChunkInfo,
                                         qiv::kChunkTexture,
                                         qiv::kChunkAudio,
                                         qiv::kChunkMaterial,
                                         qiv::kChunkLight,
                                         C,
                                         C,
                                         C,
                                         C,
                                         C,
                                         qiv::kChunkMesh,
                                         T,
                                         T,
                                         T,
                                         T,
                                         T,
                                         T,
                                         T,
                                         T,
                                         qiv::kChunkAnimCurve,
                                         qiv::kChunkAnimCurve,
                                         qiv::kChunkConnections,
                                         qiv::kChunkHierarchy};
    ASSERT_EQ(types, expected);
    EXPECT_EQ(chunks.front().name, "DEFAULTINFO");
    EXPECT_EQ(chunks.front().size, qiv::kInfoBodySize);
    EXPECT_EQ(chunks.back().name, "DEFAULTHIERARCHY");
    // Chunks 5 to 9 are the cameras, with the four built-in views in a fixed order before the
    // source's own camera.
    const char* cameras[] = {"perspShape", "topShape", "frontShape", "sideShape", "cameraShape1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(chunks[5 + i].name, cameras[i]);
    }
    // A box: 24 corners, 12 triangles, one uv set, one group.
    const size_t v = 24;
    const size_t f = 12;
    // With v = 24 and f = 12 the mesh body comes to 1,320 bytes.
    EXPECT_EQ(chunks[10].size, 4 + 12 * v + 4 + 12 * f + 4 + 24 * f + 36 * f + 12 * f + 4 + 8);
    // The AUDIO body names the sound file behind one zero word.
    EXPECT_EQ(chunks[2].size, 28u);
    // Every node identifier is distinct.
    std::vector<uint32_t> ids;
    for (const ChunkView& c : chunks) {
        // Chunks with id 0 carry no node and are left out of the comparison.
        if (c.id != 0) {
            ids.push_back(c.id);
        }
    }
    std::sort(ids.begin(), ids.end());
    // Sorting puts equal ids side by side, so adjacent_find returning end means there are no
    // duplicates.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// Building the same source twice must give identical bytes, so the emitted file depends only on
// the source.
TEST(SceneBuild, SameSourceGivesTheSameBytes) { EXPECT_EQ(build(kSmallScene), build(kSmallScene)); }

// Supplies the GL context that the loader runs under; the byte-level tests above need none.
class SceneBuildLoad : public test::GLTestContext {};

TEST_F(SceneBuildLoad, TheShowsLoaderReadsWhatTheSourceSays)
{
    const std::vector<uint8_t> file = build(kSmallScene);
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(file.data(), file.size()), Scene::kLoadOk);
    ASSERT_EQ(scene.cameras.size(), 5u);
    // Index 4 is the source's camera, which comes after the four built-in views.
    EXPECT_EQ(scene.cameras[4].name, "cameraShape1");
    ASSERT_NE(scene.cameras[4].getParent(), nullptr);
    EXPECT_EQ(scene.cameras[4].getParent()->name, "cam");
    ASSERT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.lights[0].getParent()->name, "lamp");
    EXPECT_EQ(scene.audios.size(), 1u);
    ASSERT_EQ(scene.transforms.size(), 8u);
    ASSERT_EQ(scene.animKurves.size(), 2u);

    Transform* spin = nullptr;
    Transform* child = nullptr;
    for (Transform& t : scene.transforms) {
        // Each scan keeps the last transform with that name and stays null if none matches, which
        // the asserts below catch.
        spin = t.name == "spin" ? &t : spin;
        child = t.name == "child" ? &t : child;
    }
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getParent(), spin);

    // Degrees become radians and seconds become 30 scene units: 360 degrees over 10 s.
    struct Moment {
        float seconds;
        float rotateY;
        bool childVisible;
    };
    // The curve goes linearly from 0 to 360 degrees over 10 s, so at 2.5 s spin has turned a
    // quarter, 0.25 * 2π ≈ 1.571 radians. The child is visible only within 2-3 s and 5-6 s, so it
    // is hidden at 1.99, 3.5 and 7 s.
    const Moment moments[] = {
        {0.0f, 0.0f, false},
        {1.99f, 0.199f * 2 * std::numbers::pi_v<float>, false},
        {2.5f, 0.25f * 2 * std::numbers::pi_v<float>, true},
        {3.5f, 0.35f * 2 * std::numbers::pi_v<float>, false},
        {5.5f, 0.55f * 2 * std::numbers::pi_v<float>, true},
        {7.0f, 0.7f * 2 * std::numbers::pi_v<float>, false},
    };
    for (const Moment& m : moments) {
        // Setting the time directly and then updating with an argument of 0 evaluates the curves
        // at exactly that moment.
        scene.time = m.seconds * kUnitsPerSecond;
        scene.update(0.0f);
        EXPECT_NEAR(spin->rotate.y, m.rotateY, 1e-3f) << m.seconds;
        EXPECT_EQ(child->isVisible(), m.childVisible) << m.seconds;
    }
}

TEST(SceneBuild, BrokenSourcesAreRefusedWithTheirLine)
{
    struct Case {
        const char* source;
        const char* message; // "small.scene:LINE: ..." starts with this
    };
    // The number after the file name is the faulty source line, counting from 1. 'top' is refused
    // as declared twice although the source names it only once, so it clashes with a name the
    // builder declares on its own.
    const Case cases[] = {
        {"transform a\nfrobnicate a\ncamera c a\n", "small.scene:2: unknown statement 'frobnicate'"},
        {"transform a t 1 x 3\ncamera c a\n", "small.scene:1: 'x' is not a number"},
        {"transform a t 1 2\ncamera c a\n", "small.scene:1: 'transform' needs 3 numbers"},
        {"transform a parent nobody\ncamera c a\n", "small.scene:1: parent must name a transform"},
        {"transform a\ntransform a\ncamera c a\n", "small.scene:2: 'a' is declared twice"},
        {"transform top\ncamera c top\n", "small.scene:1: 'top' is declared twice"},
        {"transform a\ncamera c a\nmesh m a nomat quad 1 1\n", "small.scene:3: unknown material 'nomat'"},
        {"texture t x.tga\nmaterial m t\ntransform a\ncamera c a\nmesh q a m cone 1 1\n",
         "small.scene:5: unknown shape 'cone'"},
        {"transform a\ncamera c a\ncurve a.ry linear 0=0 2=1 1=3\n", "small.scene:3: key times must increase"},
        {"transform a\ncamera c a\ncurve a.wobble linear 0=0\n", "small.scene:3: unknown attribute 'wobble'"},
        {"transform a\ncamera c a\ncurve a.red linear 0=0\n", "small.scene:3: 'red' needs a light"},
        {"transform a\ncamera c a\nshow a 5-6 \\\n  4-5\n", "small.scene:3: windows must be in order"},
        {"transform a\ncamera c a\ncurve a.tx step 0=0\ncurve a.tx step 0=1\n", "small.scene:4: 'a.tx' already"},
        {"transform a\ncamera c a\nlight l1 a\nlight l2 a\nlight l3 a\nlight l4 a\nlight l5 a\nlight l6 a\n"
         "light l7 a\nlight l8 a\nlight l9 a\n",
         "small.scene:11: a scene has at most 8 lights"},
        {"transform a\ncamera c a\ncurve a.tx linear 1e9=0\n", "small.scene:3: time '1e9' is out of range"},
        {"transform a\n", "small.scene:1: the scene has no show camera"},
    };
    for (const Case& c : cases) {
        SceneModel model;
        std::string error;
        EXPECT_FALSE(parseSceneSource(c.source, "small.scene", model, error)) << c.source;
        // rfind with position 0 can only match at the start, so this checks that the error begins
        // with the expected text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
    }
}

TEST(SceneBuild, LimitsOfTheShowsFilesAreEnforced)
{
    std::string source = "transform a\ncamera c a\n";
    // Together with a, this puts 65 transforms in the source, past the limit that the message
    // names.
    for (int i = 0; i < 64; ++i) {
        source += "transform t" + std::to_string(i) + "\n";
    }
    SceneModel model;
    std::string error;
    EXPECT_FALSE(parseSceneSource(source, "big.scene", model, error));
    EXPECT_NE(error.find("more than 63 transforms"), std::string::npos) << error;
}

} // namespace
} // namespace tovnik::scenebuild
