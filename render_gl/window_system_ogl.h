// The Windows calls of the OpenGL renderer's window: the window class and the window itself,
// its device context, the display mode, the cursor and the rendering context.
// window_system_ogl_win32.cpp makes them with the Win32 API (its window procedure hands the
// messages to the back end); the native build has no windows (nothing opens, so every command
// goes to GL without a context), and tests put a fake in place.
#pragma once

#include <cstdint>

#include "glbinding/gl_headers.h"

class CBackEndOGL;

class OglWindowSystem {
public:
    virtual ~OglWindowSystem() = default;

    // Registers the window class and creates a visible window whose client area is width by
    // height in the screen's top-left corner, with a caption (windowed) or as a topmost popup
    // after switching the display mode to width, height and colourBits. The window procedure
    // hands its messages to backEnd. Null when no window could be made.
    virtual void* CreateRendererWindow(CBackEndOGL* backEnd, int windowed, int width, int height,
                                       int colourBits) = 0;
    virtual HDC GetDeviceContext(void* window) = 0;
    virtual void ReleaseDeviceContext(void* window, HDC dc) = 0;
    // From now on the window's messages no longer reach its back end.
    virtual void DetachWindow(void* window) = 0;
    virtual void DestroyRendererWindow(void* window) = 0;
    virtual void SetTitle(void* window, const char* title) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual void RestoreDisplayMode() = 0;
    // A context made current on dc, with the extensions detected; null on failure.
    virtual HGLRC CreateContext(HDC dc, int colourBits, int depthBits, int stencilBits) = 0;
    virtual void DeleteContext(HGLRC context) = 0;
};

// The real calls.
OglWindowSystem& oglWindowSystem();
