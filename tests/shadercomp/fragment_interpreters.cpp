/*
 * Reference interpreters for fragment programs, plus a generator of random inputs and random ARB
 * fragment programs to run through them. ArbMachine executes a parsed ARB program's instruction
 * list directly against FragmentInputs and marks values the reference treats as undefined with
 * NaN. interpretPs20 executes a pixel shader 2.0 token stream over register files seeded from the
 * same inputs, with its constant registers built beforehand by applicationConstants from the
 * translator's slot and env maps. Both interpreters sample textures through sampleTexture, so the
 * same lookup yields the same texel on either side. randomInputs must fill the inputs before
 * randomProgram runs, because the generator reads their texture targets to choose matching
 * lookups.
 */
#include "tests/shadercomp/fragment_interpreters.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "shadercomp/ps20_tokens.h"

namespace {

// Marks an undefined lane; NaN carries through later arithmetic, and isNaN detects it.
const float kNaN = std::nanf("");
// How close to a discontinuity a value may come before the reference calls it undefined.
constexpr float kEdge = 1e-3f;

// A four-lane float vector, passed and copied by value everywhere below.
struct Vec {
    float v[4];
};

Vec splat(float x) {
    return Vec{{x, x, x, x}};
}

// NaN is the only float value that compares unequal to itself.
bool isNaN(float x) {
    return x != x;
}

// Tests both sides explicitly, because the plain ternary is asymmetric: with a = NaN and b = 2, a
// > b is false and 2 would come back; here the result is NaN either way.
float maxOf(float a, float b) {
    return isNaN(a) || isNaN(b) ? kNaN : (a > b ? a : b);
}

float minOf(float a, float b) {
    return isNaN(a) || isNaN(b) ? kNaN : (a < b ? a : b);
}

// a to the power b as ARB defines it: 2 to the power b times the base-2 logarithm of a, and at
// a = 0 exactly, 0 to the power 0 is 1, to a positive power 0 and to a negative one +infinity.
// Close to 0 otherwise the approximations are the driver's, and the reference says undefined.
float arbPower(float a, float b) {
    // With a base of exactly 0, an exponent within kEdge of 0 (other than 0 itself), or a NaN
    // exponent, is undefined. For example arbPower(0, 0.0005) is NaN and arbPower(0, -1) is
    // +infinity.
    if (a == 0)
        return b == 0 ? 1.0f : !(std::fabs(b) >= kEdge) ? kNaN : b > 0 ? 0.0f : INFINITY;
    // Bases at or below 1e-2, negatives included, are undefined. For example arbPower(4, 0.5) =
    // exp2(0.5 * 2) = 2.
    return a > 1e-2f ? std::exp2(b * std::log2(a)) : kNaN;
}

// Clamps to [0, 1] but passes NaN through unchanged, so an undefined lane stays undefined after
// _SAT.
float saturate(float x) {
    return isNaN(x) ? x : x < 0 ? 0.0f : x > 1 ? 1.0f : x;
}

}  // namespace

// A deterministic procedural texture. 1D ignores y and z, and 2D ignores z, so the coordinate
// lanes a target does not use cannot change the texel; 3D and any other target use all three.
void sampleTexture(unsigned unit, unsigned target, const float c[4], float texel[4]) {
    float x = c[0], y = c[1], z = c[2];
    if (target == kArbTarget1D) {
        y = 0;
        z = 0;
    } else if (target == kArbTarget2D) {
        z = 0;
    } else if (target == kArbTargetCube) {
        float length = std::sqrt(x * x + y * y + z * z);
        // Written as a negated comparison, so a NaN length also yields an undefined texel.
        if (!(length > 0.05f)) {
            for (int k = 0; k < 4; ++k) texel[k] = kNaN;
            return;
        }
        // A cube lookup depends only on direction: (2, 0, 0) and (4, 0, 0) both normalise to (1,
        // 0, 0).
        x /= length;
        y /= length;
        z /= length;
    }
    // Each lane is a sine of a blend of the coordinates, the unit and the lane index, mapped into
    // [0, 1]. For unit 0 at the origin, lane 0 is 0.5 + 0.5 * sin(0) = 0.5.
    for (int k = 0; k < 4; ++k)
        texel[k] =
            0.5f + 0.5f * std::sin(1.3f * x + 0.7f * (k + 1) * y - 0.9f * z + 0.5f * unit + k);
}

// ----------------------------------------------------------------------------------------
// The ARB reference.

namespace {

// Runs the parser's instructions in order. Temporaries are indexed by symbol index and start as
// NaN, so reading a TEMP before any write gives undefined lanes; the four result colours also
// start undefined.
class ArbMachine {
public:
    ArbMachine(const ArbProgramParser& parser, const FragmentInputs& inputs)
        : parser_(parser), inputs_(inputs), temps_(parser.symbols.count, splat(kNaN)) {
        for (auto& color : results_) color = splat(kNaN);
    }

