// Material::apply on the texture units, and the MATERIAL chunk's texture references.
#include "scene/nodes/Material.hpp"
#include "gl/GLExtensions.hpp"
#include "gl/RenderState.hpp"
#include "scene/Scene.hpp"
#include "support/SurfaceBytes.hpp"
#include "support/SurfaceGLTest.hpp"

#include <GL/glext.h>

#include <string>

namespace tovnik {
namespace {

class MaterialTest : public test::SurfaceGLTest {};

// The fixture's starting state has unit 1 enabled, unit 0 disabled with `before` bound and clamped
// on both axes, and unit 1 active. apply must then leave unit 0 active and enabled, bind the
// case's texture, set the wrap that clampTextures chose, and disable unit 1.
TEST_F(MaterialTest, ApplyTurnsUnitOneOffBindsSlotZeroAndWrapsAsClampTexturesSays)
{
    Texture own;
    prepareTexture(own, 1, 1, {200, 0, 0});
    Texture before;
    prepareTexture(before, 1, 1, {0, 200, 0});
    // Never given to prepareTexture, only a file name and loaded = 1; the case using it expects
    // apply to bind nothing, so `before` stays bound.
    Texture failed;
    failed.setFileName("nosuchentry.tga");
    failed.loaded = 1;

    struct Case {
        std::string what;
        Texture* slot0;
        bool clamp;
        const Texture* expectedBound;
        GLint expectedWrap;
    };
    const Case cases[] = {
        {"own texture, repeat", &own, false, &own, GL_REPEAT},
        {"own texture, clamp", &own, true, &own, GL_CLAMP},
        {"no texture: wrap of the one bound before", nullptr, false, &before, GL_REPEAT},
        {"no texture, clamp", nullptr, true, &before, GL_CLAMP},
        {"texture that failed to load binds nothing", &failed, false, &before, GL_REPEAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting state is rebuilt for every case, so nothing one case's apply changed
        // carries into the next.
        activeTexture(GL_TEXTURE1_ARB);
        glEnable(GL_TEXTURE_2D);
        activeTexture(GL_TEXTURE0_ARB);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, before.glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        activeTexture(GL_TEXTURE1_ARB);

        Material material;
        if (c.slot0 != nullptr) {
            material.setTexture(0, c.slot0, 1);
        }
        clampTextures(c.clamp);
        material.apply();

        GLint activeUnit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &activeUnit);
        EXPECT_EQ(activeUnit, GL_TEXTURE0_ARB);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        // expectedBound is never null. In the no-texture cases it is `before`, and the expected
        // wrap still follows clamp even though `before` started clamped: GL_REPEAT when clamp is
        // false.
        EXPECT_EQ(boundTextureName(), static_cast<GLint>(c.expectedBound->glName));
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), c.expectedWrap);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_T), c.expectedWrap);
        activeTexture(GL_TEXTURE1_ARB);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

// The header's size is the body's exact length, so the reader takes the whole body and nothing
// past it.
qiv::ChunkHeader chunkHeader(uint32_t type, uint32_t id, const std::vector<uint8_t>& body)
{
    qiv::ChunkHeader header;
    header.type = type;
    header.id = id;
    header.size = static_cast<uint32_t>(body.size());
    return header;
}

TEST(MaterialChunkTest, ResolvesTextureReferencesWhenRead)
{
    Scene scene;
    // The third texture reuses identifier 11. The names come from the count so far: t0.tga,
    // t1.tga, t2.tga.
    for (uint32_t id : {11u, 12u, 11u}) {
        const std::vector<uint8_t> body = test::textureBody("t" + std::to_string(scene.textures.size()) + ".tga");
        scene.readChunkTexture(chunkHeader(qiv::kChunkTexture, id, body), body.data());
    }
    ASSERT_EQ(scene.textures.size(), 3u);

    struct Case {
        std::string what;
        std::vector<test::MaterialReference> references;
        const Texture* slot0;
        const Texture* slot1;
    };
    const Case cases[] = {
        {"no references", {}, nullptr, nullptr},
        {"shared identifier resolves to the first", {{11, 1}}, &scene.textures[0], nullptr},
        {"unknown identifier leaves its slot empty", {{99, 1}, {12, 1}}, nullptr, &scene.textures[1]},
        {"references beyond two are not taken", {{12, 1}, {11, 1}, {12, 1}}, &scene.textures[1], &scene.textures[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> body = test::materialBody(c.references);
        // Every case reads into the same scene with identifier 500, so materials grows by one per
        // case; back() is the material just read, and four remain at the end.
        scene.readChunkMaterial(chunkHeader(qiv::kChunkMaterial, 500, body), body.data());
        const Material& material = scene.materials.back();
        EXPECT_EQ(material.nodeID, 500u);
        // numTextures counts every reference in the chunk, including unknown ones and those beyond
        // the two slots; the last case has 3.
        EXPECT_EQ(material.numTextures, static_cast<int32_t>(c.references.size()));
        EXPECT_FLOAT_EQ(material.color1[0], 0.5f);
        EXPECT_EQ(material.textureRefs[0], c.slot0);
        EXPECT_EQ(material.textureRefs[1], c.slot1);
        // The stored identifier and value are checked only when slot 0 resolved.
        if (c.slot0 != nullptr) {
            EXPECT_EQ(material.textureIDs[0], static_cast<int32_t>(c.slot0->nodeID));
            EXPECT_EQ(material.textureValues[0], 1);
        }
    }
    EXPECT_EQ(scene.materials.size(), 4u);
}

} // namespace
} // namespace tovnik
