// Texture upload from decoded TGA bytes, the lazy first bind, sharing by file, copies, and the
// TEXTURE chunk.
#include "scene/nodes/Texture.hpp"
#include "archive/EmbeddedImages.hpp"
#include "scene/Scene.hpp"
#include "support/SurfaceBytes.hpp"
#include "support/SurfaceGLTest.hpp"
#include "support/TgaBytes.hpp"

#include <cstdio>
#include <memory>
#include <string>

namespace tovnik {
namespace {

class TextureTest : public test::SurfaceGLTest {};

// One upload case: the TGA's size and depth, whether it carries a footer, and the GL format its
// level-0 image should have.
struct UploadCase {
    std::string what;
    int width;
    int height;
    int bitsPerPixel;
    bool footer;
    GLenum format; // 0: no image expected
};

TEST_F(TextureTest, UploadsTheDecodedImageAsItsDepthSays)
{
    // Width 3 at 3 bytes a pixel gives 9-byte rows, off GL's default 4-byte unpack alignment, so
    // skewed rows would show in the texels read back.
    const UploadCase cases[] = {
        {"24-bit 16x16 as RGB", 16, 16, 24, false, GL_RGB},
        {"32-bit with footer as RGBA", 8, 4, 32, true, GL_RGBA},
        {"24-bit rows of odd width", 3, 5, 24, false, GL_RGB},
        {"16-bit: a texture object without image", 4, 2, 16, false, 0},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int bytesPerPixel = c.bitsPerPixel / 8;
        const std::vector<uint8_t> rgb = test::patternPixels(c.width, c.height, bytesPerPixel);
        test::TgaBytes tga(c.width, c.height, c.bitsPerPixel);
        // Descriptor 0x08 declares 8 alpha bits per pixel, as TGA defines, for the 32-bit image;
        // other depths declare none.
        tga.descriptor(c.bitsPerPixel == 32 ? 0x08 : 0x00).pixels(rgb);
        if (c.footer) {
            tga.footer();
        }
        const std::vector<uint8_t> file = tga.build();

        Texture texture;
        ASSERT_TRUE(texture.decode(file.data(), file.size()));
        // upload leaves the new object bound, which the check of the bound name relies on.
        texture.upload();

        ASSERT_NE(texture.glName, 0u);
        EXPECT_EQ(boundTextureName(), static_cast<GLint>(texture.glName));
        EXPECT_TRUE(texture.pixels.empty()) << "pixels are released once GL holds the image";
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
        GLint width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        // For 16-bit images the object exists with its filter and wrap settings but has no level-0
        // image, so GL reports width 0.
        if (c.format == 0) {
            EXPECT_EQ(width, 0);
        } else {
            EXPECT_EQ(width, c.width);
            GLint alphaBits = -1;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
            // Only the RGBA case may have alpha bits.
            EXPECT_EQ(alphaBits > 0, c.format == GL_RGBA);
            // The texels read back must equal the pattern given to the builder, so channel order
            // and row layout survive decode and upload.
            EXPECT_EQ(boundTexels(c.width, c.height, c.format, bytesPerPixel), rgb);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(TextureTest, RefusedImageMakesNoTextureObject)
{
    // Image type 10 marks a run-length-encoded TGA, which decode refuses.
    const std::vector<uint8_t> rle = test::TgaBytes(4, 4, 24).imageType(10).build();
    Texture texture;
    EXPECT_FALSE(texture.decode(rle.data(), rle.size()));
    // upload after a refused decode creates nothing, so glName stays 0.
    texture.upload();
    EXPECT_EQ(texture.glName, 0u);
}

TEST_F(TextureTest, FirstBindOfAMissingEntryTriesOnceAndBindsNothing)
{
    // A texture bound first, so the test can see that binding the missing one leaves the binding
    // alone.
    Texture previous;
    prepareTexture(previous, 1, 1, {10, 20, 30});

    Texture missing;
    missing.setFileName("nosuchentry_16_16.tga");
    testing::internal::CaptureStdout();
    // The second bind must not try again: the trace holds one Loading line and no Loaded line, and
    // loaded is 1 to mark the attempt.
    missing.bind();
    missing.bind();
    const std::string trace = testing::internal::GetCapturedStdout();

    EXPECT_EQ(trace, "Loading Texture... nosuchentry_16_16.tga\n");
    EXPECT_EQ(missing.loaded, 1);
    EXPECT_EQ(missing.glName, 0u);
    EXPECT_EQ(boundTextureName(), static_cast<GLint>(previous.glName));
}

TEST_F(TextureTest, TexturesOfOneFileShareOneUpload)
{
    const EmbeddedArchive image = dataImage();
    const std::vector<uint8_t> imageCopy(image.data, image.data + image.size);
    ContentSource content(image);
    // A copy of the archive bytes at another address: same content, but a different image for
    // sharing purposes.
    ContentSource sameBytesElsewhere(EmbeddedArchive{imageCopy.data(), image.size});
    const auto texture = [](ContentSource& source, const char* fileName) {
        auto made = std::make_unique<Texture>();
        made->setFileName(fileName);
        made->content = &source;
        return made;
    };
    auto first = texture(content, "noise_hi.tga");
    auto second = texture(content, "noise_hi.tga");
    const auto otherFile = texture(content, "black.tga");
    const auto otherImage = texture(sameBytesElsewhere, "noise_hi.tga");

    testing::internal::CaptureStdout();
    first->bind();
    second->bind();
    otherFile->bind();
    otherImage->bind();
    const std::string trace = testing::internal::GetCapturedStdout();

    const std::string noiseLines = "Loading Texture... noise_hi.tga\nLoaded Texture : noise_hi.tga\n";
    // The Loaded line appears for every bind even when the upload is shared; only the GL object is
    // reused.
    EXPECT_EQ(trace,
              noiseLines + noiseLines + "Loading Texture... black.tga\nLoaded Texture : black.tga\n" + noiseLines)
        << "every request prints its lines, shared or not";
    const GLuint shared = first->glName;
    ASSERT_NE(shared, 0u);
    EXPECT_EQ(second->glName, shared) << "the second texture of the file uploaded again";
    EXPECT_NE(otherFile->glName, shared);
    EXPECT_NE(otherImage->glName, shared) << "a file of another archive image is another texture";
    EXPECT_EQ(second->loaded, 1);
    EXPECT_EQ(second->width, first->width);
    EXPECT_EQ(second->height, first->height);
    EXPECT_EQ(second->bytesPerPixel, first->bytesPerPixel);
    second->bind();
    EXPECT_EQ(boundTextureName(), static_cast<GLint>(shared));

    // The shared object survives the first texture of its file and is deleted with the last one.
    first.reset();
    EXPECT_TRUE(glIsTexture(shared)) << "the first texture took the shared object with it";
    second.reset();
    EXPECT_FALSE(glIsTexture(shared)) << "the object outlived every texture of its file";
    // With no texture of the file left, a new one uploads again and gets a live object.
    const auto again = texture(content, "noise_hi.tga");
    again->bind();
    EXPECT_NE(again->glName, 0u);
    EXPECT_EQ(boundTextureName(), static_cast<GLint>(again->glName));
}

TEST_F(TextureTest, CopyOwnsNoTextureObject)
{
    Texture original;
    original.setFileName("copied_1_1.tga");
    prepareTexture(original, 1, 1, {1, 2, 3});
    {
        // A copy keeps pixels and file name but gets glName 0 and loaded 0, so destroying it
        // leaves the original's object in place.
        const Texture copy(original);
        EXPECT_EQ(copy.glName, 0u);
        EXPECT_EQ(copy.loaded, 0);
        EXPECT_EQ(copy.pixels, original.pixels);
        EXPECT_EQ(copy.fileName, "copied_1_1.tga");
    }
    EXPECT_TRUE(glIsTexture(original.glName)) << "destroying the copy deleted the original's texture";
}

TEST(TextureChunkTest, TakesTheFileNameAndLoadsNothing)
{
    struct Case {
        std::string what;
        std::vector<uint8_t> body;
        bool created;
        std::string fileName;
    };
    std::vector<uint8_t> longerThanBody = test::textureBody("black.tga");
    // Sets the name length at offset 0 to 100, more than the body holds.
    test::putI32(longerThanBody, 0, 100);
    std::vector<uint8_t> negative = test::textureBody("black.tga");
    test::putI32(negative, 0, -1);
    const std::string overlong(600, 'n');
    // Names over 511 bytes are cut to 511; a length past the body or below zero makes no texture
    // at all.
    const Case cases[] = {
        {"plain name", test::textureBody("black.tga"), true, "black.tga"},
        {"name cut at 511 bytes", test::textureBody(overlong), true, overlong.substr(0, 511)},
        {"name length past the body", longerThanBody, false, ""},
        {"negative name length", negative, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Scene per case, so the texture count reflects that case alone.
        Scene scene;
        qiv::ChunkHeader header;
        header.type = qiv::kChunkTexture;
        header.id = 77;
        header.size = static_cast<uint32_t>(c.body.size());
        std::snprintf(header.name, sizeof header.name, "file1");
        // The header's id and name become the texture's nodeID and name.
        scene.readChunkTexture(header, c.body.data());
        ASSERT_EQ(scene.textures.size(), c.created ? 1u : 0u);
        if (c.created) {
            const Texture& texture = scene.textures[0];
            EXPECT_EQ(texture.fileName, c.fileName);
            EXPECT_EQ(texture.nodeID, 77u);
            EXPECT_EQ(texture.name, "file1");
            // Reading the chunk only records the file name; loading waits for the first bind, so
            // loaded is 0.
            EXPECT_EQ(texture.loaded, 0);
        }
    }
}

} // namespace
} // namespace tovnik
