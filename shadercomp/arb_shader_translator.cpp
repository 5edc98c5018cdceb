// The frame of the translation (registers, declarations, constants, the closing move of the
// colour result) and the translation of each instruction with its expansions.
#include "shadercomp/arb_shader_translator.h"

#include <cstring>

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

// The first and second sincos constants of pixel shader 2.0, and pi, 0.5, two pi and one over
// two pi for the range reduction of SIN and COS.
const float kSinCosConstant1[4] = {-1.5500992e-006f, -2.1701389e-005f, 0.0026041667f,
                                   0.00026041668f};
const float kSinCosConstant2[4] = {-0.020833334f, -0.125f, 1.0f, 0.5f};
const uint32_t kRangeConstantBits[4] = {0x40490FD0, 0x3F000000, 0x40C90FD0, 0x3E22F98C};

bool isTextureOpcode(unsigned opcode) {
    return opcode == kArbOpTEX || opcode == kArbOpTXB || opcode == kArbOpTXP;
}

// 0 x to 3 w: the lowest component of a mask.
unsigned componentOfMask(unsigned mask) {
    for (unsigned component = 0; component < 4; ++component) {
        if (mask & (1u << component))
            return component;
    }
    return 0;
}

}  // namespace

ArbShaderTranslator::ArbShaderTranslator(const ArbProgramParser* programParser)
    : limits{12, 32, 16, 2, 8},
      resultTemporary(~0u),
      scratchCounter(0),
      scratchTemporaries{~0u, ~0u, ~0u, ~0u},
      sourceOverrides{-1, -1, -1, -1},
      sinCosRegisters{0, 0, 0},
      parser(programParser),
      failed(false) {
    tokens.policy = kGrowDouble;
    // Every table starts at its full size with every entry zeroed.
    samplers.Grow(limits[kSamplerLimit]);
    colorInputsUsed.Grow(limits[kColorInputLimit]);
    texCoordsUsed.Grow(limits[kTexCoordLimit]);
    constantSlots.Grow(limits[kConstantSlotLimit]);
    envMap.Grow(kEnvEntries);
    for (unsigned i = 0; i < samplers.count; ++i) samplers.data[i] = SamplerEntry{0, 0};
    for (unsigned i = 0; i < colorInputsUsed.count; ++i) colorInputsUsed.data[i] = 0;
    for (unsigned i = 0; i < texCoordsUsed.count; ++i) texCoordsUsed.data[i] = 0;
    for (unsigned i = 0; i < constantSlots.count; ++i)
        constantSlots.data[i] = ConstantSlot{0, 0, 0};
    for (unsigned i = 0; i < envMap.count; ++i) envMap.data[i] = EnvEntry{0, 0};
}

int ArbShaderTranslator::append(uint32_t token) {
    if (tokens.Append(token) != 0) {
        failed = true;
        return 1;
    }
    return 0;
}

const ArbOperand* ArbShaderTranslator::resolve(const ArbOperand& operand, int* symbolIndex) const {
    *symbolIndex = -1;
    if (operand.kind != kArbOperandReference)
        return &operand;
    int symbol = parser->findSymbol(operand.name);
    if (symbol < 0)
        return nullptr;
    *symbolIndex = symbol;
    return &parser->symbols.data[symbol].value;
}

int ArbShaderTranslator::temporaryNumberOf(int symbolIndex) const {
    for (unsigned i = 0; i < temporaries.count; ++i) {
        if (int(temporaries.data[i]) == symbolIndex)
            return int(i);
    }
    return -1;
}

int ArbShaderTranslator::literalSlotOf(int symbolIndex) const {
    for (unsigned slot = 0; slot < limits[kConstantSlotLimit]; ++slot) {
        const ConstantSlot& entry = constantSlots.data[slot];
        if (entry.used && entry.kind == kSlotLiteral && entry.symbolIndex == symbolIndex)
            return int(slot);
    }
    return -1;
}

int ArbShaderTranslator::constantRegisterOf(const ArbOperand& operand) const {
    int symbol;
    const ArbOperand* value = resolve(operand, &symbol);
    if (value == nullptr)
        return -1;
    if (value->kind == kArbOperandLiteral)
        return literalSlotOf(symbol);
    if (value->kind != kArbOperandParameter)
        return -1;
    if (value->parameterKind == kArbParameterLocal)
        return value->index > kMaxRegisterNumber ? -1 : int(value->index);
    return value->index < kEnvEntries ? int(envMap.data[value->index].word) : -1;
}

