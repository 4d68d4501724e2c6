#include "effects/NoiseLayers.hpp"
#include "support/GLTestContext.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

class NoiseLayersTest : public test::GLTestContext {};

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
        expected[bar] = layers.barPositions[bar] + 3 * 4.0f * layers.barVelocities[bar];
    }
    layers.drawBars();
    for (int bar = 0; bar < layers.barCount; ++bar) {
        EXPECT_NEAR(layers.barPositions[bar], expected[bar], 1e-5) << "bar " << bar;
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(NoiseLayersTest, EachUpdateAdvancesSpinAndEveryAngle)
{
    NoiseLayers layers;
    const auto startAngles = layers.layerAngles;
    layers.update(0.25f);
    layers.update(0.5f); // a second layer part in the same frame
    EXPECT_FLOAT_EQ(layers.spin, 0.75f);
    EXPECT_FLOAT_EQ(layers.lastDt, 0.5f);
    for (int i = 0; i < NoiseLayers::kAngleCount; ++i) {
        EXPECT_FLOAT_EQ(layers.layerAngles[i], startAngles[i] + 0.75f);
    }
}

} // namespace
} // namespace tovnik
