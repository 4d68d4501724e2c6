// The texture units after the entry points are fetched and the start-up state is set, and the
// one-unit fallback for a driver without multitexture.
#include "gl/GLExtensions.hpp"
#include "support/GLTestContext.hpp"

#include <GL/glext.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

namespace tovnik {
namespace {

class GLExtensionsTest : public test::GLTestContext {};

GLint activeUnitInteger(GLenum query)
{
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

GLint boundTextureParameter(GLenum parameter)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

void* noEntryPoints(const char*) { return nullptr; }

TEST_F(GLExtensionsTest, ResetsUnitOneAndLeavesUnitZeroActive)
{
    loadGLExtensions(glProcAddress);
    ASSERT_GE(textureUnitCount(), 2);

    // Unit 1 left in a state that the reset has to undo.
    activeTexture(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_GEN_S);
    glMatrixMode(GL_TEXTURE);
    glScalef(2.0f, 2.0f, 2.0f);
    glMatrixMode(GL_PROJECTION);

    loadGLExtensions(glProcAddress);
    setStartupGLState();

    EXPECT_EQ(activeUnitInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(activeUnitInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    activeTexture(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(activeUnitInteger(GL_TEXTURE_BINDING_2D), 0);
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, GL_MODULATE);
    GLfloat textureMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    EXPECT_FLOAT_EQ(textureMatrix[0], 1.0f);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLExtensionsTest, WithoutMultitextureUnitZeroCoordinatesTakeTheCoreCall)
{
    loadGLExtensions(glProcAddress);
    setStartupGLState();

    testing::internal::CaptureStderr();
    loadGLExtensions(noEntryPoints);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(textureUnitCount(), 1);
    const GLfloat unitZero[2] = {0.25f, 0.75f};
    const GLfloat unitOne[2] = {0.5f, 0.5f};
    multiTexCoord2fv(GL_TEXTURE0_ARB, unitZero);
    multiTexCoord2fv(GL_TEXTURE1_ARB, unitOne);
    activeTexture(GL_TEXTURE1_ARB);
    GLfloat current[4] = {};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current);
    loadGLExtensions(glProcAddress);

    EXPECT_FLOAT_EQ(current[0], 0.25f);
    EXPECT_FLOAT_EQ(current[1], 0.75f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Said once, however often the entry points are fetched again. The report is process-wide, so the
// fetches run in a fresh run of this program, where nothing has said it yet.
TEST_F(GLExtensionsTest, MissingMultitextureIsSaidOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto saidOnce = [](const std::string& said) {
        const size_t first = said.find("multitexture");
        return first != std::string::npos && said.find("multitexture", first + 1) == std::string::npos;
    };
    EXPECT_EXIT(
        {
            loadGLExtensions(noEntryPoints);
            loadGLExtensions(noEntryPoints);
            loadGLExtensions(noEntryPoints);
            std::_Exit(0); // what was said is all this run is for: no teardown, no exit-time checks
        },
        testing::ExitedWithCode(0), testing::Truly(saidOnce));
}

} // namespace
} // namespace tovnik
