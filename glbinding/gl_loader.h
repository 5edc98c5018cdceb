// The OpenGL entry-point loader: loads an OpenGL library by name at run time (the runner never
// links against one) and binds the WGL, pixel-format and OpenGL 1.1 slots of GlFunctionTable.
// The extension slots are bound later by extension detection, once a context exists.
//
// Order of calls: dglLoad before any GL call; a rendering context (gl_context.h) before
// extension detection; dglUnload only after every context made by dglCreateContext was deleted
// with dglDeleteContext.
#pragma once

#include <cstdint>

#include "glbinding/gl_function_table.h"

// The loaded library; null while none is loaded. There is at most one.
extern void* hGLDLL;
// Contexts made by dglCreateContext and not yet deleted by dglDeleteContext.
extern int32_t dglContextCount;

// 0 loaded, 1 a library was loaded already (nothing is done), 2 the library cannot be loaded.
int dglLoad(const char* name);
// 0 unloaded, 1 no library is loaded, 2 refused while a context lives.
int dglUnload();
// The symbol of the loaded library, or dglDeadFunction (with a line on standard error) when it
// has none.
GlGenericFunction dglGetProc(const char* name);
// Binds the WGL, pixel-format and OpenGL 1.1 slots; the 3dfx driver brings its own
// pixel-format and swap functions, every other library uses those of GDI.
void dglBindAll(int is3dfx);
// Puts dglDeadFunction back into every slot.
void dglResetAll();

// The stub in every unbound slot: reports the call to the debugger output and answers 0 (a null
// pointer for pointer results), so a caller that reads the result of a failed load fails
// cleanly.
extern "C" intptr_t APIENTRY dglDeadFunction();
// The WGL extension string of a driver without wglGetExtensionsStringARB: empty.
const char* WINAPI dglEmptyExtensionsString(HDC dc);
