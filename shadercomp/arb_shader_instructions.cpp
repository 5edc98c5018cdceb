// Each instruction of a fragment program as pixel shader 2.0 tokens: the opcode map, the
// parameter tokens of operands, the legalisation of sources and the expansions of what pixel
// shader 2.0 lacks.
#include "shadercomp/arb_shader_translator.h"

#include "shadercomp/ps20_tokens.h"

using namespace ps20;

// clang-format off
const ArbOpcodeMapRow ArbOpcodeMap[kArbOpcodeCount] = {
    // ARB opcode  Direct3D   name
    {kArbOpNone,   kNop,      "nop"},
    {kArbOpABS,    kAbs,      "abs"},
    {kArbOpADD,    kAdd,      "add"},
    {kArbOpARL,    kMov,      "mov"},      // vertex kinds only
    {kArbOpCMP,    kCmp,      "cmp"},      // last two sources swapped
    {kArbOpCOS,    0,         nullptr},    // expansion
    {kArbOpDP3,    kDp3,      "dp3"},
    {kArbOpDP4,    kDp4,      "dp4"},
    {kArbOpDPH,    0,         nullptr},    // fails
    {kArbOpDST,    kDst,      "dst"},      // vertex kinds only
    {kArbOpEX2,    kExp,      "exp"},
    {kArbOpEXP,    kExp,      "exp"},      // vertex kinds only
    {kArbOpFLR,    0,         nullptr},    // expansion
    {kArbOpFRC,    kFrc,      "frc"},
    {kArbOpJMP,    0,         nullptr},    // jumps fail at their label
    {kArbOpJZ,     0,         nullptr},
    {kArbOpJNZ,    0,         nullptr},
    {kArbOpJGT,    0,         nullptr},
    {kArbOpJGE,    0,         nullptr},
    {kArbOpJLT,    0,         nullptr},
    {kArbOpJLE,    0,         nullptr},
    {kArbOpKIL,    kTexKill,  "texkill"},
    {kArbOpLG2,    kLog,      "log"},
    {kArbOpLIT,    kLit,      "lit"},      // writes nothing
    {kArbOpLRP,    kLrp,      "lrp"},
    {kArbOpLOG,    kLog,      "log"},      // vertex kinds only
    {kArbOpMAD,    kMad,      "mad"},
    {kArbOpMAX,    kMax,      "max"},
    {kArbOpMIN,    kMin,      "min"},
    {kArbOpMOV,    kMov,      "mov"},
    {kArbOpMUL,    kMul,      "mul"},
    {kArbOpPOW,    kPow,      "pow"},      // expansion
    {kArbOpRCP,    kRcp,      "rcp"},
    {kArbOpRSQ,    kRsq,      "rsq"},
    {kArbOpSIN,    0,         nullptr},    // expansion
    {kArbOpSCS,    kSinCos,   "sincos"},
    {kArbOpSGE,    0,         nullptr},    // fails
    {kArbOpSLT,    0,         nullptr},    // fails
    {kArbOpSUB,    kSub,      "sub"},
    {kArbOpSWZ,    0,         nullptr},    // fails
    {kArbOpTEX,    kTexLd,    "texld"},
    {kArbOpTXB,    kTexLd,    "texldb"},
    {kArbOpTXP,    kTexLd,    "texldp"},
    {kArbOpXPD,    kCrs,      "crs"},      // expansion
};
// clang-format on

namespace {

// 0 x to 3 w: the lowest component of a mask.
unsigned componentOfMask(unsigned mask) {
    for (unsigned component = 0; component < 4; ++component) {
        if (mask & (1u << component))
            return component;
    }
    return 0;
}

}  // namespace