    int run(FragmentOutputs* outputs);

private:
    // Resolves a named reference through the symbol table to its declared value, storing the
    // symbol index (or -1) in *symbol. Any other operand returns itself with -1. An unknown name
    // returns null.
    const ArbOperand* valueOf(const ArbOperand& operand, int* symbol) const {
        *symbol = -1;
        if (operand.kind != kArbOperandReference)
            return &operand;
        *symbol = parser_.findSymbol(operand.name);
        return *symbol < 0 ? nullptr : &parser_.symbols.data[*symbol].value;
    }
    int read(const ArbOperand& operand, Vec* out) const;
    int write(const ArbInstruction& instruction, Vec value);

    const ArbProgramParser& parser_;
    const FragmentInputs& inputs_;
    std::vector<Vec> temps_;  // by symbol index
    // result.color[0] to result.color[3].
    Vec results_[4];
};

// Fetches the base vector according to the operand kind, then applies the selector and negation.
// Returns 1 for anything it cannot evaluate, 0 on success.
int ArbMachine::read(const ArbOperand& operand, Vec* out) const {
    int symbol;
    const ArbOperand* value = valueOf(operand, &symbol);
    if (value == nullptr)
        return 1;
    Vec v;
    switch (value->kind) {
        case kArbOperandTemp:
            v = temps_[symbol];
            break;
        case kArbOperandLiteral:
            memcpy(v.v, value->value, sizeof v.v);
            break;
        case kArbOperandParameter:
            // Parameter indices are bounded by the size of the local and env arrays.
            if (value->index >= FragmentInputs::kParameters)
                return 1;
            memcpy(v.v,
                   value->parameterKind == kArbParameterLocal ? inputs_.local[value->index]
                                                              : inputs_.env[value->index],
                   sizeof v.v);
            break;
        case kArbOperandInput:
            // Two colours (primary and secondary) and eight texture coordinates are accepted; any
            // other input binding fails.
            if (value->binding == kArbBindingColor && value->index < 2)
                memcpy(v.v, inputs_.color[value->index], sizeof v.v);
            else if (value->binding == kArbBindingTexCoord && value->index < 8)
                memcpy(v.v, inputs_.texcoord[value->index], sizeof v.v);
            else
                return 1;
            break;
        default:
            return 1;
    }
    Vec swizzled = v;
    // A single-component selector takes the lowest set bit among x, y and z, falling back to w,
    // and replicates it. A mask of binary 0100 picks z; a mask of 1000 or 0 picks w.
    if (operand.selectorKind == kArbSelectorComponent) {
        unsigned component = 0;
        while (component < 3 && !(operand.componentMask & (1u << component))) ++component;
        swizzled = splat(v.v[component]);
    } else if (operand.selectorKind == kArbSelectorSwizzle) {
        // Each code's distance from kArbCodeX gives the source lane for destination lane k.
        for (int k = 0; k < 4; ++k) swizzled.v[k] = v.v[operand.componentCodes[k] - kArbCodeX];
    }
    // Negation comes after the swizzle, so it applies to the selected lanes.
    if (operand.negate)
        for (float& x : swizzled.v) x = -x;
    *out = swizzled;
    return 0;
}

// Operand 0 is the destination, which may be a temporary or result.color[0..3]. Unmasked lanes
// keep their earlier contents, which is NaN if they were never written.
int ArbMachine::write(const ArbInstruction& instruction, Vec value) {
    const ArbOperand& operand = instruction.operands[0];
    int symbol;
    const ArbOperand* target = valueOf(operand, &symbol);
    if (target == nullptr)
        return 1;
    Vec* slot;
    if (target->kind == kArbOperandTemp)
        slot = &temps_[symbol];
    else if (target->kind == kArbOperandResult && target->binding == kArbBindingColor &&
             target->index < 4)
        slot = &results_[target->index];
    else
        return 1;
    // With no write mask, all four lanes are written.
    unsigned mask = operand.selectorKind == kArbSelectorWriteMask ? operand.componentMask : 0xF;
    for (int k = 0; k < 4; ++k) {
        if (mask & (1u << k))
            slot->v[k] = instruction.saturate ? saturate(value.v[k]) : value.v[k];
    }
    return 0;
}

// Returns 1 at the first instruction it cannot evaluate, leaving outputs->color untouched. KIL
// only sets flags and never stops execution, so the colours are still computed.
int ArbMachine::run(FragmentOutputs* outputs) {
    outputs->killed = false;
    outputs->killUndefined = false;
    for (unsigned i = 0; i < parser_.instructions.count; ++i) {
        const ArbInstruction& instruction = parser_.instructions.data[i];
        // Sources default to 0 for the operands an instruction does not read. The result starts
        // undefined.
        Vec a = splat(0), b = splat(0), c = splat(0), r = splat(kNaN);
        if (instruction.opcode == kArbOpKIL) {
            if (read(instruction.operands[0], &a) != 0)
                return 1;
            // Per lane, a NaN or a value within kEdge of 0 makes the kill undefined, and a clearly
            // negative value kills. Both flags can end up set.
            for (float x : a.v) {
                if (isNaN(x) || std::fabs(x) < kEdge)
                    outputs->killUndefined = true;
                else if (x < 0)
                    outputs->killed = true;
            }
            continue;
        }
        // Texture instructions read only operand 1 as data; operands 2 and 3 name the unit and the
        // target and are resolved in the texture case below. For every other instruction, all
        // operands after the destination are sources.
        const bool texture = instruction.opcode == kArbOpTEX || instruction.opcode == kArbOpTXB ||
                             instruction.opcode == kArbOpTXP;
        const unsigned sources = texture ? 1 : instruction.operandCount - 1;
        if ((sources >= 1 && read(instruction.operands[1], &a) != 0) ||
            (sources >= 2 && read(instruction.operands[2], &b) != 0) ||
            (sources >= 3 && read(instruction.operands[3], &c) != 0))
            return 1;
        switch (instruction.opcode) {
            case kArbOpABS:
                for (int k = 0; k < 4; ++k) r.v[k] = std::fabs(a.v[k]);
                break;
            case kArbOpADD:
                for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] + b.v[k];
                break;
            case kArbOpSUB:
                for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] - b.v[k];
                break;
            case kArbOpMUL:
                for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] * b.v[k];
                break;
            case kArbOpMAD:
                for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] * b.v[k] + c.v[k];
                break;
            case kArbOpMOV:
            case kArbOpSWZ:
                r = a;
                break;
            case kArbOpMIN:
                for (int k = 0; k < 4; ++k) r.v[k] = minOf(a.v[k], b.v[k]);
                break;
            case kArbOpMAX:
                for (int k = 0; k < 4; ++k) r.v[k] = maxOf(a.v[k], b.v[k]);
                break;
            case kArbOpLRP:
                // An infinite operand leaves it undefined: a * b + (1 - a) * c and
                // a * (b - c) + c, both the driver's to choose, differ there.
                for (int k = 0; k < 4; ++k)
                    r.v[k] = std::isinf(a.v[k]) || std::isinf(b.v[k]) || std::isinf(c.v[k])
                                 ? kNaN
                                 : a.v[k] * b.v[k] + (1 - a.v[k]) * c.v[k];
                break;
            // A condition within kEdge of 0, or NaN, is undefined. Otherwise a = -0.5 selects b
            // and a = 0.5 selects c.
            case kArbOpCMP:
                for (int k = 0; k < 4; ++k)
                    r.v[k] = !(std::fabs(a.v[k]) >= kEdge) ? kNaN : a.v[k] < 0 ? b.v[k] : c.v[k];
                break;
            case kArbOpDP3:
                // DPH treats a's w as 1, so b's w is added unscaled.
                r = splat(a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]);
                break;
            case kArbOpDP4:
                r = splat(a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3]);
                break;
            case kArbOpDPH:
                r = splat(a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + b.v[3]);
                break;
            case kArbOpXPD:
                r = Vec{{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2],
                         a.v[0] * b.v[1] - a.v[1] * b.v[0], kNaN}};
                break;
            // Values within kEdge of an integer are undefined. x = 2.3 gives floor 2 and fraction
            // about 0.3; x = 2.0005 gives NaN for both FLR and FRC.
            case kArbOpFRC:
            case kArbOpFLR:
                for (int k = 0; k < 4; ++k) {
                    float x = a.v[k], whole = std::floor(x);
                    bool nearEdge = !(x - whole >= kEdge && whole + 1 - x >= kEdge);
                    r.v[k] = nearEdge ? kNaN : instruction.opcode == kArbOpFLR ? whole : x - whole;
                }
                break;
            // The scalar instructions read lane x of the selected source and replicate the result
            // to all four lanes.
            case kArbOpEX2:
                r = splat(std::exp2(a.v[0]));
                break;
            case kArbOpLG2:
                // The logarithm of 0 is -infinity.
                r = splat(a.v[0] == 0 ? -INFINITY : a.v[0] > 1e-2f ? std::log2(a.v[0]) : kNaN);
                break;
            case kArbOpPOW:
                // ARB defines POW as exp2(y * log2(x)), not as C's pow: 1 to an infinite power
                // is undefined there (0 times infinity), where pow would give 1.
                r = splat(arbPower(a.v[0], b.v[0]));
                break;
            // A nonzero value no larger than 1e-2 in magnitude is undefined, as is NaN.
            case kArbOpRCP:
                // 1 / 0 is infinite, of the sign of the 0.
                r = splat(a.v[0] == 0 || std::fabs(a.v[0]) > 1e-2f ? 1 / a.v[0] : kNaN);
                break;
            case kArbOpRSQ:
                // The reciprocal square root of 0 is +infinity.
                r = splat(a.v[0] == 0                 ? INFINITY
                          : std::fabs(a.v[0]) > 1e-2f ? 1 / std::sqrt(std::fabs(a.v[0]))
                                                      : kNaN);
                break;
            // Inputs outside (-100, 100), and NaN, are undefined.
            case kArbOpSIN:
            case kArbOpCOS: {
                float x = a.v[0];
                r = splat(!(std::fabs(x) < 100)             ? kNaN
                          : instruction.opcode == kArbOpSIN ? std::sin(x)
                                                            : std::cos(x));
                break;
            }
            // Defined only within plus or minus 3.14159. Cosine goes to x and sine to y, while z
            // and w stay undefined.
            case kArbOpSCS: {
                float x = a.v[0];
                bool inRange = std::fabs(x) <= 3.14159f;
                r = Vec{{inRange ? std::cos(x) : kNaN, inRange ? std::sin(x) : kNaN, kNaN, kNaN}};
                break;
            }
            // The tolerance scales with the operands' size. a = 1 and b = 1.002 give a difference
            // of 0.002 against a threshold of 0.001 * 3.002, so the lane is NaN. a = 1 and b = 2
            // give SGE 0 and SLT 1.
            case kArbOpSGE:
            case kArbOpSLT:
                for (int k = 0; k < 4; ++k) {
                    float difference = a.v[k] - b.v[k];
                    float scale = 1 + std::fabs(a.v[k]) + std::fabs(b.v[k]);
                    bool greaterOrEqual = difference >= 0;
                    r.v[k] = !(std::fabs(difference) >= kEdge * scale)             ? kNaN
                             : (instruction.opcode == kArbOpSGE) == greaterOrEqual ? 1.0f
                                                                                   : 0.0f;
                }
                break;
            // y is clamped to at least 0 and w to [-128, 128]. For a = (0.5, 0.25, _, 0.5), power
            // = exp2(0.5 * -2) = 0.5, so r = (1, 0.5, 0.5, 1). A y in (0, 1e-2] makes z undefined
            // through arbPower.
            case kArbOpLIT: {
                float x = a.v[0], y = maxOf(a.v[1], 0), w = minOf(maxOf(a.v[3], -128), 128);
                // Where y <= 0 the base is 0 exactly: 0 to the power 0 is 1.
                float power = arbPower(y, w);
                r = Vec{{1, maxOf(x, 0), !(std::fabs(x) >= kEdge) ? kNaN : x > 0 ? power : 0, 1}};
                break;
            }
            case kArbOpTEX:
            case kArbOpTXB:
            case kArbOpTXP: {
                int symbol;
                // Operand 2 resolves to the unit and operand 3 to the target; the symbol index is
                // not used. The unit must be below 16, and the program's target must equal the one
                // the inputs give that unit, or the run fails.
                const ArbOperand* unit = valueOf(instruction.operands[2], &symbol);
                const ArbOperand* target = valueOf(instruction.operands[3], &symbol);
                if (unit == nullptr || target == nullptr || unit->index >= 16 ||
                    target->textureTarget != inputs_.textureTarget[unit->index])
                    return 1;
                Vec coordinate = a;
                // TXP divides x, y and z by q, and is undefined when |q| is 0.1 or less.
                if (instruction.opcode == kArbOpTXP) {
                    float q = a.v[3];
                    for (int k = 0; k < 3; ++k)
                        coordinate.v[k] = std::fabs(q) > 0.1f ? a.v[k] / q : kNaN;
                }
                sampleTexture(unit->index, target->textureTarget, coordinate.v, r.v);
                break;
            }
            default:
                return 1;
        }
        // The write comes after every source is read, so an instruction may name the same
        // temporary as source and destination.
        if (write(instruction, r) != 0)
            return 1;
    }
    // The colours are copied out only after every instruction has succeeded.
    memcpy(outputs->color, results_, sizeof outputs->color);
    return 0;
}

}  // namespace

