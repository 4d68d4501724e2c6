/*
 * Builds translation, scaling and rotation matrices, multiplies them, inverts them, pre-translates
 * in place and maps points. Every function addresses elements as 4c + r, with columns stored one
 * after another. inverse gets its cofactors from minorDeterminant, which works on the 3 x 3
 * submatrix left after one row and one column are removed.
 */
#include "math/Mat4.hpp"

#include <cmath>

namespace tovnik {
namespace {

// Determinant of the 3 x 3 minor of a that leaves out row skipRow and column skipColumn.
float minorDeterminant(const Mat4& a, int skipRow, int skipColumn)
{
    // rows and columns receive the three indices that are not skipped, in ascending order. For
    // example, skipRow 1 gives rows {0, 2, 3}.
    int rows[3];
    int columns[3];
    for (int i = 0, r = 0, c = 0; i < 4; ++i) {
        if (i != skipRow) {
            rows[r++] = i;
        }
        if (i != skipColumn) {
            columns[c++] = i;
        }
    }
    const auto e = [&](int r, int c) { return a.at(rows[r], columns[c]); };
    // Expands the 3 x 3 determinant along its first row, with alternating signs.
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

} // namespace

Mat4 Mat4::identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Mat4 Mat4::translation(const Vec3& v)
{
    Mat4 t = identity();
    t[12] = v.x;
    t[13] = v.y;
    t[14] = v.z;
    return t;
}

Mat4 Mat4::scaling(const Vec3& v)
{
    Mat4 s = identity();
    s[0] = v.x;
    s[5] = v.y;
    s[10] = v.z;
    return s;
}

Mat4 Mat4::rotation(const Vec3& angles)
{
    const float sx = std::sin(angles.x);
    const float cx = std::cos(angles.x);
    const float sy = std::sin(angles.y);
    const float cy = std::cos(angles.y);
    const float sz = std::sin(angles.z);
    const float cz = std::cos(angles.z);
    // Zero-initialised so that elements 3, 7, 11, 12, 13 and 14 stay 0.
    Mat4 r{};
    // Each column is the image of an axis; column 0, the image of x, is (cz cy, sz cy, -sy).
    r[0] = cz * cy;
    r[1] = sz * cy;
    r[2] = -sy;
    r[4] = sy * sx * cz - sz * cx;
    r[5] = cz * cx + sy * sx * sz;
    r[6] = cy * sx;
    r[8] = sz * sx + sy * cx * cz;
    r[9] = sy * cx * sz - cz * sx;
    r[10] = cy * cx;
    r[15] = 1.0f;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 p{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.at(r, k) * b.at(k, c);
            }
            // Index 4c + r is where P(r, c) belongs.
            p[4 * c + r] = sum;
        }
    }
    return p;
}

Mat4 inverse(const Mat4& a)
{
    float cofactor[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The checkerboard sign (-1)^(r + c).
            const float sign = ((r + c) % 2 == 0) ? 1.0f : -1.0f;
            cofactor[r][c] = sign * minorDeterminant(a, r, c);
        }
    }
    float determinant = 0.0f;
    for (int c = 0; c < 4; ++c) {
        // Expands along row 0, reusing that row's cofactors: det = sum of A(0, c) * C(0, c).
        determinant += a.at(0, c) * cofactor[0][c];
    }
    const float reciprocal = 1.0f / determinant;
    Mat4 result{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The adjugate is the transposed cofactor matrix: its (r, c) is cofactor (c, r).
            result[4 * c + r] = cofactor[c][r] * reciprocal;
        }
    }
    return result;
}

void preTranslate(Mat4& a, const Vec3& v)
{
    const float t[3] = {v.x, v.y, v.z};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Example: for a = identity, element (3, c) is nonzero only in column 3. So only
            // elements 12, 13 and 14 gain v, and the result equals translation(v).
            a[4 * c + r] += t[r] * a[4 * c + 3];
        }
    }
}

Vec3 transformPoint(const Mat4& a, const Vec3& p)
{
    // Rows 0 to 2 only. Elements 3, 7, 11 and 15 are never read, and nothing is divided by w.
    return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
            a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]};
}

} // namespace tovnik
