/*
 * Checks Mat4's conventions against worked points. Euler angles are applied x, then y, then z. A
 * product applies its right factor first. Translation sits in elements 12 to 14, as in GL's
 * column-major layout, and preTranslate multiplies a translation onto the left. The cofactor
 * inverse is checked from both sides on affine and non-affine matrices. Each expectation compares
 * element by element within a fixed tolerance.
 */
#include "math/Mat4.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tovnik {
namespace {

constexpr float kTolerance = 1e-5f;

// The default tolerance suits single constructions. The inverse checks pass a looser one, because
// a product of a matrix and its inverse accumulates rounding.
void expectNear(const Mat4& actual, const Mat4& expected, float tolerance = kTolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

TEST(Mat4, EulerRotationAppliesXThenYThenZ)
{
    const float half = std::numbers::pi_v<float> / 2;
    struct Case {
        Vec3 angles;
        Vec3 point;
        Vec3 expected;
    };
    // Every case turns one axis point a quarter turn, so the expected result is exact and shows
    // which axis moved first.
    const Case cases[] = {
        {{half, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // x: y turns into z
        {{0, half, 0}, {0, 0, 1}, {1, 0, 0}},    // y: z turns into x
        {{0, 0, half}, {1, 0, 0}, {0, 1, 0}},    // z: x turns into y
        {{half, 0, half}, {0, 1, 0}, {0, 0, 1}}, // x first (y to z), then z leaves z alone
        {{half, half, 0}, {0, 1, 0}, {1, 0, 0}}, // x: y to z, then y: z to x
    };
    for (const Case& c : cases) {
        expectNear(transformPoint(Mat4::rotation(c.angles), c.point), c.expected);
    }
}

TEST(Mat4, ProductAppliesTheRightFactorFirstAndKeepsTheGLElementOrder)
{
    const Mat4 t = Mat4::translation({1, 2, 3});
    const Mat4 s = Mat4::scaling({2, 2, 2});
    // The translation offsets occupy elements 12, 13 and 14, which is column-major order as GL
    // stores it.
    EXPECT_EQ(t[12], 1.0f);
    EXPECT_EQ(t[13], 2.0f);
    EXPECT_EQ(t[14], 3.0f);
    // t * s scales (1,1,1) to (2,2,2) and then translates it to (3,4,5). s * t translates to
    // (2,3,4) and then scales to (4,6,8).
    expectNear(transformPoint(t * s, {1, 1, 1}), {3, 4, 5});
    expectNear(transformPoint(s * t, {1, 1, 1}), {4, 6, 8});

    Mat4 pre = s;
    // preTranslate must leave the translation applied after the existing transform, which matches
    // t * s.
    preTranslate(pre, {1, 2, 3});
    expectNear(pre, t * s);
}

TEST(Mat4, CofactorInverseUndoesGeneralMatrices)
{
    const Mat4 matrices[] = {
        Mat4::identity(),
        Mat4::translation({-4, 0.5f, 7}),
        Mat4::scaling({2, 0.25f, -3}),
        Mat4::translation({1, 2, 3}) * Mat4::rotation({0.3f, -1.1f, 2.0f}) * Mat4::scaling({1.5f, 2, 0.5f}),
        Mat4{{1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 1, 1, 1, 0, 2}}, // not affine
    };
    for (const Mat4& m : matrices) {
        expectNear(inverse(m) * m, Mat4::identity(), 1e-4f);
        expectNear(m * inverse(m), Mat4::identity(), 1e-4f);
    }
}

} // namespace
} // namespace tovnik
