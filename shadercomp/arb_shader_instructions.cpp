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
    {kArbOpDPH,    kDp3,      "dp3"},      // dp3 and add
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
    {kArbOpLIT,    kLog,      "log"},      // expansion through log, exp and cmp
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
    {kArbOpSGE,    kCmp,      "cmp"},      // sub and cmp
    {kArbOpSLT,    kCmp,      "cmp"},      // sub and cmp
    {kArbOpSUB,    kSub,      "sub"},
    {kArbOpSWZ,    kMov,      "mov"},      // the dialect's SWZ is a swizzled MOV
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

bool isReplicate(uint32_t swizzle) {
    return swizzle == 0x00 || swizzle == 0x55 || swizzle == 0xAA || swizzle == 0xFF;
}

// The source swizzles of pixel shader 2.0: identity, replicate, .yzxw, .zxyw and .wzyx.
bool isAllowedSwizzle(uint32_t swizzle) {
    return swizzle == kIdentitySwizzle || isReplicate(swizzle) || swizzle == 0xC9 ||
           swizzle == 0xD2 || swizzle == 0x1B;
}

uint32_t swizzleOf(uint32_t token) {
    return (token & kSwizzleMask) >> kSwizzleShift;
}

uint32_t withSwizzle(uint32_t token, uint32_t swizzle) {
    return (token & ~kSwizzleMask) | (swizzle << kSwizzleShift);
}

// The source token that reads one lane (0 x to 3 w) of what token reads, in all four.
uint32_t lane(uint32_t token, unsigned component) {
    return withSwizzle(token, replicate((swizzleOf(token) >> (2 * component)) & 3));
}

uint32_t typeOfToken(uint32_t token) {
    return ((token >> 28) & 7) | ((token >> 8) & 0x18);
}

}  // namespace

int ArbShaderTranslator::operandToken(const ArbInstruction* instruction, unsigned position,
                                      const ArbOperand* operand, uint32_t* result) {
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
    if (override >= 0) {
        // The source was copied into a scratch temporary, with or without its selector.
        if (overrideApplied_[position]) {
            *result = source(kTemp, uint32_t(override));
            return 0;
        }
        token |= registerBits(kTemp, uint32_t(override));
    } else {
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
                // A literal left without a slot has no register to be read from.
                number = constantRegisterOf(*operand);
                if (number < 0)
                    return refuse("a constant found no register of the 32");
                type = kConst;
                break;
            case kArbOperandInput:
                if (isDestination)
                    return 1;
                if (value->binding == kArbBindingColor) {
                    type = kInput;
                    number = value->index;
                } else if (value->binding == kArbBindingTexCoord) {
                    type = kTexture;
                    number = value->index;
                } else {
                    return refuse("fragment.%s has no ps_2_0 input register",
                                  value->binding == kArbBindingFogCoord ? "fogcoord" : "position");
                }
                break;
            case kArbOperandResult:
                if (!isDestination || value->binding != kArbBindingColor)
                    return refuse("only result.color can be written in ps_2_0");
                if (value->index == 0) {
                    number = resultTemporary;
                } else if (value->index < kColorOutputs && colorTemporaries[value->index] != ~0u) {
                    number = colorTemporaries[value->index];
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
                return refuse("ps_2_0 has no jumps");
            default:
                break;  // r0
        }
        if (number > kMaxRegisterNumber)
            return refuse("register number %lld does not fit a token", number);
        token |= registerBits(type, uint32_t(number));
    }

    if (isDestination) {
        if (operand->selectorKind == kArbSelectorWriteMask)
            token = (token & ~kFullWriteMask) | ((operand->componentMask & 0xF) << kWriteMaskShift);
    } else if (operand->selectorKind == kArbSelectorComponent) {
        token = withSwizzle(token, replicate(componentOfMask(operand->componentMask)));
    } else if (operand->selectorKind == kArbSelectorSwizzle) {
        uint32_t swizzle = 0;
        for (unsigned k = 0; k < 4; ++k) {
            unsigned code = operand->componentCodes[k];
            if (code < kArbCodeX || code > kArbCodeW)
                return 1;
            swizzle |= (code - kArbCodeX) << (2 * k);
        }
        token = withSwizzle(token, swizzle);
    }
    *result = token;
    return 0;
}