// Each call builds a fresh machine, so no temporaries carry over from an earlier run.
int interpretArb(const ArbProgramParser& parser, const FragmentInputs& inputs,
                 FragmentOutputs* outputs) {
    ArbMachine machine(parser, inputs);
    return machine.run(outputs);
}

// Builds the 32 constant registers a translated ps 2.0 program reads. A slot the translator marks
// as a used local gets that local. Every env parameter the program references is copied to the
// register translator.envMap gives it. All other registers stay 0; literal constants arrive later
// through def tokens inside interpretPs20.
void applicationConstants(const ArbShaderTranslator& translator, const ArbProgramParser& parser,
                          const FragmentInputs& inputs, float constants[32][4]) {
    memset(constants, 0, sizeof(float) * 32 * 4);
    for (unsigned slot = 0; slot < 32; ++slot) {
        const ArbShaderTranslator::ConstantSlot& entry = translator.constantSlots.data[slot];
        if (entry.used && entry.kind == ArbShaderTranslator::kSlotLocal &&
            slot < FragmentInputs::kParameters)
            memcpy(constants[slot], inputs.local[slot], sizeof constants[slot]);
    }
    for (unsigned i = 0; i < parser.instructions.count; ++i) {
        const ArbInstruction& instruction = parser.instructions.data[i];
        for (unsigned k = 0; k < instruction.operandCount; ++k) {
            const ArbOperand* value = &instruction.operands[k];
            if (value->kind == kArbOperandReference) {
                int symbol = parser.findSymbol(value->name);
                if (symbol < 0)
                    continue;
                value = &parser.symbols.data[symbol].value;
            }
            if (value->kind != kArbOperandParameter || value->parameterKind != kArbParameterEnv)
                continue;
            // An array range runs from index through indexEnd, both included; a single index
            // visits only itself. For index 2 and indexEnd 4, env 2, 3 and 4 are copied.
            unsigned last = value->indexEnd > value->index ? value->indexEnd : value->index;
            for (unsigned e = value->index; e <= last && e < FragmentInputs::kParameters; ++e) {
                unsigned reg = translator.envMap.data[e].word;
                // A mapped register of 32 or above is skipped.
                if (reg < 32)
                    memcpy(constants[reg], inputs.env[e], sizeof constants[reg]);
            }
        }
    }
}

