// The frame of the translation: registers of the temporaries, declarations of samplers and
// inputs, placement and definition of constants, and the closing move of the colour result.
// Each instruction is written by arb_shader_instructions.cpp.
#include "shadercomp/arb_shader_translator.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shadercomp/ps20_rules.h"
#include "shadercomp/ps20_tokens.h"

using namespace ps20;

namespace {

// The first and second sincos constants of pixel shader 2.0, and pi, 0.5, two pi and one over
// two pi for the range reduction of SIN and COS.
const float kSinCosConstant1[4] = {-1.5500992e-006f, -2.1701389e-005f, 0.0026041667f,
                                   0.00026041668f};
const float kSinCosConstant2[4] = {-0.020833334f, -0.125f, 1.0f, 0.5f};
const uint32_t kRangeConstantBits[4] = {0x40490FD0, 0x3F000000, 0x40C90FD0, 0x3E22F98C};
// 0 and 1 for SGE, SLT and LIT, and the bounds of LIT's exponent.
const float kHelperConstant[4] = {0.0f, 1.0f, 128.0f, -128.0f};

// The opcode's name as a program writes it, for messages.
const char* opcodeName(unsigned opcode) {
    for (int id = kArbFirstOpcodeKeyword; ArbKeywordTable[id].name != nullptr; ++id) {
        if (ArbKeywordTable[id].opcode == opcode)
            return ArbKeywordTable[id].name;
    }
    return "?";
}

bool isTextureOpcode(unsigned opcode) {
    return opcode == kArbOpTEX || opcode == kArbOpTXB || opcode == kArbOpTXP;
}

// KIL reads the operand in its first place; every other instruction writes it.
unsigned firstSourceOf(const ArbInstruction& instruction) {
    return instruction.opcode == kArbOpKIL ? 0 : 1;
}

}  // namespace

ArbShaderTranslator::ArbShaderTranslator(const ArbProgramParser* programParser)
    : limits{12, 32, 16, 2, 8},
      resultTemporary(~0u),
      scratchCounter(0),
      scratchCount(0),
      fixedTemporaries(0),
      sourceOverrides{-1, -1, -1, -1},
      sinCosRegisters{0, 0, 0},
      helperRegister(0),
      colorTemporaries{~0u, ~0u, ~0u, ~0u},
      parser(programParser),
      failed(false),
      currentLine_(0),
      refusedLine_(0) {
    message_[0] = '\0';
    for (unsigned& scratchTemporary : scratchTemporaries) scratchTemporary = ~0u;
    for (bool& applied : overrideApplied_) applied = false;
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

// Keeps the first reason only: later failures are consequences of it.
int ArbShaderTranslator::refuse(const char* format, ...) {
    if (message_[0] != '\0')
        return 1;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message_, sizeof message_, format, arguments);
    va_end(arguments);
    refusedLine_ = currentLine_;
    return 1;
}

