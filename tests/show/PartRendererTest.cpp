/*
 * Tests a started Demo's part drawing directly, without its running loop. The first test checks
 * that start-up takes the global rand() sequence in a fixed order, compared draw for draw with
 * ReferenceRandom generators given the same seeds. The fixture shares one windowed Demo across all
 * its tests. Each test sets showTime, music levels and glitch fields by hand, then calls
 * renderPart, isPartActive or updateGlitch and reads the results back from GL state, pixels or
 * Demo fields. SetUp and TearDown reset that shared state around each test.
 */
#include "effects/CubeRain.hpp"
#include "effects/NoiseLayers.hpp"
#include "music/MusicPlayer.hpp"
#include "show/Demo.hpp"
#include "show/Random.hpp"
#include "show/ShowState.hpp"
#include "support/ReferenceRandom.hpp"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tovnik {
namespace {

// Used where a case should not depend on the roll. Part 16 draws at roll 399 and not at 400, and
// this value is far above both.
constexpr int kNoRoll = 32767;

// Returns null when init fails, so each test stops at its ASSERT_TRUE(demo) instead of using a
// dead Demo.
std::unique_ptr<Demo> startDemo()
{
    DemoOptions options;
    options.fullscreen = false;
    options.vsync = false;
    auto demo = std::make_unique<Demo>(std::move(options));
    if (!demo->init()) {
        return nullptr;
    }
    return demo;
}

// Colour bytes (R, G, B) of a texture's copy against the noise a seed gives, one draw per pixel.
void expectNoise(const ImageTexture& texture, test::ReferenceRandom& reference)
{
    // Each pixel takes four bytes with alpha at offset 3. Only R, G and B are compared, and all
    // three must equal the low byte of that pixel's one reference draw.
    const size_t pixelCount = static_cast<size_t>(texture.width * texture.height);
    size_t mismatches = 0;
    for (size_t p = 0; p < pixelCount; ++p) {
        const auto expected = static_cast<uint8_t>(reference.next() & 0xFF);
        for (size_t channel = 0; channel < 3; ++channel) {
            mismatches += texture.pixels[p * 4 + channel] != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0u) << texture.width << " x " << texture.height;
}

TEST(PartRendererStartUp, DrawsTheShowSequenceInTheDocumentedOrder)
{
    // Seeding 1 puts rand() at the start of its sequence, which fromStart replays below.
    srand(1);  // as at program start
    const std::unique_ptr<Demo> demo = startDemo();
    ASSERT_TRUE(demo);

    test::ReferenceRandom fromStart(1);
    EXPECT_EQ(demo->glitchRoll, 41);  // the generator's well-known first value
    EXPECT_EQ(demo->glitchRoll, fromStart.next());

    // The scatter's 3000 draws are undone by the reset.
    ASSERT_EQ(demo->cubeRain->cubeCount, 500);
    // The x and z positions and the three rotations are checked as one summed value, beside a
    // height of exactly -2 for every cube.
    for (int i = 0; i < 500; ++i) {
        const CubeRain::Cube& cube = demo->cubeRain->cubes[i];
        ASSERT_EQ(cube.translation.y, -2.0f);
        ASSERT_EQ(cube.translation.x + cube.translation.z + cube.rotation.x + cube.rotation.y + cube.rotation.z,
                  0.0f);
    }

    const NoiseLayers& layers = *demo->noiseLayers;
    // The two small textures each compare against a fresh seed-2354 generator, so both must hold
    // the same noise. The large texture starts one sequence from 4531 that the bars and angles
    // continue, so the order of these checks follows the draw order.
    test::ReferenceRandom seed2354(2354);
    expectNoise(*layers.texture32, seed2354);
    test::ReferenceRandom seed2354Again(2354);
    expectNoise(*layers.texture8, seed2354Again);
    test::ReferenceRandom sequence(4531);
    expectNoise(*layers.texture128, sequence);
    EXPECT_EQ(layers.texture32->pixels[(16 * 32 + 16) * 4 + 3], 255);  // alpha highest in the middle
    EXPECT_EQ(layers.texture8->pixels[3], 243);

    ASSERT_EQ(layers.barCount, 120);
    // Each bar takes two draws, position then velocity. For example, a position draw of 750 gives
    // 750 / 1000 − 0.5 = 0.25, and a velocity draw of 750 gives 0.25 / 500 = 0.0005.
    for (int bar = 0; bar < 120; ++bar) {
        const int positionDraw = sequence.next() % 1000;
        const int velocityDraw = sequence.next() % 1000;
        ASSERT_FLOAT_EQ(layers.barPositions[bar], static_cast<float>(positionDraw / 1000.0 - 0.5)) << bar;
        ASSERT_FLOAT_EQ(layers.barVelocities[bar], static_cast<float>((velocityDraw / 1000.0 - 0.5) / 500.0)) << bar;
    }
    // Five layer angles follow, each a draw reduced to a whole number from 0 to 359.
    for (int angle = 0; angle < 5; ++angle) {
        EXPECT_EQ(layers.layerAngles[angle], static_cast<float>(sequence.next() % 360)) << angle;
    }
    // The next global draw must equal the next reference draw, which holds only if start-up drew
    // no more than the checks above account for.
    EXPECT_EQ(rand(), sequence.next()) << "nothing else draws during start-up";
}

class PartRenderer : public testing::Test {
protected:
    // init runs once for the whole suite, and every fixture test changes the same instance.
    static void SetUpTestSuite() { demo = startDemo(); }
    static void TearDownTestSuite() { demo.reset(); }

    // Each test's expectations assume silent levels, a roll that keeps the glitch off, and a zero
    // glitch timer and frame step. Tests that need other values set them after this.
    void SetUp() override
    {
        ASSERT_TRUE(demo);
        musicLevelLeft = 0;
        musicLevelRight = 0;
        demo->glitchRoll = kNoRoll;
        demo->glitchTimer = 0.0f;
        demo->clock->frameStep = 0.0f;
    }
    // Runs after every test, since the state a test sets is still there for the next one.
    void TearDown() override { resetShowState(); }

    // Whether renderPart leaves anything on a black frame.
    static bool drawsOnBlack(int part)
    {
        // Clears to black first, so any nonzero byte after renderPart can only come from the part.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo->renderPart(part);
        std::vector<uint8_t> frame(640 * 480 * 3);
        // With an alignment of 1 the rows pack into exactly the 640 × 480 × 3 bytes reserved.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
        return std::any_of(frame.begin(), frame.end(), [](uint8_t byte) { return byte != 0; });
    }

    static std::unique_ptr<Demo> demo;
};

std::unique_ptr<Demo> PartRenderer::demo;

TEST_F(PartRenderer, EffectPartsDrawOnlyInsideTheirGates)
{
    struct Case {
        int part;
        float time;
        int left;
        int right;
        int roll;
        bool draws;
    };
    // Each gate is probed just outside and on its ends. Part 0 draws from 220.0 s to 230.0 s. Part
    // 15 at 305 s draws with a left level of 31 and not with 30, whatever the right level. Part 16
    // at 10 s draws with roll 399 and not with 400. Part 11 never draws on black here.
    const Case cases[] = {
        {0, 219.9f, 0, 0, kNoRoll, false},  {0, 220.0f, 0, 0, kNoRoll, true},
        {0, 230.0f, 0, 0, kNoRoll, true},   {0, 230.1f, 0, 0, kNoRoll, false},
        {12, 68.9f, 0, 0, kNoRoll, false},  {12, 69.0f, 0, 0, kNoRoll, true},
        {12, 91.0f, 0, 0, kNoRoll, true},   {12, 91.1f, 0, 0, kNoRoll, false},
        {13, 49.9f, 0, 0, kNoRoll, false},  {13, 50.0f, 0, 0, kNoRoll, true},
        {13, 93.0f, 0, 0, kNoRoll, true},   {13, 93.1f, 0, 0, kNoRoll, false},
        {13, 149.9f, 0, 0, kNoRoll, false}, {13, 150.0f, 0, 0, kNoRoll, true},
        {13, 170.0f, 0, 0, kNoRoll, true},  {13, 170.1f, 0, 0, kNoRoll, false},
        {14, 209.9f, 0, 0, kNoRoll, false}, {14, 210.0f, 0, 0, kNoRoll, true},
        {14, 220.0f, 0, 0, kNoRoll, true},  {14, 220.1f, 0, 0, kNoRoll, false},
        {15, 169.9f, 0, 0, kNoRoll, false}, {15, 175.0f, 0, 0, kNoRoll, true},
        {15, 185.0f, 99, 99, kNoRoll, false},
        {15, 305.0f, 31, 0, kNoRoll, true}, {15, 305.0f, 30, 99, kNoRoll, false},
        {15, 299.9f, 99, 0, kNoRoll, false},
        {16, 10.0f, 0, 0, 399, true},       {16, 10.0f, 0, 0, 400, false},
        {16, 145.0f, 0, 0, 400, true},      {16, 150.1f, 0, 0, kNoRoll, false},
        {17, 0.0f, 99, 99, kNoRoll, false}, {17, 0.16f, 99, 99, kNoRoll, false},
        {17, 80.05f, 99, 99, kNoRoll, true},
        {11, 80.05f, 99, 99, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " at " << c.time << " s, levels " << c.left << "/"
                                        << c.right << ", roll " << c.roll);
        // These are the inputs renderPart reads: show time, both music levels and the glitch roll.
        demo->showTime = c.time;
        musicLevelLeft = c.left;
        musicLevelRight = c.right;
        demo->glitchRoll = c.roll;
        EXPECT_EQ(drawsOnBlack(c.part), c.draws);
    }
}

TEST_F(PartRenderer, ScenePartsSetTheirRenderState)
{
    struct Case {
        int part;
        float time;
        bool lighting, depthTest, depthWrites, culling, blending, texturing;
        GLenum source, destination;  // blend factors; 0 when not set by the part
        float grey;
        bool clamp;
        float distance;  // model-view translation along z
    };
    constexpr bool on = true;
    constexpr bool off = false;
    // Parts 1, 2 and 5 appear at several times because their blend factors, grey or clamping
    // change over the show. For example, part 5 blends with GL_DST_COLOR/GL_DST_ALPHA at 50 s, and
    // with GL_ONE/GL_ONE at grey 0.5 at 136.5 s.
    const Case cases[] = {
        {1, 100.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, off, 0.0f},
        {1, 136.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, on, 0.0f},
        {2, 12.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_ZERO, 0.1f, off, 0.0f},
        {2, 254.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_ZERO, 0.2f, on, 0.0f},
        {3, 100.0f, off, off, on, off, off, on, 0, 0, 1.0f, off, 0.0f},
        {4, 100.0f, on, on, on, on, off, off, 0, 0, 1.0f, off, 0.0f},
        {5, 50.0f, off, on, on, off, on, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, off, 0.0f},
        {5, 85.0f, off, on, on, off, off, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, off, 0.0f},
        {5, 136.5f, off, on, on, off, on, on, GL_ONE, GL_ONE, 0.5f, off, 0.0f},
        {5, 190.25f, off, on, on, off, on, on, GL_ONE, GL_ONE, 0.75f, off, 0.0f},
        {5, 205.0f, off, on, on, off, off, on, GL_ONE, GL_ONE, 1.0f, off, 0.0f},
        {6, 100.0f, on, off, on, on, off, on, 0, 0, 1.0f, off, 0.0f},
        {7, 100.0f, off, off, on, off, on, on, GL_ONE, GL_ONE, 1.0f, off, 0.0f},
        {8, 100.0f, off, off, on, off, off, on, 0, 0, 1.0f, off, -10.0f},
        {9, 100.0f, off, off, on, off, off, on, 0, 0, 1.0f, off, 0.0f},
        {10, 100.0f, off, off, on, off, off, off, 0, 0, 1.0f, off, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " at " << c.time << " s");
        demo->showTime = c.time;
        glMatrixMode(GL_MODELVIEW);
        // Because this translation is applied first, a part that ends with x and y at 0 and z at
        // its own distance has not built on it.
        glTranslatef(1.0f, 2.0f, 3.0f);  // left over from an earlier part
        demo->renderPart(c.part);

        EXPECT_EQ(glIsEnabled(GL_LIGHTING), c.lighting);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites != GL_FALSE, c.depthWrites);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.culling);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blending);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), c.texturing);
        // A zero source factor means the part's blend factors are not checked for that case.
        if (c.source != 0) {
            GLint source = 0;
            GLint destination = 0;
            glGetIntegerv(GL_BLEND_SRC, &source);
            glGetIntegerv(GL_BLEND_DST, &destination);
            EXPECT_EQ(static_cast<GLenum>(source), c.source);
            EXPECT_EQ(static_cast<GLenum>(destination), c.destination);
        }
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_NEAR(colour[0], c.grey, 1e-5);
        EXPECT_NEAR(colour[1], c.grey, 1e-5);
        EXPECT_NEAR(colour[2], c.grey, 1e-5);
        // Whether textures clamp is a shared flag, not GL state, so it is checked apart from the
        // GL queries.
        EXPECT_EQ(clampTextures, c.clamp);
        GLfloat modelView[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        EXPECT_EQ(modelView[12], 0.0f);
        EXPECT_EQ(modelView[13], 0.0f);
        EXPECT_EQ(modelView[14], c.distance);
    }
}

