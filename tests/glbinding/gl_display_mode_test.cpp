// The desktop's mode and full-screen switches. These change the one display that every test
// shares, so CTest runs this program alone (label serial).
#include <gtest/gtest.h>

#include <windows.h>

#include "glbinding/gl_context.h"
#include "glbinding/gl_loader.h"
#include "tests/glbinding/gl_test_window.h"

namespace {

int deviceBits() {
    HDC dc = GetDC(nullptr);
    int bits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return bits;
}

decltype(gl.ChoosePixelFormat) g_system = nullptr;
int g_requestedColourBits = -1;

int WINAPI recordingChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    g_requestedColourBits = request->cColorBits;
    return g_system(dc, request);
}

class GlDisplayModeTest : public testing::Test {
protected:
    void TearDown() override { dglRestoreDisplayMode(); }
};

TEST_F(GlDisplayModeTest, TheDesktopModeIsTheScreenSizeAndItsDepth) {
    int width = 0, height = 0, bits = 0;
    dglGetDesktopMode(&width, &height, &bits);
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
    // A true-colour desktop reads the same through the bitmap probe.
    EXPECT_EQ(bits, deviceBits());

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

// Wine lists every screen size at 32, 16 and 8 bits, and its 16-bit desktop is 5-5-5.
TEST_F(GlDisplayModeTest, AFifteenBitRequestTakesTheListedSixteenBitModeWhichReadsAsFifteen) {
    int width = 0, height = 0, bits = 0;
    dglGetDesktopMode(&width, &height, &bits);
    ASSERT_EQ(dglSetFullscreenMode(width, height, 15), 0);
    int nowWidth = 0, nowHeight = 0, nowBits = 0;
    dglGetDesktopMode(&nowWidth, &nowHeight, &nowBits);
    EXPECT_EQ(nowWidth, width);
    EXPECT_EQ(nowHeight, height);
    EXPECT_EQ(nowBits, 15) << "the device reports " << deviceBits() << " bits";

    // A context with colour 0 asks for the desktop's depth: 15 bits.
    ASSERT_EQ(dglLoad("opengl32.dll"), 0);
    g_system = gl.ChoosePixelFormat;
    gl.ChoosePixelFormat = recordingChoosePixelFormat;
    {
        GlTestWindow window;
        HGLRC context = dglCreateContext(window.dc(), 0, 16, 0);
        EXPECT_EQ(g_requestedColourBits, 15);
        if (context)
            dglDeleteContext(context);
    }
    EXPECT_EQ(dglUnload(), 0);

    dglRestoreDisplayMode();
    dglGetDesktopMode(nullptr, nullptr, &nowBits);
    EXPECT_EQ(nowBits, bits);
}

}  // namespace
