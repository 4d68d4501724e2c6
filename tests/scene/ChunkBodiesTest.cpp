#include "scene/ChunkBodies.hpp"
#include "scene/SceneFixtures.hpp"
#include "tools/qiv/QivWriter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

namespace tovnik {
namespace {

// One body of a chunk kind: what the writer is given, what the loader gets back from its bytes,
// and how many leading bytes the loader reads (the rest it passes over).
template <typename Body>
struct BodyCase {
    const char* kind;
    Body written;
    Body read;
    size_t readBytes;
};

template <typename Body>
std::vector<uint8_t> write(const Body& body)
{
    qiv::BodyWriter writer;
    qiv::describe(writer, body);
    return writer.data;
}

template <typename Body>
Body read(const std::vector<uint8_t>& bytes, size_t size, bool& ok)
{
    qiv::BodyReader reader(bytes.data(), size);
    Body body{};
    qiv::describe(reader, body);
    ok = reader.ok();
    return body;
}

// Bodies of node chunks carry their chunk header's id and name beside the body's fields.
template <typename Body>
concept WithHeaderFields = requires(Body body)
{
    body.id + body.name.size();
};

// What the loader reads of a body: everything but the chunk header's id and name.
template <typename Body>
Body bodyOnly(Body body)
{
    if constexpr (WithHeaderFields<Body>) {
        body.id = Body{}.id;
        body.name = Body{}.name;
    }
    return body;
}

template <typename Body>
BodyCase<Body> readWhole(const char* kind, const Body& body)
{
    return {kind, body, bodyOnly(body), write(body).size()};
}

// Every chunk kind, with the every-chunk scene's nodes as bodies.
auto everyKind()
{
    const qiv::SceneDesc scene = test::everyChunkScene();
    qiv::MeshDesc twoUVSets = scene.meshes[0];
    twoUVSets.numUVSets = 2;
    twoUVSets.uvs.insert(twoUVSets.uvs.end(), {0.25f, 0.5f, 0.75f, 1.0f, -1.0f, 2.0f});
    const qiv::TextureDesc texture = scene.textures[0];
    return std::make_tuple(
        readWhole("INFO", qiv::InfoDesc{"made by the scene writer"}),
        BodyCase<qiv::TextureDesc>{"TEXTURE", texture, bodyOnly(texture), 4 + texture.fileName.size()},
        BodyCase<qiv::AudioDesc>{"AUDIO", {"g.it.wav"}, qiv::AudioDesc{}, 0}, readWhole("MATERIAL", scene.materials[0]),
        readWhole("LIGHT", scene.lights[0]), readWhole("CAMERA", scene.cameras[4]), readWhole("MESH", scene.meshes[1]),
        readWhole("MESH with two UV sets", twoUVSets), readWhole("TRANSFORM", scene.transforms[0]),
        readWhole("joint", scene.joints[1]), readWhole("ANIMKURVE", scene.curves[0]),
        readWhole("KURVEKONNECT", scene.connections), readWhole("hierarchy", scene.hierarchy),
        readWhole("SKIN", scene.skins[0]));
}

TEST(ChunkBodies, EveryKindReadsBackWhatItsDescriptionWrote)
{
    std::apply(
        [](const auto&... cases) {
            (
                [&](const auto& c) {
                    SCOPED_TRACE(c.kind);
                    const std::vector<uint8_t> bytes = write(c.written);
                    bool ok = false;
                    EXPECT_EQ(read<std::remove_cvref_t<decltype(c.written)>>(bytes, bytes.size(), ok), c.read);
                    EXPECT_TRUE(ok);
                    // Cut short inside what the loader reads, every body fails the reader.
                    for (size_t size = 0; size < c.readBytes; ++size) {
                        read<std::remove_cvref_t<decltype(c.written)>>(bytes, size, ok);
                        ASSERT_FALSE(ok) << size << " of " << bytes.size() << " bytes";
                    }
                }(cases),
                ...);
        },
        everyKind());
}

// The bytes of a body as the loader expects them, independent of the descriptions.
TEST(ChunkBodies, WritesTheStoredLayout)
{
    const std::vector<uint8_t> bytes = write(test::triangleMesh(1, "m", 0, 0, 1, 9));
    // counts and arrays: 3 positions, 1 face, 1 UV set of 6, 9 normals, 3 face-vector floats, 1 group
    ASSERT_EQ(bytes.size(), 4u + 36 + 4 + 12 + 4 + 24 + 36 + 12 + 4 + 4 + 4);
    ASSERT_EQ(bytes.size(), 144u);
    auto word = [&](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, &bytes[offset], 4);
        return value;
    };
    EXPECT_EQ(word(0), 3u);
    EXPECT_EQ(word(40), 1u);
    EXPECT_EQ(word(56), 1u) << "UV sets";
    float faceVector = 0;
    std::memcpy(&faceVector, &bytes[120], 4);
    EXPECT_TRUE(std::isnan(faceVector)) << "face vectors are written undefined";
    EXPECT_EQ(word(132), 1u) << "groups";
    EXPECT_EQ(word(136), 0u) << "the last group stores its last face";
    EXPECT_EQ(word(140), 9u) << "material";

    const std::vector<uint8_t> texture = write(qiv::TextureDesc{1, "t", "black.tga"});
    const std::string expected = std::string("\x09\0\0\0black.tga\x09\0\0\0BLACK_TGA", 26) + std::string(8, '\0');
    EXPECT_EQ(std::string(texture.begin(), texture.end()), expected);
}

// Counts a body cannot hold fail before anything is allocated for them.
TEST(ChunkBodies, CountsBeyondTheBodyFailWithoutReading)
{
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"one more than held", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = true;
        const qiv::MeshDesc mesh = read<qiv::MeshDesc>(c.bytes, c.bytes.size(), ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(mesh.positions.empty());
        std::vector<uint8_t> curveBytes(8, 0);
        curveBytes.insert(curveBytes.end(), c.bytes.begin(), c.bytes.end());
        const qiv::CurveDesc curve = read<qiv::CurveDesc>(curveBytes, curveBytes.size(), ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(curve.keys.empty());
    }
}

} // namespace
} // namespace tovnik
