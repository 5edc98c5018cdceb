/* A stand-in for an OpenGL library that lacks most symbols: it exports only a handful of the
   entry points that the loader binds, so each missing one must be reported and loading must go
   on. Built a second time under a 3dfx driver's file name with that driver's own swap
   function. */
#include <stddef.h>

#define EXPORT __declspec(dllexport)

EXPORT void* __stdcall wglGetProcAddress(const char* name) {
    (void)name;
    return NULL;
}
EXPORT void __stdcall glAccum(unsigned operation, float value) {
    (void)operation;
    (void)value;
}
static int clearCalls = 0;
EXPORT void __stdcall glClear(unsigned mask) {
    (void)mask;
    ++clearCalls;
}
EXPORT void __stdcall glViewport(int x, int y, int width, int height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}
/* How often glClear was called through the loader's table. */
EXPORT int partialGlClearCalls(void) { return clearCalls; }

#ifdef PARTIAL_GL_3DFX
EXPORT int __stdcall wglSwapBuffers(void* dc) {
    (void)dc;
    return 1;
}
#endif