unsigned ArbShaderTranslator::lineOfToken(unsigned at) const {
    // The last start is that of the closing moves, which belong to no instruction.
    if (instructionStarts_.count == 0 ||
        at >= instructionStarts_.data[instructionStarts_.count - 1])
        return 0;
    // An instruction that wrote no token shares its start with the next one, which holds it.
    unsigned line = 0;
    for (unsigned i = 0; i + 1 < instructionStarts_.count && instructionStarts_.data[i] <= at; ++i)
        line = parser->instructions.data[i].line;
    return line;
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
    // The parser keeps the symbol it resolved the name to; records made elsewhere may not.
    int symbol = operand.symbol >= 0 && unsigned(operand.symbol) < parser->symbols.count
                     ? operand.symbol
                     : parser->findSymbol(operand.name);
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
        return refuse("out of memory"), nullptr;  // the tables could not be allocated
    append(kVersion);

    for (unsigned i = 0; i < parser->symbols.count; ++i) {
        if (parser->symbols.data[i].value.kind == kArbOperandTemp && temporaries.Append(i) != 0)
            return nullptr;
    }
    // The result temporaries sit above the program's own.
    resultTemporary = temporaries.count;
    if (temporaries.count >= kTemporaries)
        return refuse(
                   "too large for ps_2_0: the program has %u TEMPs, and %u fit beside "
                   "result.color in ps_2_0's %u temporaries",
                   temporaries.count, kTemporaries - 1, kTemporaries),
               nullptr;
    if (assignColorOutputs() != 0)
        return nullptr;
    fixedTemporaries = resultTemporary + 1;
    for (unsigned n = 1; n < kColorOutputs; ++n) {
        if (colorTemporaries[n] != ~0u)
            fixedTemporaries = colorTemporaries[n] + 1;
    }
    currentLine_ = 0;  // the refusal below concerns the program as a whole
    if (fixedTemporaries > kTemporaries) {
        const unsigned results = fixedTemporaries - temporaries.count;
        return refuse(
                   "too large for ps_2_0: the program has %u TEMPs and writes %u result "
                   "colours through temporaries; %u TEMPs fit beside them in ps_2_0's %u "
                   "temporaries",
                   temporaries.count, results, kTemporaries - results, kTemporaries),
               nullptr;
    }
    if (findLiveTemporaries() != 0)
        return refuse("out of memory"), nullptr;

    if (declareRegisters() != 0 || placeConstants() != 0)
        return nullptr;
    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        currentLine_ = parser->instructions.data[i].line;
        if (instructionStarts_.Append(tokens.count) != 0)
            failed = true;
        if (translateInstruction(i) != 0) {
            unsigned opcode = parser->instructions.data[i].opcode;
            refuse("instruction %u (%s) cannot be translated", i + 1, opcodeName(opcode));
            return nullptr;
        }
    }
    currentLine_ = 0;
    if (instructionStarts_.Append(tokens.count) != 0)
        failed = true;
    append(instruction(kMov, 2));
    append(destination(kColorOut, 0));
    append(source(kTemp, resultTemporary));
    for (unsigned n = 1; n < kColorOutputs; ++n) {
        if (colorTemporaries[n] == ~0u)
            continue;
        append(instruction(kMov, 2));
        append(destination(kColorOut, n));
        append(source(kTemp, colorTemporaries[n]));
    }
    append(kEnd);
    if (failed || zeroUnwrittenComponents() != 0)
        return refuse("out of memory"), nullptr;
    // Nothing is handed out that a driver would refuse: a program too large for the profile is
    // refused by name of the limit, and any other broken rule is a fault of the translation.
    Ps20Check check;
    if (checkPs20Tokens(tokens.data, tokens.count, &check) != 0) {
        currentLine_ = lineOfToken(check.at);
        if (isPs20LimitRule(check.rule))
            refuse("too large for ps_2_0: %s", check.message);
        else
            refuse("translation broke a ps_2_0 rule: %s", check.message);
        return nullptr;
    }
    return tokens.data;
}

void ArbShaderTranslator::temporariesOf(const ArbInstruction& instruction, uint32_t* reads,
                                        uint32_t* writes, uint32_t* fullWrites) const {
    *reads = *writes = *fullWrites = 0;
    for (unsigned k = 0; k < instruction.operandCount && k < 4; ++k) {
        int symbol;
        const ArbOperand* value = resolve(instruction.operands[k], &symbol);
        if (value == nullptr || value->kind != kArbOperandTemp)
            continue;
        const int number = temporaryNumberOf(symbol);
        if (number < 0 || unsigned(number) >= kTemporaries)
            continue;
        const uint32_t bit = 1u << number;
        if (k == 0 && instruction.opcode != kArbOpKIL) {
            *writes |= bit;
            if (destinationMask(instruction) == 0xF)
                *fullWrites |= bit;
        } else {
            *reads |= bit;
        }
    }
}

// A program has no jumps, so a TEMP holds a value after an instruction exactly when a later
// instruction reads it before one writes all of it.
int ArbShaderTranslator::findLiveTemporaries() {
    const unsigned count = parser->instructions.count;
    if (liveAfter.Grow(count) != 0)
        return 1;
    uint32_t live = 0;
    for (unsigned i = count; i-- > 0;) {
        liveAfter.data[i] = live;
        uint32_t reads, writes, fullWrites;
        temporariesOf(parser->instructions.data[i], &reads, &writes, &fullWrites);
        live = (live & ~fullWrites) | reads;
    }
    return 0;
}

void ArbShaderTranslator::chooseScratchTemporaries(unsigned index) {
    scratchCounter = 0;
    scratchCount = 0;
    for (unsigned n = fixedTemporaries; n < kTemporaries; ++n)
        scratchTemporaries[scratchCount++] = n;
    // A TEMP that the instruction does not touch and whose value no later instruction reads
    // is free to hold the instruction's intermediate values.
    uint32_t reads, writes, fullWrites;
    temporariesOf(parser->instructions.data[index], &reads, &writes, &fullWrites);
    const uint32_t busy = liveAfter.data[index] | reads | writes;
    for (unsigned n = 0; n < temporaries.count; ++n) {
        if (!(busy & (1u << n)))
            scratchTemporaries[scratchCount++] = n;
    }
}

