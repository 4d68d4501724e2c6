// The layer's matrices against the ones Mesa's own GL and GLU build for the same calls.
#include "support/GLTestContext.hpp"

#include "gl/web/Matrix.hpp"

#include <GL/glu.h>
#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace tovnik {
namespace {

using gl1::Matrix;

// Pairs the GL or GLU calls that build a matrix on the current GL matrix with the layer function
// meant to return the same matrix as a value.
struct MatrixCase {
    const char* name;
    std::function<void()> mesa;
    std::function<Matrix()> layer;
};

// Each case gives both sides the same arguments, so any difference in the read-back matrix is the
// layer's. The unnormalised axis checks that rotationMatrix normalises the axis the way glRotatef
// does.
const MatrixCase kCases[] = {
    {"Translation", [] { glTranslatef(1.5f, -2.0f, 7.25f); },
     [] { return gl1::translationMatrix(1.5f, -2.0f, 7.25f); }},
    {"Scaling", [] { glScalef(2.0f, -0.5f, 3.0f); }, [] { return gl1::scalingMatrix(2.0f, -0.5f, 3.0f); }},
    {"RotationAboutZ", [] { glRotatef(30.0f, 0, 0, 1); }, [] { return gl1::rotationMatrix(30.0f, 0, 0, 1); }},
    {"RotationAboutUnnormalisedAxis", [] { glRotatef(-123.0f, 1, 2, -3); },
     [] { return gl1::rotationMatrix(-123.0f, 1, 2, -3); }},
    {"Perspective", [] { gluPerspective(45.0, 4.0 / 3.0, 1.0, 1000.0); },
     [] { return gl1::perspectiveMatrix(45.0, 4.0 / 3.0, 1.0, 1000.0); }},
    {"ProductAppliesTheRightFactorFirst",
     [] {
         // GL multiplies each call onto the right of the current matrix, so this leaves T * R * S,
         // and vertices are scaled first and translated last.
         glTranslatef(1, 2, 3);
         glRotatef(90, 0, 1, 0);
         glScalef(2, 2, 2);
     },
     [] {
         // The nested multiply builds (T * R) * S, the same order the three GL calls produce.
         return gl1::multiply(gl1::multiply(gl1::translationMatrix(1, 2, 3), gl1::rotationMatrix(90, 0, 1, 0)),
                              gl1::scalingMatrix(2, 2, 2));
     }},
};

// The fixture supplies the current GL context that the Mesa calls and glGetFloatv need.
class LayerMatrixTest : public test::GLTestContext, public testing::WithParamInterface<MatrixCase> {};

TEST_P(LayerMatrixTest, MatchesMesa)
{
    // Every case's calls multiply into the current matrix, so starting from identity leaves
    // exactly that case's matrix to read back.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GetParam().mesa();
    Matrix expected{};
    // glGetFloatv writes the 16 elements column by column, so the index-by-index comparison below
    // requires the layer to keep the same element order.
    glGetFloatv(GL_MODELVIEW_MATRIX, expected.data());
    const Matrix actual = GetParam().layer();
    for (int i = 0; i < 16; ++i) {
        // The tolerance grows with the expected magnitude. An expected 0 allows 1e-5, while an
        // expected -2.002 from the perspective case allows about 3e-5.
        EXPECT_NEAR(actual[i], expected[i], 1e-5f * (1.0f + std::abs(expected[i]))) << "element " << i;
    }
}

// Names each instantiation after its case, so a failure shows as, for example,
// Calls/LayerMatrixTest.MatchesMesa/Perspective.
INSTANTIATE_TEST_SUITE_P(Calls, LayerMatrixTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

TEST(LayerNormalMatrixTest, IsTheInverseTransposeOfTheUpperThreeByThree)
{
    // The non-uniform scale makes the inverse transpose differ from the plain upper 3x3, so a
    // normal matrix that merely copied it would fail.
    const Matrix m = gl1::multiply(gl1::rotationMatrix(37, 1, 1, 0), gl1::scalingMatrix(2.0f, 0.5f, 3.0f));
    const gl1::Matrix3 n = gl1::normalMatrix(m);
    // transpose(N) * M3 = I, element (r, c) = sum over k of N(k, r) * M(k, c).
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) {
                // n[3 * r + k] is N(k, r) in column-major order, and m[4 * c + k] is M(k, c) taken
                // from the 4x4 layout.
                sum += n[3 * r + k] * m[4 * c + k];
            }
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
    }
}

} // namespace
} // namespace tovnik
