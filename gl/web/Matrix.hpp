#pragma once
// 4 x 4 matrices for the OpenGL 1.x layer, in GL's own element order: column after column, so
// element (row r, column c) sits at index 4c + r. Single precision, as GL keeps its stacks.
#include <array>

namespace tovnik::gl1 {

using Matrix = std::array<float, 16>;
// The upper-left 3 x 3 part, in the same column order.
using Matrix3 = std::array<float, 9>;

Matrix identityMatrix();
// a * b: b acts first.
Matrix multiply(const Matrix& a, const Matrix& b);
// The matrices glTranslatef, glScalef and glRotatef multiply onto the top of a stack.
Matrix translationMatrix(float x, float y, float z);
Matrix scalingMatrix(float x, float y, float z);
// A turn of angleDegrees about the axis (x, y, z), counter-clockwise looking down the axis; a zero
// axis gives the identity.
Matrix rotationMatrix(float angleDegrees, float x, float y, float z);
// The projection gluPerspective multiplies on, computed in double precision as GLU does.
Matrix perspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar);
// The inverse transpose of the upper-left 3 x 3: what turns object normals into eye normals.
Matrix3 normalMatrix(const Matrix& modelView);
// a * (x, y, z, w).
std::array<float, 4> transform(const Matrix& a, const std::array<float, 4>& v);
bool isIdentity(const Matrix& a);

} // namespace tovnik::gl1
