// The character classes of the script language: only ASCII letters, digits and "_" count.
#pragma once

inline bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || isDigit(c);
}
