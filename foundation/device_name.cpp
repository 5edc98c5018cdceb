// The device-name test on its own, so that a library that reads files without the rest of the
// file helpers (the shading-language compiler) can refuse the same names.
#include <cctype>
#include <cstring>

#include "foundation/file_helpers.h"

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