// ----------------------------------------------------------------------------------------
// The pixel shader 2.0 interpreter.

int interpretPs20(const uint32_t* tokens, unsigned count, const float application[32][4],
                  const FragmentInputs& inputs, FragmentOutputs* outputs) {
    using namespace ps20;
    // The register files are r (temporaries), c (constants), t (texture coordinates), v (colours)
    // and o (colour outputs). Temporaries and outputs start undefined; the rest are copied from
    // the arguments.
    Vec r[32], c[32], t[8], v[2], o[4];
    for (Vec& x : r) x = splat(kNaN);
    for (Vec& x : o) x = splat(kNaN);
    for (int k = 0; k < 32; ++k) memcpy(c[k].v, application[k], sizeof c[k].v);
    for (int k = 0; k < 8; ++k) memcpy(t[k].v, inputs.texcoord[k], sizeof t[k].v);
    for (int k = 0; k < 2; ++k) memcpy(v[k].v, inputs.color[k], sizeof v[k].v);
    outputs->killed = false;
    outputs->killUndefined = false;

    // The register type is split over two bit fields of a parameter token: three bits from bit 28
    // form the low part, and bits 11 and 12 become bits 3 and 4.
    auto typeOf = [](uint32_t token) { return ((token >> 28) & 7) | ((token >> 8) & 0x18); };
    // Fetches by type and number, then applies a swizzle of two bits per destination lane: a
    // swizzle of 0xFF takes w into every lane. Source modifier 1 negates, 0 does nothing, and any
    // other value is rejected.
    auto fetch = [&](uint32_t token, Vec* out) -> int {
        uint32_t type = typeOf(token), number = token & kMaxRegisterNumber;
        Vec value;
        if (type == kTemp && number < 32)
            value = r[number];
        else if (type == kConst && number < 32)
            value = c[number];
        else if (type == kTexture && number < 8)
            value = t[number];
        else if (type == kInput && number < 2)
            value = v[number];
        else
            return 1;
        uint32_t swizzle = (token >> kSwizzleShift) & 0xFF;
        for (int k = 0; k < 4; ++k) out->v[k] = value.v[(swizzle >> (2 * k)) & 3];
        uint32_t modifier = (token >> 24) & 0xF;
        if (modifier == 1)
            for (float& x : out->v) x = -x;
        else if (modifier != 0)
            return 1;
        return 0;
    };
    // Only temporaries and colour outputs are writable. The write mask and the saturate bit apply
    // lane by lane, as in the ARB write.
    auto store = [&](uint32_t token, const Vec& value) -> int {
        uint32_t type = typeOf(token), number = token & kMaxRegisterNumber;
        Vec* slot;
        if (type == kTemp && number < 32)
            slot = &r[number];
        else if (type == kColorOut && number < 4)
            slot = &o[number];
        else
            return 1;
        uint32_t mask = (token >> kWriteMaskShift) & 0xF;
        bool sat = (token & kSaturate) != 0;
        for (int k = 0; k < 4; ++k)
            if (mask & (1u << k))
                slot->v[k] = sat ? saturate(value.v[k]) : value.v[k];
        return 0;
    };

    // The stream must begin with the version token and hold at least one more token.
    if (count < 2 || tokens[0] != kVersion)
        return 1;
    unsigned at = 1;
    while (at < count && tokens[at] != kEnd) {
        // The instruction token holds the opcode in the low 16 bits, the controls in bits 16 to
        // 23, and the count of following parameter tokens in bits 24 to 27. at moves past them
        // before execution, so each continue below lands on the next instruction.
        uint32_t opcode = tokens[at] & 0xFFFF, length = (tokens[at] >> 24) & 0xF;
        uint32_t controls = (tokens[at] >> 16) & 0xFF;
        const uint32_t* p = tokens + at + 1;
        at += 1 + length;
        if (opcode == kDcl || opcode == kNop)
            continue;
        // def takes a register token followed by four tokens whose bits are copied straight into
        // the constant's floats.
        if (opcode == kDef) {
            uint32_t number = p[0] & kMaxRegisterNumber;
            if (number < 32)
                memcpy(c[number].v, p + 1, sizeof c[number].v);
            continue;
        }
        // The source is read with its swizzle replaced by the identity. Any negative lane kills;
        // NaN is not negative, and this side never sets killUndefined.
        if (opcode == kTexKill) {
            Vec value;
            if (fetch((p[0] & ~kSwizzleMask) | (kIdentitySwizzle << kSwizzleShift), &value) != 0)
                return 1;
            for (float x : value.v)
                if (x < 0)
                    outputs->killed = true;
            continue;
        }
        Vec a = splat(0), b = splat(0), d = splat(0), result;
        // length counts the destination, so length 2 means one source. texld's second parameter is
        // the sampler, which is not fetched as data.
        if ((length >= 2 && fetch(p[1], &a) != 0) ||
            (length >= 3 && opcode != kTexLd && fetch(p[2], &b) != 0) ||
            (length >= 4 && fetch(p[3], &d) != 0))
            return 1;
        // The scalar instructions read the lane a replicate swizzle selects.
        const float scalarA = a.v[3], scalarB = b.v[3];
        // Unlike the ARB reference, these cases apply no edge or domain checks. log, rsq and pow
        // work on the absolute value, and division by 0 yields infinities.
        switch (opcode) {
            case kMov:
                result = a;
                break;
            case kAdd:
                for (int k = 0; k < 4; ++k) result.v[k] = a.v[k] + b.v[k];
                break;
            case kSub:
                for (int k = 0; k < 4; ++k) result.v[k] = a.v[k] - b.v[k];
                break;
            case kMul:
                for (int k = 0; k < 4; ++k) result.v[k] = a.v[k] * b.v[k];
                break;
            case kMad:
                for (int k = 0; k < 4; ++k) result.v[k] = a.v[k] * b.v[k] + d.v[k];
                break;
            case kAbs:
                for (int k = 0; k < 4; ++k) result.v[k] = std::fabs(a.v[k]);
                break;
            case kMin:
                for (int k = 0; k < 4; ++k) result.v[k] = minOf(a.v[k], b.v[k]);
                break;
            case kMax:
                for (int k = 0; k < 4; ++k) result.v[k] = maxOf(a.v[k], b.v[k]);
                break;
            case kFrc:
                for (int k = 0; k < 4; ++k) result.v[k] = a.v[k] - std::floor(a.v[k]);
                break;
            case kLrp:
                for (int k = 0; k < 4; ++k) result.v[k] = a.v[k] * (b.v[k] - d.v[k]) + d.v[k];
                break;
            case kCmp:
                // Here a >= 0 selects b; in the ARB CMP above, a < 0 selects b.
                for (int k = 0; k < 4; ++k) result.v[k] = a.v[k] >= 0 ? b.v[k] : d.v[k];
                break;
            case kDp3:
                result = splat(a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]);
                break;
            case kDp4:
                result =
                    splat(a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3]);
                break;
            case kCrs:
                result = Vec{{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2],
                              a.v[0] * b.v[1] - a.v[1] * b.v[0], kNaN}};
                break;
            case kExp:
                result = splat(std::exp2(scalarA));
                break;
            case kLog:
                result = splat(std::log2(std::fabs(scalarA)));
                break;
            case kRcp:
                result = splat(1 / scalarA);
                break;
            case kRsq:
                result = splat(1 / std::sqrt(std::fabs(scalarA)));
                break;
            case kPow:
                result = splat(std::pow(std::fabs(scalarA), scalarB));
                break;
            case kSinCos:
                result = Vec{{std::cos(scalarA), std::sin(scalarA), kNaN, kNaN}};
                break;
            // The unit comes from the sampler token, and the target from the inputs for that unit.
            // Projection divides by w with no guard.
            case kTexLd: {
                uint32_t unit = p[2] & kMaxRegisterNumber;
                if (unit >= 16)
                    return 1;
                Vec coordinate = a;
                if (controls == kTexLdProject)
                    for (int k = 0; k < 3; ++k) coordinate.v[k] = a.v[k] / a.v[3];
                sampleTexture(unit, inputs.textureTarget[unit], coordinate.v, result.v);
                break;
            }
            default:
                return 1;
        }
        if (store(p[0], result) != 0)
            return 1;
    }
    memcpy(outputs->color, o, sizeof outputs->color);
    return 0;
}

