#include "targets/renderer_window_win32.h"

#include "foundation/platform.h"
#include "targets/back_end.h"
#include "targets/window_frame_win32.h"

namespace {

constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
constexpr DWORD kWindowedStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFullscreenStyle = WS_POPUP | WS_VISIBLE;
constexpr int kIconResource = 101;

LRESULT CALLBACK rendererWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (attachCreateParams(window, message, lParam))
        return 0;
    CBackEnd* backEnd = reinterpret_cast<CBackEnd*>(GetWindowLongPtrA(window, GWLP_USERDATA));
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
            // The handle may go to another window from now on: the back end forgets it.
            detachRendererWindow(window);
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

}  // namespace

HWND createRendererWindow(CBackEnd* backEnd, const char* className, const char* title,
                          bool windowed, int width, int height) {
    HINSTANCE instance = programInstance();
    WNDCLASSA windowClass = {};
    windowClass.style = kClassStyle;
    windowClass.lpfnWndProc = rendererWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);  // a second registration fails harmlessly

    RECT rectangle = {0, 0, width, height};
    DWORD style = kWindowedStyle;
    DWORD extendedStyle = 0;
    if (windowed) {
        rectangle = windowFrameForClientArea(width, height, style);
    } else {
        style = kFullscreenStyle;
        extendedStyle = WS_EX_TOPMOST;
    }
    return CreateWindowExA(extendedStyle, className, title, style, rectangle.left, rectangle.top,
                           rectangle.right - rectangle.left, rectangle.bottom - rectangle.top,
                           nullptr, nullptr, instance, backEnd);
}

void detachRendererWindow(HWND window) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}
