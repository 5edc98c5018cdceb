#include "targets/renderer_window_win32.h"

#include "foundation/platform.h"
#include "targets/back_end.h"
#include "targets/window_frame_win32.h"

namespace {

constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
constexpr DWORD kWindowedStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFullscreenStyle = WS_POPUP | WS_VISIBLE;
constexpr int kIconResource = 101;

// Set while the window lets go of the mouse at the end of its own drag (one thread runs every
// renderer window).
bool g_releasingDragCapture = false;

LRESULT CALLBACK rendererWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (attachCreateParams(window, message, lParam))
        return 0;
    CBackEnd* backEnd = reinterpret_cast<CBackEnd*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!backEnd)
        return DefWindowProcA(window, message, wParam, lParam);
    // Signed: while a drag holds the mouse, a position left of or above the window is negative.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_MOUSEMOVE:
            backEnd->MouseMove(x, y);
            return 0;
        case WM_LBUTTONDOWN:
            // The drag holds the mouse, so its release reaches the window wherever it happens;
            // without it a release outside never ends the drag.
            SetCapture(window);
            backEnd->MouseButtonDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            backEnd->MouseButtonUp(x, y);
            if (GetCapture() == window) {
                // The drag has ended here: the WM_CAPTURECHANGED this sends ends nothing more.
                g_releasingDragCapture = true;
                ReleaseCapture();
                g_releasingDragCapture = false;
            }
            return 0;
        case WM_CAPTURECHANGED: {
            if (g_releasingDragCapture)
                return 0;
            // Another window took the mouse (a dialog, a task switch): the drag ends where the
            // pointer is, as a release there would end it.
            POINT pointer = {};
            GetCursorPos(&pointer);
            ScreenToClient(window, &pointer);
            backEnd->MouseButtonUp(pointer.x, pointer.y);
            return 0;
        }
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
