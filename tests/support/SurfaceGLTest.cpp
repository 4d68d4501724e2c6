/*
 * Prepares a fixed GL state for surface tests and resets it afterwards. Its helpers upload a
 * texture built from TGA bytes and read back the bound texture's name, parameters and texels.
 * colourNear compares byte vectors channel by channel and prints both vectors when they differ.
 */
#include "support/SurfaceGLTest.hpp"

#include "gl/GLExtensions.hpp"
#include "gl/RenderState.hpp"
#include "support/TgaBytes.hpp"

#include <cstdlib>
#include <sstream>

namespace tovnik::test {

void SurfaceGLTest::SetUp()
{
    // The base context must come first, because extension loading and every GL state call below
    // need a current context.
    GLTestContext::SetUp();
    loadGLExtensions(glProcAddress);
    setStartupGLState();
    // Clamping is set off both here and in TearDown, so each test starts from the same texture
    // state.
    clampTextures(false);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, 640, 480);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void SurfaceGLTest::TearDown()
{
    clampTextures(false);
    GLTestContext::TearDown();
}

void SurfaceGLTest::prepareTexture(Texture& texture, int width, int height, const std::vector<uint8_t>& rgb)
{
    // rgb is given in R, G, B order; TgaBytes swaps each pixel into the file's B, G, R order
    // before decode sees it.
    const std::vector<uint8_t> file = TgaBytes(width, height, 24).pixels(rgb).build();
    // On failure, ASSERT_TRUE returns only from this void helper, so upload is skipped but the
    // calling test carries on.
    ASSERT_TRUE(texture.decode(file.data(), file.size()));
    texture.loaded = 1;
    texture.upload();
}

std::vector<uint8_t> SurfaceGLTest::boundTexels(int width, int height, GLenum format, int components)
{
    // The buffer holds exactly width * height * components bytes. Pack alignment 1 keeps rows
    // unpadded, so a 3 x 1 RGB texture reads back as 9 bytes instead of a row padded to 12.
    std::vector<uint8_t> texels(static_cast<size_t>(width * height * components));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

GLint SurfaceGLTest::boundTextureName()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

GLint SurfaceGLTest::boundTextureParameter(GLenum parameter)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

testing::AssertionResult colourNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                    int tolerance)
{
    // Vectors of different sizes fail at once. Otherwise the loop stops at the first channel off
    // by more than tolerance; for example, 200 against 203 fails with the default of 2.
    bool near = actual.size() == expected.size();
    for (size_t i = 0; near && i < actual.size(); ++i) {
        near = std::abs(int{actual[i]} - int{expected[i]}) <= tolerance;
    }
    if (near) {
        return testing::AssertionSuccess();
    }
    std::ostringstream text;
    text << "got";
    for (uint8_t v : actual) {
        text << ' ' << int{v};
    }
    text << ", expected";
    for (uint8_t v : expected) {
        text << ' ' << int{v};
    }
    return testing::AssertionFailure() << text.str();
}

} // namespace tovnik::test
