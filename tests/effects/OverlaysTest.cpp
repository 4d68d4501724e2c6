/*
 * Tests the three full-screen overlays against a cleared mid-grey frame. Each must blend its
 * expected colour over every pixel. Each must then leave depth test, culling and depth writes on,
 * and blending, texturing and lighting off, whatever the state was before the call.
 */
#include "effects/Overlays.hpp"
#include "support/GLTestContext.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

class Overlays : public test::GLTestContext {};

// Every overlay starts from a mid-grey frame and the opposite of the state it must leave behind.
TEST_F(Overlays, BlendOverThePreviousFrameAndLeaveTheCommonState)
{
    struct Case {
        const char* name;
        void (*draw)();
        int red, green, blue; // from (128, 128, 128)
    };
    // Worked values: 128 x 0.9 = 115.2. For burn, (128 / 255)^2 ≈ 0.252, and adding 0.01, 0.09 and
    // 0.04 then scaling by 255 gives about 67, 87 and 74.
    const Case cases[] = {
        {"trail", trailOverlay, 115, 115, 115}, // x 0.9
        {"burn", burnOverlay, 67, 87, 74},      // squared, plus (0.01, 0.09, 0.04)
        {"tint", tintOverlay, 128, 0, 64},      // x (1, 0, 0.5) where destination alpha is 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Every flag is set to the opposite of what the overlay must leave behind.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);

        c.draw();

        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

        // Two opposite corners and the centre, to show the overlay covers the whole window.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{320, 240}, std::pair{639, 479}}) {
            const std::vector<uint8_t> rgb = readPixel(x, y);
            EXPECT_NEAR(rgb[0], c.red, 1) << x << ", " << y;
            EXPECT_NEAR(rgb[1], c.green, 1) << x << ", " << y;
            EXPECT_NEAR(rgb[2], c.blue, 1) << x << ", " << y;
        }
    }
}

TEST_F(Overlays, TenTrailFramesLeaveAboutAThirdOfTheBrightness)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int frame = 0; frame < 10; ++frame) {
        trailOverlay();
    }
    // 0.9 to the tenth of 255 is about 88.9. The margin of 3 allows for rounding to whole bytes
    // after each frame.
    EXPECT_NEAR(readPixel(320, 240)[0], 255 * 0.3487, 3); // 0.9 to the tenth, rounded each frame
}

} // namespace
} // namespace tovnik