int ArbShaderTranslator::emitOperand(const ArbInstruction* instruction, unsigned position,
                                     const ArbOperand* operand) {
    if (operand == nullptr) {
        if (instruction == nullptr || position >= 4)
            return 1;
        operand = &instruction->operands[position];
    }
    const bool isDestination = position == 0;
    uint32_t token = kParameterBit;
    if (isDestination) {
        token |= kFullWriteMask;
        if (instruction != nullptr && instruction->saturate)
            token |= kSaturate;
    } else {
        token |= kIdentitySwizzle << kSwizzleShift;
        if (operand->negate)
            token |= kNegate;
    }

    int symbol;
    const ArbOperand* value = resolve(*operand, &symbol);
    if (value == nullptr)
        return 1;
    const int override = isDestination || position >= 4 ? -1 : sourceOverrides[position];
    uint32_t type = kTemp;
    long long number = 0;
    switch (value->kind) {
        case kArbOperandTemp:
            number = temporaryNumberOf(symbol);
            if (number < 0)
                return 1;
            break;
        case kArbOperandLiteral:
        case kArbOperandParameter:
            if (isDestination)
                return 1;
            if (override >= 0) {
                number = override;
            } else {
                // A literal left without a slot has no register to be read from.
                number = constantRegisterOf(*operand);
                if (number < 0)
                    return 1;
                type = kConst;
            }
            break;
        case kArbOperandInput:
            if (isDestination)
                return 1;
            if (override >= 0) {
                number = override;
            } else if (value->binding == kArbBindingColor) {
                type = kInput;
                number = value->index;
            } else if (value->binding == kArbBindingTexCoord) {
                type = kTexture;
                number = value->index;
            } else {
                return 1;  // fog coordinate, position: pixel shader 2.0 has no such input
            }
            break;
        case kArbOperandResult:
            if (!isDestination || value->binding != kArbBindingColor)
                return 1;  // back colour, fog, depth: not writable here
            if (value->index == 0) {
                number = resultTemporary;
            } else {
                type = kColorOut;
                number = value->index;
            }
            break;
        case kArbOperandTextureUnit:
            if (isDestination)
                return 1;
            type = kSampler;
            number = value->index;
            break;
        case kArbOperandLabel:
            return 1;
        default:
            break;  // r0
    }
    if (number > kMaxRegisterNumber)
        return 1;
    token |= registerBits(type, uint32_t(number));

    if (isDestination) {
        if (operand->selectorKind == kArbSelectorWriteMask)
            token = (token & ~kFullWriteMask) | ((operand->componentMask & 0xF) << kWriteMaskShift);
    } else if (operand->selectorKind == kArbSelectorComponent) {
        token = (token & ~kSwizzleMask) |
                (replicate(componentOfMask(operand->componentMask)) << kSwizzleShift);
    } else if (operand->selectorKind == kArbSelectorSwizzle) {
        uint32_t swizzle = 0;
        for (unsigned k = 0; k < 4; ++k) {
            unsigned code = operand->componentCodes[k];
            if (code < kArbCodeX || code > kArbCodeW)
                return 1;
            swizzle |= (code - kArbCodeX) << (2 * k);
        }
        token = (token & ~kSwizzleMask) | (swizzle << kSwizzleShift);
    }
    return append(token);
}

int ArbShaderTranslator::emitOperands(unsigned index, unsigned count) {
    const ArbInstruction& instruction = parser->instructions.data[index];
    for (unsigned position = 0; position < count && position < 4; ++position) {
        if (emitOperand(&instruction, position, nullptr) != 0)
            return 1;
    }
    return 0;
}

int ArbShaderTranslator::emitInstruction(const ArbInstruction* instruction, uint32_t opcode,
                                         std::initializer_list<Parameter> parameters) {
    if (parameters.size() < 2)
        return 1;  // an instruction without a source
    append(ps20::instruction(opcode, uint32_t(parameters.size())));
    for (const Parameter& parameter : parameters) {
        int result = parameter.position < 0
                         ? append(parameter.token)
                         : emitOperand(instruction, unsigned(parameter.position), nullptr);
        if (result != 0)
            return 1;
    }
    return 0;
}

int ArbShaderTranslator::moveSourceToScratch(unsigned position, uint32_t sourceToken) {
    if (scratchCounter >= kScratchTemporaries)
        return 1;
    uint32_t temporary = scratch();
    append(instruction(kMov, 2));
    append(destination(kTemp, temporary));
    append(sourceToken);
    sourceOverrides[position] = int(temporary);
    ++scratchCounter;
    return failed ? 1 : 0;
}

