#include "foundation/file_helpers.h"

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
char* readWholeStream(FILE* file, size_t* length = nullptr) {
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
    if (length)
        *length = used;
    return block;
}

}  // namespace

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

char* readTextFile(const char* name, size_t* length) {
    if (length)
        *length = 0;
    FILE* file = openFile(name, "rb");
    if (!file)
        return copyText("");
    char* text = readWholeStream(file, length);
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
