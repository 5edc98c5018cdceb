#include <windows.h>

#include "foundation/platform.h"
#include "glbinding/gl_context.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/window_system_ogl.h"
#include "targets/window_frame_win32.h"

namespace {

constexpr const char* kWindowClass = "VantorOpenGLBackendWindow";
constexpr const char* kWindowTitle = "Vantor OpenGL";
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
constexpr DWORD kWindowedStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFullscreenStyle = WS_POPUP | WS_VISIBLE;
constexpr int kIconResource = 101;

// The back end lives in the window's user data from WM_CREATE on; a detached window has none and
// is left to the default handling.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const CREATESTRUCTA* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        return 0;
    }
    CBackEndOGL* backEnd = reinterpret_cast<CBackEndOGL*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!backEnd)
        return DefWindowProcA(window, message, wParam, lParam);
    const int x = LOWORD(lParam);
    const int y = HIWORD(lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            backEnd->MouseMove(x, y);
            return 0;
        case WM_LBUTTONDOWN:
            backEnd->MouseButtonDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            backEnd->MouseButtonUp(x, y);
            return 0;
        case WM_KEYDOWN:
            backEnd->KeyPressed();
            return 0;
        case WM_DESTROY:
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            backEnd->WindowDestroyed();
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HINSTANCE programInstance() {
    HINSTANCE instance = static_cast<HINSTANCE>(platform::instance());
    return instance ? instance : GetModuleHandleA(nullptr);
}

class Win32OglWindowSystem : public OglWindowSystem {
public:
    void* CreateRendererWindow(CBackEndOGL* backEnd, int windowed, int width, int height,
                               int colourBits) override {
        HINSTANCE instance = programInstance();
        WNDCLASSA windowClass = {};
        windowClass.style = kClassStyle;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);  // a second registration fails harmlessly

        RECT rectangle = {0, 0, width, height};
        DWORD style = kWindowedStyle;
        DWORD extendedStyle = 0;
        if (windowed) {
            rectangle = windowFrameForClientArea(width, height, style);
        } else {
            style = kFullscreenStyle;
            extendedStyle = WS_EX_TOPMOST;
            dglSetFullscreenMode(width, height, colourBits);
        }
        return CreateWindowExA(extendedStyle, kWindowClass, kWindowTitle, style, rectangle.left,
                               rectangle.top, rectangle.right - rectangle.left,
                               rectangle.bottom - rectangle.top, nullptr, nullptr, instance,
                               backEnd);
    }
    HDC GetDeviceContext(void* window) override { return GetDC(static_cast<HWND>(window)); }
    void ReleaseDeviceContext(void* window, HDC dc) override {
        ReleaseDC(static_cast<HWND>(window), dc);
    }
    void DetachWindow(void* window) override {
        SetWindowLongPtrA(static_cast<HWND>(window), GWLP_USERDATA, 0);
    }
    void DestroyRendererWindow(void* window) override { DestroyWindow(static_cast<HWND>(window)); }
    void SetTitle(void* window, const char* title) override {
        SetWindowTextA(static_cast<HWND>(window), title);
    }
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
