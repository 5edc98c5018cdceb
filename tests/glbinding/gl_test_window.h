// A hidden window with its own device context, for tests that make OpenGL contexts. A pixel
// format can be set on a window only once, so each context gets a window of its own.
#pragma once

#include <windows.h>

class GlTestWindow {
public:
    GlTestWindow();
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    HWND window() const { return window_; }
    HDC dc() const { return dc_; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};
