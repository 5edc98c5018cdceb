/*
 * Backs the renderer's window calls with Win32 and the dgl helpers. One instance serves the
 * process, made on the first call of oglWindowSystem.
 */
#include <windows.h>

#include "glbinding/gl_context.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/window_system_ogl.h"
#include "targets/renderer_window_win32.h"

namespace {

constexpr const char* kWindowClass = "VantorOpenGLBackendWindow";
constexpr const char* kWindowTitle = "Vantor OpenGL";

class Win32OglWindowSystem : public OglWindowSystem {
public:
    void* CreateRendererWindow(CBackEndOGL* backEnd, int windowed, int width, int height,
                               int colourBits) override {
        // A full-screen run changes the display mode before the window exists; a windowed one
        // keeps the desktop mode.
        if (!windowed)
            dglSetFullscreenMode(width, height, colourBits);
        return createRendererWindow(backEnd, kWindowClass, kWindowTitle, windowed != 0, width,
                                    height);
    }
    // Each device context got here must go back through ReleaseDeviceContext with the same window.
    HDC GetDeviceContext(void* window) override { return GetDC(static_cast<HWND>(window)); }
    void ReleaseDeviceContext(void* window, HDC dc) override {
        ReleaseDC(static_cast<HWND>(window), dc);
    }
    void DetachWindow(void* window) override { detachRendererWindow(static_cast<HWND>(window)); }
    void DestroyRendererWindow(void* window) override { DestroyWindow(static_cast<HWND>(window)); }
    void SetTitle(void* window, const char* title) override {
        SetWindowTextA(static_cast<HWND>(window), title);
    }
    // Win32 keeps a display counter that each call raises or lowers, and the cursor shows while it
    // is zero or more, so hides and shows must pair.
    void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }
    void RestoreDisplayMode() override { dglRestoreDisplayMode(); }
    HGLRC CreateContext(HDC dc, int colourBits, int depthBits, int stencilBits) override {
        return dglCreateContext(dc, colourBits, depthBits, stencilBits);
    }
    void DeleteContext(HGLRC context) override { dglDeleteContext(context); }
};

}  // namespace

OglWindowSystem& oglWindowSystem() {
    static Win32OglWindowSystem system;
    return system;
}
