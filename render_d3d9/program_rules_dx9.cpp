#include "render_d3d9/program_rules_dx9.h"

#include <cstring>

#include "shadercomp/ps20_tokens.h"

namespace {

constexpr uint32_t kCommentOpcode = 0xFFFE;
constexpr unsigned kArithmeticSlots = 64;
constexpr unsigned kTextureSlots = 32;

uint32_t registerType(uint32_t token) {
    return ((token >> 28) & 7u) | ((token >> 8) & 0x18u);
}

// The slots an instruction takes of the profile's budget: macros expand into several.
unsigned slotsOf(uint32_t opcode) {
    switch (opcode) {
        case ps20::kSinCos:
            return 8;
        case ps20::kPow:
        case 0x24:  // nrm
            return 3;
        case ps20::kLrp:
        case ps20::kCrs:
            return 2;
        default:
            return 1;
    }
}

const char* registerProblem(uint32_t token) {
    const uint32_t number = token & ps20::kMaxRegisterNumber;
    switch (registerType(token)) {
        case ps20::kTemp:
            return number < 12 ? nullptr : "it uses a temporary register past r11";
        case ps20::kInput:
            return number < 2 ? nullptr : "it uses a colour input past v1";
        case ps20::kConst:
            return number < 32 ? nullptr : "it uses a constant register past c31";
        case ps20::kTexture:
            return number < 8 ? nullptr : "it uses a texture coordinate past t7";
        case ps20::kColorOut:
            return number < 4 ? nullptr : "it writes a colour output past oC3";
        case ps20::kDepthOut:
            return number < 1 ? nullptr : "it writes a depth output past oDepth";
        case ps20::kSampler:
            return number < 16 ? nullptr : "it uses a sampler past s15";
        default:
            return "it uses a register that pixel shader 2.0 does not have";
    }
}

}  // namespace

ProgramTextKindDX9 programTextKindDX9(const char* text) {
    if (text == nullptr)
        return kProgramTextMissing;
    if (strncmp(text, "!!ARBfp1.0", 10) == 0)
        return kProgramTextArbFragment;
    if (strncmp(text, "!!ARBvp1.0", 10) == 0)
        return kProgramTextArbVertex;
    return kProgramTextAssembly;
}

const char* ps20LimitProblemDX9(const uint32_t* tokens, unsigned count) {
    if (tokens == nullptr || count < 2 || tokens[0] != ps20::kVersion)
        return "it is not a pixel shader 2.0";
    unsigned arithmetic = 0, texture = 0;
    unsigned at = 1;
    while (at < count && tokens[at] != ps20::kEnd) {
        const uint32_t instruction = tokens[at];
        const uint32_t opcode = instruction & 0xFFFF;
        if (opcode == kCommentOpcode) {
            at += 1 + ((instruction >> 16) & 0x7FFF);
            continue;
        }
        const unsigned length = (instruction >> 24) & 0xF;
        if (at + length >= count)
            return "its instructions run past the end of the tokens";
        // def's register is followed by four floats, dcl's by its usage token before it: only
        // their registers are register tokens.
        unsigned first = 1, last = length;
        if (opcode == ps20::kDef)
            last = 1;
        else if (opcode == ps20::kDcl)
            first = 2;
        for (unsigned i = first; i <= last; ++i)
            if (const char* problem = registerProblem(tokens[at + i]))
                return problem;
        if (opcode == ps20::kTexLd || opcode == ps20::kTexKill)
            ++texture;
        else if (opcode != ps20::kDcl && opcode != ps20::kDef && opcode != ps20::kNop)
            arithmetic += slotsOf(opcode);
        at += 1 + length;
    }
    if (at >= count)
        return "its tokens have no end token";
    if (arithmetic > kArithmeticSlots)
        return "it needs more than 64 arithmetic instruction slots";
    if (texture > kTextureSlots)
        return "it needs more than 32 texture instruction slots";
    return nullptr;
}
