// Display modes and rendering contexts: the desktop's mode, switching to a full-screen mode and
// back, and making an OpenGL context for a window's device context from colour, depth and
// stencil sizes. Making a context also makes it current and runs extension detection, so the
// flags and extension slots are ready for the renderer. Windows only (gl_context_win32.cpp);
// every WGL and pixel-format call goes through GlFunctionTable.
#pragma once

#include "glbinding/gl_function_table.h"

// The desktop's width, height and colour depth (15 for a 5-5-5 desktop of 16 bits); a null
// pointer is skipped.
void dglGetDesktopMode(int* width, int* height, int* bits);
// 0 when the display now runs in that mode, 1 otherwise. 15 bits is looked for as 16.
int dglSetFullscreenMode(int width, int height, int bits);
// Back to the mode stored in the registry, when dglSetFullscreenMode changed it; else nothing.
void dglRestoreDisplayMode();
// A context made current on the device context, with the extensions detected; 0 on failure.
// Colour 0 or less takes the desktop's depth, depth below 0 takes 16; only the low 8 bits of
// each size count.
HGLRC dglCreateContext(HDC dc, int colourBits, int depthBits, int stencilBits);
// Makes no context current, deletes the context and lowers the context count.
void dglDeleteContext(HGLRC context);
// Detects the OpenGL and then the WGL extensions again, as dglCreateContext does.
void dglRedetectExtensions(HDC dc);
