// The layer's state machine on a back end that only records what it is asked to do.
#include "gl/web/Context.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gmock/gmock.h>

#include <map>
#include <vector>

namespace tovnik {
namespace {

using gl1::DrawCall;
using gl1::Vertex;
using testing::ElementsAre;

struct RecordedDraw {
    gl1::ShaderKey key;
    gl1::Primitive primitive;
    std::vector<Vertex> vertices; // streamed ones
    uint32_t buffer;
    int first;
    int count;
    uint8_t sharedAttributes;
    Vertex shared;
    gl1::Uniforms uniforms;
};

class RecordingBackend final : public gl1::Backend {
public:
    uint32_t createTexture() override { return ++lastTexture; }
    void deleteTexture(uint32_t) override {}
    void uploadTexture(uint32_t texture, int width, int height, uint32_t format, const void* pixels,
                       int alignment) override
    {
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        const int components = format == GL_LUMINANCE ? 1 : format == GL_RGB ? 3 : 4;
        uploads[texture] = {format, alignment, std::vector<uint8_t>(bytes, bytes + width * height * components)};
    }
    void setTextureParameter(uint32_t texture, uint32_t name, int value) override { parameters[texture][name] = value; }
    uint32_t createBuffer(const Vertex* vertices, size_t count) override
    {
        buffers.emplace_back(vertices, vertices + count);
        return static_cast<uint32_t>(buffers.size());
    }
    void deleteBuffer(uint32_t) override {}
    void draw(const DrawCall& call) override
    {
        RecordedDraw draw{call.key,   call.primitive,        {},          call.buffer,   call.first,
                          call.count, call.sharedAttributes, call.shared, *call.uniforms};
        if (call.vertices != nullptr) {
            draw.vertices.assign(call.vertices, call.vertices + call.count);
        }
        draws.push_back(draw);
    }
    void clear(const gl1::RasterState& raster, uint32_t) override { clears.push_back(raster); }
    void readPixels(int, int, int width, int height, uint8_t* rgba) override
    {
        for (int i = 0; i < width * height * 4; ++i) {
            rgba[i] = static_cast<uint8_t>(i);
        }
    }
    void finish() override {}

    struct Upload {
        uint32_t format;
        int alignment;
        std::vector<uint8_t> bytes;
    };
    uint32_t lastTexture = 0;
    std::map<uint32_t, Upload> uploads;
    std::map<uint32_t, std::map<uint32_t, int>> parameters;
    std::vector<std::vector<Vertex>> buffers;
    std::vector<RecordedDraw> draws;
    std::vector<gl1::RasterState> clears;
};

class ContextTest : public testing::Test {
protected:
    void triangle(float z)
    {
        gl.begin(GL_TRIANGLES);
        gl.vertex(0, 0, z);
        gl.vertex(1, 0, z);
        gl.vertex(0, 1, z);
        gl.end();
    }