// One class of register (constants, texture coordinates, colours): the sources of that class
// that read a second distinct register of it are copied into scratch temporaries first.
int ArbShaderTranslator::legaliseClass(const ArbInstruction& instruction,
                                       int (ArbShaderTranslator::*registerOf)(const ArbOperand&)
                                           const,
                                       uint32_t registerType) {
    const unsigned sources = instruction.operandCount > 0 ? instruction.operandCount - 1 : 0;
    if (sources < 2)
        return 0;
    int registers[4] = {-1, -1, -1, -1};
    for (unsigned k = 1; k <= sources; ++k) {
        if (sourceOverrides[k] < 0)
            registers[k] = (this->*registerOf)(instruction.operands[k]);
    }
    auto move = [&](unsigned k) {
        return moveSourceToScratch(k, source(registerType, uint32_t(registers[k])));
    };
    // Pair rule: both of the class and different: move the second.
    auto pair = [&](unsigned a, unsigned b, bool* moved) {
        *moved = registers[a] >= 0 && registers[b] >= 0 && registers[a] != registers[b];
        return *moved ? move(b) : 0;
    };
    bool moved = false;
    if (sources == 3 && registers[1] >= 0 && registers[2] >= 0 && registers[3] >= 0) {
        int p = registers[1], q = registers[2], u = registers[3];
        if (p == q && q != u)
            return move(3);
        if (p != q && q == u)
            return move(1);
        if (p == u && p != q)
            return move(2);
        if (p != q && q != u && p != u)
            return (move(1) != 0 || move(2) != 0) ? 1 : 0;
    }
    // Otherwise the first pair that differs moves its second source.
    if (pair(1, 2, &moved) != 0)
        return 1;
    if (moved || sources < 3)
        return 0;
    if (pair(1, 3, &moved) != 0)
        return 1;
    if (moved)
        return 0;
    return pair(2, 3, &moved);
}

int ArbShaderTranslator::legaliseSources(const ArbInstruction& instruction) {
    if (legaliseClass(instruction, &ArbShaderTranslator::constantRegisterOf, kConst) != 0)
        return 1;
    if (legaliseClass(instruction, &ArbShaderTranslator::texCoordIndexOf, kTexture) != 0)
        return 1;
    return legaliseClass(instruction, &ArbShaderTranslator::colorIndexOf, kInput);
}

int ArbShaderTranslator::expandSinCos(const ArbInstruction& instruction) {
    const uint32_t s = scratch();
    const uint32_t range = sinCosRegisters[2];
    const Parameter sw = {-1, destination(kTemp, s, 0x8)};
    const Parameter sReplicatedW = {-1, source(kTemp, s, replicate(3))};
    // a / two pi + 0.5, its fraction, then back into -pi to pi.
    if (emitInstruction(&instruction, kMad,
                        {sw,
                         {1, 0},
                         {-1, source(kConst, range, replicate(3))},
                         {-1, source(kConst, range, replicate(1))}}) != 0 ||
        emitInstruction(&instruction, kFrc, {sw, sReplicatedW}) != 0 ||
        emitInstruction(&instruction, kMad,
                        {sw,
                         sReplicatedW,
                         {-1, source(kConst, range, replicate(2))},
                         {-1, source(kConst, range, replicate(0)) | kNegate}}) != 0 ||
        emitInstruction(&instruction, kSinCos,
                        {{-1, destination(kTemp, s, 0x3)},
                         sReplicatedW,
                         {-1, source(kConst, sinCosRegisters[0])},
                         {-1, source(kConst, sinCosRegisters[1])}}) != 0)
        return 1;
    // sincos leaves the cosine in x and the sine in y.
    uint32_t component = instruction.opcode == kArbOpSIN ? 1 : 0;
    return emitInstruction(&instruction, kMov,
                           {{0, 0}, {-1, source(kTemp, s, replicate(component))}});
}