int ArbShaderTranslator::emitOperand(const ArbInstruction* instruction, unsigned position,
                                     const ArbOperand* operand) {
    uint32_t token = 0;
    if (operandToken(instruction, position, operand, &token) != 0)
        return 1;
    return append(token);
}

int ArbShaderTranslator::sourceToken(const ArbInstruction& instruction, unsigned position,
                                     uint32_t* token) {
    return operandToken(&instruction, position, nullptr, token);
}

unsigned ArbShaderTranslator::destinationMask(const ArbInstruction& instruction) const {
    const ArbOperand& operand = instruction.operands[0];
    return operand.selectorKind == kArbSelectorWriteMask ? operand.componentMask & 0xF : 0xF;
}

int ArbShaderTranslator::destinationToken(const ArbInstruction& instruction, uint32_t mask,
                                          uint32_t* token) {
    if (operandToken(&instruction, 0, nullptr, token) != 0)
        return 1;
    *token = (*token & ~kFullWriteMask) | (mask << kWriteMaskShift);
    return 0;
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
    return failed ? 1 : 0;
}

unsigned ArbShaderTranslator::takeScratch() {
    if (scratchCounter < scratchCount)
        return scratchTemporaries[scratchCounter++];
    // Said in the program's terms: its TEMPs that hold values here, and what that leaves.
    const unsigned dead = scratchCount - (kTemporaries - fixedTemporaries);
    refuse(
        "too large for ps_2_0: the instruction needs more than the %u temporaries free "
        "here: %u of the program's %u TEMPs hold values here, and the result colours take "
        "%u of ps_2_0's %u temporaries",
        scratchCount, temporaries.count - dead, temporaries.count,
        fixedTemporaries - temporaries.count, kTemporaries);
    return ~0u;
}

int ArbShaderTranslator::moveSourceToScratch(unsigned position, uint32_t sourceToken) {
    uint32_t temporary = takeScratch();
    if (temporary == ~0u)
        return 1;
    append(instruction(kMov, 2));
    append(destination(kTemp, temporary));
    append(sourceToken);
    sourceOverrides[position] = int(temporary);
    overrideApplied_[position] = false;
    return failed ? 1 : 0;
}

// Copies what token reads (its swizzle and negation applied) into a scratch temporary that
// the source then reads plainly. pixel shader 2.0 has few swizzles, mov included, so the copy
// is made one group of lanes at a time: the lanes that stay in place, then each lane that is
// read into others through its replicate swizzle.
int ArbShaderTranslator::moveSwizzled(unsigned position, uint32_t token) {
    uint32_t temporary = takeScratch();
    if (temporary == ~0u)
        return 1;
    const uint32_t swizzle = swizzleOf(token);
    if (isAllowedSwizzle(swizzle)) {
        append(instruction(kMov, 2));
        append(destination(kTemp, temporary));
        append(token);
        sourceOverrides[position] = int(temporary);
        overrideApplied_[position] = true;
        return failed ? 1 : 0;
    }
    unsigned inPlace = 0;
    for (unsigned k = 0; k < 4; ++k) {
        if (((swizzle >> (2 * k)) & 3) == k)
            inPlace |= 1u << k;
    }
    if (inPlace != 0) {
        append(instruction(kMov, 2));
        append(destination(kTemp, temporary, inPlace));
        append(withSwizzle(token, kIdentitySwizzle));
    }
    for (unsigned component = 0; component < 4; ++component) {
        unsigned lanes = 0;
        for (unsigned k = 0; k < 4; ++k) {
            if (!(inPlace & (1u << k)) && ((swizzle >> (2 * k)) & 3) == component)
                lanes |= 1u << k;
        }
        if (lanes == 0)
            continue;
        append(instruction(kMov, 2));
        append(destination(kTemp, temporary, lanes));
        append(withSwizzle(token, replicate(component)));
    }
    sourceOverrides[position] = int(temporary);
    overrideApplied_[position] = true;
    return failed ? 1 : 0;
}

