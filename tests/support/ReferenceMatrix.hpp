#pragma once
// An oracle for the fixed-function matrix stack, in double precision and written out from the
// textbook forms alone: each operation multiplies on the right, as glTranslate, glRotate (degrees
// about an axis) and glScale do, so tests can state a matrix as the sequence of calls it must be.
#include <array>
#include <cmath>

namespace tovnik::test {

class ReferenceMatrix {
public:
    ReferenceMatrix() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    ReferenceMatrix& translate(double x, double y, double z)
    {
        return times({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
    }
    ReferenceMatrix& scale(double x, double y, double z)
    {
        return times({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
    }
    ReferenceMatrix& rotate(double degrees, double ax, double ay, double az)
    {
        const double length = std::sqrt(ax * ax + ay * ay + az * az);
        const double x = ax / length;
        const double y = ay / length;
        const double z = az / length;
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        const double t = 1.0 - c;
        return times({t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0, t * x * y - s * z, t * y * y + c,
                      t * y * z + s * x, 0, t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0, 0, 0, 0, 1});
    }

    // The matrix applied to (x, y, z, 1).
    std::array<double, 3> apply(double x, double y, double z) const
    {
        return {m_[0] * x + m_[4] * y + m_[8] * z + m_[12], m_[1] * x + m_[5] * y + m_[9] * z + m_[13],
                m_[2] * x + m_[6] * y + m_[10] * z + m_[14]};
    }

private:
    ReferenceMatrix& times(const std::array<double, 16>& b)
    {
        std::array<double, 16> product{};
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                for (int k = 0; k < 4; ++k) {
                    product[column * 4 + row] += m_[k * 4 + row] * b[column * 4 + k];
                }
            }
        }
        m_ = product;
        return *this;
    }

    std::array<double, 16> m_;
};

} // namespace tovnik::test
