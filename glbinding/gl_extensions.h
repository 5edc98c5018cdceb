// Extension detection: once a context is current, reads the OpenGL and WGL extension strings,
// echoes them to the debugger output, sets one flag per known extension in GlExtensionFlags
// and binds the entry points of each extension found into GlFunctionTable. The renderer decides
// by the flags alone and never asks the driver again.
#pragma once

#include <cstdint>

#include "glbinding/gl_function_table.h"

// One flag per known extension, named after its string with "has_" in front (the string itself
// is a macro of the platform headers): 1 when the last detection found it, else 0.
struct GlExtensionFlags {
#define GL_EXTENSION(string, name) int32_t has_##name;
#include "glbinding/gl_extension_list.inc"
#undef GL_EXTENSION
};

extern GlExtensionFlags glExtensions;

// Which extension string a known extension is looked up in.
enum class GlExtensionString { Gl, Wgl };

struct GlExtensionInfo {
    GlExtensionString string;
    const char* name;
    size_t flagOffset;  // of its flag within GlExtensionFlags
};

constexpr int kGlExtensionCount = 77;
extern const GlExtensionInfo kGlExtensions[kGlExtensionCount];

// The flag of a known extension by its string, or null.
int32_t* findGlExtensionFlag(const char* name);

// OpenGL detection for the current context: the 69 flags of the OpenGL string, their entry
// points, and the wglGetExtensionsStringARB slot (the driver's, or dglEmptyExtensionsString).
void dglDetectExtensions();
// WGL detection for a device context: the 8 flags of the WGL string and their entry points.
// Needs the wglGetExtensionsStringARB slot that dglDetectExtensions sets, so runs after it.
void dglDetectWglExtensions(HDC dc);
// 1 when the name stands in the string being examined as a word, or at the end of a word;
// 0 otherwise, and always 0 outside a detection.
int dglHasExtension(const char* name);
// wglGetProcAddress of one extension entry point, or dglDeadFunction (with a "broken: " line)
// when the driver has none.
GlGenericFunction dglGetExtProc(const char* name);
