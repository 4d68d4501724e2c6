/*
 * Builds and combines the column-major 4 x 4 matrices the fixed-function stacks hold: identity,
 * products, the translate, scale and rotate factors, the gluPerspective projection, the normal
 * matrix and a single vector transform. Each function is pure and returns its result by value, so
 * callers compose factors with multiply in the order GL multiplies them onto a stack.
 */
#include "gl/web/Matrix.hpp"

#include <cmath>
#include <numbers>

namespace tovnik::gl1 {

Matrix identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Row `row` of a times column `column` of b, since a's (row, k) sits at 4k + row
                // and b's (k, column) at 4 * column + k. With a a translation by tx and b a
                // scaling, product[12] works out to tx unscaled, so b acts first.
                sum += a[4 * k + row] * b[4 * column + k];
            }
            product[4 * column + row] = sum;
        }
    }
    return product;
}

Matrix translationMatrix(float x, float y, float z)
{
    Matrix m = identityMatrix();
    // The offset goes in column 3 (indices 12, 13, 14), so transform adds it times the vector's w.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix scalingMatrix(float x, float y, float z)
{
    Matrix m = identityMatrix();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

Matrix rotationMatrix(float angleDegrees, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero-length axis has no direction to normalise, and dividing by its length would fill the
    // matrix with NaNs.
    if (length == 0.0f) {
        return identityMatrix();
    }
    x /= length;
    y /= length;
    z /= length;
    // Worked: 90 degrees gives c = 0, s = 1 and t = 1.
    const float radians = angleDegrees * static_cast<float>(std::numbers::pi / 180.0);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float t = 1.0f - c;
    // Each group of four is one column. Worked: axis (0, 0, 1) at 90 degrees gives a first column
    // of (0, 1, 0, 0), turning the x axis onto y.
    return {
        x * x * t + c,
        y * x * t + z * s,
        x * z * t - y * s,
        0, //
        x * y * t - z * s,
        y * y * t + c,
        y * z * t + x * s,
        0, //
        x * z * t + y * s,
        y * z * t - x * s,
        z * z * t + c,
        0, //
        0,
        0,
        0,
        1,
    };
}

Matrix perspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar)
{
    // Half the vertical angle, whose cotangent scales y: fovy 90 gives 45 degrees and a cotangent
    // of 1.
    const double radians = fovyDegrees / 2.0 * std::numbers::pi / 180.0;
    const double sine = std::sin(radians);
    const double depth = zFar - zNear;
    // Each of these would divide by zero below, so the identity is returned instead.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) {
        return identityMatrix();
    }
    const double cotangent = std::cos(radians) / sine;
    Matrix m{};
    m[0] = static_cast<float>(cotangent / aspect);
    m[5] = static_cast<float>(cotangent);
    m[10] = static_cast<float>(-(zFar + zNear) / depth);
    // Row 3 of column 2 is -1, making clip w equal to -z in eye space, which gives the perspective
    // divide.
    m[11] = -1.0f;
    // Worked: zNear 1 and zFar 3 give depth 2, m[10] = -2 and m[14] = -3; eye z = -1 then maps to
    // clip z -1 with w 1 (near plane), and z = -3 maps to 3 with w 3 (far plane).
    m[14] = static_cast<float>(-2.0 * zNear * zFar / depth);
    return m;
}

Matrix3 normalMatrix(const Matrix& m)
{
    // Cofactors of the 3 x 3 part over its determinant: the inverse, transposed.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float cofactorA = e * i - f * h;
    const float cofactorB = f * g - d * i;
    const float cofactorC = d * h - e * g;
    const float determinant = a * cofactorA + b * cofactorB + c * cofactorC;
    // A singular 3 x 3, such as one with a zero scale, yields an all-zero normal matrix rather
    // than a division by zero.
    const float scale = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    // Column-major: element (row r, column c) at 3c + r. The inverse transpose's (r, c) is the
    // cofactor of (r, c) over the determinant.
    return {
        cofactorA * scale, (c * h - b * i) * scale, (b * f - c * e) * scale, //
        cofactorB * scale, (a * i - c * g) * scale, (c * d - a * f) * scale, //
        cofactorC * scale, (b * g - a * h) * scale, (a * e - b * d) * scale,
    };
}

std::array<float, 4> transform(const Matrix& a, const std::array<float, 4>& v)
{
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row) {
        // Column c of a starts at index 4c and is weighted by component c of v.
        out[row] = a[row] * v[0] + a[4 + row] * v[1] + a[8 + row] * v[2] + a[12 + row] * v[3];
    }
    return out;
}

// Compares all 16 floats exactly, so any rounding difference counts as not the identity.
bool isIdentity(const Matrix& a) { return a == identityMatrix(); }

} // namespace tovnik::gl1
