#pragma once
// A 640 x 480 GL context on the offscreen driver, for tests that draw or query GL state.
#include "display/GLWindow.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tovnik::test {

class GLTestContext : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // RGB of one pixel of the back buffer, (0, 0) bottom left.
    std::vector<uint8_t> readPixel(int x, int y) const;

    GLWindow window;
};

} // namespace tovnik::test
