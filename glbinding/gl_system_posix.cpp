// The OpenGL seam of the native build: no library ever loads, so the loader fails cleanly and
// tests put their doubles in.
#include "glbinding/gl_system.h"

#include <cstdlib>

#include "foundation/platform.h"

namespace {

void* loadNoLibrary(const char*) {
    return nullptr;
}
bool searchNowhere(const char*, char*, size_t) {
    return false;
}
GlGenericFunction noSymbol(void*, const char*) {
    return nullptr;
}
void freeNothing(void*) {}
void setEnvironment(const char* name, const char* value) {
    setenv(name, value, 1);
}
GlGenericFunction noGdiFunction(const char*) {
    return nullptr;
}

}  // namespace

GlSystemCalls& glSystem() {
    static GlSystemCalls calls = {loadNoLibrary,        searchNowhere,  noSymbol,
                                  freeNothing,          setEnvironment, noGdiFunction,
                                  platform::debugOutput};
    return calls;
}
