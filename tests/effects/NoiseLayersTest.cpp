/*
 * Tests NoiseLayers. Each of the three layer variants is checked by rebuilding its expected
 * model-view and texture matrices and colours from the levels, spin, last dt and the first two
 * layer angles, then matching every quad corner captured through GL feedback. The variants must
 * leave blending, depth test, matrix mode and texture matrix as found. Separate tests cover bar
 * bouncing beyond ±3, drawBars taking three moves, and update accumulating spin and angles.
 */
#include "effects/NoiseLayers.hpp"
#include "support/Feedback.hpp"
#include "support/GLTestContext.hpp"
#include "support/ReferenceMatrix.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tovnik {
namespace {

class NoiseLayersTest : public test::GLTestContext {};

using test::ReferenceMatrix;

// One full-screen layer as it must be drawn: the model-view and texture matrices and the colour.
struct ExpectedLayer {
    ReferenceMatrix modelView;
    ReferenceMatrix texture;
    // RGBA before clamping. Components may exceed 1 and are compared after clamping.
    double colour[4];
};

// Under an orthographic view of [-2, 2] x [-2, 2] (nothing is clipped), each corner of each drawn
// quad must land where the model-view puts it, with the texture coordinate the texture matrix makes
// of its own and with the layer's colour (clamped to 1, as GL does).
void expectLayers(const std::vector<test::FeedbackPrimitive>& drawn, const std::vector<ExpectedLayer>& layers)
{
    struct Corner {
        double x, y, s, t;
    };
    // Each layer's quad spans [-1, 1] in x and y, with texture coordinates 0 and 1 at its edges.
    constexpr Corner kCorners[] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    ASSERT_FALSE(drawn.empty());
    // Each layer draws the same number of primitives, so they split evenly. For example, four
    // primitives for two layers gives two each.
    ASSERT_EQ(drawn.size() % layers.size(), 0u) << "every layer is drawn alike";
    const size_t perLayer = drawn.size() / layers.size();
    for (size_t layer = 0; layer < layers.size(); ++layer) {
        SCOPED_TRACE(testing::Message() << "layer " << layer);
        std::vector<test::FeedbackVertex> vertices;
        for (size_t p = layer * perLayer; p < (layer + 1) * perLayer; ++p) {
            vertices.insert(vertices.end(), drawn[p].vertices.begin(), drawn[p].vertices.end());
        }
        for (const Corner& corner : kCorners) {
            SCOPED_TRACE(testing::Message() << "corner " << corner.x << ", " << corner.y);
            const auto place = layers[layer].modelView.apply(corner.x, corner.y, 0.0);
            // The [-2, 2] view maps onto 640 x 480, so window x = (x / 2 + 1) x 320.
            const double windowX = (place[0] / 2 + 1) * 320;
            const double windowY = (place[1] / 2 + 1) * 240;
            // The corner is matched to the nearest drawn vertex, whichever primitive of the layer
            // it came from.
            const auto nearest = std::min_element(vertices.begin(), vertices.end(), [&](const auto& a, const auto& b) {
                return std::hypot(a.x - windowX, a.y - windowY) < std::hypot(b.x - windowX, b.y - windowY);
            });
            ASSERT_LT(std::hypot(nearest->x - windowX, nearest->y - windowY), 0.05);
            // The corner's own texture coordinate, passed through the layer's texture matrix,
            // gives the expected coordinate.
            const auto texel = layers[layer].texture.apply(corner.s, corner.t, 0.0);
            EXPECT_NEAR(nearest->texture[0], texel[0], 2e-4);
            EXPECT_NEAR(nearest->texture[1], texel[1], 2e-4);
            for (int channel = 0; channel < 4; ++channel) {
                EXPECT_NEAR(nearest->colour[channel], std::min(layers[layer].colour[channel], 1.0), 1e-4) << channel;
            }
        }
    }
}

// The layer variants' matrices and colours follow the music's levels, the last dt, the spin and the
// first two layer angles; with silence only the angles and the spin move them. Every variant draws
// under the blending and depth test its caller set and changes neither.
TEST_F(NoiseLayersTest, VariantsPlaceTheirLayersByLevelsSpinAndAngles)
{
    struct Case {
        int variant;
        int left;
        int right;
    };
    // Each variant is tried once with silence and once with levels 60 and 90.
    const Case cases[] = {{1, 0, 0}, {1, 60, 90}, {2, 0, 0}, {2, 60, 90}, {3, 0, 0}, {3, 60, 90}};
    constexpr double kSpin = 12.5;
    constexpr double kDt = 0.016;
    constexpr double kAngle0 = 30;
    constexpr double kAngle1 = 200;
    // The sideways texture shift per unit of level that the expected matrices apply.
    constexpr double kSlide = 0.00079681276;
    // The angles are converted with 3.14 for pi and scaled by 0.1. For example, s0 = sin(30 x 3.14
    // / 180) x 0.1 ≈ 0.05.
    const double s0 = std::sin(kAngle0 * 3.14 / 180) * 0.1;
    const double s1 = std::sin(kAngle1 * 3.14 / 180) * 0.1;

    NoiseLayers layers;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", levels " << c.left << "/" << c.right);
        layers.setLevels(c.left, c.right);
        layers.spin = static_cast<float>(kSpin);
        layers.lastDt = static_cast<float>(kDt);
        layers.layerAngles[0] = static_cast<float>(kAngle0);
        layers.layerAngles[1] = static_cast<float>(kAngle1);
        const double left = c.left;
        const double right = c.right;

