/*
 * Makes a 64 by 64 window of a class registered with CS_OWNDC, so the device context taken once in
 * the constructor stays the window's own; the destructor releases it before destroying the window.
 */
#include "tests/glbinding/gl_test_window.h"

namespace {

const char* windowClass() {
    // The static is initialized once, so the class is registered on the first call only.
    static const char* name = [] {
        WNDCLASSA windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "vantorGlTestWindow";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

}  // namespace

GlTestWindow::GlTestWindow() {
    window_ = CreateWindowExA(0, windowClass(), "gl test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_)
        dc_ = GetDC(window_);
}

GlTestWindow::~GlTestWindow() {
    if (dc_)
        ReleaseDC(window_, dc_);
    if (window_)
        DestroyWindow(window_);
}