// ----------------------------------------------------------------------------------------
// The generator.

void randomInputs(std::mt19937& random, FragmentInputs* inputs) {
    // Colours fall in [0, 1], coordinates x, y and z in [-2, 2], and q in [0.5, 1.5].
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), wide(-2.0f, 2.0f);
    for (auto& color : inputs->color)
        for (float& x : color) x = unit(random);
    for (auto& coordinate : inputs->texcoord) {
        for (float& x : coordinate) x = wide(random);
        coordinate[3] = 0.5f + unit(random);  // a q that projects safely
    }
    // Some parameters hold zeros, for the corners of the expansions at 0.
    for (auto& parameter : inputs->local)
        for (float& x : parameter) x = random() % 5 == 0 ? 0.0f : wide(random);
    for (auto& parameter : inputs->env)
        for (float& x : parameter) x = random() % 5 == 0 ? 0.0f : wide(random);
    // Each of the 16 units draws one of four targets; RECT is never chosen.
    const unsigned targets[4] = {kArbTarget1D, kArbTarget2D, kArbTarget3D, kArbTargetCube};
    for (unsigned& target : inputs->textureTarget) target = targets[random() % 4];
}

namespace {

// Indexed by the target constant in instruction(), so the order here has to follow those
// constants' values.
const char* const kTargetNames[] = {"CUBE", "1D", "2D", "3D", "RECT"};

// Accumulates program text. temps must be nonzero before temp() runs, since pick(0) would divide
// by zero. constants and attributes list the names declared so far; program() fills both before
// any register_ call.
struct Generator {
    std::mt19937& random;
    const FragmentInputs& inputs;
    std::string text;
    unsigned temps = 0;
    std::vector<std::string> constants;  // names of PARAMs and direct bindings
    std::vector<std::string> attributes;