        std::vector<ExpectedLayer> expected;
        if (c.variant == 1) {
            // Variant 1 pushes both layers back by 1 and gives each a colour of 0.1 on every
            // channel.
            ExpectedLayer zoomed{ReferenceMatrix().translate(0, 0, -1), ReferenceMatrix(), {0.1, 0.1, 0.1, 0.1}};
            // In silence, k = s0 ≈ 0.05, so the texture scale is about 8.05 by 6.05.
            const double k = left * kDt * 0.05 + s0;
            zoomed.texture.scale(k + 8, k + 6, 1);
            ExpectedLayer turned = zoomed;
            turned.texture = ReferenceMatrix();
            // The right level enters squared here. At 90, the term is 90 x 90 x 0.016 x 0.1 =
            // 12.96.
            const double g = s1 + right * right * kDt * 0.1;
            turned.texture.rotate(-kSpin - g, 0, 0, 1).translate(-right * kSlide, 0, 0).scale(g + 1, g + 1, g + 1);
            expected = {zoomed, turned};
        } else {
            ReferenceMatrix modelView;
            // Variants 2 and 3 share one model-view. With left 60 and right 90 it turns 60 x 0.2 +
            // 12.5 = 24.5 degrees and shifts by 150 x 0.001 = 0.15.
            modelView.rotate(left * 0.2 + kSpin, 0, 0, 1).translate((right + left) * 0.001, 0, -1);
            const double e = left * kDt * 0.1 + s0;
            // A green of e + 1.0 exceeds 1 whenever e is positive, so it is compared as 1.
            ExpectedLayer small{modelView, ReferenceMatrix(), {e + 0.8, e + 1.0, e + 0.7, 1.0}};
            small.texture.rotate(2 * e + kSpin, 0, 0, 1).translate(left * kSlide, 0, 0).scale(e + 10, e + 10, e + 10);
            ExpectedLayer large{modelView, ReferenceMatrix(), {e + 0.8, e + 1.0, e + 0.7, 1.0}};
            // Only variant 2 gives the large layer its own texture turn and colour. In variant 3
            // the large layer keeps an identity texture matrix and the small layer's colour.
            if (c.variant == 2) {
                const double l = s1 + right * kDt * 0.2;
                large.texture.rotate(-kSpin - l, 0, 0, 1).translate(-right * kSlide, 0, 0).scale(l + 1, l + 1, l + 1);
                large.colour[0] = l + 0.8;
                large.colour[1] = l + 1.0;
                large.colour[2] = l + 0.7;
            }
            expected = {small, large};
        }

