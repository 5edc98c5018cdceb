/*
 * Copies and concatenates C strings into new malloc blocks sized for both lengths plus the
 * terminator; copyText is joinTexts with an empty second text.
 */
#include "script/owned_text.h"

#include <cstdlib>
#include <cstring>

char* copyText(const char* text) {
    return joinTexts(text, "");
}

char* joinTexts(const char* a, const char* b) {
    size_t lengthA = strlen(a), lengthB = strlen(b);
    char* joined = static_cast<char*>(malloc(lengthA + lengthB + 1));
    if (joined == nullptr)
        return nullptr;
    memcpy(joined, a, lengthA);
    memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}
