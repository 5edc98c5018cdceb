// The loader's state and its load, bind and unload steps.
#include "glbinding/gl_loader.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "glbinding/gl_system.h"

void* hGLDLL = nullptr;
int32_t dglContextCount = 0;

namespace {

// Bounds both the lowered copy used only for the 3dfx test and the path that searchPath writes; a
// longer name is cut only in the copy, while loadLibrary gets the full name.
constexpr size_t kNameBufferSize = 512;

// The 3dfx driver's own pixel-format and swap functions carry the wgl prefix.
constexpr const char* k3dfxPrefix = "wgl";

}  // namespace

extern "C" intptr_t APIENTRY dglDeadFunction() {
    glSystem().debugOutput("GL function called after deintialization\n");
    return 0;
}

const char* WINAPI dglEmptyExtensionsString(HDC) {
    return "";
}

GlGenericFunction dglGetProc(const char* name) {
    GlGenericFunction function = glSystem().getProcAddress(hGLDLL, name);
    if (function)
        return function;
    // The handle is printed as its low 32 bits, which is what the field holds.
    std::fprintf(stderr, "DGL: cannot find symbol %s, address %08X, hGLDLL: %08X\n", name, 0u,
                 static_cast<unsigned int>(reinterpret_cast<uintptr_t>(hGLDLL)));
    std::fflush(stderr);
    return asGenericFunction(&dglDeadFunction);
}

// Slots of the ExtensionsString and Extension groups are left as they are, for extension detection
// to bind.
void dglBindAll(int is3dfx) {
    for (int i = 0; i < kGlSlotCount; ++i) {
        const GlSlotInfo& slot = kGlSlots[i];
        if (slot.group == GlSlotGroup::Wgl || slot.group == GlSlotGroup::Core) {
            setGlSlot(i, dglGetProc(slot.name));
        } else if (slot.group == GlSlotGroup::Gdi) {
            if (is3dfx) {
                char name[64];
                // For example "SwapBuffers" is looked up as "wglSwapBuffers" in the 3dfx library.
                std::snprintf(name, sizeof(name), "%s%s", k3dfxPrefix, slot.name);
                setGlSlot(i, dglGetProc(name));
            } else {
                GlGenericFunction function = glSystem().gdiFunction(slot.name);
                setGlSlot(i, function ? function : asGenericFunction(&dglDeadFunction));
            }
        }
    }
}

void dglResetAll() {
    for (int i = 0; i < kGlSlotCount; ++i) setGlSlot(i, asGenericFunction(&dglDeadFunction));
}

int dglLoad(const char* name) {
    // A second load keeps the first library and its bindings untouched.
    if (hGLDLL)
        return 1;
    if (!name)
        return 2;

    // Lowering makes a path such as "C:\GLIDE\3DFXVGL.DLL" match; strstr also finds the name
    // inside a full path.
    char lowered[kNameBufferSize];
    size_t length = std::strlen(name);
    if (length > sizeof(lowered) - 1)
        length = sizeof(lowered) - 1;
    for (size_t i = 0; i < length; ++i) {
        lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    lowered[length] = '\0';
    int is3dfx = std::strstr(lowered, "3dfxvgl.dll") != nullptr;

    // Set before the library loads, so the driver can see it while it initialises.
    glSystem().setEnvironment("FX_GLIDE_NO_SPLASH", "1");

    void* library = glSystem().loadLibrary(name);
    // When the plain load fails, the name is resolved through the system search order and that
    // full path is tried once.
    if (!library) {
        char path[kNameBufferSize];
        if (glSystem().searchPath(name, path, sizeof(path)))
            library = glSystem().loadLibrary(path);
    }
    if (!library)
        return 2;
    // Set before binding, because dglGetProc looks symbols up in hGLDLL.
    hGLDLL = library;
    dglBindAll(is3dfx);
    return 0;
}

int dglUnload() {
    if (!hGLDLL)
        return 1;
    if (dglContextCount != 0)
        return 2;
    // Slots go back to the stub before the library is freed, so no slot is left pointing into
    // unloaded code.
    dglResetAll();
    glSystem().freeLibrary(hGLDLL);
    hGLDLL = nullptr;
    return 0;
}
