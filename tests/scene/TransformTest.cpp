/*
 * Checks Transform against hand-computed results: the local matrix built from translate, rotate,
 * scale and two pivots, which attribute codes connectCurve takes and into which slot, when update
 * marks the transform dirty, the threshold of the visibility curve and what disconnectAll keeps.
 * Each test runs computeLocalMatrix or updateRootMatrix before it reads local or world.
 */
#include "scene/nodes/Transform.hpp"
#include "scene/nodes/AnimCurve.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace tovnik {
namespace {

constexpr float kTolerance = 1e-5f;
// pi/2 radians, 90 degrees; its sine and cosine fall within kTolerance of 1 and 0.
const float kHalfTurn = std::numbers::pi_v<float> / 2;

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// One key at time 0; the result of evaluate(0) is thrown away, so the call is made only for its
// effect on the curve.
AnimCurve constantCurve(float value)
{
    AnimCurve curve;
    curve.addKey({0, value, 2, 2});
    curve.computeTangents();
    curve.evaluate(0);
    return curve;
}

TEST(Transform, LocalMatrixMovesPointsAsComputedByHand)
{
    struct Case {
        const char* what;
        Vec3 translate, rotate, scale, rotatePivot, scalePivot;
        Vec3 point, expected;
    };
    // First case: (1, 1, 1) scaled by (2, 3, 4) is (2, 3, 4), a quarter turn about z sends (x, y)
    // to (-y, x) giving (-3, 2, 4), and the translation gives (-2, 4, 7). Last case: (2, 0, 0)
    // lies 1 from the scale pivot, scales to 2 giving (3, 0, 0), then turns about the origin to
    // (0, 3, 0).
    const Case cases[] = {
        {"pivots at the origin: scale, rotate, translate",
         {1, 2, 3},
         {0, 0, kHalfTurn},
         {2, 3, 4},
         {},
         {},
         {1, 1, 1},
         {1 - 3, 2 + 2, 3 + 4}},
        {"rotate x by a half turn: y becomes z", {}, {kHalfTurn, 0, 0}, {1, 1, 1}, {}, {}, {0, 1, 0}, {0, 0, 1}},
        {"equal pivots: scale and rotate about (1, 0, 0)",
         {1, 2, 3},
         {0, 0, kHalfTurn},
         {2, 2, 2},
         {1, 0, 0},
         {1, 0, 0},
         {2, 0, 0},
         {2, 4, 3}},
        {"a pivot stays in place before the translation",
         {5, 0, 0},
         {0.7f, 0.2f, -1.3f},
         {3, 0.5f, 2},
         {1, 2, 3},
         {1, 2, 3},
         {1, 2, 3},
         {6, 2, 3}},
        {"scale pivot apart from rotate pivot",
         {},
         {0, 0, kHalfTurn},
         {2, 2, 2},
         {0, 0, 0},
         {1, 0, 0},
         {2, 0, 0},
         {0, 3, 0}},
    };
    for (const Case& c : cases) {
        Transform t;
        t.setTranslate(c.translate.x, c.translate.y, c.translate.z);
        t.setRotate(c.rotate.x, c.rotate.y, c.rotate.z);
        t.setScale(c.scale.x, c.scale.y, c.scale.z);
        t.setRotatePivot(c.rotatePivot.x, c.rotatePivot.y, c.rotatePivot.z);
        t.setScalePivot(c.scalePivot.x, c.scalePivot.y, c.scalePivot.z);
        t.computeLocalMatrix();
        SCOPED_TRACE(c.what);
        expectNear(transformPoint(t.local, c.point), c.expected);
    }
}

TEST(Transform, ConnectCurveTakesOnlyItsAttributeCodes)
{
    AnimCurve first = constantCurve(1);
    AnimCurve second = constantCurve(2);
    struct Case {
        uint32_t code;
        int index; // -1: connects nothing
    };
    // Accepted codes step by 0x10 from 0x1010 to 0x10A0 and go into slot (code - 0x1010) / 0x10,
    // so 0x1050 gives slot 4; codes off the step or out of that range are refused.
    const Case cases[] = {{0x1010, 0}, {0x1050, 4},  {0x1090, 8},  {0x10A0, 9},
                          {0, -1},     {0x10B0, -1}, {0x1015, -1}, {0x10C0, -1}};
    for (const Case& c : cases) {
        Transform t;
        EXPECT_EQ(t.connectCurve(&first, c.code), c.index >= 0) << std::hex << c.code;
        EXPECT_EQ(t.isAnimated(), c.index >= 0) << std::hex << c.code;
        if (c.index >= 0) {
            EXPECT_EQ(t.curves[c.index], &first);
            t.connectCurve(&second, c.code);
            EXPECT_EQ(t.curves[c.index], &second) << "a later connection replaces the earlier one";
        }
    }
}

TEST(Transform, UpdateMarksOnlyChangedGroupsDirty)
{
    AnimCurve same = constantCurve(3);
    AnimCurve moved = constantCurve(4);
    Transform t;
    t.setTranslate(3, 0, 0);
    t.setScale(1, 1, 1);
    t.connectCurve(&same, 0x1010);
    t.updateRootMatrix();
    ASSERT_EQ(t.dirty, 0);

    // A curve that yields the stored value leaves local alone.
    t.local[0] = 42.0f;
    t.update();
    EXPECT_EQ(t.dirty, 0);
    t.updateRootMatrix();
    EXPECT_EQ(t.local[0], 42.0f);

    t.connectCurve(&moved, 0x1020);
    t.update();
    EXPECT_EQ(t.dirty, 1);
    EXPECT_EQ(t.translate, (Vec3{3, 4, 0}));
    t.updateRootMatrix();
    // Scale 1 and no rotation give 1 here; world[13] carries the new y translation of 4.
    EXPECT_EQ(t.local[0], 1.0f);
    EXPECT_EQ(t.world[13], 4.0f);
}

TEST(Transform, VisibilityCurveShowsFromOneHalf)
{
    struct Case {
        float value;
        uint8_t visible;
    };
    for (const Case& c : {Case{0.5f, 1}, Case{0.49f, 0}, Case{1.0f, 1}, Case{-1.0f, 0}}) {
        AnimCurve curve = constantCurve(c.value);
        Transform t;
        // Starts opposite to the expected value, so only update can make the check pass.
        t.visible = c.visible ? 0 : 1;
        t.connectCurve(&curve, 0x10A0);
        t.update();
        EXPECT_EQ(t.visible, c.visible) << c.value;
    }
}

TEST(Transform, DisconnectAllKeepsTheVisibilityCurve)
{
    AnimCurve curve = constantCurve(0);
    Transform t;
    for (uint32_t code = 0x1010; code <= 0x10A0; code += 0x10) {
        t.connectCurve(&curve, code);
    }
    t.disconnectAll();
    // False even though slot 9 still holds the curve, whereas connecting 0x10A0 alone made
    // isAnimated true.
    EXPECT_FALSE(t.isAnimated());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(t.curves[i], nullptr);
    }
    EXPECT_EQ(t.curves[9], &curve);
}

} // namespace
} // namespace tovnik