// positions: bit k for source k. identityOnly: the instruction takes no swizzle at all.
int ArbShaderTranslator::legaliseSwizzles(const ArbInstruction& instruction, unsigned positions,
                                          bool identityOnly) {
    for (unsigned k = 1; k < instruction.operandCount && k < 4; ++k) {
        if (!(positions & (1u << k)))
            continue;
        uint32_t token = 0;
        if (sourceToken(instruction, k, &token) != 0)
            return 1;
        uint32_t swizzle = swizzleOf(token);
        if ((identityOnly ? swizzle != kIdentitySwizzle : !isAllowedSwizzle(swizzle)) &&
            moveSwizzled(k, token) != 0)
            return 1;
    }
    return 0;
}

// One class of register (constants, texture coordinates, colours): the sources of that class
// that read a second distinct register of it are copied into scratch temporaries first. An
// instruction reads two distinct constants (ps_2_0's read ports), so only a third one moves.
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
    if (registerType == kConst) {
        const bool threeDistinct = sources == 3 && registers[1] >= 0 && registers[2] >= 0 &&
                                   registers[3] >= 0 && registers[1] != registers[2] &&
                                   registers[2] != registers[3] && registers[1] != registers[3];
        return threeDistinct ? move(3) : 0;
    }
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

// The last step of an expansion that computed into a scratch temporary: the components of the
// destination that the result defines (usableMask) are moved there, saturated when asked.
int ArbShaderTranslator::finishThroughScratch(const ArbInstruction& instruction,
                                              uint32_t scratchRegister, uint32_t usableMask) {
    uint32_t mask = destinationMask(instruction) & usableMask;
    if (mask == 0)
        return 0;  // only components the instruction leaves undefined were asked for
    uint32_t token = 0;
    if (destinationToken(instruction, mask, &token) != 0)
        return 1;
    return emitInstruction(&instruction, kMov, {{-1, token}, {-1, source(kTemp, scratchRegister)}});
}

