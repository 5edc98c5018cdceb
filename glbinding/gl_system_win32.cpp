// The OpenGL seam on Windows: the library is loaded by name and never linked, so the program
// carries no import of it.
#include "glbinding/gl_system.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/platform.h"

namespace {

void* loadLibrary(const char* name) {
    return LoadLibraryA(name);
}

bool searchPath(const char* name, char* path, size_t size) {
    if (size == 0)
        return false;
    DWORD length = SearchPathA(nullptr, name, nullptr, static_cast<DWORD>(size), path, nullptr);
    // A result that does not fit comes back as the size it needs, with nothing written.
    return length != 0 && length < size;
}

GlGenericFunction getProcAddress(void* library, const char* name) {
    return asGenericFunction(GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

void setEnvironment(const char* name, const char* value) {
    // Both the C runtime's copy and the process block, which the driver may read either way.
    SetEnvironmentVariableA(name, value);
    std::string assignment = std::string(name) + "=" + value;
    _putenv(assignment.c_str());
}

GlGenericFunction gdiFunction(const char* name) {
    struct Row {
        const char* name;
        GlGenericFunction function;
    };
    static const Row rows[] = {
        {"SwapBuffers", asGenericFunction(&::SwapBuffers)},
        {"GetPixelFormat", asGenericFunction(&::GetPixelFormat)},
        {"SetPixelFormat", asGenericFunction(&::SetPixelFormat)},
        {"DescribePixelFormat", asGenericFunction(&::DescribePixelFormat)},
        {"ChoosePixelFormat", asGenericFunction(&::ChoosePixelFormat)},
    };
    for (const Row& row : rows) {
        if (std::strcmp(row.name, name) == 0)
            return row.function;
    }
    return nullptr;
}

}  // namespace

GlSystemCalls& glSystem() {
    static GlSystemCalls calls = {loadLibrary,    searchPath,  getProcAddress,       freeLibrary,
                                  setEnvironment, gdiFunction, platform::debugOutput};
    return calls;
}
