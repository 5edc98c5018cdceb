/*
 * ASCII-only helpers for case-blind name comparison, for UTF-8 byte-order marks on texts and
 * streams, and for blanking NULs.
 */
#include "foundation/string_helpers.h"

#include <cstring>

namespace {
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

// Matching lowered bytes with one of them NUL means both end together, so a mere prefix never
// compares equal.
bool equalsIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
        if (*a == '\0')
            return true;
    }
}

const char* skipByteOrderMark(const char* text) {
    return text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF' ? text + 3 : text;
}

size_t blankNulBytes(char* text, size_t length) {
    size_t first = length;
    for (size_t at = 0; at < length; ++at)
        if (text[at] == '\0') {
            text[at] = ' ';
            if (first == length)
                first = at;
        }
    return first;
}

void skipByteOrderMark(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    char mark[3] = {};
    if (in.read(mark, 3) && memcmp(mark, "\xEF\xBB\xBF", 3) == 0)
        return;
    // A short read sets failbit, which must be cleared before seekg can restore the position.
    in.clear();
    in.seekg(start);
}
