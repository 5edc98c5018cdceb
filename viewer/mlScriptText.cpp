#include "viewer/mlScriptText.h"

bool isScriptName(const std::string& name, size_t reserve) {
    if (name.empty() || name.size() + reserve > size_t(MAX_SCRIPT_IDENTIFIER))
        return false;
    for (size_t index = 0; index < name.size(); ++index) {
        char c = name[index];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && index > 0))
            return false;
    }
    return true;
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