    // n must be nonzero.
    unsigned pick(unsigned n) { return unsigned(random() % n); }

    // "%.2e" applied to 1.5 gives "1.50e+00", which the dialect fix-up below turns into "1.50e00".
    std::string number() {
        // Exponents and many digits put the literal conversion to the test too.
        static const char* const forms[] = {"%.3f", "%.6g", "%.2e", "%.9g"};
        // A 0 now and then reaches the defined corners: 0 to the power 0, the logarithm, the
        // reciprocal and the reciprocal square root of 0.
        if (pick(6) == 0)
            return "0";
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        char buffer[48];
        snprintf(buffer, sizeof buffer, forms[pick(4)], double(value(random)));
        std::string text = buffer;
        size_t plus = text.find("e+");  // the dialect writes no '+' in an exponent
        if (plus != std::string::npos)
            text.erase(plus + 1, 1);
        return text;
    }

    std::string temp() { return "t" + std::to_string(pick(temps)); }

    // Cases 6 and 7 both fall to a temporary, giving it 2 chances in 8.
    std::string register_() {
        switch (pick(8)) {
            case 0:
                return constants[pick(unsigned(constants.size()))];
            case 1:
                return attributes[pick(unsigned(attributes.size()))];
            case 2:
                return pick(2) ? "fragment.color" : "fragment.color.secondary";
            case 3:
                return "fragment.texcoord[" + std::to_string(pick(8)) + "]";
            case 4:
                return "program.local[" + std::to_string(pick(8)) + "]";
            case 5:
                return "program.env[" + std::to_string(pick(8)) + "]";
            default:
                return temp();
        }
    }

