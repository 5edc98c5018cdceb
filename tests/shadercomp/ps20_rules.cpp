#include "tests/shadercomp/ps20_rules.h"

#include <cstdio>
#include <set>
#include <utility>

namespace {

uint32_t registerType(uint32_t token) {
    return ((token >> 28) & 7) | ((token >> 8) & 0x18);
}

uint32_t registerNumber(uint32_t token) {
    return token & 0x7FF;
}

std::string describe(const char* what, unsigned at) {
    char buffer[96];
    snprintf(buffer, sizeof buffer, "%s at token %u", what, at);
    return buffer;
}

// Calls visit(opcode token index, opcode, parameter count) for each instruction; "" or what
// is wrong with the structure.
template <typename Visit>
std::string walk(const uint32_t* tokens, unsigned count, Visit visit) {
    if (count < 2 || tokens[0] != 0xFFFF0200)
        return "no ps_2_0 version token";
    unsigned at = 1;
    while (at < count && tokens[at] != 0x0000FFFF) {
        uint32_t opcode = tokens[at] & 0xFFFF;
        uint32_t length = (tokens[at] >> 24) & 0xF;
        if (tokens[at] & 0x80000000)
            return describe("parameter token where an instruction should be", at);
        if (at + length >= count)
            return describe("instruction runs past the end", at);
        unsigned parameters = opcode == 0x51 ? 1 : length;  // def: one register, four floats
        for (unsigned k = 1; k <= parameters; ++k) {
            if (!(tokens[at + k] & 0x80000000))
                return describe("parameter token without its top bit", at + k);
        }
        std::string broken = visit(at, opcode, length);
        if (!broken.empty())
            return broken;
        at += 1 + length;
    }
    if (at != count - 1)
        return "no end token at the end";
    return "";
}

}  // namespace

std::string checkTokenStructure(const uint32_t* tokens, unsigned count) {
    return walk(tokens, count, [](unsigned, uint32_t, uint32_t) { return std::string(); });
}

std::string checkPs20Rules(const uint32_t* tokens, unsigned count) {
    std::set<std::pair<uint32_t, uint32_t>> declared;  // (type, number) of dcl and def
    return walk(tokens, count, [&](unsigned at, uint32_t opcode, uint32_t length) -> std::string {
        const uint32_t* parameters = tokens + at + 1;
        const uint32_t limits[11] = {12, 2, 32, 8, 0, 0, 0, 0, 4, 1, 16};
        unsigned registers = opcode == 0x51 ? 1 : length;
        for (unsigned k = 0; k < registers; ++k) {
            uint32_t type = registerType(parameters[k]);
            if (type > 10 || registerNumber(parameters[k]) >= limits[type])
                return describe("register beyond the profile's count", at + 1 + k);
        }
        if (opcode == 0x1F || opcode == 0x51) {
            declared.insert({registerType(parameters[registers - 1]),
                             registerNumber(parameters[registers - 1])});
            return "";
        }
        if (length < 1)
            return describe("instruction without parameters", at);
        // texkill has its one register in the destination place; it is read all the same.
        unsigned firstSource = opcode == 0x41 ? 0 : 1;
        std::set<uint32_t> constants, texCoords, colors;
        for (unsigned k = firstSource; k < length; ++k) {
            uint32_t type = registerType(parameters[k]), number = registerNumber(parameters[k]);
            if (type == 2)
                constants.insert(number);
            if (type == 3)
                texCoords.insert(number);
            if (type == 1)
                colors.insert(number);
            // Constants may come from the application; inputs and samplers must be declared.
            if ((type == 1 || type == 3 || type == 10) && !declared.count({type, number}))
                return describe("read of an undeclared register", at + 1 + k);
        }
        if (constants.size() > 2 || texCoords.size() > 1 || colors.size() > 1)
            return describe("more distinct registers read than the read ports allow", at);
        uint32_t destinationType = registerType(parameters[0]);
        if (opcode != 0x41 && destinationType != 0 && destinationType != 8 && destinationType != 9)
            return describe("destination is no temporary or output", at);
        if (opcode == 0x25) {
            uint32_t mask = (parameters[0] >> 16) & 0xF;
            uint32_t swizzle = (parameters[1] >> 16) & 0xFF;
            if (length != 4 || destinationType != 0 || (mask != 1 && mask != 2 && mask != 3) ||
                swizzle % 0x55 != 0 || registerType(parameters[2]) != 2 ||
                registerType(parameters[3]) != 2)
                return describe("sincos of a form pixel shader 2.0 refuses", at);
        }
        if (opcode == 0x42 &&
            (length != 3 || destinationType != 0 || registerType(parameters[2]) != 10))
            return describe("texld of a form pixel shader 2.0 refuses", at);
        return "";
    });
}

std::string hexTokens(const std::vector<uint32_t>& tokens) {
    std::string text;
    char word[16];
    for (uint32_t token : tokens) {
        snprintf(word, sizeof word, "%08X ", token);
        text += word;
    }
    return text;
}
