// The one place that brings in the platform's OpenGL and WGL declarations: the toolchain's
// GL/gl.h, GL/glext.h and GL/wglext.h. The native build has no windows.h, so it first declares
// the handful of Windows types and the WGL and GDI functions that those headers and the table
// of entry points name; the native build never calls them (it has no OpenGL library), it only
// needs their types. Nothing here links against opengl32: the functions are reached through
// the table in gl_function_table.h.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN 1
#endif
#include <windows.h>
#else
#include <cstddef>
#include <cstdint>

#define WINAPI
#define APIENTRY
#define WINGDIAPI
#define VOID void
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name

typedef int BOOL;
typedef int INT;
typedef int32_t INT32;
typedef int64_t INT64;
typedef unsigned int UINT;
typedef unsigned short USHORT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef float FLOAT;
typedef char CHAR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef const char* LPCSTR;
typedef const uint16_t* LPCWSTR;
typedef intptr_t(WINAPI* PROC)();
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HGLRC);
struct RECT {
    LONG left, top, right, bottom;
};
struct PIXELFORMATDESCRIPTOR;
typedef PIXELFORMATDESCRIPTOR* LPPIXELFORMATDESCRIPTOR;

PROC wglGetProcAddress(LPCSTR name);
BOOL wglCopyContext(HGLRC source, HGLRC destination, UINT mask);
HGLRC wglCreateContext(HDC dc);
HGLRC wglCreateLayerContext(HDC dc, int layer);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglShareLists(HGLRC first, HGLRC second);
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);
BOOL wglUseFontBitmapsW(HDC dc, DWORD first, DWORD count, DWORD listBase);
BOOL SwapBuffers(HDC dc);
int GetPixelFormat(HDC dc);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR descriptor);
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
#endif

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include "glbinding/gl_driver_types.h"