TEST_F(PartRenderer, LineStreaksNeverDrawWhilePartSeventeenIsActive)
{
    // Steps through the first second at 1/60 s. Part 17 must draw nothing on any frame where it
    // counts as active.
    for (float time = 0.0f; time < 1.0f; time += 1.0f / 60.0f) {
        demo->showTime = time;
        if (demo->isPartActive(17)) {
            EXPECT_FALSE(drawsOnBlack(17)) << time;
        }
    }
    // Part 17 is inactive at 80 s, unlike the gate case where it draws at 80.05 s.
    demo->showTime = 80.0f;
    EXPECT_FALSE(demo->isPartActive(17));
}

TEST_F(PartRenderer, ClearColourRamps)
{
    struct Case {
        float time;
        float red, green, blue, alpha;  // alpha < 0: not checked
    };
    // The colour is (0.1, 0.3, 0.2) scaled by the ramp value shown as alpha. For example, at 11.5
    // s 0.3 × (0.1, 0.3, 0.2) = (0.03, 0.09, 0.06), and from 26 s the scale is 1. Around 231.5 s
    // the colour rises above that base, and by 233.01 s it has returned.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},       {2.3f, 0.01f, 0.03f, 0.02f, 0.1f},
        {11.5f, 0.03f, 0.09f, 0.06f, 0.3f},   {23.0f, 0.03f, 0.09f, 0.06f, 0.3f},  // both ramps: b = 0.3
        {24.5f, 0.08f, 0.24f, 0.16f, 0.8f},   {26.0f, 0.1f, 0.3f, 0.2f, 1.0f},
        {100.0f, 0.1f, 0.3f, 0.2f, 1.0f},     {231.5f, 0.6f, 0.8f, 0.7f, -1.0f},
        {233.01f, 0.1f, 0.3f, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        demo->showTime = c.time;
        demo->renderPart(11);
        GLfloat colour[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        EXPECT_NEAR(colour[0], c.red, 1e-4);
        EXPECT_NEAR(colour[1], c.green, 1e-4);
        EXPECT_NEAR(colour[2], c.blue, 1e-4);
        if (c.alpha >= 0.0f) {
            EXPECT_NEAR(colour[3], c.alpha, 1e-4);
        }
    }
}

TEST_F(PartRenderer, GlitchIsForcedOnInsideItsWindowAndFollowsTheRollOutside)
{
    struct Case {
        float time;
        int roll;
        bool on;
        int draws;  // strengths drawn: the last one is the strength left
    };
    // The draws field counts how many strengths updateGlitch takes from rand(). At 240 s with roll
    // 399 two are drawn, and outside the window with roll 400 none are. The last draw's (draw %
    // 1000) × 0.00025 is the expected strength, so a draw of 800 gives 0.2.
    const Case cases[] = {
        {100.0f, 399, true, 1}, {100.0f, 400, false, 0}, {235.9f, 400, false, 0}, {236.0f, 400, true, 1},
        {240.0f, 399, true, 2}, {244.0f, 32767, true, 1}, {244.1f, 400, false, 0}, {0.0f, 0, true, 1},
    };
    constexpr uint32_t kSeed = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " s, roll " << c.roll);
        demo->showTime = c.time;
        demo->glitchRoll = c.roll;
        // The DSP starts in the opposite state, so each case must actually switch it.
        demo->music->setDSP(!c.on);
        // −1 marks that no strength was written, which is what cases with zero draws expect to
        // remain.
        dspStrength = -1.0f;
        srand(kSeed);
        demo->updateGlitch();

        test::ReferenceRandom reference(kSeed);
        float strength = -1.0f;
        for (int draw = 0; draw < c.draws; ++draw) {
            strength = static_cast<float>((reference.next() % 1000) * 0.00025);
        }
        EXPECT_EQ(demo->music->dspEnabled, c.on);
        EXPECT_FLOAT_EQ(dspStrength.load(), strength);
        // The next global draw must match the next reference draw, so updateGlitch took exactly
        // the counted draws.
        EXPECT_EQ(rand(), reference.next());
        EXPECT_EQ(demo->glitchRoll, c.roll) << "no new roll before the timer is due";
    }
}

