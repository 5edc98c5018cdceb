// The window and OpenGL context that the benchmarks' own programs (the anchors) make, as vantor
// makes them for a windowed run. Written with plain Win32 and WGL calls, so that an anchor shares
// no code with what it is measured against.
#pragma once

#include <windows.h>

// A visible 640 x 480 client area at the screen's top-left corner, with vantor's window style.
inline HWND openAnchorWindow(const char* className, const char* title, WNDPROC procedure) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rect = {0, 0, 640, 480};
    AdjustWindowRect(&rect, style, FALSE);
    return CreateWindowExA(0, className, title, style, 0, 0, rect.right - rect.left,
                           rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
}

// A context made current on the window's device context with what vantor asks for by default:
// 16 bits of colour (the driver gives 24) and of depth.
inline HGLRC makeAnchorGlContext(HDC dc) {
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 16;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &request), &request);
    HGLRC context = wglCreateContext(dc);
    wglMakeCurrent(dc, context);
    return context;
}

// Runs frame() warmUp times, then frames times under the high-resolution counter: the seconds
// those frames took.
template <typename Frame>
double timeAnchorFrames(int warmUp, int frames, Frame frame) {
    for (int i = 0; i < warmUp; ++i) frame();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < frames; ++i) frame();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}
