/*
 * Checks the per-frame clear in two ways. chooseClearMode maps a show time in seconds to a
 * ClearMode, and is probed on both sides of each span's edges. clearFrame applies a mode to a
 * prepared GL frame, and the frame's colour and depth at one pixel are read back.
 */
#include "show/FrameClear.hpp"
#include "support/GLTestContext.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

TEST(ClearMode, FollowsTheTimelineWithTheLastTestWinning)
{
    struct Case {
        float time;
        ClearMode mode;
    };
    using enum ClearMode;
    // The span ends are inclusive. 68.99 s still clears colour and depth while 69.0 s tints, 90.0
    // s still leaves the frame while 90.01 s tints, and 125.0 s still tints while 125.01 s clears
    // again.
    const Case cases[] = {
        {0.0f, ColourAndDepth},
        {68.99f, ColourAndDepth},
        {69.0f, Tint},
        {80.5f, Tint},
        {81.0f, Nothing},
        {85.0f, Nothing},
        {90.0f, Nothing},
        {90.01f, Tint},
        {125.0f, Tint},
        {125.01f, ColourAndDepth},
        {150.0f, Trail},
        {175.0f, Trail},
        {175.01f, ColourAndDepth},
        {200.0f, Burn},
        {225.0f, Burn},
        {226.0f, ColourAndDepth},
        {323.0f, ColourAndDepth},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseClearMode(c.time), c.mode) << "at " << c.time;
    }
}

class FrameClear : public test::GLTestContext {};

// Every mode starts from a mid-grey picture at depth 0.25, with a green clear colour: what each
// leaves tells clearing, fading, burning, tinting and leaving alone apart, and which clear depth.
TEST_F(FrameClear, EachModeActsOnTheLastFrameAsItsNameSays)
{
    struct Case {
        ClearMode mode;
        int red, green, blue;
        float depth;
    };
    // Mid-grey is 128/255 ≈ 0.502. Trail gives 0.502 × 0.9 × 255 ≈ 115. Burn red gives 0.502² +
    // 0.01 ≈ 0.262, which × 255 ≈ 67.
    const Case cases[] = {
        {ClearMode::ColourAndDepth, 0, 255, 0, 1.0f}, {ClearMode::Trail, 115, 115, 115, 0.25f}, // x 0.9, depth kept
        {ClearMode::Burn, 67, 87, 74, 1.0f}, // squared, plus (0.01, 0.09, 0.04)
        {ClearMode::Tint, 128, 0, 64, 1.0f}, // x (1, 0, 0.5)
        {ClearMode::Nothing, 128, 128, 128, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The grey picture at depth 0.25 is rebuilt before every mode, so no mode sees another's
        // result. The clear values are then switched to green and depth 1.0, so only a real clear
        // can leave (0, 255, 0) at depth 1.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClearDepth(0.25);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClearDepth(1.0);

        clearFrame(c.mode);

        const std::vector<uint8_t> rgb = readPixel(320, 240);
        // A tolerance of one byte absorbs rounding of the scaled colours.
        EXPECT_NEAR(rgb[0], c.red, 1);
        EXPECT_NEAR(rgb[1], c.green, 1);
        EXPECT_NEAR(rgb[2], c.blue, 1);
        GLfloat depth = -1.0f;
        // The depth is read back too, because Trail and Nothing must keep the old 0.25 while the
        // clearing modes write the clear depth 1.0.
        glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, c.depth, 1e-3);
    }
}

} // namespace
} // namespace tovnik
