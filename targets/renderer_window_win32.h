// The window of either renderer: one class per renderer with the same style, icon and cursor,
// the frame around the requested client area, and one window procedure that hands the left
// button, the mouse moves, the key presses and the window's destruction to its CBackEnd. The
// back end lives in the window's user data from WM_CREATE on (attachCreateParams, the handshake
// every window of the runner uses); a detached window has none and gets the default handling.
#pragma once

#include <windows.h>

class CBackEnd;

// On WM_CREATE: stores the creation parameter as the window's user data and gives true.
inline bool attachCreateParams(HWND window, UINT message, LPARAM lParam) {
    if (message != WM_CREATE)
        return false;
    const CREATESTRUCTA* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    return true;
}

// A visible window whose client area is width by height in the screen's top-left corner: with a
// caption when windowed, else a topmost popup. Null when none could be made.
HWND createRendererWindow(CBackEnd* backEnd, const char* className, const char* title,
                          bool windowed, int width, int height);
// From now on the window's messages no longer reach its back end.
void detachRendererWindow(HWND window);
