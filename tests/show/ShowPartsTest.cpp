/*
 * Tests the show's start-up random data, its part renderers and its glitch against a real GL
 * window. The start-up test builds a whole Demo and compares the noise textures, bars, angles and
 * cube positions with a reference generator run from the same seeds. The PartRenderer cases share
 * one static Stage holding the window, effects, music player, glitch and frame time, created once
 * per suite. Each case sets the frame, renders one part, and reads back GL state or pixels. Many
 * checks compare nextShowRandom with the reference afterwards, to prove exactly how many draws a
 * step took from the shared sequence.
 */
#include "show/ShowParts.hpp"

#include "base/Random.hpp"
#include "display/GLWindow.hpp"
#include "gl/GLExtensions.hpp"
#include "gl/RenderState.hpp"
#include "music/MusicPlayer.hpp"
#include "show/Demo.hpp"
#include "show/Glitch.hpp"
#include "show/PartSchedule.hpp"
#include "show/ShowEffects.hpp"
#include "support/ReferenceRandom.hpp"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tovnik {
namespace {

// A roll well above the 400 limit the cases below use, so the roll alone never turns the glitch
// on.
constexpr int kNoRoll = 32767;

// Builds the demo windowed and without vsync, and returns null when init fails so the caller can
// assert on it.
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
    // Pixels are 4 bytes each: only R, G and B are compared, each against the low byte of one draw
    // per pixel, and alpha is skipped.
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

TEST(ShowStartUp, DrawsGlitchRollThenCubesThenNoiseLayersFromTheSequence)
{
    // The seed must be set before the demo is built, because construction takes its draws from
    // this sequence.
    seedShowRandom(1); // as at program start
    const std::unique_ptr<Demo> demo = startDemo();
    ASSERT_TRUE(demo);

    test::ReferenceRandom fromStart(1);
    EXPECT_EQ(demo->glitch().roll, 41); // the generator's well-known first value
    EXPECT_EQ(demo->glitch().roll, fromStart.next());

    // The scatter's 3000 draws are undone by the reset.
    const CubeRain& rain = *demo->effects().cubeRain;
    // After the reset every cube stands at y = -2 with zero x, z and rotation, whatever the
    // scatter drew.
    ASSERT_EQ(rain.cubeCount, 500);
    for (int i = 0; i < 500; ++i) {
        const CubeRain::Cube& cube = rain.cubes[i];
        ASSERT_EQ(cube.translation.y, -2.0f);
        ASSERT_EQ(cube.translation.x + cube.translation.z + cube.rotation.x + cube.rotation.y + cube.rotation.z, 0.0f);
    }

    const NoiseLayers& layers = *demo->effects().noiseLayers;
    test::ReferenceRandom seed2354(2354);
    // The 32 and 8 textures each take their noise from a fresh run of seed 2354.
    expectNoise(*layers.texture32, seed2354);
    test::ReferenceRandom seed2354Again(2354);
    expectNoise(*layers.texture8, seed2354Again);
    // The 4531 reference is not reseeded after the 128 texture, so the bar and angle draws below
    // continue the same sequence.
    test::ReferenceRandom sequence(4531);
    expectNoise(*layers.texture128, sequence);
    EXPECT_EQ(layers.texture32->pixels[(16 * 32 + 16) * 4 + 3], 255); // alpha highest in the middle
    EXPECT_EQ(layers.texture8->pixels[3], 243);

    ASSERT_EQ(layers.barCount, 120);
    for (int bar = 0; bar < 120; ++bar) {
        // Each bar takes two draws, position then velocity, each modulo 1000. For example, a draw
        // of 750 gives position 0.25 and velocity 0.25 / 500 = 0.0005.
        const int positionDraw = sequence.next() % 1000;
        const int velocityDraw = sequence.next() % 1000;
        ASSERT_FLOAT_EQ(layers.barPositions[bar], static_cast<float>(positionDraw / 1000.0 - 0.5)) << bar;
        ASSERT_FLOAT_EQ(layers.barVelocities[bar], static_cast<float>((velocityDraw / 1000.0 - 0.5) / 500.0)) << bar;
    }
    for (int angle = 0; angle < 5; ++angle) {
        // Each of the five layer angles is one draw modulo 360, in degrees as a float.
        EXPECT_EQ(layers.layerAngles[angle], static_cast<float>(sequence.next() % 360)) << angle;
    }
    EXPECT_EQ(nextShowRandom(), sequence.next()) << "nothing else draws during start-up";
}

// One window, the show's effects and a glitch for every case; each case sets the frame it draws.
class PartRenderer : public testing::Test {
protected:
    // Owns the window and everything that draws into it, for the whole suite. The destructor frees
    // the effects first and closes the window last.
    struct Stage {
        Stage()
        {
            // A 640×480, 32-bit window that is not fullscreen; the pixel reads below rely on this
            // size.
            ok = window.open("tovnik-test", 0, 0, 640, 480, 32, false, false);
            if (ok) {
                // Extensions are loaded before the effects are constructed, and only when the
                // window opened.
                loadGLExtensions(glProcAddress);
                effects = std::make_unique<ShowEffects>();
                music.init(true, Demo::kMusicFrequency, nullptr);
            }
        }
        ~Stage()
        {
            effects.reset();
            music.shutdown();
            window.close();
        }