// ps_2_0 refuses a read of a temporary component that nothing wrote before, where ARB leaves
// the value undefined: a result.color component the program never writes, a TEMP read before
// the program writes it. Such components are set to 0 before the first instruction, from the
// x of the helper constant (placed now when no instruction needed it).
int ArbShaderTranslator::zeroUnwrittenComponents() {
    uint32_t unwritten[kPs20Temporaries];
    if (findPs20UnwrittenReads(tokens.data, tokens.count, unwritten) == 0)
        return 0;
    uint32_t prelude[6 + 3 * kPs20Temporaries];
    unsigned length = 0;
    bool placed = false;
    for (unsigned slot = 0; slot < limits[kConstantSlotLimit]; ++slot)
        placed |= constantSlots.data[slot].used && constantSlots.data[slot].kind == kSlotHelper;
    if (!placed) {
        int slot = lowestFreeSlot();
        if (slot < 0)
            return refuse("no constant register left for the 0 of components read unwritten");
        constantSlots.data[slot] = ConstantSlot{1, kSlotHelper, -1};
        helperRegister = unsigned(slot);
        prelude[length++] = instruction(kDef, 5);
        prelude[length++] = destination(kConst, helperRegister);
        for (float value : kHelperConstant) memcpy(&prelude[length++], &value, sizeof value);
    }
    for (unsigned n = 0; n < kPs20Temporaries; ++n) {
        if (unwritten[n] == 0)
            continue;
        prelude[length++] = instruction(kMov, 2);
        prelude[length++] = destination(kTemp, n, unwritten[n]);
        prelude[length++] = source(kConst, helperRegister, replicate(0));
    }
    // Between the declarations and the first instruction; what follows moves up.
    const unsigned at = instructionStarts_.data[0], tail = tokens.count - at;
    if (tokens.Grow(length) != 0)
        return 1;
    memmove(tokens.data + at + length, tokens.data + at, tail * sizeof tokens.data[0]);
    memcpy(tokens.data + at, prelude, length * sizeof prelude[0]);
    for (unsigned i = 0; i < instructionStarts_.count; ++i) instructionStarts_.data[i] += length;
    return 0;
}

// Colour outputs 1 to 3 are written directly when the program's one write of them is a plain
// mov of all components (an output takes nothing else); otherwise a temporary above the result
// temporary stands for each, moved to the output at the end.
int ArbShaderTranslator::assignColorOutputs() {
    unsigned writes[kColorOutputs] = {0, 0, 0, 0};
    bool plain[kColorOutputs] = {true, true, true, true};
    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        const ArbInstruction& instruction = parser->instructions.data[i];
        currentLine_ = instruction.line;
        if (instruction.opcode == kArbOpKIL || instruction.operandCount == 0)
            continue;
        int symbol;
        const ArbOperand* value = resolve(instruction.operands[0], &symbol);
        if (value == nullptr || value->kind != kArbOperandResult ||
            value->binding != kArbBindingColor)
            continue;
        if (value->index >= kColorOutputs)
            return refuse("result.color[%u]: ps_2_0 has 4 colour outputs", value->index);
        ++writes[value->index];
        plain[value->index] = plain[value->index] && instruction.opcode == kArbOpMOV &&
                              !instruction.saturate &&
                              instruction.operands[0].selectorKind != kArbSelectorWriteMask;
    }
    currentLine_ = 0;
    unsigned next = resultTemporary + 1;
    for (unsigned n = 1; n < kColorOutputs; ++n) {
        if (writes[n] > 1 || (writes[n] == 1 && !plain[n]))
            colorTemporaries[n] = next++;
    }
    return 0;
}

