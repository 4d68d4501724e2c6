#pragma once
// Three floats x, y, z: positions, normals, scale factors, pivots, and Euler angles in radians.

namespace tovnik {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

inline Vec3 operator-(const Vec3& v) { return {-v.x, -v.y, -v.z}; }

} // namespace tovnik