int ArbShaderTranslator::expandSinCos(const ArbInstruction& instruction) {
    const uint32_t s = takeScratch();
    if (s == ~0u)
        return 1;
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

// SCS: sincos writes only .x, .y or .xy of a temporary, without modifier; any other
// destination gets its cosine and sine through a scratch temporary (z and w stay undefined,
// as they are in the program's own semantics).
int ArbShaderTranslator::translateSinCos(const ArbInstruction& instruction) {
    // sincos reads its two constants besides the angle: an angle in a constant would be a
    // third constant read, so it is copied into a scratch temporary first.
    int angleConstant = constantRegisterOf(instruction.operands[1]);
    if (angleConstant >= 0 && moveSourceToScratch(1, source(kConst, uint32_t(angleConstant))) != 0)
        return 1;
    uint32_t target = 0;
    if (operandToken(&instruction, 0, nullptr, &target) != 0)
        return 1;
    const uint32_t mask = destinationMask(instruction);
    const bool direct = typeOfToken(target) == kTemp && !instruction.saturate &&
                        (mask == 1 || mask == 2 || mask == 3);
    const Parameter constants[2] = {{-1, source(kConst, sinCosRegisters[0])},
                                    {-1, source(kConst, sinCosRegisters[1])}};
    if (direct)
        return emitInstruction(&instruction, kSinCos, {{0, 0}, {1, 0}, constants[0], constants[1]});
    if ((mask & 3) == 0)
        return 0;
    const uint32_t s = takeScratch();
    if (s == ~0u)
        return 1;
    return emitInstruction(
               &instruction, kSinCos,
               {{-1, destination(kTemp, s, 0x3)}, {1, 0}, constants[0], constants[1]}) ||
           finishThroughScratch(instruction, s, 0x3);
}

// XPD: crs takes no swizzle, writes no w and may not write a register it reads, so it
// computes into a fresh scratch temporary from plain sources.
int ArbShaderTranslator::translateCross(const ArbInstruction& instruction) {
    if (legaliseSwizzles(instruction, 0x6, true) != 0 || legaliseSources(instruction) != 0)
        return 1;
    const uint32_t s = takeScratch();
    if (s == ~0u)
        return 1;
    return emitInstruction(&instruction, kCrs,
                           {{-1, destination(kTemp, s, 0x7)}, {1, 0}, {2, 0}}) ||
           finishThroughScratch(instruction, s, 0x7);
}

// SGE and SLT: the difference, then cmp picks 1 or 0 by its sign.
int ArbShaderTranslator::translateSetOnCompare(const ArbInstruction& instruction) {
    if (legaliseSwizzles(instruction, 0x6, false) != 0 || legaliseSources(instruction) != 0)
        return 1;
    const uint32_t s = takeScratch();
    if (s == ~0u)
        return 1;
    const uint32_t one = source(kConst, helperRegister, replicate(1));
    const uint32_t zero = source(kConst, helperRegister, replicate(0));
    const bool greaterOrEqual = instruction.opcode == kArbOpSGE;
    return emitInstruction(&instruction, kSub, {{-1, destination(kTemp, s)}, {1, 0}, {2, 0}}) ||
           emitInstruction(&instruction, kCmp,
                           {{0, 0},
                            {-1, source(kTemp, s)},
                            {-1, greaterOrEqual ? one : zero},
                            {-1, greaterOrEqual ? zero : one}});
}

// DPH: the three-component dot product plus the w that the second source reads.
int ArbShaderTranslator::translateHomogeneousDot(const ArbInstruction& instruction) {
    if (legaliseSwizzles(instruction, 0x6, false) != 0 || legaliseSources(instruction) != 0)
        return 1;
    const uint32_t s = takeScratch();
    uint32_t second = 0;
    if (s == ~0u || sourceToken(instruction, 2, &second) != 0)
        return 1;
    return emitInstruction(&instruction, kDp3,
                           {{-1, destination(kTemp, s, 0x8)}, {1, 0}, {2, 0}}) ||
           emitInstruction(&instruction, kAdd,
                           {{0, 0}, {-1, source(kTemp, s, replicate(3))}, {-1, lane(second, 3)}});
}

// LIT: x = w = 1, y = max(x, 0), z = x > 0 ? max(y, 0) to the power of w clamped to
// [-128, 128] : 0, where 0 to the power 0 is 1 (log and exp alone give 0 times -infinity, NaN:
// a power of 0 picks 1 by the sign of -w * w); the helper constant holds 0, 1, 128 and -128.
int ArbShaderTranslator::translateLight(const ArbInstruction& instruction) {
    uint32_t operand = 0;
    if (legaliseSwizzles(instruction, 0x2, false) != 0 ||
        sourceToken(instruction, 1, &operand) != 0)
        return 1;
    const uint32_t a = takeScratch();
    const uint32_t r = a == ~0u ? ~0u : takeScratch();
    if (r == ~0u)
        return 1;
    const uint32_t h = helperRegister;
    auto d = [](uint32_t number, uint32_t mask) {
        return Parameter{-1, destination(kTemp, number, mask)};
    };
    auto s = [](uint32_t number, unsigned component) {
        return Parameter{-1, source(kTemp, number, replicate(component))};
    };
    auto c = [h](unsigned component) {
        return Parameter{-1, source(kConst, h, replicate(component))};
    };
    return emitInstruction(&instruction, kMov, {d(a, 0xF), {-1, operand}}) ||
           emitInstruction(&instruction, kMax, {d(a, 0x2), s(a, 1), c(0)}) ||
           emitInstruction(&instruction, kMax, {d(a, 0x8), s(a, 3), c(3)}) ||
           emitInstruction(&instruction, kMin, {d(a, 0x8), s(a, 3), c(2)}) ||
           emitInstruction(&instruction, kLog, {d(r, 0x4), s(a, 1)}) ||
           emitInstruction(&instruction, kMul, {d(r, 0x4), s(r, 2), s(a, 3)}) ||
           emitInstruction(&instruction, kExp, {d(r, 0x4), s(r, 2)}) ||
           emitInstruction(&instruction, kMul, {d(r, 0x1), s(a, 3), s(a, 3)}) ||
           emitInstruction(
               &instruction, kCmp,
               {d(r, 0x4), {-1, source(kTemp, r, replicate(0)) | kNegate}, c(1), s(r, 2)}) ||
           emitInstruction(
               &instruction, kCmp,
               {d(r, 0x4), {-1, source(kTemp, a, replicate(0)) | kNegate}, c(0), s(r, 2)}) ||
           emitInstruction(&instruction, kMax, {d(r, 0x2), s(a, 0), c(0)}) ||
           emitInstruction(&instruction, kMov, {d(r, 0x9), c(1)}) ||
           finishThroughScratch(instruction, r, 0xF);
}

// KIL: texkill reads a temporary or a texture coordinate in its destination place; anything
// else is copied into a scratch temporary first.
int ArbShaderTranslator::translateKill(const ArbInstruction& instruction) {
    int symbol;
    const ArbOperand* value = resolve(instruction.operands[0], &symbol);
    if (value == nullptr)
        return 1;
    if (value->kind == kArbOperandTemp) {
        append(ps20::instruction(kTexKill, 1));
        return emitOperand(&instruction, 0, nullptr);
    }
    uint32_t token = 0;
    if (operandToken(nullptr, 1, &instruction.operands[0], &token) != 0)
        return 1;
    const uint32_t s = takeScratch();
    if (s == ~0u)
        return 1;
    append(ps20::instruction(kMov, 2));
    append(destination(kTemp, s));
    append(token);
    append(ps20::instruction(kTexKill, 1));
    return append(destination(kTemp, s));
}

// TEX, TXB, TXP: texld writes a whole temporary without modifier from a plain temporary or
// texture coordinate; other coordinates are copied first, other destinations written after.
int ArbShaderTranslator::translateTexture(unsigned index) {
    const ArbInstruction& instruction = parser->instructions.data[index];
    // A name declared as something else (TEX r0, r0, r0, 2D parses) is no sampler.
    int symbol;
    const ArbOperand* unit = resolve(instruction.operands[2], &symbol);
    const ArbOperand* target = resolve(instruction.operands[3], &symbol);
    if (unit == nullptr || unit->kind != kArbOperandTextureUnit || target == nullptr ||
        target->kind != kArbOperandTextureTarget)
        return refuse("a texture instruction without a texture unit and target");
    if (target->textureTarget == kArbTargetRect)
        return refuse("RECT textures have no ps_2_0 sampler (texture unit %u)", unit->index);
    uint32_t coordinate = 0;
    if (sourceToken(instruction, 1, &coordinate) != 0)
        return 1;
    const uint32_t coordinateType = typeOfToken(coordinate);
    if ((coordinateType != kTemp && coordinateType != kTexture) ||
        swizzleOf(coordinate) != kIdentitySwizzle || (coordinate & kNegate)) {
        if (moveSwizzled(1, coordinate) != 0)
            return 1;
    }
    uint32_t target0 = 0;
    if (operandToken(&instruction, 0, nullptr, &target0) != 0)
        return 1;
    const uint32_t controls = instruction.opcode == kArbOpTXB   ? kTexLdBias
                              : instruction.opcode == kArbOpTXP ? kTexLdProject
                                                                : 0;
    const bool direct = typeOfToken(target0) == kTemp && destinationMask(instruction) == 0xF &&
                        !instruction.saturate;
    if (direct) {
        append(ps20::instruction(kTexLd, 3, controls));
        return emitOperands(index, 3);
    }
    const uint32_t s = takeScratch();
    if (s == ~0u)
        return 1;
    append(ps20::instruction(kTexLd, 3, controls));
    append(destination(kTemp, s));
    if (emitOperand(&instruction, 1, nullptr) != 0 || emitOperand(&instruction, 2, nullptr) != 0)
        return 1;
    return finishThroughScratch(instruction, s, 0xF);
}

int ArbShaderTranslator::translateGeneric(unsigned index) {
    const ArbInstruction& instruction = parser->instructions.data[index];
    if (instruction.opcode >= kArbOpcodeCount || instruction.operandCount > 4)
        return 1;
    if (instruction.opcode >= kArbOpJMP && instruction.opcode <= kArbOpJLE)
        return refuse("ps_2_0 has no jumps");
    const uint32_t opcode = ArbOpcodeMap[instruction.opcode].direct3dOpcode;
    if (opcode == kNop)
        return 1;
    if (legaliseSwizzles(instruction, 0xE, false) != 0 || legaliseSources(instruction) != 0)
        return 1;
    append(ps20::instruction(opcode, instruction.operandCount));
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

// POW: 2 to the power b times the base-2 logarithm of a, except that a power of 0 gives 1
// (where a is 0 the product is 0 times -infinity, NaN): cmp picks 1 by the sign of -b * b.
int ArbShaderTranslator::translatePower(const ArbInstruction& instruction) {
    const uint32_t s = takeScratch();
    if (s == ~0u)
        return 1;
    const Parameter sw = {-1, destination(kTemp, s, 0x8)};
    return emitInstruction(&instruction, kLog, {sw, {1, 0}}) ||
           emitInstruction(&instruction, kMul, {sw, {-1, source(kTemp, s)}, {2, 0}}) ||
           emitInstruction(&instruction, kExp, {sw, {-1, source(kTemp, s, replicate(3))}}) ||
           emitInstruction(&instruction, kMul,
                           {{-1, destination(kTemp, s, 0x1)}, {2, 0}, {2, 0}}) ||
           emitInstruction(&instruction, kCmp,
                           {{0, 0},
                            {-1, source(kTemp, s, replicate(0)) | kNegate},
                            {-1, source(kConst, helperRegister, replicate(1))},
                            {-1, source(kTemp, s, replicate(3))}});
}

int ArbShaderTranslator::translateInstruction(unsigned index) {
    const ArbInstruction& instruction = parser->instructions.data[index];
    chooseScratchTemporaries(index);
    for (int& sourceOverride : sourceOverrides) sourceOverride = -1;
    for (bool& applied : overrideApplied_) applied = false;

    switch (instruction.opcode) {
        case kArbOpXPD:
            return translateCross(instruction);
        case kArbOpFLR: {
            if (legaliseSwizzles(instruction, 0x2, false) != 0)
                return 1;
            const uint32_t s = takeScratch();
            if (s == ~0u)
                return 1;
            return emitInstruction(&instruction, kFrc, {{-1, destination(kTemp, s)}, {1, 0}}) ||
                   emitInstruction(&instruction, kSub, {{0, 0}, {1, 0}, {-1, source(kTemp, s)}});
        }
        case kArbOpPOW:
            return translatePower(instruction);
        case kArbOpSIN:
        case kArbOpCOS:
            return expandSinCos(instruction);
        case kArbOpSCS:
            return translateSinCos(instruction);
        case kArbOpDPH:
            return translateHomogeneousDot(instruction);
        case kArbOpLIT:
            return translateLight(instruction);
        case kArbOpSGE:
        case kArbOpSLT:
            return translateSetOnCompare(instruction);
        case kArbOpKIL:
            return translateKill(instruction);
        case kArbOpTEX:
        case kArbOpTXB:
        case kArbOpTXP:
            return translateTexture(index);
        default:
            return translateGeneric(index);
    }
}