TEST_F(PartRenderer, GlitchRollsAnewOnceTheTimerIsDue)
{
    constexpr uint32_t kSeed = 5;
    demo->showTime = 100.0f;
    // A step of 1.5 against a timer of 0.01 makes the timer due. One roll is drawn from rand(),
    // and the timer is left at 1.5, the step's value.
    demo->clock->frameStep = 1.5f;
    demo->glitchTimer = 0.01f;
    srand(kSeed);
    demo->updateGlitch();
    test::ReferenceRandom reference(kSeed);
    EXPECT_EQ(demo->glitchRoll, reference.next());
    EXPECT_FLOAT_EQ(demo->glitchTimer, 1.5f);

    // Before the first clock sample the step is 0 and the constructor's roll stays.
    demo->clock->frameStep = 0.0f;
    demo->glitchTimer = 0.0f;
    demo->glitchRoll = 12345;
    // Five frames with a zero step, as before the frame clock's first sample.
    for (int frame = 0; frame < 5; ++frame) {
        demo->updateGlitch();
    }
    EXPECT_EQ(demo->glitchRoll, 12345);
}

TEST_F(PartRenderer, InsideTheGlitchWindowEveryFrameHasTheEffectOn)
{
    // The 40 frames run 0.2 s apart from 236.0 s to 243.8 s, inside the span where the gate cases
    // force the glitch on.
    demo->clock->frameStep = 1.67f;
    demo->glitchTimer = 1.0f;
    for (int frame = 0; frame < 40; ++frame) {
        demo->showTime = 236.0f + frame * 0.2f;
        demo->updateGlitch();
        EXPECT_TRUE(demo->music->dspEnabled) << demo->showTime;
    }
}

} // namespace
} // namespace tovnik