        GLWindow window;
        // Stays false if the window fails to open; SetUp asserts on it, so each test fails instead
        // of drawing without a context.
        bool ok = false;
        std::unique_ptr<ShowEffects> effects;
        MusicPlayer music{true};
        Glitch glitch;
        FrameTime frame;
    };

    static void SetUpTestSuite() { stage = std::make_unique<Stage>(); }
    static void TearDownTestSuite() { stage.reset(); }

    // Resets only the frame and the glitch. GL state such as blending and matrices carries over
    // from earlier tests, which is why cases set what they later check.
    void SetUp() override
    {
        ASSERT_TRUE(stage->ok);
        stage->frame = FrameTime{};
        stage->glitch.roll = kNoRoll;
        stage->glitch.timer = 0.0f;
    }
    // Texture clamping outlives a render, because the part for variant 2 turns it on, so each test
    // starts again with repeat.
    void TearDown() override { clampTextures(false); }

    static FrameTime& frame() { return stage->frame; }
    static Glitch& glitch() { return stage->glitch; }
    static MusicPlayer& music() { return stage->music; }

    // Builds a fresh PartContext from the shared frame, effects and glitch on every call.
    static void render(Part part) { renderPart(part, PartContext{stage->frame, *stage->effects, stage->glitch}); }

