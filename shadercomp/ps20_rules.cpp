// The pixel shader 2.0 rule check: one walk over the tokens that stops at the first rule broken.
#include "shadercomp/ps20_rules.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shadercomp/ps20_tokens.h"

using namespace ps20;

namespace {

// One row per opcode the check accepts. parameters must equal the length field of the instruction
// token, and run() adds both slot counts to the totals for each instruction, even when a later
// check refuses it.
struct OpcodeForm {
    uint32_t opcode;
    unsigned parameters;       // parameter tokens
    unsigned arithmeticSlots;  // what the instruction costs of the 64
    unsigned textureSlots;     // and of the 32
    const char* name;
};

// clang-format off
const OpcodeForm kForms[] = {
    {kNop,     0, 0, 0, "nop"},    {kMov,    2, 1, 0, "mov"},     {kAdd,     3, 1, 0, "add"},
    {kSub,     3, 1, 0, "sub"},    {kMad,    4, 1, 0, "mad"},     {kMul,     3, 1, 0, "mul"},
    {kRcp,     2, 1, 0, "rcp"},    {kRsq,    2, 1, 0, "rsq"},     {kDp3,     3, 1, 0, "dp3"},
    {kDp4,     3, 1, 0, "dp4"},    {kMin,    3, 1, 0, "min"},     {kMax,     3, 1, 0, "max"},
    {kExp,     2, 1, 0, "exp"},    {kLog,    2, 1, 0, "log"},     {kLrp,     4, 2, 0, "lrp"},
    {kFrc,     2, 1, 0, "frc"},    {0x14,    3, 4, 0, "m4x4"},    {0x15,     3, 3, 0, "m4x3"},
    {0x16,     3, 4, 0, "m3x4"},   {0x17,    3, 3, 0, "m3x3"},    {0x18,     3, 2, 0, "m3x2"},
    {kPow,     3, 3, 0, "pow"},    {kCrs,    3, 2, 0, "crs"},     {kAbs,     2, 1, 0, "abs"},
    {0x24,     2, 3, 0, "nrm"},    {kSinCos, 4, 8, 0, "sincos"},  {kCmp,     4, 1, 0, "cmp"},
    {0x5A,     4, 1, 0, "dp2add"}, {kTexKill, 1, 0, 1, "texkill"}, {kTexLd,  3, 0, 1, "texld"},
    {kDcl,     2, 0, 0, "dcl"},    {kDef,    5, 0, 0, "def"},
};
// clang-format on

const OpcodeForm* formOf(uint32_t opcode) {
    // A linear search of the table. Opcodes with no row are refused as kPs20RuleOpcode, including
    // kLit and kDst from ps20_tokens.h.
    for (const OpcodeForm& form : kForms) {
        if (form.opcode == opcode)
            return &form;
    }
    return nullptr;
}

uint32_t typeOf(uint32_t token) {
    // Joins the two parts of the register type: bits 28 to 30 give bits 0 to 2, and bits 11 and 12
    // give bits 3 and 4. For example, a sampler (10) stores 2 in bits 28 to 30 and sets bit 11,
    // and 2 | 8 gives 10 back.
    return ((token >> 28) & 7) | ((token >> 8) & 0x18);
}

uint32_t numberOf(uint32_t token) {
    return token & kMaxRegisterNumber;
}

uint32_t maskOf(uint32_t token) {
    // Destinations keep a four-bit write mask at bit 16. Sources keep their eight-bit swizzle at
    // the same shift, so the token's role decides which of these two readers applies.
    return (token >> kWriteMaskShift) & 0xF;
}

uint32_t swizzleOf(uint32_t token) {
    return (token >> kSwizzleShift) & 0xFF;
}

bool isReplicate(uint32_t swizzle) {
    // Each byte repeats one two-bit component four times. 0x55 reads .yyyy and 0xFF reads .wwww,
    // matching ps20::replicate(component).
    return swizzle == 0x00 || swizzle == 0x55 || swizzle == 0xAA || swizzle == 0xFF;
}

// Identity, the four replicates, .yzxw, .zxyw and .wzyx.
bool isAllowedSwizzle(uint32_t swizzle) {
    return swizzle == kIdentitySwizzle || isReplicate(swizzle) || swizzle == 0xC9 ||
           swizzle == 0xD2 || swizzle == 0x1B;
}

// The lanes (bit 0 x to bit 3 w) of source k that an instruction uses: the written lanes for
// instructions that work lane by lane, the lanes of the product for dot and cross products,
// the replicated lane for the scalar ones, the coordinate lanes of the sampler's texture type
// for texld (w too when it projects or biases), all four for texkill.
uint32_t lanesRead(uint32_t opcode, uint32_t controls, unsigned k, uint32_t mask,
                   uint32_t textureType) {
    // Unless the opcode is listed here, the instruction reads each source in exactly the lanes it
    // writes, so the destination mask is returned.
    switch (opcode) {
        case kTexKill:
        case kDp4:
        case 0x14:  // m4x4
        case 0x15:  // m4x3
            return 0xF;
        case kDp3:
        case kCrs:
        case 0x16:  // m3x4
        case 0x17:  // m3x3
        case 0x18:  // m3x2
        case 0x24:  // nrm
            return 0x7;
        case 0x5A:  // dp2add
            // dp2add multiplies the xy lanes of sources 1 and 2 and adds lane w of source 3.
            return k == 3 ? 0x8 : 0x3;
        case kExp:
        case kLog:
        case kRcp:
        case kRsq:
        case kPow:
            return 0x8;
        case kSinCos:
            // Source 1 is the angle and is read in lane w only. Sources 2 and 3 are constants,
            // which checkReads skips, so 0xF for them is never used.
            return k == 1 ? 0x8 : 0xF;
        case kTexLd:
            // A 2D sampler reads xy and cube or volume samplers read xyz. Any opcode control,
            // project or bias, adds w. For example, a projected 2D texld gives 0x3 | 0x8 = 0xB.
            return (textureType == kTexture2D ? 0x3 : 0x7) | (controls != 0 ? 0x8 : 0);
        default:
            return mask;
    }
}

// The components of a register that the lanes read through a swizzle.
uint32_t componentsThrough(uint32_t lanes, uint32_t swizzle) {
    uint32_t components = 0;
    // For each lane used, the lane's two swizzle bits choose the component it takes. Lanes 0x3
    // through .yzxw (0xC9) choose y and z, which gives 0x6.
    for (unsigned lane = 0; lane < 4; ++lane) {
        if (lanes & (1u << lane))
            components |= 1u << ((swizzle >> (2 * lane)) & 3);
    }
    return components;
}

// ".xzw" and the like for a component mask.
void maskText(uint32_t mask, char text[6]) {
    // Produces at most a dot, four letters and the terminator, which is what the six-char buffer
    // holds.
    unsigned n = 0;
    text[n++] = '.';
    for (unsigned k = 0; k < 4; ++k) {
        if (mask & (1u << k))
            text[n++] = "xyzw"[k];
    }
    text[n] = '\0';
}

const char* registerName(uint32_t type) {
    switch (type) {
        case kTemp:
            return "r";
        case kInput:
            return "v";
        case kConst:
            return "c";
        case kTexture:
            return "t";
        case kColorOut:
            return "oC";
        case kDepthOut:
            return "oDepth";
        case kSampler:
            return "s";
        default:
            return "?";
    }
}

// Makes one pass over a token array and records the first broken rule in the Ps20Check. Every
// check returns 0 to go on or 1 to stop, and a caller passes 1 upward as soon as it gets one. The
// per-temporary state (depth_, written_) and the sampler types fill in the order instructions
// appear.
class Checker {
public:
    // unwritten: null to break the rule at the first read of an unwritten component, else
    // where every such read is gathered while the walk goes on.
    Checker(const uint32_t* tokens, unsigned count, Ps20Check* check, uint32_t* unwritten)
        : tokens_(tokens), count_(count), check_(check), unwritten_(unwritten) {
        // The per-register state must start empty, because reads, declarations and depths are all
        // measured from nothing written.
        memset(declared_, 0, sizeof declared_);
        memset(depth_, 0, sizeof depth_);
        memset(written_, 0, sizeof written_);
        memset(textureTypes_, 0, sizeof textureTypes_);
    }

