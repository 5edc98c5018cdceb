#include "foundation/file_helpers.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/platform.h"

namespace {

char* copyText(const char* text) {
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

// Reads what the stream holds from its start. The size from seeking is only a first guess: a
// file that cannot tell its size, or that holds less or more than it said, still yields exactly
// the bytes that were read.
char* readWholeStream(FILE* file) {
    size_t capacity = 0;
    if (fseek(file, 0, SEEK_END) == 0) {
        long size = ftell(file);
        if (size > 0)
            capacity = static_cast<size_t>(size);
    }
    rewind(file);
    if (capacity == 0)
        capacity = 4096;

    char* block = static_cast<char*>(malloc(capacity + 1));
    if (!block)
        return nullptr;
    size_t used = 0;
    for (;;) {
        used += fread(block + used, 1, capacity - used, file);
        if (used < capacity)
            break;
        // Full: there may be more than the size said. Peek before growing.
        int next = fgetc(file);
        if (next == EOF)
            break;
        size_t grown = capacity * 2;
        char* larger = grown > capacity ? static_cast<char*>(realloc(block, grown + 1)) : nullptr;
        if (!larger)
            break;
        block = larger;
        capacity = grown;
        block[used++] = static_cast<char>(next);
    }
    block[used] = '\0';
    return block;
}

}  // namespace

bool namesDevice(const char* path) {
    if ((path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/') &&
        (path[2] == '.' || path[2] == '?') && (path[3] == '\\' || path[3] == '/'))
        return true;
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            last = p + 1;
    // Windows takes "COM1.txt" and "nul  " for the device too: only the part before the first
    // dot counts, trailing blanks ignored.
    size_t length = 0;
    while (last[length] && last[length] != '.') ++length;
    while (length > 0 && last[length - 1] == ' ') --length;
    char base[8] = {};
    if (length == 0 || length >= sizeof base)
        return false;
    for (size_t i = 0; i < length; ++i)
        base[i] = static_cast<char>(toupper(static_cast<unsigned char>(last[i])));
    static const char* const kDevices[] = {"CON",    "PRN",     "AUX",   "NUL",
                                           "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* device : kDevices)
        if (strcmp(base, device) == 0)
            return true;
    return length == 4 && (memcmp(base, "COM", 3) == 0 || memcmp(base, "LPT", 3) == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

FILE* openFile(const char* name, const char* mode) {
    if (namesDevice(name))
        return nullptr;
    FILE* file = fopen(name, mode);
    if (file && !platform::isDiskFile(file)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

char* readTextFile(const char* name) {
    FILE* file = openFile(name, "rb");
    if (!file)
        return copyText("");
    char* text = readWholeStream(file);
    fclose(file);
    return text ? text : copyText("");
}

char* resolveFileName(const char* name) {
    if (name[0] != '*')
        return copyText(name);
    platform::OpenFileDialog dialog;
    dialog.title = name + 1;
    static const char kFilters[] =
        "All files\0*.*\0"
        "Fragment programs\0*.fp10\0"
        "NV Fragment programs\0*.nvfp10\0"
        "Vertex programs\0*.vp10\0"
        "NV Vertex programs\0*.nvvp10\0";
    dialog.filters = kFilters;
    dialog.initialDirectory = platform::currentDirectory();
    if (!platform::chooseOpenFile(dialog))
        return nullptr;
    return copyText(dialog.fileName.c_str());
}

char* readChosenFile(const char* name) {
    char* path = resolveFileName(name);
    if (!path)
        return nullptr;
    FILE* file = openFile(path, "rb");
    free(path);
    if (!file)
        return nullptr;
    char* text = readWholeStream(file);
    fclose(file);
    return text;
}
