// Extension detection: the search in an extension string, its echo and the detectors.
#include "glbinding/gl_extensions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "glbinding/gl_loader.h"
#include "glbinding/gl_system.h"

GlExtensionFlags glExtensions = {};

const GlExtensionInfo kGlExtensions[kGlExtensionCount] = {
#define GL_EXTENSION(string, name) \
    {GlExtensionString::string, #name, offsetof(GlExtensionFlags, has_##name)},
#include "glbinding/gl_extension_list.inc"
#undef GL_EXTENSION
};

static_assert(sizeof(GlExtensionFlags) == kGlExtensionCount * sizeof(int32_t),
              "one flag per row of the extension list");

namespace {

// The string being examined, present only while a detection runs.
std::string* currentExtensions = nullptr;

// Each debugger-output call costs a round trip to the system (about 70 us under Wine), and a
// detection writes some 350 lines at start-up: while a detection runs its lines are gathered
// and written a few kilobytes at a time, the same text in the same order. A chunk stays below
// the 4 KB that a system-wide debug monitor receives whole.
constexpr size_t kEchoChunkSize = 3968;
std::string* pendingEcho = nullptr;

void writeDebugLine(const char* line) {
    if (!pendingEcho) {
        glSystem().debugOutput(line);
        return;
    }
    const size_t length = std::strlen(line);
    if (!pendingEcho->empty() && pendingEcho->size() + length > kEchoChunkSize) {
        glSystem().debugOutput(pendingEcho->c_str());
        pendingEcho->clear();
    }
    pendingEcho->append(line, length);
}

// Gathers the lines written while it lives and writes what is left when it goes.
class EchoBatch {
public:
    EchoBatch() {
        text.reserve(kEchoChunkSize);
        pendingEcho = &text;
    }
    ~EchoBatch() {
        pendingEcho = nullptr;
        if (!text.empty())
            glSystem().debugOutput(text.c_str());
    }
    EchoBatch(const EchoBatch&) = delete;
    EchoBatch& operator=(const EchoBatch&) = delete;

private:
    std::string text;
};

// Each echoed word is assembled with its line break in a buffer of this size; a longer word is
// cut to fit.
constexpr size_t kEchoBufferSize = 256;

int32_t& flagOf(const GlExtensionInfo& extension) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&glExtensions) +
                                       extension.flagOffset);
}

// Writes every blank-separated word as one line: two blanks in a row give an empty line, and
// an empty string gives one empty line.
void echoWords(const std::string& text) {
    size_t start = 0;
    for (;;) {
        size_t end = text.find(' ', start);
        size_t length = (end == std::string::npos ? text.size() : end) - start;
        if (length > kEchoBufferSize - 2)
            length = kEchoBufferSize - 2;
        char line[kEchoBufferSize];
        std::memcpy(line, text.data() + start, length);
        line[length] = '\n';
        line[length + 1] = '\0';
        writeDebugLine(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void bindExtensionSlots(const char* extension) {
    for (int i = 0; i < kGlSlotCount; ++i) {
        const GlSlotInfo& slot = kGlSlots[i];
        if (slot.group == GlSlotGroup::Extension && std::strcmp(slot.extension, extension) == 0) {
            setGlSlot(i, dglGetExtProc(slot.name));
        }
    }
}

void runDetectors(GlExtensionString string) {
    for (const GlExtensionInfo& extension : kGlExtensions) {
        if (extension.string != string)
            continue;
        int32_t& flag = flagOf(extension);
        // Fragment programs are used only together with vertex programs, whose flag was set
        // just before.
        if (std::strcmp(extension.name, "GL_ARB_fragment_program") == 0 &&
            !glExtensions.has_GL_ARB_vertex_program) {
            flag = 0;
            continue;
        }
        flag = dglHasExtension(extension.name);
        if (flag)
            bindExtensionSlots(extension.name);
    }
}

// Runs one detection over an owned copy of the driver's string (null counts as empty), after
// the header line when there is one.
void detect(const char* header, const char* driverString, GlExtensionString string) {
    std::string copy = driverString ? driverString : "";
    EchoBatch batch;
    if (header)
        writeDebugLine(header);
    echoWords(copy);
    currentExtensions = &copy;
    runDetectors(string);
    currentExtensions = nullptr;
}

}  // namespace

int32_t* findGlExtensionFlag(const char* name) {
    for (const GlExtensionInfo& extension : kGlExtensions) {
        if (std::strcmp(extension.name, name) == 0)
            return &flagOf(extension);
    }
    return nullptr;
}

int dglHasExtension(const char* name) {
    if (!currentExtensions || currentExtensions->empty() || !name || !*name)
        return 0;
    const char* text = currentExtensions->c_str();
    size_t nameLength = std::strlen(name);
    const char* position = text;
    for (;;) {
        const char* occurrence = std::strstr(position, name);
        if (!occurrence)
            return 0;
        char after = occurrence[nameLength];
        if (after == ' ' || after == '\0') {
            std::string line = std::string(name) + " FOUND\n";
            writeDebugLine(line.c_str());
            return 1;
        }
        const char* blank = std::strchr(occurrence, ' ');
        if (!blank || blank[1] == '\0')
            return 0;
        position = blank + 1;
    }
}

GlGenericFunction dglGetExtProc(const char* name) {
    PROC function = gl.wglGetProcAddress(name);
    if (function)
        return asGenericFunction(function);
    std::string line = std::string("broken: ") + name + "\n";
    writeDebugLine(line.c_str());
    return asGenericFunction(&dglDeadFunction);
}

void dglDetectExtensions() {
    const GLubyte* extensions = gl.glGetString(GL_EXTENSIONS);
    detect(nullptr, reinterpret_cast<const char*>(extensions), GlExtensionString::Gl);

    PROC getExtensionsString = gl.wglGetProcAddress("wglGetExtensionsStringARB");
    gl.wglGetExtensionsStringARB = getExtensionsString
                                       ? fromGenericFunction<PFNWGLGETEXTENSIONSSTRINGARBPROC>(
                                             asGenericFunction(getExtensionsString))
                                       : &dglEmptyExtensionsString;
}

void dglDetectWglExtensions(HDC dc) {
    const char* extensions = gl.wglGetExtensionsStringARB(dc);
    detect("WGL extensions:\n", extensions, GlExtensionString::Wgl);
}
