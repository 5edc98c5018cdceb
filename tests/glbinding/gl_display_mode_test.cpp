// The desktop's mode and full-screen switches. These change the one display that every test
// shares, so CTest runs this program alone (label serial).
#include <gtest/gtest.h>

#include <windows.h>

#include "glbinding/gl_context.h"

namespace {

class GlDisplayModeTest : public testing::Test {
protected:
    void TearDown() override { dglRestoreDisplayMode(); }
};

TEST_F(GlDisplayModeTest, TheDesktopModeIsTheScreenSizeAndItsDepth) {
    int width = 0, height = 0, bits = 0;
    dglGetDesktopMode(&width, &height, &bits);
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
    HDC dc = GetDC(nullptr);
    int deviceBits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    // A true-colour desktop reads the same through the bitmap probe.
    EXPECT_EQ(bits, deviceBits);

    // Each part may be skipped.
    int onlyHeight = 0;
    dglGetDesktopMode(nullptr, &onlyHeight, nullptr);
    EXPECT_EQ(onlyHeight, height);
    dglGetDesktopMode(nullptr, nullptr, nullptr);
}

TEST_F(GlDisplayModeTest, SwitchingToTheCurrentModeSucceeds) {
    int width = 0, height = 0, bits = 0;
    dglGetDesktopMode(&width, &height, &bits);
    EXPECT_EQ(dglSetFullscreenMode(width, height, bits), 0);
    int nowWidth = 0, nowHeight = 0;
    dglGetDesktopMode(&nowWidth, &nowHeight, nullptr);
    EXPECT_EQ(nowWidth, width);
    EXPECT_EQ(nowHeight, height);
}

TEST_F(GlDisplayModeTest, AModeTheDisplayCannotShowFailsAndLeavesTheDesktop) {
    int width = 0, height = 0;
    dglGetDesktopMode(&width, &height, nullptr);
    EXPECT_EQ(dglSetFullscreenMode(123, 77, 32), 1);
    int nowWidth = 0, nowHeight = 0;
    dglGetDesktopMode(&nowWidth, &nowHeight, nullptr);
    EXPECT_EQ(nowWidth, width);
    EXPECT_EQ(nowHeight, height);
}

}  // namespace