int ArbShaderTranslator::texCoordIndexOf(const ArbOperand& operand) const {
    int symbol;
    const ArbOperand* value = resolve(operand, &symbol);
    if (value == nullptr || value->kind != kArbOperandInput ||
        value->binding != kArbBindingTexCoord || value->index > kMaxRegisterNumber)
        return -1;
    return int(value->index);
}

int ArbShaderTranslator::colorIndexOf(const ArbOperand& operand) const {
    int symbol;
    const ArbOperand* value = resolve(operand, &symbol);
    if (value == nullptr || value->kind != kArbOperandInput || value->binding != kArbBindingColor ||
        value->index > kMaxRegisterNumber)
        return -1;
    return int(value->index);
}

const uint32_t* ArbShaderTranslator::translate() {
    if (samplers.count < limits[kSamplerLimit] ||
        colorInputsUsed.count < limits[kColorInputLimit] ||
        texCoordsUsed.count < limits[kTexCoordLimit] ||
        constantSlots.count < limits[kConstantSlotLimit] || envMap.count < kEnvEntries)
        return nullptr;  // the tables could not be allocated
    append(kVersion);

    for (unsigned i = 0; i < parser->symbols.count; ++i) {
        if (parser->symbols.data[i].value.kind == kArbOperandTemp && temporaries.Append(i) != 0)
            return nullptr;
    }
    // The result and scratch temporaries sit above the program's own; their numbers must fit
    // the register field.
    if (temporaries.count + kScratchTemporaries > kMaxRegisterNumber)
        return nullptr;
    resultTemporary = temporaries.count;
    for (unsigned k = 0; k < kScratchTemporaries; ++k)
        scratchTemporaries[k] = resultTemporary + 1 + k;

    if (declareRegisters() != 0 || placeConstants() != 0)
        return nullptr;
    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        if (translateInstruction(i) != 0)
            return nullptr;
    }
    append(instruction(kMov, 2));
    append(destination(kColorOut, 0));
    append(source(kTemp, resultTemporary));
    append(kEnd);
    return failed ? nullptr : tokens.data;
}

// Samplers, then texture coordinates, then colours: what the instructions use, declared in
// register order. Units, sets and colours beyond the profile's counts are not declared (an
// instruction that names one still refers to it, and Direct3D refuses the shader).
int ArbShaderTranslator::declareRegisters() {
    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        const ArbInstruction& instruction = parser->instructions.data[i];
        if (!isTextureOpcode(instruction.opcode))
            continue;
        int symbol;
        const ArbOperand* unit = resolve(instruction.operands[2], &symbol);
        const ArbOperand* target = resolve(instruction.operands[3], &symbol);
        if (unit == nullptr || target == nullptr)
            return 1;
        if (unit->kind != kArbOperandTextureUnit || unit->index >= limits[kSamplerLimit])
            continue;
        unsigned type = kTexture2D;
        if (target->textureTarget == kArbTargetCube)
            type = kTextureCube;
        else if (target->textureTarget == kArbTarget3D)
            type = kTextureVolume;
        samplers.data[unit->index] = SamplerEntry{1, type};
    }
    for (unsigned unit = 0; unit < limits[kSamplerLimit]; ++unit) {
        if (!samplers.data[unit].used)
            continue;
        append(instruction(kDcl, 2));
        append(kParameterBit | (samplers.data[unit].textureType << kTextureTypeShift));
        append(destination(kSampler, unit));
    }

    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        const ArbInstruction& instruction = parser->instructions.data[i];
        for (unsigned k = 1; k < instruction.operandCount; ++k) {
            int symbol;
            const ArbOperand* value = resolve(instruction.operands[k], &symbol);
            if (value == nullptr)
                return 1;
            if (value->kind != kArbOperandInput)
                continue;
            if (value->binding == kArbBindingColor && value->index < limits[kColorInputLimit])
                colorInputsUsed.data[value->index] = 1;
            if (value->binding == kArbBindingTexCoord && value->index < limits[kTexCoordLimit])
                texCoordsUsed.data[value->index] = 1;
        }
    }
    for (unsigned set = 0; set < limits[kTexCoordLimit]; ++set) {
        if (!texCoordsUsed.data[set])
            continue;
        append(instruction(kDcl, 2));
        append(kParameterBit);
        append(destination(kTexture, set));
    }
    for (unsigned color = 0; color < limits[kColorInputLimit]; ++color) {
        if (!colorInputsUsed.data[color])
            continue;
        append(instruction(kDcl, 2));
        append(kParameterBit);
        append(destination(kInput, color));
    }
    return 0;
}

