#include "effects/LineStreaks.hpp"
#include "base/Random.hpp"
#include "support/ReferenceRandom.hpp"

#include <gtest/gtest.h>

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
        seedShowRandom(kSeed);
        streaks.update();

        test::ReferenceRandom reference(kSeed);
        for (unsigned int i = 0; i < 3; ++i) {
            const std::vector<int> r = reference.take(2);
            const float lengthDraw = static_cast<float>(r[0]) / 32768.0f - 0.5f;
            const float heightDraw = static_cast<float>(r[1]) / 32768.0f - 0.5f;
            EXPECT_FLOAT_EQ(streaks.streakLengths[i], std::fabs(lengthDraw) * amplitude);
            EXPECT_FLOAT_EQ(streaks.streakHeights[i], 2.0f * heightDraw);
            EXPECT_LE(streaks.streakLengths[i], amplitude / 2);
        }
        EXPECT_EQ(nextShowRandom(), reference.next());
    }
}

} // namespace
} // namespace tovnik
