#pragma once
// 4 x 4 single-precision matrix in the element order glMultMatrixf takes: element (row r, column c)
// sits at index 4c + r, columns one after another, translation in elements 12, 13, 14. Matrices act
// on column vectors, so A * B applies B first. Angles are radians.
#include "math/Vec3.hpp"

namespace tovnik {

struct Mat4 {
    float m[16];

    static Mat4 identity();
    // T(v): the identity with v in elements 12, 13, 14.
    static Mat4 translation(const Vec3& v);
    // S(v): diagonal (v.x, v.y, v.z, 1).
    static Mat4 scaling(const Vec3& v);
    // R(a) = Rz(a.z) * Ry(a.y) * Rx(a.x): x is applied first.
    static Mat4 rotation(const Vec3& angles);

    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }
    float at(int row, int column) const { return m[4 * column + row]; }
    const float* data() const { return m; }

    friend bool operator==(const Mat4&, const Mat4&) = default;
};

// P(r, c) = sum over k of A(r, k) * B(k, c).
Mat4 operator*(const Mat4& a, const Mat4& b);

// The cofactor inverse: adjugate times 1 / determinant, the determinant expanded along the first
// row, in single precision. A singular matrix is not detected (the result holds infinities or NaNs).
Mat4 inverse(const Mat4& a);

// T(v) * a, done in place: every column c gets v times its element (3, c) added to rows 0, 1, 2.
void preTranslate(Mat4& a, const Vec3& v);

// a * (x, y, z, 1), the w row dropped.
Vec3 transformPoint(const Mat4& a, const Vec3& p);

} // namespace tovnik
