// The frame of a renderer's window around a client area of the requested size, placed so that
// the whole frame stays on the screen: both renderers open their windows this way.
#pragma once

#include <windows.h>

inline RECT windowFrameForClientArea(int width, int height, DWORD style) {
    RECT rectangle = {0, 0, width, height};
    AdjustWindowRect(&rectangle, style, FALSE);
    // The client area then starts below and right of the frame instead of under it.
    if (rectangle.left < 0) {
        rectangle.right -= rectangle.left;
        rectangle.left = 0;
    }
    if (rectangle.top < 0) {
        rectangle.bottom -= rectangle.top;
        rectangle.top = 0;
    }
    return rectangle;
}