    // The letters are xyzw or rgba. A scalar source always gets one component. Otherwise, one time
    // in four there is no suffix, one in four a single component, and one in two four random
    // letters.
    std::string swizzle(bool scalar) {
        const char* letters = pick(2) ? "xyzw" : "rgba";
        if (scalar)
            return std::string(".") + letters[pick(4)];
        switch (pick(4)) {
            case 0:
                return "";
            case 1:
                return std::string(".") + letters[pick(4)];
            default: {
                std::string s = ".";
                for (int k = 0; k < 4; ++k) s += letters[pick(4)];
                return s;
            }
        }
    }

    // One source in four is negated.
    std::string source(bool scalar) {
        std::string name = register_();
        std::string s = pick(4) == 0 ? "-" : "";
        // fragment.color takes no selector after it in this dialect; .primary does.
        if (name == "fragment.color")
            name = "fragment.color.primary";
        return s + name + swizzle(scalar);
    }

    // One destination in six is a result colour, a third of those with an explicit index from 1 to
    // 3. One in three gets a write mask; bits runs from 1 to 15, so a mask is never empty.
    std::string destination() {
        std::string name =
            pick(6) == 0
                ? (pick(3) ? "result.color" : "result.color[" + std::to_string(1 + pick(3)) + "]")
                : temp();
        if (pick(3) == 0) {
            std::string mask = ".";
            unsigned bits = 1 + pick(15);
            for (int k = 0; k < 4; ++k)
                if (bits & (1u << k))
                    mask += "xyzw"[k];
            name += mask;
        }
        return name;
    }

