#include "scene/nodes/AnimCurve.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace tovnik {
namespace {

constexpr int32_t kStep = 1;
constexpr int32_t kLinear = 2;
constexpr int32_t kSmooth = 4;
constexpr int32_t kCycle = 2;
constexpr int32_t kHold = 0;

AnimCurve makeCurve(std::vector<Key> keys, int32_t pre = kHold, int32_t post = kHold)
{
    AnimCurve curve;
    for (const Key& key : keys) {
        curve.addKey(key);
    }
    curve.preInfinity = pre;
    curve.postInfinity = post;
    curve.computeTangents();
    return curve;
}

const std::vector<Key> kSmoothRamp = {{0, 0, kSmooth, kSmooth}, {10, 10, kSmooth, kSmooth}};
// Hand-fitted: key 1 has slope 0 (its neighbours are level), the end keys the slopes of their legs,
// so the first segment is -0.01 s^3 + 0.1 s^2 + s and the second mirrors it.
const std::vector<Key> kSmoothHill = {{0, 0, kSmooth, kSmooth}, {10, 10, kSmooth, kSmooth}, {20, 0, kSmooth, kSmooth}};

TEST(AnimCurve, EvaluatesHoldsCyclesStepsAndSmoothSegments)
{
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int32_t pre;
        int32_t post;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"single key before", {{5, 3, kSmooth, kSmooth}}, kHold, kHold, -100, 3},
        {"single key on", {{5, 3, kSmooth, kSmooth}}, kCycle, kCycle, 5, 3},
        {"single key after, cycling", {{5, 3, kSmooth, kSmooth}}, kCycle, kCycle, 100, 3},
        {"hold before", kSmoothRamp, kHold, kHold, -3, 0},
        {"hold after", kSmoothRamp, kHold, kHold, 13, 10},
        {"pre cycle: -3 is 7", kSmoothRamp, kCycle, kHold, -3, 7},
        {"post cycle: 25 is 5", kSmoothRamp, kHold, kCycle, 25, 5},
        {"post cycle: the last key itself", kSmoothRamp, kHold, kCycle, 10, 10},
        {"post cycle: two ranges on lands on the last key", kSmoothRamp, kHold, kCycle, 30, 10},
        {"step holds", {{0, 1, kStep, kStep}, {10, 5, kStep, kStep}}, kHold, kHold, 9.9f, 1},
        {"step jumps on the next key",
         {{0, 1, kStep, kStep}, {10, 5, kStep, kStep}, {20, 0, kStep, kStep}},
         kHold,
         kHold,
         10,
         5},
        {"linear at 5", {{0, 0, kLinear, kLinear}, {10, 10, kLinear, kLinear}}, kHold, kHold, 5, 5},
        {"smooth hill at 2", kSmoothHill, kHold, kHold, 2, 2.32f},
        {"smooth hill at 5", kSmoothHill, kHold, kHold, 5, 6.25f},
        {"smooth hill at 15", kSmoothHill, kHold, kHold, 15, 6.25f},
    };
    for (const Case& c : cases) {
        AnimCurve curve = makeCurve(c.keys, c.pre, c.post);
        EXPECT_NEAR(curve.evaluate(c.time), c.expected, 1e-4f) << c.what;
        EXPECT_EQ(curve.value, curve.evaluate(c.time)) << c.what;
        EXPECT_EQ(curve.lastTime, c.time) << c.what;
    }
}

TEST(AnimCurve, KeyTimesGiveKeyValuesFromEitherSideOfTheCachedSegment)
{
    AnimCurve curve = makeCurve(kSmoothHill);
    const float forward[] = {0, 3, 10, 14, 20};
    const float backward[] = {20, 17, 10, 4, 0};
    for (const float* times : {forward, backward}) {
        for (int i = 0; i < 5; ++i) {
            const float t = times[i];
            const float v = curve.evaluate(t);
            if (t == 0 || t == 20) {
                EXPECT_NEAR(v, 0, 1e-5f) << t;
            } else if (t == 10) {
                EXPECT_NEAR(v, 10, 1e-5f) << t;
            }
        }
    }
    // The cache gives the same values as a fresh curve, whatever was evaluated before.
    for (float t : {13.0f, 2.0f, 19.5f, 0.5f, 10.0f}) {
        AnimCurve fresh = makeCurve(kSmoothHill);
        EXPECT_EQ(curve.evaluate(t), fresh.evaluate(t)) << t;
    }
}