    // Whether the part leaves anything on a black frame.
    static bool drawsOnBlack(Part part)
    {
        // Clears to black with zero alpha; any non-zero colour byte afterwards counts as drawing,
        // and alpha is not read.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        render(part);
        std::vector<uint8_t> pixels(640 * 480 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return std::any_of(pixels.begin(), pixels.end(), [](uint8_t byte) { return byte != 0; });
    }

    static std::unique_ptr<Stage> stage;
};

// Definition of the static Stage pointer that SetUpTestSuite fills.
std::unique_ptr<PartRenderer::Stage> PartRenderer::stage;

TEST_F(PartRenderer, EffectPartsDrawOnlyInsideTheirGates)
{
    struct Case {
        Part part;
        float time;
        int left;
        int right;
        int roll;
        bool draws;
    };
    // Gates seen here: LayersUnderScenes draws from 220 to 230 inclusive; CubeRain from 69 to 91;
    // Bars from 50 to 93 and from 150 to 170; LayersVariant2 from 210 to 220. LayersVariant3 draws
    // at 175 but not at 185 with levels 99/99; at 305 it needs a left level above 30, and it draws
    // nothing at 299.9. GlitchLayers draws at 10 s only when the roll is below 400, at 145 s even
    // with a roll of 400, and nothing at 150.1. Streaks stays blank in the first 0.16 s and draws
    // at 80.05. Unused never draws.
    const Case cases[] = {
        {Part::LayersUnderScenes, 219.9f, 0, 0, kNoRoll, false},
        {Part::LayersUnderScenes, 220.0f, 0, 0, kNoRoll, true},
        {Part::LayersUnderScenes, 230.0f, 0, 0, kNoRoll, true},
        {Part::LayersUnderScenes, 230.1f, 0, 0, kNoRoll, false},
        {Part::CubeRain, 68.9f, 0, 0, kNoRoll, false},
        {Part::CubeRain, 69.0f, 0, 0, kNoRoll, true},
        {Part::CubeRain, 91.0f, 0, 0, kNoRoll, true},
        {Part::CubeRain, 91.1f, 0, 0, kNoRoll, false},
        {Part::Bars, 49.9f, 0, 0, kNoRoll, false},
        {Part::Bars, 50.0f, 0, 0, kNoRoll, true},
        {Part::Bars, 93.0f, 0, 0, kNoRoll, true},
        {Part::Bars, 93.1f, 0, 0, kNoRoll, false},
        {Part::Bars, 149.9f, 0, 0, kNoRoll, false},
        {Part::Bars, 150.0f, 0, 0, kNoRoll, true},
        {Part::Bars, 170.0f, 0, 0, kNoRoll, true},
        {Part::Bars, 170.1f, 0, 0, kNoRoll, false},
        {Part::LayersVariant2, 209.9f, 0, 0, kNoRoll, false},
        {Part::LayersVariant2, 210.0f, 0, 0, kNoRoll, true},
        {Part::LayersVariant2, 220.0f, 0, 0, kNoRoll, true},
        {Part::LayersVariant2, 220.1f, 0, 0, kNoRoll, false},
        {Part::LayersVariant3, 169.9f, 0, 0, kNoRoll, false},
        {Part::LayersVariant3, 175.0f, 0, 0, kNoRoll, true},
        {Part::LayersVariant3, 185.0f, 99, 99, kNoRoll, false},
        {Part::LayersVariant3, 305.0f, 31, 0, kNoRoll, true},
        {Part::LayersVariant3, 305.0f, 30, 99, kNoRoll, false},
        {Part::LayersVariant3, 299.9f, 99, 0, kNoRoll, false},
        {Part::GlitchLayers, 10.0f, 0, 0, 399, true},
        {Part::GlitchLayers, 10.0f, 0, 0, 400, false},
        {Part::GlitchLayers, 145.0f, 0, 0, 400, true},
        {Part::GlitchLayers, 150.1f, 0, 0, kNoRoll, false},
        {Part::Streaks, 0.0f, 99, 99, kNoRoll, false},
        {Part::Streaks, 0.16f, 99, 99, kNoRoll, false},
        {Part::Streaks, 80.05f, 99, 99, kNoRoll, true},
        {Part::Unused, 80.05f, 99, 99, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << partRow(c.part).name << " at " << c.time << " s, levels " << c.left << "/"
                                        << c.right << ", roll " << c.roll);
        // FrameTime's fields are show time, step, left level and right level, in that order.
        frame() = FrameTime{c.time, 0.0f, c.left, c.right};
        glitch().roll = c.roll;
        EXPECT_EQ(drawsOnBlack(c.part), c.draws);
    }
}

TEST_F(PartRenderer, ScenePartsSetTheirRenderState)
{
    struct Case {
        Part part;
        float time;
        bool lighting, depthTest, depthWrites, culling, blending, texturing;
        GLenum source, destination; // blend factors; 0 when not set by the part
        float grey;
        bool clamp;
        float distance; // model-view translation along z
    };
    constexpr bool on = true;
    constexpr bool off = false;
    // Notable cases: NoiseFar clamps textures from 136 s on and NoiseClose at 254 s. NoiseClose's
    // grey goes from 0.1 at 12 s to 0.2 at 254 s. Man switches blending at 85 s, then moves to
    // additive factors with a grey ramp of 0.5, 0.75 and 1.0. Scrolly is the only scene that
    // leaves the model-view matrix at z = -10.
    const Case cases[] = {
        {Part::NoiseFar, 100.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, off, 0.0f},
        {Part::NoiseFar, 136.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, on, 0.0f},
        {Part::NoiseClose, 12.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_ZERO, 0.1f, off, 0.0f},
        {Part::NoiseClose, 254.0f, on, off, off, on, on, on, GL_DST_COLOR, GL_ZERO, 0.2f, on, 0.0f},
        {Part::Blood, 100.0f, off, off, on, off, off, on, 0, 0, 1.0f, off, 0.0f},
        {Part::Fall, 100.0f, on, on, on, on, off, off, 0, 0, 1.0f, off, 0.0f},
        {Part::Man, 50.0f, off, on, on, off, on, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, off, 0.0f},
        {Part::Man, 85.0f, off, on, on, off, off, on, GL_DST_COLOR, GL_DST_ALPHA, 1.0f, off, 0.0f},
        {Part::Man, 136.5f, off, on, on, off, on, on, GL_ONE, GL_ONE, 0.5f, off, 0.0f},
        {Part::Man, 190.25f, off, on, on, off, on, on, GL_ONE, GL_ONE, 0.75f, off, 0.0f},
        {Part::Man, 205.0f, off, on, on, off, off, on, GL_ONE, GL_ONE, 1.0f, off, 0.0f},
        {Part::Cube, 100.0f, on, off, on, on, off, on, 0, 0, 1.0f, off, 0.0f},
        {Part::Poems, 100.0f, off, off, on, off, on, on, GL_ONE, GL_ONE, 1.0f, off, 0.0f},
        {Part::Scrolly, 100.0f, off, off, on, off, off, on, 0, 0, 1.0f, off, -10.0f},
        {Part::Credits, 100.0f, off, off, on, off, off, on, 0, 0, 1.0f, off, 0.0f},
        {Part::Blanker, 100.0f, off, off, on, off, off, off, 0, 0, 1.0f, off, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << partRow(c.part).name << " at " << c.time << " s");
        frame().showTime = c.time;
        glMatrixMode(GL_MODELVIEW);
        // The translation makes the check at the end prove that each part loads its own model-view
        // matrix instead of building on the previous one.
        glTranslatef(1.0f, 2.0f, 3.0f); // left over from an earlier part
        render(c.part);

        EXPECT_EQ(glIsEnabled(GL_LIGHTING), c.lighting);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites != GL_FALSE, c.depthWrites);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.culling);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blending);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), c.texturing);
        // Blend factors are read only when the case names them, since 0 marks a part that does not
        // set them.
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
        EXPECT_EQ(textureWrapMode(), c.clamp ? GL_CLAMP : GL_REPEAT);
        GLfloat modelView[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        EXPECT_EQ(modelView[12], 0.0f);
        EXPECT_EQ(modelView[13], 0.0f);
        EXPECT_EQ(modelView[14], c.distance);
    }
}