    RecordingBackend backend;
    gl1::Context gl{backend};
};

TEST_F(ContextTest, PrimitivesUnderOneStateBecomeOneDrawAndAStateChangeEndsIt)
{
    gl.colour(1, 0, 0, 1);
    triangle(0);
    gl.colour(0, 1, 0, 1); // a current attribute is no state change
    triangle(1);
    EXPECT_TRUE(backend.draws.empty()) << "nothing is drawn before it has to be";
    gl.enable(GL_BLEND);
    triangle(2);
    gl.finish();

    ASSERT_EQ(backend.draws.size(), 2u);
    EXPECT_EQ(backend.draws[0].count, 6);
    EXPECT_FALSE(backend.draws[0].key.lighting);
    EXPECT_EQ(backend.draws[0].vertices[0].colour[0], 1.0f);
    EXPECT_EQ(backend.draws[0].vertices[3].colour[1], 1.0f);
    EXPECT_EQ(backend.draws[1].count, 3);
    EXPECT_EQ(backend.draws[1].vertices[0].position[2], 2.0f);
}

TEST_F(ContextTest, AttributesSetBeforeBeginReachEveryVertex)
{
    gl.normal(0, 0, -1);
    gl.colour(0.25f, 0.5f, 0.75f, 1);
    gl.texCoord(1, 3, 4);
    triangle(0);
    gl.flush();
    ASSERT_EQ(backend.draws.size(), 1u);
    for (const Vertex& v : backend.draws[0].vertices) {
        EXPECT_THAT(v.normal, ElementsAre(0, 0, -1));
        EXPECT_THAT(v.colour, ElementsAre(0.25f, 0.5f, 0.75f, 1));
        EXPECT_THAT(v.texCoord[1], ElementsAre(3, 4));
    }
}

TEST_F(ContextTest, DisplayListUploadsOnceAndRunsItsStateCallsOnlyWhenCalled)
{
    const uint32_t list = gl.genLists(1);
    gl.newList(list, GL_COMPILE);
    gl.enable(GL_LIGHTING);
    gl.begin(GL_TRIANGLES);
    gl.vertex(0, 0, 0); // before any normal: takes the current normal when the list runs
    gl.normal(0, 1, 0);
    gl.vertex(1, 0, 0);
    gl.vertex(0, 1, 0);
    gl.end();
    gl.normal(1, 0, 0);
    gl.begin(GL_TRIANGLES);
    gl.vertex(0, 0, 0);
    gl.vertex(1, 0, 0);
    gl.vertex(0, 1, 0);
    gl.end();
    gl.endList();

    EXPECT_FALSE(gl.isEnabled(GL_LIGHTING));
    EXPECT_TRUE(backend.draws.empty());
    ASSERT_EQ(backend.buffers.size(), 1u);
    EXPECT_EQ(backend.buffers[0].size(), 6u);

    gl.colour(0.5f, 0.5f, 0.5f, 1);
    gl.normal(0, 0, 7);
    gl.callList(list);
    gl.callList(list);
    EXPECT_TRUE(gl.isEnabled(GL_LIGHTING));
    EXPECT_THAT(gl.current().normal, ElementsAre(1, 0, 0)) << "the list leaves its last normal current";
    ASSERT_EQ(backend.buffers.size(), 1u) << "calling a list uploads nothing";

    ASSERT_EQ(backend.draws.size(), 4u);
    // First draw: its first vertex had no normal of its own, so it is filled in and streamed.
    const RecordedDraw& mixed = backend.draws[0];
    ASSERT_EQ(mixed.vertices.size(), 3u);
    EXPECT_THAT(mixed.vertices[0].normal, ElementsAre(0, 0, 7));
    EXPECT_THAT(mixed.vertices[1].normal, ElementsAre(0, 1, 0));
    // Second draw: straight from the buffer, the colour (never set in the list) shared.
    const RecordedDraw& buffered = backend.draws[1];
    EXPECT_TRUE(buffered.vertices.empty());
    EXPECT_EQ(buffered.buffer, 1u);
    EXPECT_EQ(buffered.first, 3);
    EXPECT_EQ(buffered.count, 3);
    EXPECT_EQ(buffered.sharedAttributes & gl1::kColourAttribute, gl1::kColourAttribute);
    EXPECT_EQ(buffered.sharedAttributes & gl1::kNormalAttribute, 0);
    EXPECT_THAT(buffered.shared.colour, ElementsAre(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(buffered.key.lighting);
}

TEST_F(ContextTest, ListTransformsApplyWhenCalledUnderTheCallersMatrix)
{
    const uint32_t list = gl.genLists(1);
    gl.newList(list, GL_COMPILE);
    gl.translate(5, 0, 0);
    triangle(0);
    gl.endList();
    EXPECT_EQ(gl.topMatrix(GL_MODELVIEW)[12], 0.0f);
    gl.translate(0, 2, 0);
    gl.callList(list);
    ASSERT_EQ(backend.draws.size(), 1u);
    EXPECT_EQ(backend.draws[0].uniforms.modelView[12], 5.0f);
    EXPECT_EQ(backend.draws[0].uniforms.modelView[13], 2.0f);
}

TEST_F(ContextTest, TextureUnitDrawsOnlyWithACompleteTexture)
{
    gl.enable(GL_TEXTURE_2D);
    uint32_t name = 0;
    gl.genTextures(1, &name);
    gl.bindTexture(GL_TEXTURE_2D, name);
    EXPECT_FALSE(gl.shaderKey(gl1::Primitive::Triangles).units[0].enabled) << "no image yet";
    const uint8_t pixels[4 * 3] = {};
    gl.texImage2D(0, 3, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    EXPECT_FALSE(gl.shaderKey(gl1::Primitive::Triangles).units[0].enabled) << "the default filter wants mipmaps";
    gl.texParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameter(GL_TEXTURE_WRAP_S, GL_CLAMP);
    const gl1::ShaderKey key = gl.shaderKey(gl1::Primitive::Triangles);
    EXPECT_TRUE(key.units[0].enabled);
    EXPECT_TRUE(key.units[0].borderS);
    EXPECT_FALSE(key.units[0].borderT);
    EXPECT_FALSE(key.units[0].textureAlpha);
    EXPECT_EQ(backend.parameters[1][GL_TEXTURE_WRAP_S], GL_CLAMP_TO_EDGE) << "WebGL has no GL_CLAMP";
}

TEST_F(ContextTest, TextureOfOneComponentFromRgbRowsKeepsTheRedOfEachPixel)
{
    uint32_t name = 0;
    gl.genTextures(1, &name);
    gl.bindTexture(GL_TEXTURE_2D, name);
    gl.pixelStore(GL_UNPACK_ALIGNMENT, 4);
    // Two rows of two RGB pixels, each row padded to 8 bytes.
    const uint8_t rows[16] = {10, 1, 1, 20, 2, 2, 0, 0, 30, 3, 3, 40, 4, 4, 0, 0};
    gl.texImage2D(0, 1, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, rows);
    const RecordingBackend::Upload& upload = backend.uploads[1];
    EXPECT_EQ(upload.format, static_cast<uint32_t>(GL_LUMINANCE));
    EXPECT_THAT(upload.bytes, ElementsAre(10, 20, 30, 40));
}

TEST_F(ContextTest, PopAttribRestoresOnlyTheGroupsItsMaskNamed)
{
    gl.clearColour(0.1f, 0.2f, 0.3f, 1);
    gl.pushAttrib(GL_SCISSOR_BIT);
    gl.enable(GL_SCISSOR_TEST);
    gl.scissor(1, 2, 3, 4);
    gl.clearColour(0, 0, 0, 0);
    gl.popAttrib();
    EXPECT_FALSE(gl.raster().scissorTest);
    EXPECT_THAT(gl.raster().clearColour, ElementsAre(0, 0, 0, 0)) << "not in the scissor group";

    gl.pushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    gl.enable(GL_SCISSOR_TEST);
    gl.enable(GL_BLEND);
    gl.blendFunction(GL_ONE, GL_ONE);
    gl.clearColour(1, 1, 1, 1);
    gl.clear(GL_COLOR_BUFFER_BIT);
    gl.popAttrib();
    ASSERT_EQ(backend.clears.size(), 1u);
    EXPECT_TRUE(backend.clears[0].scissorTest);
    EXPECT_FALSE(gl.raster().scissorTest);
    EXPECT_FALSE(gl.raster().blend);
    EXPECT_EQ(gl.raster().blendSource, static_cast<uint32_t>(GL_ONE));
    EXPECT_EQ(gl.raster().blendDestination, static_cast<uint32_t>(GL_ZERO));
    EXPECT_THAT(gl.raster().clearColour, ElementsAre(0, 0, 0, 0));
}

TEST_F(ContextTest, LightPositionIsFixedByTheModelViewOfTheMoment)
{
    gl.translate(0, 0, -10);
    const float position[4] = {1, 2, 3, 1};
    gl.light(GL_LIGHT3, GL_POSITION, position);
    const float direction[4] = {0, 1, 0, 0};
    gl.light(GL_LIGHT4, GL_POSITION, direction);
    gl.loadIdentity();
    gl.enable(GL_LIGHTING);
    gl.enable(GL_LIGHT3);
    gl.enable(GL_LIGHT4);
    triangle(0);
    gl.flush();
    ASSERT_EQ(backend.draws.size(), 1u);
    const RecordedDraw& draw = backend.draws[0];
    EXPECT_THAT(draw.uniforms.lightPosition[3], ElementsAre(1, 2, -7, 1));
    EXPECT_THAT(draw.uniforms.lightPosition[4], ElementsAre(0, 1, 0, 0));
    EXPECT_EQ(draw.key.lights, 0b11000);
    EXPECT_EQ(draw.key.positionalLights, 0b01000);
}

TEST_F(ContextTest, ReadPixelsPacksRowsOfTheAskedFormat)
{
    // The back end hands out RGBA bytes 0, 1, 2, ...; RGB rows of 3 pixels pad to 12 bytes.
    std::vector<uint8_t> pixels(24, 0xEE);
    gl.pixelStore(GL_PACK_ALIGNMENT, 4);
    gl.readPixels(0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_THAT(pixels, ElementsAre(0, 1, 2, 4, 5, 6, 8, 9, 10, 0xEE, 0xEE, 0xEE, //
                                    12, 13, 14, 16, 17, 18, 20, 21, 22, 0xEE, 0xEE, 0xEE));
}

TEST_F(ContextTest, MatrixStacksAreSeparateAndEachUnitHasItsOwnTextureMatrix)
{
    gl.matrixMode(GL_TEXTURE);
    gl.scale(2, 2, 2);
    gl.activeTexture(GL_TEXTURE1);
    gl.translate(0.5f, 0, 0);
    gl.activeTexture(GL_TEXTURE0);
    gl.matrixMode(GL_MODELVIEW);
    gl.pushMatrix();
    gl.translate(1, 1, 1);
    gl.popMatrix();
    gl.popMatrix(); // one too many: ignored
    gl.enable(GL_TEXTURE_2D);
    triangle(0);
    gl.flush();
    ASSERT_EQ(backend.draws.size(), 1u);
    const gl1::Uniforms& u = backend.draws[0].uniforms;
    EXPECT_EQ(u.textureMatrix[0][0], 2.0f);
    EXPECT_EQ(u.textureMatrix[0][12], 0.0f);
    EXPECT_EQ(u.textureMatrix[1][0], 1.0f);
    EXPECT_EQ(u.textureMatrix[1][12], 0.5f);
    EXPECT_TRUE(gl1::isIdentity(u.modelView));
}

} // namespace
} // namespace tovnik