// Samplers, then texture coordinates, then colours: what the instructions use, declared in
// register order. Units, sets and colours beyond the profile's counts are not declared (an
// instruction that names one still refers to it, and Direct3D refuses the shader).
int ArbShaderTranslator::declareRegisters() {
    unsigned targets[16];
    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        const ArbInstruction& instruction = parser->instructions.data[i];
        currentLine_ = instruction.line;
        if (!isTextureOpcode(instruction.opcode))
            continue;
        int symbol;
        const ArbOperand* unit = resolve(instruction.operands[2], &symbol);
        const ArbOperand* target = resolve(instruction.operands[3], &symbol);
        if (unit == nullptr || target == nullptr)
            return 1;
        if (unit->kind != kArbOperandTextureUnit || unit->index >= limits[kSamplerLimit])
            continue;
        if (samplers.data[unit->index].used && targets[unit->index] != target->textureTarget)
            return refuse("texture unit %u is used with two targets", unit->index);
        targets[unit->index] = target->textureTarget;
        unsigned type = kTexture2D;
        if (target->textureTarget == kArbTargetCube)
            type = kTextureCube;
        else if (target->textureTarget == kArbTarget3D)
            type = kTextureVolume;
        samplers.data[unit->index] = SamplerEntry{1, type};
    }
    currentLine_ = 0;
    for (unsigned unit = 0; unit < limits[kSamplerLimit]; ++unit) {
        if (!samplers.data[unit].used)
            continue;
        append(instruction(kDcl, 2));
        append(kParameterBit | (samplers.data[unit].textureType << kTextureTypeShift));
        append(destination(kSampler, unit));
    }

    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        const ArbInstruction& instruction = parser->instructions.data[i];
        for (unsigned k = firstSourceOf(instruction); k < instruction.operandCount; ++k) {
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

int ArbShaderTranslator::lowestFreeSlot() const {
    for (unsigned slot = 0; slot < limits[kConstantSlotLimit]; ++slot) {
        if (!constantSlots.data[slot].used)
            return int(slot);
    }
    return -1;
}

// Locals keep their own index; env ranges take consecutive free slots, first fit; literals
// take what is left, in declaration order; the sincos constants come last.
int ArbShaderTranslator::placeConstants() {
    const unsigned slotCount = limits[kConstantSlotLimit];
    unsigned envFirst = kEnvEntries, envEnd = 0;  // the entries the program marks
    for (unsigned pass = 0; pass < 2; ++pass) {
        for (unsigned i = 0; i < parser->instructions.count; ++i) {
            const ArbInstruction& instruction = parser->instructions.data[i];
            for (unsigned k = firstSourceOf(instruction); k < instruction.operandCount; ++k) {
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
                        return refuse("program.env[%u]: only 1024 env parameters", last);
                    for (unsigned entry = first; entry <= last; ++entry)
                        envMap.data[entry] = EnvEntry{last - first + 1, symbol};
                    envFirst = first < envFirst ? first : envFirst;
                    envEnd = last + 1 > envEnd ? last + 1 : envEnd;
                }
            }
        }
    }

    for (unsigned entry = envFirst; entry < envEnd;) {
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
            return refuse("program.env[%u] finds no %u free constant registers", entry, length);
        for (unsigned k = 0; k < length; ++k) {
            constantSlots.data[start + k] = ConstantSlot{1, kSlotEnv, -1};
            if (entry + k < kEnvEntries)
                envMap.data[entry + k].word = unsigned(start) + k;
        }
        entry += length;
    }

    for (unsigned i = 0; i < parser->symbols.count; ++i) {
        if (parser->symbols.data[i].value.kind != kArbOperandLiteral)
            continue;
        int slot = lowestFreeSlot();
        if (slot >= 0)
            constantSlots.data[slot] = ConstantSlot{1, kSlotLiteral, int(i)};
    }
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        const ConstantSlot& entry = constantSlots.data[slot];
        if (entry.used && entry.kind == kSlotLiteral &&
            defineConstant(slot, parser->symbols.data[entry.symbolIndex].value.value) != 0)
            return 1;
        if (entry.used && entry.kind == kSlotEnv && envReadsZero &&
            defineConstant(slot, kZero) != 0)
            return 1;
    }

    bool needsSinCos = false, needsHelper = false;
    for (unsigned i = 0; i < parser->instructions.count; ++i) {
        unsigned opcode = parser->instructions.data[i].opcode;
        needsSinCos |= opcode == kArbOpSIN || opcode == kArbOpCOS || opcode == kArbOpSCS;
        needsHelper |= opcode == kArbOpLIT || opcode == kArbOpPOW || opcode == kArbOpSGE ||
                       opcode == kArbOpSLT;
    }
    if (needsSinCos && placeSinCosConstants() != 0)
        return 1;
    if (!needsHelper)
        return 0;
    int slot = lowestFreeSlot();
    if (slot < 0)
        return refuse("no constant register left for the constants of LIT, POW, SGE or SLT");
    constantSlots.data[slot] = ConstantSlot{1, kSlotHelper, -1};
    helperRegister = unsigned(slot);
    return defineConstant(unsigned(slot), kHelperConstant);
}

int ArbShaderTranslator::placeSinCosConstants() {
    float range[4];
    memcpy(range, kRangeConstantBits, sizeof range);
    const float* values[3] = {kSinCosConstant1, kSinCosConstant2, range};
    for (unsigned k = 0; k < 3; ++k) {
        int slot = lowestFreeSlot();
        if (slot < 0)
            return refuse("no constant registers left for the constants of SIN, COS or SCS");
        constantSlots.data[slot] = ConstantSlot{1, kSlotSinCos, -1};
        sinCosRegisters[k] = unsigned(slot);
        if (defineConstant(unsigned(slot), values[k]) != 0)
            return 1;
    }
    return 0;
}
