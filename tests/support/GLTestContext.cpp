/*
 * SetUp opens a 640 × 480 window and fails the test if it cannot open; TearDown closes it.
 */
#include "support/GLTestContext.hpp"

#include <GL/gl.h>

namespace tovnik::test {

void GLTestContext::SetUp() { ASSERT_TRUE(window.open("tovnik-test", 0, 0, 640, 480, 32, false, false)); }

void GLTestContext::TearDown() { window.close(); }

std::vector<uint8_t> GLTestContext::readPixel(int x, int y) const
{
    std::vector<uint8_t> rgb(3);
    // Alignment 1 lets one 3-byte pixel fit without row padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

} // namespace tovnik::test
