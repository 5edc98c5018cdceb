// The seam between the OpenGL binding and the operating system: loading a library by name,
// looking its symbols up, the GDI pixel-format functions, the environment and the debugger
// output. gl_system_win32.cpp implements it with the Win32 API; gl_system_posix.cpp gives the
// native build a system without any OpenGL library, so that the table logic and extension
// detection build and run natively. Tests replace single calls with doubles.
#pragma once

#include <cstddef>

#include "glbinding/gl_function_table.h"

struct GlSystemCalls {
    // A module handle, or null when the library cannot be loaded.
    void* (*loadLibrary)(const char* name);
    // The full path of the file that the system's default search order finds for the name,
    // written into path (size bytes, terminated); false when none is found or it does not fit.
    bool (*searchPath)(const char* name, char* path, size_t size);
    // A symbol of a loaded library, or null.
    GlGenericFunction (*getProcAddress)(void* library, const char* name);
    void (*freeLibrary)(void* library);
    void (*setEnvironment)(const char* name, const char* value);
    // The system's own GDI function of that name (SwapBuffers, GetPixelFormat, SetPixelFormat,
    // DescribePixelFormat, ChoosePixelFormat), or null.
    GlGenericFunction (*gdiFunction)(const char* name);
    // Text for an attached debugger.
    void (*debugOutput)(const char* text);
};

// The calls in use. Tests overwrite members and put back the copy they took.
GlSystemCalls& glSystem();