        // The state is set before drawing, with blending off and distinctive blend factors, so
        // that any change a variant leaves behind shows below.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        const auto drawn = test::captureFeedback([&] {
            if (c.variant == 1) {
                layers.drawVariant1();
            } else if (c.variant == 2) {
                layers.drawVariant2();
            } else {
                layers.drawVariant3();
            }
        });
        expectLayers(drawn, expected);

        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(source, GL_SRC_COLOR);
        EXPECT_EQ(destination, GL_DST_COLOR);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        // The variants must leave model-view as the current matrix mode and the texture matrix at
        // identity.
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
        GLfloat textureMatrix[16] = {};
        glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
        EXPECT_EQ(std::vector<GLfloat>(textureMatrix, textureMatrix + 16),
                  std::vector<GLfloat>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }
}

TEST_F(NoiseLayersTest, BarsTurnBackOnlyBeyondThreeWhileMovingOutward)
{
    struct Case {
        float position;
        float velocity;
        float afterPosition;
        float afterVelocity;
    };
    // Bar speed 100: each step moves a bar by 100 x its velocity.
    const Case cases[] = {
        {3.05f, 0.001f, 3.15f, -0.001f},   // past 3 moving up: turns back
        {3.05f, -0.001f, 2.95f, -0.001f},  // past 3 already coming back
        {-3.05f, -0.001f, -3.15f, 0.001f}, // past -3 moving down: turns back
        {2.85f, 0.001f, 2.95f, 0.001f},    // inside: keeps its way
        {-2.5f, -0.002f, -2.7f, -0.002f},
    };
    NoiseLayers layers;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " at " << c.velocity);
        layers.barPositions[0] = c.position;
        layers.barVelocities[0] = c.velocity;
        layers.moveBars(100.0f);
        EXPECT_NEAR(layers.barPositions[0], c.afterPosition, 1e-5);
        EXPECT_FLOAT_EQ(layers.barVelocities[0], c.afterVelocity);
    }
}

TEST_F(NoiseLayersTest, ABarPastThreeComesBackBelowThree)
{
    NoiseLayers layers;
    layers.barPositions[7] = 3.2f;
    layers.barVelocities[7] = 0.0005f;
    int steps = 0;
    // The step bound ends the loop even if the bar never comes back.
    while (layers.barPositions[7] >= 3.0f && steps < 100) {
        layers.moveBars(100.0f);
        ++steps;
    }
    EXPECT_LT(layers.barPositions[7], 3.0f);
    EXPECT_LT(layers.barVelocities[7], 0.0f);
}

TEST_F(NoiseLayersTest, DrawBarsMovesEveryBarThreeSteps)
{
    NoiseLayers layers;
    layers.setLevels(10, 20); // speed 3 from the levels
    layers.update(0.02f);     // and 1 from dt x 50
    std::vector<float> expected(NoiseLayers::kBarCount);
    for (int bar = 0; bar < layers.barCount; ++bar) {
        // Three moves at a speed of 3 + 1 = 4 each, so each bar travels 12 times its velocity.
        expected[bar] = layers.barPositions[bar] + 3 * 4.0f * layers.barVelocities[bar];
    }
    layers.drawBars();
    for (int bar = 0; bar < layers.barCount; ++bar) {
        EXPECT_NEAR(layers.barPositions[bar], expected[bar], 1e-5) << "bar " << bar;
    }
    // drawBars leaves blending enabled.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(NoiseLayersTest, EachUpdateAdvancesSpinAndEveryAngle)
{
    NoiseLayers layers;
    const auto startAngles = layers.layerAngles;
    layers.update(0.25f);
    layers.update(0.5f); // a second layer part in the same frame
    // Spin and every angle accumulate dt across calls within a frame (0.25 + 0.5), while lastDt
    // holds only the latest dt.
    EXPECT_FLOAT_EQ(layers.spin, 0.75f);
    EXPECT_FLOAT_EQ(layers.lastDt, 0.5f);
    for (int i = 0; i < NoiseLayers::kAngleCount; ++i) {
        EXPECT_FLOAT_EQ(layers.layerAngles[i], startAngles[i] + 0.75f);
    }
}

} // namespace
} // namespace tovnik
