/*
 * Tests ImageTexture against GL. Uploaded colour and grey bitmaps are read back from GL and
 * compared byte for byte. The wrap mode set by bind must follow the shared clampTextures flag.
 * drawTexturedQuad must cover the screen with the bitmap's first row at the bottom.
 */
#include "effects/ImageTexture.hpp"
#include "effects/TexturedQuad.hpp"
#include "gl/RenderState.hpp"
#include "support/GLTestContext.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

class ImageTextureTest : public test::GLTestContext {
protected:
    // clampTextures sets state shared by every test, so it is cleared here for whatever runs next.
    void TearDown() override
    {
        clampTextures(false);
        GLTestContext::TearDown();
    }
};

// Binds the texture and reads level 0 back into a buffer of width x height x bytesPerPixel bytes.
std::vector<uint8_t> readTexture(const ImageTexture& texture, GLenum format, int bytesPerPixel)
{
    texture.bind();
    std::vector<uint8_t> bytes(static_cast<size_t>(texture.width * texture.height * bytesPerPixel));
    // A pack alignment of 1 keeps rows unpadded. For three grey pixels a row, the default of 4
    // would space rows 4 bytes apart and write past the 9-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

TEST_F(ImageTextureTest, UploadsColourAndGreyBitmapsExactly)
{
    Bitmap colour = Bitmap::colour(3, 2);
    for (size_t i = 0; i < colour.pixels.size(); ++i) {
        // Distinct bytes from 0 to 230 across the 24 bytes, so a swapped or dropped byte shows.
        colour.pixels[i] = static_cast<uint8_t>(i * 10);
    }
    const ImageTexture colourTexture(colour);
    EXPECT_EQ(colourTexture.bytesPerPixel, 4);
    EXPECT_EQ(readTexture(colourTexture, GL_RGBA, 4), colour.pixels);

    // Rows of three one-byte pixels: no padding is read past the end of the copy.
    Bitmap grey = Bitmap::grey(3, 3);
    grey.fillRadial();
    const ImageTexture greyTexture(grey);
    EXPECT_EQ(greyTexture.bytesPerPixel, 1);
    EXPECT_EQ(greyTexture.pixels, grey.pixels);
    EXPECT_EQ(readTexture(greyTexture, GL_LUMINANCE, 1), grey.pixels);
}

TEST_F(ImageTextureTest, BindWrapsAsClampTexturesSays)
{
    Bitmap colour = Bitmap::colour(2, 2);
    const ImageTexture texture(colour);
    // Clamping gives GL_CLAMP and no clamping gives GL_REPEAT, on both S and T.
    for (const auto& [clamp, wrap] : {std::pair{true, GL_CLAMP}, std::pair{false, GL_REPEAT}}) {
        clampTextures(clamp);
        // Texturing is switched off first, so the check below shows that bind enables it.
        glDisable(GL_TEXTURE_2D);
        texture.bind();
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint s = 0;
        GLint t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(s, wrap) << "clamp " << clamp;
        EXPECT_EQ(t, wrap) << "clamp " << clamp;
    }
}

// Under identity matrices the quad is the screen: the first texel lands bottom left.
TEST_F(ImageTextureTest, DrawTexturedQuadPutsTheFirstRowAtTheBottom)
{
    Bitmap colour = Bitmap::colour(2, 2);
    // Four RGBA pixels in memory order: red, green, blue, white.
    colour.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const ImageTexture texture(colour);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    drawTexturedQuad(texture);

    struct Sample {
        int x, y;
        std::vector<uint8_t> rgb;
    };
    // Samples at the quarter points of the 640 x 480 window. Red and green, the first row, sit in
    // the lower half at y = 120.
    const Sample samples[] = {
        {160, 120, {255, 0, 0}}, {480, 120, {0, 255, 0}}, {160, 360, {0, 0, 255}}, {480, 360, {255, 255, 255}}};
    for (const Sample& sample : samples) {
        const std::vector<uint8_t> rgb = readPixel(sample.x, sample.y);
        for (int channel = 0; channel < 3; ++channel) {
            // A margin of 2 allows for filtering and rounding in the framebuffer.
            EXPECT_NEAR(rgb[channel], sample.rgb[channel], 2) << sample.x << ", " << sample.y;
        }
    }
}

} // namespace
} // namespace tovnik
