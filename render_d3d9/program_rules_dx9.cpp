#include "render_d3d9/program_rules_dx9.h"

#include <cstring>
#include <string>

ProgramTextKindDX9 programTextKindDX9(const char* text) {
    if (text == nullptr)
        return kProgramTextMissing;
    // Only the 10 header characters are compared, so anything after them does not change the kind.
    if (strncmp(text, "!!ARBfp1.0", 10) == 0)
        return kProgramTextArbFragment;
    if (strncmp(text, "!!ARBvp1.0", 10) == 0)
        return kProgramTextArbVertex;
    return kProgramTextAssembly;
}

std::string programPlaceDX9(const char* command, const char* name, unsigned line,
                            const std::string& remark) {
    std::string place = " (";
    if (line > 0)
        place += "line " + std::to_string(line) + " of ";
    place += std::string(command) + " " + name;
    if (!remark.empty())
        place += ": " + remark;
    return place + ")";
}

namespace {

// The decimal number at text, or 0 when none starts there; end is set past its digits.
unsigned readLineNumber(const char* text, const char** end) {
    unsigned value = 0;
    const char* at = text;
    // Digits stop being added once the value reaches 100000000, which keeps it from overflowing.
    // The end pointer is then left on a digit, so the caller's check of the next character fails.
    while (*at >= '0' && *at <= '9' && value < 100000000u)
        value = value * 10 + unsigned(*at++ - '0');
    *end = at;
    return at == text ? 0 : value;
}

}  // namespace

unsigned assemblerErrorLineDX9(const char* words) {
    if (words == nullptr)
        return 0;
    for (const char* at = words; *at != '\0'; ++at) {
        const char* end = nullptr;
        if (strncmp(at, "Line ", 5) == 0) {
            unsigned line = readLineNumber(at + 5, &end);
            if (line > 0 && *end == ':')
                return line;
        } else if (*at == '(') {
            unsigned line = readLineNumber(at + 1, &end);
            // "(7): error" and "(7,3): error" both give 7.
            if (line > 0 && (*end == ')' || *end == ','))
                return line;
        }
    }
    return 0;
}