    // Counts source operands that read unwritten components. It only grows in gathering mode, when
    // unwritten_ is not null.
    unsigned unwrittenReads() const { return unwrittenReads_; }

    int run();

private:
    // Fills check_ and returns 1, so each check can finish with return broken(...).
    int broken(Ps20Rule rule, unsigned at, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    int checkRegisterCount(uint32_t token, unsigned at);
    int checkDeclaration(unsigned at);
    int checkInstruction(unsigned at, const OpcodeForm& form);
    int checkSource(uint32_t token, unsigned at, const char* name);
    bool isDeclared(uint32_t type, uint32_t number) const;
    int checkReads(unsigned at, const OpcodeForm& form, uint32_t mask);

    const uint32_t* tokens_;
    unsigned count_;
    Ps20Check* check_;
    // Bit per register number of v (0), t (1), s (2) that a dcl declared.
    uint32_t declared_[3];
    unsigned depth_[kPs20Temporaries];    // read only for numbers the count check let through
    uint32_t written_[kPs20Temporaries];  // components some instruction wrote so far
    uint32_t textureTypes_[16];           // of each declared sampler
    uint32_t* unwritten_;
    // One for each source operand found reading unwritten components, not one for each component.
    unsigned unwrittenReads_ = 0;
    // Set by the first instruction that gets past its modifier and control checks. After that,
    // checkDeclaration refuses any dcl or def.
    bool sawInstruction_ = false;
};

// Every temporary source of the instruction at at reads only components written before it
// (the instruction's own destination is written after its sources are read).
int Checker::checkReads(unsigned at, const OpcodeForm& form, uint32_t mask) {
    // The parameter tokens start right after the instruction token, so source k is at token index
    // at + 1 + k.
    const uint32_t* parameters = tokens_ + at + 1;
    const uint32_t controls = (tokens_[at] >> 16) & 0xFF;
    // texkill has one operand, in the destination position (parameter 0). Every other instruction
    // reads parameters 1 to parameters - 1.
    const unsigned first = form.opcode == kTexKill ? 0 : 1;
    const unsigned last = form.opcode == kTexKill ? 0 : form.parameters - 1;
    const uint32_t textureType =
        form.opcode == kTexLd ? textureTypes_[numberOf(parameters[2]) & 15] : 0;
    for (unsigned k = first; k <= last; ++k) {
        const uint32_t token = parameters[k];
        if (typeOf(token) != kTemp)
            continue;
        const uint32_t number = numberOf(token);
        const uint32_t lanes = lanesRead(form.opcode, controls, k, mask, textureType);
        // texkill's operand stands in the destination place and has no swizzle.
        const uint32_t components =
            form.opcode == kTexKill ? lanes : componentsThrough(lanes, swizzleOf(token));
        // written_ gains a destination's mask only after that instruction's reads are checked. So
        // in add r0, r0, c0, the read of r0 is measured before r0 is written.
        const uint32_t missing = components & ~written_[number];
        if (missing == 0)
            continue;
        // In gathering mode, each missing component is ORed into the caller's mask and the walk
        // goes on. Otherwise the first such read ends the check.
        if (unwritten_ != nullptr) {
            unwritten_[number] |= missing;
            ++unwrittenReads_;
            continue;
        }
        char text[6];
        maskText(missing, text);
        // The token index of the offending source is reported, not of the instruction.
        return broken(kPs20RuleUnwrittenRead, at + 1 + k,
                      "%s reads r%u%s, which no instruction wrote before", form.name, number, text);
    }
    return 0;
}

int Checker::broken(Ps20Rule rule, unsigned at, const char* format, ...) {
    check_->rule = rule;
    check_->at = at;
    va_list arguments;
    va_start(arguments, format);
    int used = vsnprintf(check_->message, sizeof check_->message, format, arguments);
    va_end(arguments);
    // The token index is appended only when the formatted message leaves room. Otherwise the
    // message stays as vsnprintf truncated it.
    if (used >= 0 && unsigned(used) + 16 < sizeof check_->message)
        snprintf(check_->message + used, sizeof check_->message - unsigned(used), " (token %u)",
                 at);
    return 1;
}

bool Checker::isDeclared(uint32_t type, uint32_t number) const {
    // Rows of declared_: 0 for v, 1 for t, 2 for s. Other types are never declared, so they count
    // as undeclared.
    int kind = type == kInput ? 0 : type == kTexture ? 1 : type == kSampler ? 2 : -1;
    // The number < 32 test keeps the shift inside the 32-bit row.
    return kind >= 0 && number < 32 && (declared_[kind] >> number) & 1;
}

int Checker::checkRegisterCount(uint32_t token, unsigned at) {
    uint32_t type = typeOf(token), number = numberOf(token);
    // Only the types listed in this switch exist in the profile. Any other type is refused here,
    // whichever caller asked.
    switch (type) {
        case kTemp:
            if (number >= kPs20Temporaries)
                return broken(kPs20RuleTemporaries, at, "temporary r%u: ps_2_0 has 12 temporaries",
                              number);
            return 0;
        case kConst:
            if (number >= kPs20Constants)
                return broken(kPs20RuleConstants, at, "constant c%u: ps_2_0 has 32 constants",
                              number);
            return 0;
        case kInput:
        case kTexture:
        case kColorOut:
        case kDepthOut:
        case kSampler: {
            // The limits are v0 to v1, t0 to t7, oC0 to oC3, oDepth alone and s0 to s15. Later
            // code indexes textureTypes_ and declared_ only with numbers that passed this check.
            uint32_t limit = type == kInput      ? 2
                             : type == kTexture  ? 8
                             : type == kColorOut ? 4
                             : type == kDepthOut ? 1
                                                 : 16;
            if (number >= limit)
                return broken(kPs20RuleInputs, at, "register %s%u: ps_2_0 has %u of them",
                              registerName(type), number, limit);
            return 0;
        }
        default:
            return broken(kPs20RuleRegisterType, at, "register type %u is not in ps_2_0", type);
    }
}

int Checker::checkDeclaration(unsigned at) {
    const uint32_t* parameters = tokens_ + at + 1;
    // Called only for dcl and def, which run() sends here instead of to checkInstruction, so these
    // never count toward sawInstruction_.
    uint32_t opcode = tokens_[at] & 0xFFFF;
    if (sawInstruction_)
        return broken(kPs20RuleStructure, at, "declaration after the first instruction");
    if (opcode == kDef) {
        if (typeOf(parameters[0]) != kConst)
            return broken(kPs20RuleRegisterType, at, "def of a register that is no constant");
        // def's first parameter is the constant it defines. The four values after it are data, and
        // run() does not require the top bit on them.
        return checkRegisterCount(parameters[0], at + 1);
    }
    // In dcl, parameters[0] holds the usage and, for samplers, the texture type. parameters[1] is
    // the register being declared, which is why errors about it report at + 2.
    uint32_t type = typeOf(parameters[1]), number = numberOf(parameters[1]);
    if (type != kInput && type != kTexture && type != kSampler)
        return broken(kPs20RuleRegisterType, at, "dcl of a register that is no input or sampler");
    if (checkRegisterCount(parameters[1], at + 2) != 0)
        return 1;
    if (type == kSampler) {
        // Only 2D, cube and volume samplers are accepted. The stored type later selects xy or xyz
        // in lanesRead.
        uint32_t textureType = (parameters[0] >> kTextureTypeShift) & 0xF;
        if (textureType != kTexture2D && textureType != kTextureCube &&
            textureType != kTextureVolume)
            return broken(kPs20RuleStructure, at, "dcl of sampler s%u with texture type %u", number,
                          textureType);
        textureTypes_[number] = textureType;
    }
    // A repeated dcl of the same register just sets its bit again.
    declared_[type == kInput ? 0 : type == kTexture ? 1 : 2] |= 1u << number;
    return 0;
}

int Checker::checkSource(uint32_t token, unsigned at, const char* name) {
    uint32_t type = typeOf(token);
    // Sources may only be r, v, c or t. Samplers reach this point only outside texld's sampler
    // position, and they are refused here.
    if (type != kTemp && type != kInput && type != kConst && type != kTexture)
        return broken(kPs20RuleRegisterType, at, "%s reads %s%u", name, registerName(type),
                      numberOf(token));
    if (checkRegisterCount(token, at) != 0)
        return 1;
    if ((type == kInput || type == kTexture) && !isDeclared(type, numberOf(token)))
        return broken(kPs20RuleUndeclared, at, "%s reads %s%u, which is not declared", name,
                      registerName(type), numberOf(token));
    // Bits 24 to 27 hold the source modifier. Only 0 (none) and 1 (negation) pass. A token with
    // bit 13 set is refused as well.
    uint32_t modifier = (token >> 24) & 0xF;
    if (modifier > 1 || (token & 0x2000))
        return broken(kPs20RuleModifier, at, "%s source modifier %u: ps_2_0 has only negation",
                      name, modifier);
    if (!isAllowedSwizzle(swizzleOf(token)))
        return broken(kPs20RuleSwizzle, at,
                      "%s source swizzle %02X: ps_2_0 allows identity, replicate, .yzxw, .zxyw "
                      "and .wzyx",
                      name, swizzleOf(token));
    return 0;
}

int Checker::checkInstruction(unsigned at, const OpcodeForm& form) {
    const uint32_t instructionToken = tokens_[at];
    const uint32_t opcode = form.opcode;
    const uint32_t* parameters = tokens_ + at + 1;
    const uint32_t controls = (instructionToken >> 16) & 0xFF;
    // Any of bits 28 to 30 set in the instruction token is refused, and so is any opcode control
    // other than texld's project or bias.
    if (instructionToken & 0x70000000)
        return broken(kPs20RuleModifier, at, "%s with coissue or predication bits", form.name);
    if (controls != 0 &&
        !(opcode == kTexLd && (controls == kTexLdProject || controls == kTexLdBias)))
        return broken(kPs20RuleOpcode, at, "%s with opcode controls %u", form.name, controls);
    // The slot totals grow here, before the operands are checked. The 64 and 32 limits are tested
    // only once the whole stream has been walked.
    sawInstruction_ = true;
    check_->arithmeticSlots += form.arithmeticSlots;
    check_->textureSlots += form.textureSlots;
    // nop has no operands. It passes once it is counted.
    if (form.parameters == 0)
        return 0;

    if (opcode == kTexKill) {
        uint32_t type = typeOf(parameters[0]);
        if (type != kTemp && type != kTexture)
            return broken(kPs20RuleRegisterType, at + 1, "texkill of %s%u", registerName(type),
                          numberOf(parameters[0]));
        if (checkRegisterCount(parameters[0], at + 1) != 0)
            return 1;
        if (type == kTexture && !isDeclared(type, numberOf(parameters[0])))
            return broken(kPs20RuleUndeclared, at + 1, "texkill of t%u, which is not declared",
                          numberOf(parameters[0]));
        // texkill's operand must keep the full mask, and bits 20 to 27 must all be clear.
        if (maskOf(parameters[0]) != 0xF || ((parameters[0] >> 20) & 0xFF) != 0)
            return broken(kPs20RuleModifier, at + 1, "texkill with a mask or modifier");
        return checkReads(at, form, 0xF);
    }

    // The destination.
    const uint32_t destination = parameters[0];
    const uint32_t destinationType = typeOf(destination);
    const uint32_t mask = maskOf(destination);
    // Bits 20 to 23 are the result modifier and must be at most 1 | 2. Bits 24 to 27, the result
    // shift, must be zero.
    const uint32_t resultModifier = (destination >> 20) & 0xF;
    if (destinationType != kTemp && destinationType != kColorOut && destinationType != kDepthOut)
        return broken(kPs20RuleRegisterType, at + 1, "%s writes %s%u", form.name,
                      registerName(destinationType), numberOf(destination));
    if (checkRegisterCount(destination, at + 1) != 0)
        return 1;
    if ((destination >> 24) & 0xF)
        return broken(kPs20RuleModifier, at + 1, "%s with a result shift", form.name);
    if (resultModifier & ~3u)
        return broken(kPs20RuleModifier, at + 1, "%s with result modifier %u", form.name,
                      resultModifier);
    if (mask == 0)
        return broken(kPs20RuleStructure, at + 1, "%s writes no component", form.name);
    // oC and oDepth may only be written by mov without saturation (bit 0 of the result modifier).
    // oC must also use the full mask. For example, mov oC0.xyz, r0 is refused.
    if ((destinationType == kColorOut || destinationType == kDepthOut) &&
        (opcode != kMov || (destinationType == kColorOut && mask != 0xF) || (resultModifier & 1)))
        return broken(kPs20RuleColorOutput, at + 1,
                      "%s%u written by %s: only mov without a mask or modifier writes it",
                      registerName(destinationType), numberOf(destination), form.name);

    // The sources.
    const unsigned sources = form.parameters - 1;
    // Distinct register numbers per kind. Up to three sources fit, so the arrays never overflow.
    unsigned constants[3], texCoords[3], colors[3];
    unsigned constantCount = 0, texCoordCount = 0, colorCount = 0;
    // Adds a number only once. So mad r0, c0, c1, c0 counts 2 constants and passes, while c0, c1,
    // c2 counts 3 and is refused.
    auto note = [](unsigned* list, unsigned* n, unsigned number) {
        for (unsigned k = 0; k < *n; ++k) {
            if (list[k] == number)
                return;
        }
        list[(*n)++] = number;
    };
    // The deepest dependent-read level among the temporary sources. It is passed on to the
    // destination further down.
    unsigned readDepth = 0;
    for (unsigned k = 1; k <= sources; ++k) {
        uint32_t token = parameters[k];
        uint32_t type = typeOf(token), number = numberOf(token);
        // texld's second source is the sampler, which must be a declared s register with identity
        // swizzle and no modifier. It uses no read port.
        if (opcode == kTexLd && k == 2) {
            if (type != kSampler)
                return broken(kPs20RuleTexld, at + 1 + k, "texld samples %s%u, no sampler",
                              registerName(type), number);
            if (checkRegisterCount(token, at + 1 + k) != 0)
                return 1;
            if (!isDeclared(type, number))
                return broken(kPs20RuleUndeclared, at + 1 + k,
                              "texld samples s%u, which is not declared", number);
            if (swizzleOf(token) != kIdentitySwizzle || ((token >> 24) & 0xF) != 0)
                return broken(kPs20RuleTexld, at + 1 + k,
                              "texld sampler with a swizzle or modifier");
            continue;
        }
        if (checkSource(token, at + 1 + k, form.name) != 0)
            return 1;
        if (type == kConst)
            note(constants, &constantCount, number);
        if (type == kTexture)
            note(texCoords, &texCoordCount, number);
        if (type == kInput)
            note(colors, &colorCount, number);
        // The number is safe to index, because checkSource already held temporaries to r0 to r11.
        if (type == kTemp && depth_[number] > readDepth)
            readDepth = depth_[number];
    }
    // The limits per instruction are two distinct constants, one texture coordinate and one colour
    // input.
    if (constantCount > 2 || texCoordCount > 1 || colorCount > 1)
        return broken(kPs20RuleReadPorts, at,
                      "%s reads %u constants, %u texture coordinates and %u colours: ps_2_0 "
                      "reads at most 2, 1 and 1",
                      form.name, constantCount, texCoordCount, colorCount);

    // These are the operand forms of particular opcodes. They are checked only after all the
    // general source checks have passed.
    switch (opcode) {
        case kExp:
        case kLog:
        case kRcp:
        case kRsq:
        case kPow:
            for (unsigned k = 1; k <= sources; ++k) {
                if (!isReplicate(swizzleOf(parameters[k])))
                    return broken(kPs20RuleScalarSource, at + 1 + k,
                                  "%s source without a replicate swizzle", form.name);
            }
            break;
        case kTexLd: {
            uint32_t coordinate = parameters[1];
            // texld must write a whole temporary with no modifier. Its coordinate must be an
            // unswizzled, unmodified t or r.
            if (destinationType != kTemp || mask != 0xF || resultModifier != 0)
                return broken(kPs20RuleTexld, at + 1,
                              "texld writes other than a whole temporary without modifier");
            if ((typeOf(coordinate) != kTemp && typeOf(coordinate) != kTexture) ||
                swizzleOf(coordinate) != kIdentitySwizzle || ((coordinate >> 24) & 0xF) != 0)
                return broken(kPs20RuleTexld, at + 2,
                              "texld coordinate other than a temporary or texture coordinate "
                              "without swizzle or modifier");
            // A t coordinate is level 0. A temporary coordinate is one level deeper than the
            // temporary. For example, texld r0, t0 is level 0, and texld r2, r0, s0 is level 1,
            // because r0 now holds depth 0.
            unsigned depth = typeOf(coordinate) == kTexture ? 0 : 1 + depth_[numberOf(coordinate)];
            // The deepest level is recorded before the limit test, so a refused stream still
            // reports the depth that broke it.
            if (depth > check_->dependentDepth)
                check_->dependentDepth = depth;
            if (depth > kPs20DependentReads)
                return broken(kPs20RuleDependentReads, at,
                              "texld at dependent-read level %u: ps_2_0 allows 4", depth);
            // The texld's own level becomes the depth of its destination, in place of the level of
            // its sources.
            readDepth = depth;
            break;
        }
        case kCrs:
            // crs may not write w and needs a temporary destination. Its two sources need identity
            // swizzles and must not be the destination register.
            if (destinationType != kTemp || (mask & 8))
                return broken(kPs20RuleCrs, at + 1, "crs writes w or no temporary");
            for (unsigned k = 1; k <= 2; ++k) {
                if (swizzleOf(parameters[k]) != kIdentitySwizzle)
                    return broken(kPs20RuleCrs, at + 1 + k, "crs source with a swizzle");
                if (typeOf(parameters[k]) == kTemp &&
                    numberOf(parameters[k]) == numberOf(destination))
                    return broken(kPs20RuleCrs, at + 1 + k, "crs reads its destination");
            }
            break;
        case kSinCos:
            // sincos writes .x, .y or .xy of a temporary. The angle must use a replicate swizzle,
            // and both constant operands must be plain c registers.
            if (destinationType != kTemp || (mask != 1 && mask != 2 && mask != 3))
                return broken(kPs20RuleSinCos, at + 1,
                              "sincos writes other than .x, .y or .xy of a temporary");
            if (!isReplicate(swizzleOf(parameters[1])))
                return broken(kPs20RuleSinCos, at + 2, "sincos angle without a replicate swizzle");
            for (unsigned k = 2; k <= 3; ++k) {
                if (typeOf(parameters[k]) != kConst ||
                    swizzleOf(parameters[k]) != kIdentitySwizzle ||
                    ((parameters[k] >> 24) & 0xF) != 0)
                    return broken(kPs20RuleSinCos, at + 1 + k,
                                  "sincos constant operand not a plain constant");
            }
            break;
        default:
            break;
    }
    // The read check runs after every form check, so a stream with both kinds of fault reports the
    // form rule.
    if (checkReads(at, form, mask) != 0)
        return 1;
    if (destinationType == kTemp) {
        unsigned& depth = depth_[numberOf(destination)];
        // A full-mask write replaces the temporary's depth. A partial write only raises it,
        // because the other components keep their older contents. For example, r1 at depth 2 stays
        // at 2 after mov r1.x, c0, but drops to 0 after mov r1, c0.
        depth = mask == 0xF || readDepth > depth ? readDepth : depth;
        written_[numberOf(destination)] |= mask;
    }
    return 0;
}

int Checker::run() {
    // Every result field is reset first, so a reused Ps20Check never carries values over from an
    // earlier run.
    check_->rule = kPs20RuleNone;
    check_->at = 0;
    check_->message[0] = '\0';
    check_->arithmeticSlots = 0;
    check_->textureSlots = 0;
    check_->dependentDepth = 0;
    // At least a version and an end token are needed, and the first token must be exactly ps_2_0.
    if (tokens_ == nullptr || count_ < 2 || tokens_[0] != kVersion)
        return broken(kPs20RuleStructure, 0, "no ps_2_0 version token");
    unsigned at = 1;
    // Walks instructions up to the first end token. A parameter token where an instruction belongs
    // ends the walk as a structure error.
    while (at < count_ && tokens_[at] != kEnd) {
        uint32_t token = tokens_[at];
        if (token & kParameterBit)
            return broken(kPs20RuleStructure, at, "parameter token where an instruction belongs");
        uint32_t opcode = token & 0xFFFF;
        // The parameter count from bits 24 to 27 must match the table. That match lets at + 1 +
        // length land on the next instruction.
        uint32_t length = (token >> 24) & 0xF;
        const OpcodeForm* form = formOf(opcode);
        if (form == nullptr)
            return broken(kPs20RuleOpcode, at, "opcode %u is no ps_2_0 instruction", opcode);
        if (length != form->parameters)
            return broken(kPs20RuleStructure, at, "%s with %u parameter tokens, not %u", form->name,
                          length, form->parameters);
        // The last parameter, at index at + length, must lie inside the array.
        if (at + length >= count_)
            return broken(kPs20RuleStructure, at, "instruction runs past the end");
        // def's four values are raw floats, so only its register token is required to have bit 31
        // set.
        unsigned registers = opcode == kDef ? 1 : length;
        for (unsigned k = 1; k <= registers; ++k) {
            if (!(tokens_[at + k] & kParameterBit))
                return broken(kPs20RuleStructure, at + k, "parameter token without its top bit");
        }
        int result =
            opcode == kDcl || opcode == kDef ? checkDeclaration(at) : checkInstruction(at, *form);
        if (result != 0)
            return 1;
        at += 1 + length;
    }
    // The end token must be the last element. Any tokens after it are refused, and so is a walk
    // that ran off the end.
    if (at != count_ - 1)
        return broken(kPs20RuleStructure, at, "no end token at the end");
    // The slot limits are checked last, over the whole program, so every other rule takes
    // precedence in what is reported.
    if (check_->arithmeticSlots > kPs20ArithmeticSlots)
        return broken(kPs20RuleArithmeticSlots, at,
                      "%u arithmetic instruction slots: ps_2_0 has 64", check_->arithmeticSlots);
    if (check_->textureSlots > kPs20TextureSlots)
        return broken(kPs20RuleTextureSlots, at, "%u texture instruction slots: ps_2_0 has 32",
                      check_->textureSlots);
    return 0;
}

}  // namespace

int checkPs20Tokens(const uint32_t* tokens, unsigned count, Ps20Check* check) {
    Ps20Check local;
    // A local Ps20Check stands in when the caller passes null, so broken() always has somewhere to
    // write.
    Checker checker(tokens, count, check != nullptr ? check : &local, nullptr);
    return checker.run();
}

unsigned findPs20UnwrittenReads(const uint32_t* tokens, unsigned count,
                                uint32_t unwritten[kPs20Temporaries]) {
    // The unwritten masks are cleared first, because the walk only ORs bits into them.
    memset(unwritten, 0, kPs20Temporaries * sizeof unwritten[0]);
    Ps20Check check;
    Checker checker(tokens, count, &check, unwritten);
    // run()'s result is ignored here. Only the reads found before any other broken rule, or before
    // the end, are counted.
    checker.run();
    return checker.unwrittenReads();
}

bool isPs20LimitRule(Ps20Rule rule) {
    // Six rules count as limits: the register counts, the two slot totals and the dependent-read
    // depth. Every other rule, including kPs20RuleUnwrittenRead, returns false.
    switch (rule) {
        case kPs20RuleTemporaries:
        case kPs20RuleConstants:
        case kPs20RuleInputs:
        case kPs20RuleArithmeticSlots:
        case kPs20RuleTextureSlots:
        case kPs20RuleDependentReads:
            return true;
        default:
            return false;
    }
}