int ArbShaderTranslator::defineConstant(unsigned slot, const float value[4]) {
    append(instruction(kDef, 5));
    append(destination(kConst, slot));
    for (int k = 0; k < 4; ++k) {
        uint32_t bits;
        memcpy(&bits, &value[k], sizeof bits);
        append(bits);
    }
    return failed ? 1 : 0;
}

// Locals keep their own index; env ranges take consecutive free slots, first fit; literals
// take what is left, in declaration order; the sincos constants come last.
int ArbShaderTranslator::placeConstants() {
    const unsigned slotCount = limits[kConstantSlotLimit];
    for (unsigned pass = 0; pass < 2; ++pass) {
        for (unsigned i = 0; i < parser->instructions.count; ++i) {
            const ArbInstruction& instruction = parser->instructions.data[i];
            for (unsigned k = 1; k < instruction.operandCount; ++k) {
                int symbol;
                const ArbOperand* value = resolve(instruction.operands[k], &symbol);
                if (value == nullptr || value->kind != kArbOperandParameter)
                    continue;
                unsigned first = value->index;
                unsigned last = value->index < value->indexEnd ? value->indexEnd : value->index;
                if (pass == 0 && value->parameterKind == kArbParameterLocal) {
                    for (unsigned slot = first; slot < slotCount && slot <= last; ++slot)
                        constantSlots.data[slot] = ConstantSlot{1, kSlotLocal, symbol};
                } else if (pass == 1 && value->parameterKind == kArbParameterEnv) {
                    // An env index the map cannot hold would read some other register.
                    if (last >= kEnvEntries)
                        return 1;
                    for (unsigned entry = first; entry <= last; ++entry)
                        envMap.data[entry] = EnvEntry{last - first + 1, symbol};
                }
            }
        }
    }

    for (unsigned entry = 0; entry < kEnvEntries;) {
        unsigned length = envMap.data[entry].word;
        if (length == 0) {
            ++entry;
            continue;
        }
        int start = -1;
        for (unsigned slot = 0; start < 0 && slot + length <= slotCount; ++slot) {
            unsigned free = 0;
            while (free < length && !constantSlots.data[slot + free].used) ++free;
            if (free == length)
                start = int(slot);
        }
        if (start < 0)
            return 1;
        for (unsigned k = 0; k < length; ++k) {
            constantSlots.data[start + k] = ConstantSlot{1, kSlotEnv, -1};
            if (entry + k < kEnvEntries)
                envMap.data[entry + k].word = unsigned(start) + k;
        }
        entry += length;
    }

    auto lowestFreeSlot = [&]() -> int {
        for (unsigned slot = 0; slot < slotCount; ++slot) {
            if (!constantSlots.data[slot].used)
                return int(slot);
        }
        return -1;
    };
    for (unsigned i = 0; i < parser->symbols.count; ++i) {
        if (parser->symbols.data[i].value.kind != kArbOperandLiteral)
            continue;
        int slot = lowestFreeSlot();
        if (slot >= 0)
            constantSlots.data[slot] = ConstantSlot{1, kSlotLiteral, int(i)};
    }
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        const ConstantSlot& entry = constantSlots.data[slot];
        if (entry.used && entry.kind == kSlotLiteral &&
            defineConstant(slot, parser->symbols.data[entry.symbolIndex].value.value) != 0)
            return 1;
    }

    bool needsSinCos = false;
    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        unsigned opcode = parser->instructions.data[i].opcode;
        needsSinCos |= opcode == kArbOpSIN || opcode == kArbOpCOS || opcode == kArbOpSCS;
    }
    if (!needsSinCos)
        return 0;
    float range[4];
    memcpy(range, kRangeConstantBits, sizeof range);
    const float* values[3] = {kSinCosConstant1, kSinCosConstant2, range};
    for (unsigned k = 0; k < 3; ++k) {
        int slot = lowestFreeSlot();
        if (slot < 0)
            return 1;  // SIN, COS and SCS cannot be written without their constants
        constantSlots.data[slot] = ConstantSlot{1, kSlotSinCos, -1};
        sinCosRegisters[k] = unsigned(slot);
        if (defineConstant(unsigned(slot), values[k]) != 0)
            return 1;
    }
    return 0;
}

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
                   emitInstruction(&instruction, kExp, {{0, 0}, {-1, source(kTemp, s)}});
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
