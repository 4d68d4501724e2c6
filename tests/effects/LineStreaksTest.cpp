/*
 * Tests LineStreaks. init sets the streak count and amplitude and zeroes every length and height,
 * keeping no arrays for counts below one. update fills each streak from two draws of the shared
 * generator, in a fixed order replayed by a reference. draw emits a polygon wedge for each streak
 * and then a line for each streak, checked through GL feedback in window coordinates.
 */
#include "effects/LineStreaks.hpp"
#include "base/Random.hpp"
#include "support/Feedback.hpp"
#include "support/GLTestContext.hpp"
#include "support/ReferenceRandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tovnik {
namespace {

TEST(LineStreaks, InitReplacesTheStreaksWithFlatOnesAndKeepsNoneForCountsBelowOne)
{
    struct Case {
        int count;
        unsigned int expected;
    };
    LineStreaks streaks;
    // Streaks are created and randomised before the loop, so the first init in the loop must
    // replace streaks that are already filled.
    streaks.init(4, 0.3f);
    streaks.update();
    for (const Case& c : {Case{6, 6u}, Case{0, 0u}, Case{-2, 0u}, Case{300, 300u}}) {
        SCOPED_TRACE(c.count);
        streaks.init(c.count, 0.5f);
        EXPECT_EQ(streaks.streakCount, c.expected);
        EXPECT_FLOAT_EQ(streaks.amplitude, 0.5f);
        EXPECT_EQ(streaks.streakLengths != nullptr, c.expected > 0);
        for (unsigned int i = 0; i < streaks.streakCount; ++i) {
            EXPECT_EQ(streaks.streakLengths[i], 0.0f);
            EXPECT_EQ(streaks.streakHeights[i], 0.0f);
        }
        streaks.update();
        // Initialising again after update means the next case also starts from randomised streaks.
        streaks.init(c.count, 0.5f); // and again over freshly randomised streaks
    }
}

TEST(LineStreaks, UpdateDrawsLengthThenHeightPerStreak)
{
    constexpr uint32_t kSeed = 4242;
    for (const float amplitude : {0.3f, 0.0f}) {
        SCOPED_TRACE(amplitude);
        LineStreaks streaks;
        streaks.init(3, amplitude);
        // Seeding after init makes update's draws start at the seed.
        seedShowRandom(kSeed);
        streaks.update();

        test::ReferenceRandom reference(kSeed);
        for (unsigned int i = 0; i < 3; ++i) {
            const std::vector<int> r = reference.take(2);
            // Each draw becomes d = r / 32768 - 0.5 in [-0.5, 0.5). Length is |d| x amplitude and
            // height is 2d. For example, r = 24576 gives d = 0.25, so length is 0.075 at amplitude
            // 0.3 and height is 0.5.
            const float lengthDraw = static_cast<float>(r[0]) / 32768.0f - 0.5f;
            const float heightDraw = static_cast<float>(r[1]) / 32768.0f - 0.5f;
            EXPECT_FLOAT_EQ(streaks.streakLengths[i], std::fabs(lengthDraw) * amplitude);
            EXPECT_FLOAT_EQ(streaks.streakHeights[i], 2.0f * heightDraw);
            // Because |d| is at most 0.5, a length never exceeds half the amplitude. At amplitude
            // 0 every length is 0.
            EXPECT_LE(streaks.streakLengths[i], amplitude / 2);
        }
        // Two draws per streak over three streaks means the generator is exactly six draws in.
        EXPECT_EQ(nextShowRandom(), reference.next());
    }
}

class LineStreaksDraw : public test::GLTestContext {};

// In screen coordinates each streak is a wedge from the left edge, dark red below, the show's green
// at its tip `length` in and dark green above, then, after every wedge, a dark green line of the same
// length in from the right edge.
TEST_F(LineStreaksDraw, WedgesFromTheLeftThenLinesFromTheRight)
{
    LineStreaks streaks;
    streaks.init(2, 0.3f);
    // Lengths and heights are set by hand so the expected corners are fixed numbers.
    streaks.streakLengths[0] = 0.2f;
    streaks.streakHeights[0] = 0.5f;
    streaks.streakLengths[1] = 0.1f;
    streaks.streakHeights[1] = -0.25f;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    const auto drawn = test::captureFeedback([&] { streaks.draw(); });
    // Two wedges followed by two lines.
    ASSERT_EQ(drawn.size(), 4u);

    struct Point {
        float x, y;
        float colour[3];
    };
    auto expectPoints = [](const test::FeedbackPrimitive& primitive, const std::vector<Point>& points) {
        ASSERT_EQ(primitive.vertices.size(), points.size());
        for (const Point& p : points) {
            // With identity matrices, x in [-1, 1] spans 640 pixels and y spans 480. For example,
            // streak 0's tip at (-0.8, 0.5) lands at (128, 360).
            const double windowX = (p.x + 1) * 320;
            const double windowY = (p.y + 1) * 240;
            const auto found = std::find_if(primitive.vertices.begin(), primitive.vertices.end(), [&](const auto& v) {
                return std::hypot(v.x - windowX, v.y - windowY) < 0.01;
            });
            ASSERT_NE(found, primitive.vertices.end()) << p.x << ", " << p.y;
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(found->colour[channel], p.colour[channel], 1e-4) << p.x << ", " << p.y;
            }
        }
    };
    for (unsigned int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const float length = streaks.streakLengths[i];
        const float height = streaks.streakHeights[i];
        EXPECT_EQ(drawn[i].token, static_cast<GLenum>(GL_POLYGON_TOKEN));
        expectPoints(drawn[i], {{-1.0f, height - 0.1f, {0.1f, 0.0f, 0.0f}},
                                {length - 1.0f, height, {0.1f, 0.3f, 0.2f}},
                                {-1.0f, height + 0.1f, {0.0f, 0.1f, 0.0f}}});
        // The second pair are not polygons: they are the lines drawn in from the right edge.
        EXPECT_NE(drawn[2 + i].token, static_cast<GLenum>(GL_POLYGON_TOKEN));
        expectPoints(drawn[2 + i], {{1.0f, height, {0.0f, 0.1f, 0.0f}}, {1.0f - length, height, {0.0f, 0.1f, 0.0f}}});
    }
}

} // namespace
} // namespace tovnik