int ArbShaderTranslator::translateInstruction(unsigned index) {
    const ArbInstruction& instruction = parser->instructions.data[index];
    scratchCounter = 0;
    for (int& sourceOverride : sourceOverrides) sourceOverride = -1;
    const uint32_t s = scratch();

    switch (instruction.opcode) {
        case kArbOpXPD:
            // s.w gets a defined 0 first, since crs leaves w unwritten.
            return emitInstruction(&instruction, kAdd,
                                   {{-1, destination(kTemp, s, 0x8)},
                                    {-1, source(kTemp, s)},
                                    {-1, source(kTemp, s) | kNegate}}) ||
                   emitInstruction(&instruction, kCrs,
                                   {{-1, destination(kTemp, s, 0x7)}, {1, 0}, {2, 0}}) ||
                   emitInstruction(&instruction, kMov, {{0, 0}, {-1, source(kTemp, s)}});
        case kArbOpFLR:
            return emitInstruction(&instruction, kFrc, {{-1, destination(kTemp, s)}, {1, 0}}) ||
                   emitInstruction(&instruction, kSub, {{0, 0}, {1, 0}, {-1, source(kTemp, s)}});
        case kArbOpPOW:
            return emitInstruction(&instruction, kLog,
                                   {{-1, destination(kTemp, s, 0x8)}, {1, 0}}) ||
                   emitInstruction(
                       &instruction, kMul,
                       {{-1, destination(kTemp, s, 0x8)}, {-1, source(kTemp, s)}, {2, 0}}) ||
                   emitInstruction(&instruction, kExp,
                                   {{0, 0}, {-1, source(kTemp, s, replicate(3))}});
        case kArbOpSIN:
        case kArbOpCOS:
            return expandSinCos(instruction);
        case kArbOpSCS:
            // sincos reads its two constants besides the angle: an angle in a constant would
            // be a third constant read, so it is copied into a scratch temporary first.
            if (constantRegisterOf(instruction.operands[1]) >= 0 &&
                moveSourceToScratch(
                    1, source(kConst, uint32_t(constantRegisterOf(instruction.operands[1])))) != 0)
                return 1;
            return emitInstruction(&instruction, kSinCos,
                                   {{0, 0},
                                    {1, 0},
                                    {-1, source(kConst, sinCosRegisters[0])},
                                    {-1, source(kConst, sinCosRegisters[1])}});
        case kArbOpDPH:
            return 1;
        case kArbOpLIT:
            return 0;
        case kArbOpTEX:
        case kArbOpTXB:
        case kArbOpTXP: {
            // A name declared as something else (TEX r0, r0, r0, 2D parses) is no sampler.
            int symbol;
            const ArbOperand* unit = resolve(instruction.operands[2], &symbol);
            const ArbOperand* target = resolve(instruction.operands[3], &symbol);
            if (unit == nullptr || unit->kind != kArbOperandTextureUnit || target == nullptr ||
                target->kind != kArbOperandTextureTarget)
                return 1;
            uint32_t controls = instruction.opcode == kArbOpTXB   ? kTexLdBias
                                : instruction.opcode == kArbOpTXP ? kTexLdProject
                                                                  : 0;
            append(ps20::instruction(kTexLd, 3, controls));
            return emitOperands(index, 3);
        }
        default:
            break;
    }

    if (instruction.opcode >= kArbOpcodeCount || instruction.operandCount > 4)
        return 1;
    // SGE, SLT and SWZ have no instruction here. Written as opcode 0 they would be a nop with
    // parameters, which not every Direct3D refuses: the shader would then be created and
    // silently compute something else.
    if (ArbOpcodeMap[instruction.opcode].direct3dOpcode == kNop)
        return 1;
    if (legaliseSources(instruction) != 0)
        return 1;
    append(ps20::instruction(ArbOpcodeMap[instruction.opcode].direct3dOpcode,
                             instruction.operandCount));
    // ARB CMP picks its second operand where the first is negative, Direct3D cmp its second
    // source where the first is at least 0.
    static const unsigned kInOrder[4] = {0, 1, 2, 3};
    static const unsigned kCompareOrder[4] = {0, 1, 3, 2};
    const unsigned* order = instruction.opcode == kArbOpCMP ? kCompareOrder : kInOrder;
    for (unsigned k = 0; k < instruction.operandCount; ++k) {
        if (emitOperand(&instruction, order[k], nullptr) != 0)
            return 1;
    }
    return failed ? 1 : 0;
}
