/*
 * Checks that messages shown while any HeldMessages object is alive are held back, then written to
 * standard error in the order shown once the last holder is destroyed. With no holder alive, a
 * message is written at once.
 */
#include "display/MessageBox.hpp"

#include <gtest/gtest.h>

namespace tovnik {
namespace {

// Without a display (the tests' offscreen driver) a message goes to standard error.
TEST(HeldMessages, WaitInOrderUntilTheLastHolderEnds)
{
    testing::internal::CaptureStderr();
    {
        const HeldMessages outer;
        {
            const HeldMessages inner;
            showStartupError("Window Creation Error.");
        }
        showShutdownError("wglMakeCurrent() failed");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Capturing starts again so that the next check sees only what the outer holder writes
        // when it is destroyed.
        testing::internal::CaptureStderr();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Window Creation Error.\nSHUTDOWN ERROR: wglMakeCurrent() failed\n");

    testing::internal::CaptureStderr();
    showStartupError("FullScreen Failed, using Windowed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: FullScreen Failed, using Windowed\n");
}

} // namespace
} // namespace tovnik
