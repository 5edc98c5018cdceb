// GlFunctionTable: the runner's one table of OpenGL and WGL entry points. Every OpenGL call of
// the runner goes through the slot of the function's own name (gl.glClear(...)); the loader
// (gl_loader.h) and extension detection (gl_extensions.h) fill the slots, and every slot that is
// not bound holds dglDeadFunction. The rows live in gl_function_table.inc, generated from the
// toolchain's headers by tools/gen_gl_function_table.py.
#pragma once

#include <cstddef>

#include "glbinding/gl_headers.h"

// What every slot is stored, copied and compared as: all function pointers share one
// representation, and each slot is only ever called through its own type.
using GlGenericFunction = void (*)();

struct GlFunctionTable {
#define GL_SLOT(group, extension, name, type) type name;
#include "glbinding/gl_function_table.inc"
#undef GL_SLOT
};

// The five groups of slots, in table order.
enum class GlSlotGroup {
    Wgl,               // the WGL functions of the library, bound at load
    Gdi,               // the pixel-format and swap functions, bound at load
    ExtensionsString,  // wglGetExtensionsStringARB, bound by extension detection
    Core,              // OpenGL 1.1, bound at load
    Extension,         // the extension entry points, bound by extension detection
};

// One row of the table as data: where the slot lives and what it is looked up as.
struct GlSlotInfo {
    GlSlotGroup group;
    const char* extension;  // the extension whose detection binds it; "" outside that group
    const char* name;       // the symbol, exactly as it is looked up
    size_t offset;          // of the slot within GlFunctionTable
};

constexpr int kGlSlotCount = 776;
extern const GlSlotInfo kGlSlots[kGlSlotCount];

// The table itself: module-wide, written only by the loader and extension detection.
extern GlFunctionTable gl;

GlGenericFunction glSlot(int index);
void setGlSlot(int index, GlGenericFunction function);
// The index of the slot of that name, or -1.
int findGlSlot(const char* name);

// A slot's function as the generic pointer that the table stores.
template <typename Function>
GlGenericFunction asGenericFunction(Function function) {
    return reinterpret_cast<GlGenericFunction>(function);
}

// A generic pointer as the slot type it was stored from.
template <typename Function>
Function fromGenericFunction(GlGenericFunction function) {
    return reinterpret_cast<Function>(function);
}