TEST(AnimCurve, TangentsAreUnitOrZeroAndUnknownTypesRepeatThePreviousKey)
{
    AnimCurve curve = makeCurve({{0, 0, kLinear, kLinear}, {10, 10, 3, 3}, {20, 0, 9, 9}, {30, 5, 1, 1}});
    ASSERT_EQ(curve.tangents.size(), 16u);
    for (int k = 0; k < 4; ++k) {
        for (int side = 0; side < 2; ++side) {
            const float x = curve.tangents[4 * k + 2 * side];
            const float y = curve.tangents[4 * k + 2 * side + 1];
            const float length = std::sqrt(x * x + y * y);
            EXPECT_TRUE(length == 0.0f || std::fabs(length - 1.0f) < 1e-6f) << k << " " << side;
        }
    }
    EXPECT_NEAR(curve.tangents[2], std::sqrt(0.5f), 1e-6f); // linear out of key 0: (10, 10)
    EXPECT_EQ(curve.tangents[5], 0.0f);                     // flat in of key 1
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.tangents[8 + i], curve.tangents[4 + i]); // type 9 repeats key 1
    }
    EXPECT_EQ(curve.tangents[12], 0.0f); // step
    EXPECT_EQ(curve.tangents[15], 0.0f);
}

float stepwiseCycledTime(float t, float first, float last)
{
    while (t > last) {
        t -= last - first;
    }
    while (t < first) {
        t += last - first;
    }
    return t;
}

TEST(AnimCurve, FarOutCycledTimesComeIntoRangeQuicklyWithTheStepwiseResult)
{
    const std::vector<Key> keys = {{0, 0, kSmooth, kSmooth}, {4, 3, kSmooth, kSmooth}, {10, 1, kSmooth, kSmooth}};
    AnimCurve curve = makeCurve(keys, kCycle, kCycle);
    // Far, but the stepwise loop still ends (integral times stay exact).
    for (float t : {123456.0f, -98765.0f, 3.0e6f + 7.0f, -4.0e6f - 3.0f}) {
        AnimCurve reference = makeCurve(keys, kCycle, kCycle);
        EXPECT_EQ(curve.evaluate(t), reference.evaluate(stepwiseCycledTime(t, 0, 10))) << t;
    }
    // So far out that one range no longer changes the time: the stepwise loop would never end.
    const auto start = std::chrono::steady_clock::now();
    const float huge = 1.0e12f; // 999999995904, 4 past a whole number of ranges
    AnimCurve reference = makeCurve(keys, kCycle, kCycle);
    EXPECT_EQ(curve.evaluate(huge), reference.evaluate(4.0f));
    EXPECT_EQ(curve.evaluate(-huge), reference.evaluate(6.0f));
    curve.evaluate(-INFINITY); // ends, whatever it yields
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(AnimCurve, KeysOutOfOrderNeverCycleForever)
{
    AnimCurve curve = makeCurve({{10, 1, kSmooth, kSmooth}, {0, 2, kSmooth, kSmooth}}, kCycle, kCycle);
    EXPECT_EQ(curve.evaluate(-5), 2.0f);
    EXPECT_EQ(curve.evaluate(50), 2.0f);
}

// A key whose neighbours lie less than 0.0001 apart in time gets a vertical slope (5729578), not
// the slope between them; a little further apart, the slope between them. The segment after it
// starts with that slope.
TEST(AnimCurve, KeysWithCloseNeighboursStartTheirSegmentSteeply)
{
    struct Case {
        float neighbourSpan;
        float startSlope;
    };
    const Case cases[] = {{0.00008f, AnimCurve::kVerticalSlope}, {0.00011f, 2.0f / 0.00011f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neighbourSpan);
        const float middle = 0.00005f;
        const float before = middle - c.neighbourSpan / 2;
        const float after = middle + c.neighbourSpan / 2;
        AnimCurve curve = makeCurve({{0, 0, kSmooth, kSmooth},
                                     {before, 0, kSmooth, kSmooth},
                                     {middle, 1, kSmooth, kSmooth},
                                     {after, 2, kSmooth, kSmooth},
                                     {1, 3, kSmooth, kSmooth}});
        curve.evaluate((middle + after) / 2);
        EXPECT_EQ(curve.segmentOrigin, middle);
        EXPECT_NEAR(curve.cubic[2], c.startSlope, c.startSlope * 1e-3);
    }
}

// A key that steps into its value has a control leg of no length in time: the segment ends with
// the vertical slope instead of a division by zero, and still meets both keys.
TEST(AnimCurve, AControlLegOfNoLengthEndsTheSegmentVertically)
{
    AnimCurve curve = makeCurve({{0, 0, kSmooth, kSmooth}, {10, 10, kStep, kSmooth}});
    for (const float t : {0.0f, 2.5f, 5.0f, 9.99f}) {
        EXPECT_TRUE(std::isfinite(curve.evaluate(t))) << t;
    }
    const double dx = 10.0;
    const double dy = 10.0;
    const double startSlope = curve.cubic[2];
    EXPECT_NEAR(startSlope, 1.0, 1e-6) << "the smooth leg of the first key";
    // From a3 = ((m0 + m1) dx - 2 dy) / dx^3.
    const double endSlope = curve.cubic[0] * dx * dx + 2 * dy / dx - startSlope;
    EXPECT_NEAR(endSlope, AnimCurve::kVerticalSlope, AnimCurve::kVerticalSlope * 1e-5);
    EXPECT_EQ(curve.evaluate(10.0f), 10.0f);
}

} // namespace
} // namespace tovnik
