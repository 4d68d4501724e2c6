#pragma once
// GL fixture for the mesh, material and texture tests: the show's start-up texture state, identity
// projection and model-view (so positions are clip coordinates), no lighting, depth test, culling
// or blending, white current colour and a black frame.
#include "scene/nodes/Texture.hpp"
#include "support/GLTestContext.hpp"

#include <cstdint>
#include <vector>

namespace tovnik::test {

class SurfaceGLTest : public GLTestContext {
protected:
    void SetUp() override;
    void TearDown() override;

    // Decodes a 24-bit TGA of the given R, G, B texels and uploads it, as a first bind would.
    static void prepareTexture(Texture& texture, int width, int height, const std::vector<uint8_t>& rgb);
    // R, G, B of each texel of the texture bound to the active unit.
    static std::vector<uint8_t> boundTexels(int width, int height, GLenum format, int components);
    static GLint boundTextureName();
    static GLint boundTextureParameter(GLenum parameter);
};

// Each channel within tolerance of the expected one.
testing::AssertionResult colourNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                    int tolerance = 2);

} // namespace tovnik::test