    // Out of 12 draws: 3 go to two-source ops, 2 to one-source, 2 to three-source, 2 to scalar,
    // and 1 each to POW, a texture lookup, and the kill-or-move case.
    void instruction() {
        static const char* const vector2[] = {"ADD", "SUB", "MUL", "MIN", "MAX", "DP3",
                                              "DP4", "DPH", "XPD", "SGE", "SLT"};
        static const char* const vector1[] = {"MOV", "ABS", "FRC", "FLR", "LIT", "SWZ"};
        static const char* const vector3[] = {"MAD", "LRP", "CMP"};
        static const char* const scalar1[] = {"EX2", "LG2", "RCP", "RSQ", "SIN", "COS", "SCS"};
        std::string sat = pick(4) == 0 ? "_SAT" : "";
        switch (pick(12)) {
            case 0:
            case 1:
            case 2: {
                const char* op = vector2[pick(11)];
                std::string d = destination();
                text += std::string(op) + sat + " " + d + ", " + source(false) + ", " +
                        source(false) + ";\n";
                break;
            }
            case 3:
            case 4: {
                text += std::string(vector1[pick(6)]) + sat + " " + destination() + ", " +
                        source(false) + ";\n";
                break;
            }
            case 5:
            case 6:
                text += std::string(vector3[pick(3)]) + sat + " " + destination() + ", " +
                        source(false) + ", " + source(false) + ", " + source(false) + ";\n";
                break;
            case 7:
            case 8: {
                const char* op = scalar1[pick(7)];
                text += std::string(op) + sat + " " + destination() + ", " + source(true) + ";\n";
                break;
            }
            case 9:
                text += "POW" + sat + " " + destination() + ", " + source(true) + ", " +
                        source(true) + ";\n";
                break;
            case 10: {
                // Only units 0 to 3 are used. The target comes from the inputs so the lookup
                // matches the unit; ArbMachine rejects a mismatch.
                unsigned unit = pick(4);
                unsigned target = inputs.textureTarget[unit];
                // The projection of a cube lookup is not the dialect's to define; no TXP there.
                static const char* const ops[] = {"TEX", "TXB", "TXP"};
                const char* op = ops[pick(target == kArbTargetCube ? 2 : 3)];
                text += std::string(op) + sat + " " + destination() + ", " + source(false) +
                        ", texture[" + std::to_string(unit) + "], " + kTargetNames[target] + ";\n";
                break;
            }
            default:
                // A kill ends the comparison of the colours, so it is drawn less often.
                if (pick(3) == 0)
                    text += "KIL " + (pick(2) ? temp() : register_()) + ";\n";
                else
                    text += "MOV" + sat + " " + destination() + ", " + source(false) + ";\n";
                break;
        }
    }

    // Emits, in order: the TEMP list, literal PARAMs, p0 and e0, a0, an optional ALIAS, one
    // initialising MOV per temporary, 1 to 14 random instructions, and a final colour write.
    std::string program() {
        text = "!!ARBfp1.0\n";
        // Now and then nearly all of ps_2_0's temporaries, so the scratch temporaries must come
        // from TEMPs that hold no value at the instruction.
        temps = pick(4) == 0 ? 8 + pick(4) : 1 + pick(5);
        text += "TEMP t0";
        for (unsigned k = 1; k < temps; ++k) text += ", t" + std::to_string(k);
        text += ";\n";
        unsigned literals = pick(4);
        for (unsigned k = 0; k < literals; ++k) {
            std::string name = "k" + std::to_string(k);
            if (pick(2))
                text += "PARAM " + name + " = " + number() + ";\n";
            else
                text += "PARAM " + name + " = {" + number() + ", " + number() + ", " + number() +
                        ", " + number() + "};\n";
            constants.push_back(name);
        }
        text += "PARAM p0 = program.local[" + std::to_string(pick(8)) + "];\n";
        text += "PARAM e0 = program.env[" + std::to_string(pick(8)) + "];\n";
        constants.push_back("p0");
        constants.push_back("e0");
        text += "ATTRIB a0 = fragment.texcoord[" + std::to_string(pick(8)) + "];\n";
        attributes.push_back("a0");
        if (pick(2)) {
            text += "ALIAS b0 = a0;\n";
            attributes.push_back("b0");
        }
        // Every temporary defined before it is read: the reference has no value for others.
        for (unsigned k = 0; k < temps; ++k) {
            // No name register_ can return, other than a temporary, starts with 't', so each
            // initialiser reads only a constant, an attribute or an input.
            std::string from = register_();
            while (from[0] == 't') from = register_();
            if (from == "fragment.color")
                from = "fragment.color.primary";
            text += "MOV t" + std::to_string(k) + ", " + from + ";\n";
        }
        unsigned count = 1 + pick(14);
        for (unsigned k = 0; k < count; ++k) instruction();
        // The final write always covers all four lanes of result.color from a temporary.
        text += "MOV result.color, " + temp() + ";\nEND\n";
        return text;
    }
};

}  // namespace

// A fresh generator per call, initialised in member order: random, inputs, text, temps, constants,
// attributes.
std::string randomProgram(std::mt19937& random, const FragmentInputs& inputs) {
    Generator generator{random, inputs, {}, 0, {}, {}};
    return generator.program();
}
