/*
 * Checks whether a name can be part of the runner's variables and file names, and turns text into
 * its string literals; the functions keep no state.
 */
#include "viewer/mlScriptText.h"

#include <cctype>

#include <cstdio>

std::string ScriptNameFault(const std::string& name, size_t reserve) {
    if (name.empty())
        return "it is empty";
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (letter || digit)
            continue;
        unsigned char byte = static_cast<unsigned char>(c);
        // Printable bytes are quoted as they are; a blank (32), a control byte or one above 126 is
        // shown in hex, so a tab reads "0x09".
        if (byte > 32 && byte < 127)
            return std::string("it holds the character '") + c + "'";
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", byte);
        return std::string("it holds the character ") + code;
    }
    // Length is checked only after every character passed; 250 characters with reserve 10 give 260
    // > 255, reported as "longer than 245 characters".
    if (name.size() + reserve > size_t(MAX_SCRIPT_IDENTIFIER))
        return "it is longer than " + std::to_string(MAX_SCRIPT_IDENTIFIER - int(reserve)) +
               " characters";
    return "";
}

std::string ScriptEscape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string ScriptString(const std::string& text) {
    return "\"" + ScriptEscape(text) + "\"";
}

std::string LowerCase(const std::string& name) {
    std::string lower = name;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}