// The first seed (from 1 on) whose first draw of the show's sequence is below 500 or not.
uint32_t seedWhoseFirstDraw(bool belowScatterLimit)
{
    // Counts seeds upward from 1 and returns the first whose first reference draw matches the
    // wanted side of 500.
    for (uint32_t seed = 1;; ++seed) {
        if ((test::ReferenceRandom(seed).next() < 500) == belowScatterLimit) {
            return seed;
        }
    }
}

// The rain falls by the frame's step (hundredths, not seconds) under the offset (0, -5, -75), lit by
// light 0, and one draw of the sequence a frame decides whether it scatters.
TEST_F(PartRenderer, CubeRainFallsUnderItsOffsetAndLightAndRollsOnceAFrameToScatter)
{
    CubeRain& rain = *stage->effects->cubeRain;
    for (const bool scatters : {false, true}) {
        SCOPED_TRACE(scatters ? "a roll below 500" : "a roll of 500 or more");
        // The reset puts the cubes back at y = -2. Light 0 is switched off first, so the check
        // below proves the part enables it.
        rain.reset();
        glDisable(GL_LIGHT0);
        // A step of 2 moves cube 0 from y = -2 to -2.2 and turns cube 499 from 0 to -0.02 on x
        // when there is no scatter.
        frame() = FrameTime{75.0f, 2.0f, 0, 0};
        const uint32_t seed = seedWhoseFirstDraw(scatters);
        seedShowRandom(seed);
        render(Part::CubeRain);

        test::ReferenceRandom reference(seed);
        // Skips the one roll the part draws each frame.
        reference.next();
        if (scatters) {
            // A scatter takes six draws per cube. The first three place cube 0, whose z is its
            // first draw × 10 / 32767, and the remaining 6 × 500 − 3 are skipped here.
            const std::vector<int> place = reference.take(3);
            EXPECT_FLOAT_EQ(rain.cubes[0].translation.z, place[0] * (1.0f / 32767.0f) * 10.0f);
            reference.take(6 * 500 - 3);
        } else {
            EXPECT_FLOAT_EQ(rain.cubes[0].translation.y, -2.2f);
            EXPECT_FLOAT_EQ(rain.cubes[499].rotation.x, -0.02f);
        }
        EXPECT_EQ(nextShowRandom(), reference.next()) << "one roll, and the scatter's draws when it scatters";
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLfloat modelView[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        // Only the translation column of the model-view matrix is compared, against the rain's
        // offset.
        EXPECT_EQ(std::vector<GLfloat>(modelView + 12, modelView + 15), std::vector<GLfloat>({0.0f, -5.0f, -75.0f}));
    }
    rain.reset();
}

// Over a mid-grey frame, one bar of each group along the middle line: the first group adds its
// colour, the second takes a tenth away, the third is opaque black, and bars 110-114 are not drawn.
TEST_F(PartRenderer, BarsBrightenDarkenAndBlackenByGroup)
{
    NoiseLayers& layers = *stage->effects->noiseLayers;
    // The bars live in the shared effects, so their positions and velocities are saved here and
    // copied back at the end.
    const std::vector<float> positions(layers.barPositions.get(), layers.barPositions.get() + layers.barCount);
    const std::vector<float> velocities(layers.barVelocities.get(), layers.barVelocities.get() + layers.barCount);
    struct Case {
        int bar;
        float position; // the middle line is 0.05 above
        int row;        // of that line: 1.5 units away the picture shows +-0.473
        int grey;
    };
    // Worked row for bar 0: the line at −0.35 + 0.05 = −0.30 lies 0.30 / 0.473 × 240 ≈ 152 rows
    // below the middle row 240, giving row 88. Greys over the 128 background are 154 (brightened),
    // 115 (a tenth away), 128 (bar 112 is not drawn) and 0 (opaque black).
    const Case cases[] = {{0, -0.35f, 88, 154}, {64, -0.05f, 240, 115}, {112, 0.10f, 316, 128}, {115, 0.25f, 392, 0}};
    for (int bar = 0; bar < layers.barCount; ++bar) {
        // Every bar is parked far outside the view, so only the four placed bars can reach the
        // sampled pixels.
        layers.barPositions[bar] = 10.0f; // out of sight
    }
    for (const Case& c : cases) {
        layers.barPositions[c.bar] = c.position;
    }
    frame() = FrameTime{60.0f, 0.0f, 0, 0}; // no level and no step: the bars stand still
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    render(Part::Bars);
    for (const Case& c : cases) {
        uint8_t rgb[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(320, c.row, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        // Only green is compared, with 3 levels of tolerance for rounding in blending.
        EXPECT_NEAR(rgb[1], c.grey, 3) << "bar " << c.bar;
    }
    std::copy(positions.begin(), positions.end(), layers.barPositions.get());
    std::copy(velocities.begin(), velocities.end(), layers.barVelocities.get());
}

// The layer parts set their variant's blending (additive for variant 1, source colour times
// destination colour for 2 and 3) with depth testing off, clamp textures only in variant 2's part,
// and put the texture matrix back.
TEST_F(PartRenderer, LayerPartsBlendAndClampAsTheirVariantsNeed)
{
    struct Case {
        Part part;
        float time;
        GLenum source, destination;
        bool clamped;
    };
    const Case cases[] = {
        {Part::LayersUnderScenes, 225.0f, GL_ONE, GL_ONE, false},
        {Part::GlitchLayers, 145.0f, GL_ONE, GL_ONE, false},
        {Part::LayersVariant2, 215.0f, GL_SRC_COLOR, GL_DST_COLOR, true},
        {Part::LayersVariant3, 175.0f, GL_SRC_COLOR, GL_DST_COLOR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(partRow(c.part).name);
        frame() = FrameTime{c.time, 1.6f, 40, 50};
        // Setting both factors to GL_ZERO first makes the check prove that each part sets its own
        // blend function.
        glBlendFunc(GL_ZERO, GL_ZERO);
        render(c.part);
        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(static_cast<GLenum>(source), c.source);
        EXPECT_EQ(static_cast<GLenum>(destination), c.destination);
        EXPECT_EQ(textureWrapMode(), c.clamped ? GL_CLAMP : GL_REPEAT);
        GLint wrap = 0;
        // The wrap mode read here is that of the texture left bound, which is the last layer
        // drawn.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, c.clamped ? GL_CLAMP : GL_REPEAT) << "the last layer's texture";
        GLfloat textureMatrix[16] = {};
        glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
        // The texture matrix must be back to identity scale with no translation, and the matrix
        // mode back to model-view.
        EXPECT_EQ(textureMatrix[0], 1.0f);
        EXPECT_EQ(textureMatrix[12], 0.0f);
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
    }
}

// The flood's gate reads every frame's level, but its pattern takes the levels of the first frame it
// draws in each beat and keeps them to the beat's end, even across frames where the gate shut.
TEST_F(PartRenderer, TheFloodHoldsTheLevelsOfEachBeat)
{
    struct Case {
        float time;
        int left, right; // this frame's readings
        bool draws;
        int heldLeft, heldRight; // what the layers draw with, when they draw
    };
    // 176.49 is still in the beat that began at 176.0, while 176.5 begins the next one. At 302.2
    // the left level of 20 shuts the gate, yet 302.3 draws again with the 60/60 held since 302.1.
    const Case cases[] = {
        {176.0f, 40, 50, true, 40, 50},   // a beat's first frame takes its readings
        {176.2f, 100, 20, true, 40, 50},  // and holds them through the beat
        {176.49f, 7, 99, true, 40, 50},
        {176.5f, 100, 20, true, 100, 20}, // the next beat takes new ones
        {302.1f, 60, 60, true, 60, 60},   // the finale's bursts, drawn while the left level is over 30
        {302.2f, 20, 60, false, 0, 0},
        {302.3f, 90, 10, true, 60, 60},   // the same beat: the burst comes back as it was
        {302.5f, 35, 35, true, 35, 35},
    };
    NoiseLayers& layers = *stage->effects->noiseLayers;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " s, levels " << c.left << "/" << c.right);
        frame() = FrameTime{c.time, 1.6f, c.left, c.right};
        // −1 is no level a frame supplies, so a match below shows the pass itself wrote the held
        // levels.
        layers.levelLeft = layers.levelRight = -1; // neither reading, to see whether the pass set them
        EXPECT_EQ(drawsOnBlack(Part::LayersVariant3), c.draws);
        if (c.draws) {
            EXPECT_EQ(layers.levelLeft, c.heldLeft);
            EXPECT_EQ(layers.levelRight, c.heldRight);
        }
    }
}

// The streaks draw under an identity projection that the part puts back, at line width 1
// afterwards, and set the next frame's amplitude from this frame's levels.
TEST_F(PartRenderer, StreaksRestoreTheProjectionAndFollowTheLevels)
{
    // The projection is saved first; it must come back unchanged, with the stack depth at 1, so
    // the part's push was popped.
    glMatrixMode(GL_PROJECTION);
    GLfloat before[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    glMatrixMode(GL_MODELVIEW);
    frame() = FrameTime{80.05f, 1.6f, 20, 30};
    render(Part::Streaks);
    GLfloat after[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(std::vector<GLfloat>(after, after + 16), std::vector<GLfloat>(before, before + 16));
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    GLfloat lineWidth = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 1.0f);
    // 20 × 30 × 0.007 = 4.2, taken from this frame's left and right levels.
    EXPECT_FLOAT_EQ(stage->effects->lineStreaks->amplitude, 20 * 30 * 0.007f);
    // Puts the shared streaks back to their default amplitude for later tests.
    stage->effects->lineStreaks->setAmplitude(ShowEffects::kStreakAmplitude);
}

TEST_F(PartRenderer, LineStreaksNeverDrawWhileTheirPartIsActive)
{
    // Sixty samples a second over the first second; only the times the schedule marks active are
    // drawn.
    for (float time = 0.0f; time < 1.0f; time += 1.0f / 60.0f) {
        frame().showTime = time;
        if (isPartActive(Part::Streaks, time)) {
            EXPECT_FALSE(drawsOnBlack(Part::Streaks)) << time;
        }
    }
    // The streaks that draw at 80.05 s in the gate test do so while the schedule calls their part
    // inactive.
    EXPECT_FALSE(isPartActive(Part::Streaks, 80.0f));
}

TEST_F(PartRenderer, ClearColourRamps)
{
    struct Case {
        float time;
        float red, green, blue, alpha; // alpha < 0: not checked
    };
    // Every checked colour is one factor times (0.1, 0.3, 0.2, 1.0). For example, a factor of 0.3
    // gives 0.03, 0.09, 0.06 and 0.3. The factor rises from 0 at 0 s to 1 by 26 s, the colour
    // brightens at 231.5 s, and it is back to the base colour by 233.01 s.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},     {2.3f, 0.01f, 0.03f, 0.02f, 0.1f}, {11.5f, 0.03f, 0.09f, 0.06f, 0.3f},
        {23.0f, 0.03f, 0.09f, 0.06f, 0.3f}, // both ramps: b = 0.3
        {24.5f, 0.08f, 0.24f, 0.16f, 0.8f}, {26.0f, 0.1f, 0.3f, 0.2f, 1.0f},   {100.0f, 0.1f, 0.3f, 0.2f, 1.0f},
        {231.5f, 0.6f, 0.8f, 0.7f, -1.0f},  {233.01f, 0.1f, 0.3f, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        frame().showTime = c.time;
        render(Part::Unused);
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
        int draws; // strengths drawn: the last one is the strength left
    };
    // A roll below 400 turns the glitch on; between 236 and 244 s it is on whatever the roll. At
    // 240 s with a roll of 399 two strengths are drawn, and the second one is kept.
    const Case cases[] = {
        {100.0f, 399, true, 1}, {100.0f, 400, false, 0},  {235.9f, 400, false, 0}, {236.0f, 400, true, 1},
        {240.0f, 399, true, 2}, {244.0f, 32767, true, 1}, {244.1f, 400, false, 0}, {0.0f, 0, true, 1},
    };
    constexpr uint32_t kSeed = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " s, roll " << c.roll);
        glitch().roll = c.roll;
        // DSP starts opposite to the expected state, and the noise strength at −1, so both checks
        // prove that update set them.
        music().setDSP(!c.on);
        music().setNoiseStrength(-1.0f);
        seedShowRandom(kSeed);
        glitch().update(0.0f, c.time, music());

        test::ReferenceRandom reference(kSeed);
        float strength = -1.0f;
        for (int draw = 0; draw < c.draws; ++draw) {
            // Each strength is a draw modulo 1000 times 0.00025, so it lies between 0 and 0.24975.
            strength = static_cast<float>((reference.next() % 1000) * 0.00025);
        }
        EXPECT_EQ(music().dspEnabled, c.on);
        EXPECT_FLOAT_EQ(music().noiseStrength(), strength);
        EXPECT_EQ(nextShowRandom(), reference.next());
        EXPECT_EQ(glitch().roll, c.roll) << "no new roll before the timer is due";
    }
}

TEST_F(PartRenderer, GlitchRollsAnewOnceTheTimerIsDue)
{
    constexpr uint32_t kSeed = 5;
    // A small timer with a step of 1.5 is due: the roll becomes the next draw and the timer
    // becomes 1.5.
    glitch().timer = 0.01f;
    seedShowRandom(kSeed);
    glitch().update(1.5f, 100.0f, music());
    test::ReferenceRandom reference(kSeed);
    EXPECT_EQ(glitch().roll, reference.next());
    EXPECT_FLOAT_EQ(glitch().timer, 1.5f);

    // Before the first clock sample the step is 0 and the first roll stays.
    glitch().timer = 0.0f;
    // With a step of 0 the roll is kept even though the timer sits at 0.
    glitch().roll = 12345;
    for (int n = 0; n < 5; ++n) {
        glitch().update(0.0f, 100.0f, music());
    }
    EXPECT_EQ(glitch().roll, 12345);
}

TEST_F(PartRenderer, InsideTheGlitchWindowEveryFrameHasTheEffectOn)
{
    // Forty frames from 236 to 243.8 s, all inside the forced window, with a step of 1.67 that
    // lets the timer run.
    glitch().timer = 1.0f;
    for (int n = 0; n < 40; ++n) {
        const float time = 236.0f + n * 0.2f;
        glitch().update(1.67f, time, music());
        EXPECT_TRUE(music().dspEnabled) << time;
    }
}

} // namespace
} // namespace tovnik
