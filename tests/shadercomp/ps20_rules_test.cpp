// The pixel shader 2.0 rule check on token streams made by hand: each rule broken by a stream
// that differs from an accepted one in the one place the rule is about.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shadercomp/ps20_rules.h"
#include "shadercomp/ps20_tokens.h"

namespace {

using namespace ps20;
using Tokens = std::vector<uint32_t>;

// version; dcl t0, t1, v0; dcl_2d s0; def c0; the body; end.
Tokens shader(const Tokens& body) {
    // The prelude declares t0, t1 and v0 and a 2D-typed s0. Each dcl is an opcode word of length
    // 2, then the parameter-bit word, which carries the sampler type for s0, then the register.
    // def c0 takes 5 words: the register and four zero values. Bodies may therefore read t0, t1,
    // v0, s0 and c0 without breaking the declaration rule, while source(kInput, 1) stays
    // undeclared.
    Tokens tokens = {kVersion,
                     instruction(kDcl, 2),
                     kParameterBit,
                     destination(kTexture, 0),
                     instruction(kDcl, 2),
                     kParameterBit,
                     destination(kTexture, 1),
                     instruction(kDcl, 2),
                     kParameterBit,
                     destination(kInput, 0),
                     instruction(kDcl, 2),
                     kParameterBit | (kTexture2D << kTextureTypeShift),
                     destination(kSampler, 0),
                     instruction(kDef, 5),
                     destination(kConst, 0),
                     0,
                     0,
                     0,
                     0};
    // The body goes after every declaration, because a dcl after an instruction breaks the
    // stream's form, and kEnd closes it. An empty body gives the smallest accepted stream.
    tokens.insert(tokens.end(), body.begin(), body.end());
    tokens.push_back(kEnd);
    return tokens;
}

// Concatenates times copies of unit, or nothing for 0. The slot cases use it to sit exactly on a
// limit and one past it: 64 movs pass and 65 break the arithmetic slot count.
Tokens repeat(const Tokens& unit, unsigned times) {
    Tokens all;
    for (unsigned i = 0; i < times; ++i) all.insert(all.end(), unit.begin(), unit.end());
    return all;
}

// Full-mask destinations r0 and r1. rs and cs make temporary and constant sources, with the
// identity swizzle unless a swizzle byte is given.
const uint32_t r0 = destination(kTemp, 0), r1 = destination(kTemp, 1);
uint32_t rs(uint32_t n, uint32_t swizzle = kIdentitySwizzle) {
    return source(kTemp, n, swizzle);
}
uint32_t cs(uint32_t n, uint32_t swizzle = kIdentitySwizzle) {
    return source(kConst, n, swizzle);
}
// Sources of the declared t0, t1 and s0. kTexld carries three parameters, in this order:
// destination, coordinate and sampler.
const uint32_t t0 = source(kTexture, 0), t1 = source(kTexture, 1), s0 = source(kSampler, 0);
const uint32_t kTexld = instruction(kTexLd, 3);

// mov r n, c0: a temporary that later instructions may read.
Tokens write(uint32_t n) {
    // Fills all four components of r n from the defined c0, so a later read of any component of r
    // n passes the unwritten-read rule. The crs, sincos and dependent-read cases start with it for
    // that reason.
    return {instruction(kMov, 2), destination(kTemp, n), cs(0)};
}

// Concatenates the parts in order, so a case can put the writes it needs before the instruction
// the case is about.
Tokens join(std::initializer_list<Tokens> parts) {
    Tokens all;
    for (const Tokens& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One hand-made body, its description for failure messages, and the rule the check must report
// first (kPs20RuleNone for an accepted body).
struct Case {
    const char* what;
    Tokens body;
    Ps20Rule rule;
};

// Each body, inside shader(), breaks the case's rule first, or none.
template <size_t n>
void expectRules(const Case (&cases)[n]) {
    // Each body is wrapped by shader() and checked three ways that must agree: the rule reported,
    // the result (1 for a broken rule, 0 otherwise), and a message that is empty exactly when no
    // rule is broken.
    for (const Case& c : cases) {
        Tokens tokens = shader(c.body);
        Ps20Check check;
        int result = checkPs20Tokens(tokens.data(), unsigned(tokens.size()), &check);
        EXPECT_EQ(check.rule, c.rule) << c.what << ": " << check.message;
        EXPECT_EQ(result, c.rule == kPs20RuleNone ? 0 : 1) << c.what;
        EXPECT_EQ(check.message[0] == '\0', c.rule == kPs20RuleNone) << c.what;
    }
}

TEST(Ps20Rules, EachRuleOnAStreamThatBreaksOnlyIt) {
    // Limits sit beside their neighbours. 64 movs pass and 65 break the arithmetic slots; 32 texld
    // pass and 33 break the texture slots. One mov plus nine sincos cost 1 + 9 × 8 = 73 arithmetic
    // slots. Four texld that each read the r0 written by the one before pass, five break the
    // dependent-read level, and a mul between reads adds no level. c0 read twice counts once
    // against the read ports, so two distinct constants pass where three break.
    const Case cases[] = {
        {"accepted: texld, arithmetic, the allowed swizzles, oC0 by mov",
         {kTexld, r0, t0, s0, instruction(kAdd, 3), r1, rs(0, 0xC9), rs(0, 0xD2),
          instruction(kMad, 4), r1, rs(1, 0x1B), rs(0, 0x55) | kNegate, cs(0), instruction(kMov, 2),
          destination(kColorOut, 0), rs(1)},
         kPs20RuleNone},
        {"swizzle .yxzw", {instruction(kMov, 2), r0, cs(0, 0xE1)}, kPs20RuleSwizzle},
        {"swizzle .xxyy", {instruction(kMov, 2), r0, cs(0, 0x50)}, kPs20RuleSwizzle},
        {"abs source modifier", {instruction(kMov, 2), r0, cs(0) | 0x0B000000}, kPs20RuleModifier},
        {"result shift", {instruction(kMov, 2), r0 | 0x01000000, cs(0)}, kPs20RuleModifier},
        {"rcp without replicate", {instruction(kRcp, 2), r0, cs(0)}, kPs20RuleScalarSource},
        {"rsq without replicate", {instruction(kRsq, 2), r0, cs(0, 0xC9)}, kPs20RuleScalarSource},
        {"exp without replicate", {instruction(kExp, 2), r0, cs(0)}, kPs20RuleScalarSource},
        {"log without replicate", {instruction(kLog, 2), r0, cs(0)}, kPs20RuleScalarSource},
        {"pow second source", {instruction(kPow, 3), r0, cs(0, 0), cs(0)}, kPs20RuleScalarSource},
        {"rcp with replicate", {instruction(kRcp, 2), r0, cs(0, 0xAA)}, kPs20RuleNone},
        {"texld masked", {kTexld, destination(kTemp, 0, 3), t0, s0}, kPs20RuleTexld},
        {"texld saturated", {kTexld, r0 | kSaturate, t0, s0}, kPs20RuleTexld},
        {"texld swizzled coordinate", {kTexld, r0, source(kTexture, 0, 0xC9), s0}, kPs20RuleTexld},
        {"texld negated coordinate", {kTexld, r0, t0 | kNegate, s0}, kPs20RuleTexld},
        {"texld constant coordinate", {kTexld, r0, cs(0), s0}, kPs20RuleTexld},
        {"texld of no sampler", {kTexld, r0, t0, t1}, kPs20RuleTexld},
        {"texld into oC0", {kTexld, destination(kColorOut, 0), t0, s0}, kPs20RuleColorOutput},
        {"crs swizzled source",
         {instruction(kCrs, 3), destination(kTemp, 0, 7), rs(1, 0xC9), rs(1)},
         kPs20RuleCrs},
        {"crs writing w", {instruction(kCrs, 3), r0, rs(1), rs(2)}, kPs20RuleCrs},
        {"crs reading its destination",
         {instruction(kCrs, 3), destination(kTemp, 0, 7), rs(0), rs(1)},
         kPs20RuleCrs},
        {"crs accepted",
         join({write(1), write(2), {instruction(kCrs, 3), destination(kTemp, 0, 7), rs(1), rs(2)}}),
         kPs20RuleNone},
        {"sincos .xyz",
         {instruction(kSinCos, 4), destination(kTemp, 0, 7), rs(1, 0), cs(0), cs(0)},
         kPs20RuleSinCos},
        {"sincos angle not replicated",
         {instruction(kSinCos, 4), destination(kTemp, 0, 3), rs(1), cs(0), cs(0)},
         kPs20RuleSinCos},
        {"sincos constant in a temporary",
         {instruction(kSinCos, 4), destination(kTemp, 0, 3), rs(1, 0), rs(1), cs(0)},
         kPs20RuleSinCos},
        {"oC0 by add",
         {instruction(kAdd, 3), destination(kColorOut, 0), rs(0), rs(1)},
         kPs20RuleColorOutput},
        {"oC0 masked",
         {instruction(kMov, 2), destination(kColorOut, 0, 3), rs(0)},
         kPs20RuleColorOutput},
        {"oC0 saturated",
         {instruction(kMov, 2), destination(kColorOut, 0) | kSaturate, rs(0)},
         kPs20RuleColorOutput},
        {"two texture coordinates", {instruction(kAdd, 3), r0, t0, t1}, kPs20RuleReadPorts},
        {"three constants", {instruction(kMad, 4), r0, cs(0), cs(1), cs(2)}, kPs20RuleReadPorts},
        {"two constants, one twice",
         {instruction(kMad, 4), r0, cs(0), cs(1), cs(0, 0)},
         kPs20RuleNone},
        {"undeclared input", {instruction(kMov, 2), r0, source(kInput, 1)}, kPs20RuleUndeclared},
        {"lit is no ps_2_0 instruction", {instruction(kLit, 2), r0, rs(1)}, kPs20RuleOpcode},
        {"opcode 0 with parameters", {instruction(kNop, 2), r0, rs(1)}, kPs20RuleStructure},
        {"r12", {instruction(kMov, 2), destination(kTemp, 12), cs(0)}, kPs20RuleTemporaries},
        {"c32", {instruction(kMov, 2), r0, cs(32)}, kPs20RuleConstants},
        {"t8", {instruction(kMov, 2), r0, source(kTexture, 8)}, kPs20RuleInputs},
        {"oC4", {instruction(kMov, 2), destination(kColorOut, 4), rs(0)}, kPs20RuleInputs},
        {"64 arithmetic slots", repeat({instruction(kMov, 2), r0, cs(0)}, 64), kPs20RuleNone},
        {"65 arithmetic slots", repeat({instruction(kMov, 2), r0, cs(0)}, 65),
         kPs20RuleArithmeticSlots},
        {"sincos costs 8",
         join({write(1),
               repeat({instruction(kSinCos, 4), destination(kTemp, 0, 3), rs(1, 0), cs(0), cs(0)},
                      9)}),
         kPs20RuleArithmeticSlots},
        {"32 texture slots", repeat({kTexld, r0, t0, s0}, 32), kPs20RuleNone},
        {"33 texture slots", repeat({kTexld, r0, t0, s0}, 33), kPs20RuleTextureSlots},
        {"4 dependent reads", join({write(0), repeat({kTexld, r0, rs(0), s0}, 4)}), kPs20RuleNone},
        {"5 dependent reads", join({write(0), repeat({kTexld, r0, rs(0), s0}, 5)}),
         kPs20RuleDependentReads},
        {"arithmetic between reads adds no level",
         join({write(0),
               repeat({kTexld, r0, rs(0), s0, instruction(kMul, 3), r0, rs(0), cs(0)}, 4)}),
         kPs20RuleNone},
    };
    expectRules(cases);
}

// A temporary component is read only after an instruction wrote it: which components a source
// reads follows from the instruction (lane by lane through the write mask, the product's lanes,
// the scalar lane, the sampler's coordinates) and the source's swizzle.
TEST(Ps20Rules, ReadsOnlyWrittenTemporaryComponents) {
    // oC0 written whole. The cases read r1 into it or into r0, varying which components the source
    // reads.
    const uint32_t oC0 = destination(kColorOut, 0);
    // Writes only lanes x and y of r1 (mask 3) and leaves z and w unwritten, for the cases below
    // to read or avoid.
    const Tokens r1xy = {instruction(kMov, 2), destination(kTemp, 1, 3), cs(0)};  // mov r1.xy, c0
    // Lanes map through the swizzle. With .wzyx, mask 8 writes lane w, which takes the written x,
    // while mask 1 writes lane x, which takes the unwritten w. dp3 reads x, y and z whatever its
    // mask, so z is missing. A 2D texld reads x and y, and a projected one reads w as well.
    // texkill reads all four after a mask 7 write left w missing. A mask 12 write after r1xy
    // completes r1.
    const Case cases[] = {
        {"never written", {instruction(kMov, 2), oC0, rs(1)}, kPs20RuleUnwrittenRead},
        {"written whole", join({write(1), {instruction(kMov, 2), oC0, rs(1)}}), kPs20RuleNone},
        {"only .xy written, all read", join({r1xy, {instruction(kMov, 2), oC0, rs(1)}}),
         kPs20RuleUnwrittenRead},
        {"only .xy written, .xy read",
         join({r1xy, {instruction(kAdd, 3), destination(kTemp, 0, 3), rs(1), cs(0)}}),
         kPs20RuleNone},
        {".xy written, .x read replicated", join({r1xy, {instruction(kRcp, 2), r0, rs(1, 0x00)}}),
         kPs20RuleNone},
        {".xy written, .w read replicated", join({r1xy, {instruction(kRcp, 2), r0, rs(1, 0xFF)}}),
         kPs20RuleUnwrittenRead},
        {".xy written, lane w reads .x through .wzyx",
         join({r1xy, {instruction(kMov, 2), destination(kTemp, 0, 8), rs(1, 0x1B)}}),
         kPs20RuleNone},
        {".xy written, lane x reads .w through .wzyx",
         join({r1xy, {instruction(kMov, 2), destination(kTemp, 0, 1), rs(1, 0x1B)}}),
         kPs20RuleUnwrittenRead},
        {"dp3 reads xyz whatever it writes",
         join({r1xy, {instruction(kDp3, 3), destination(kTemp, 0, 1), rs(1), cs(0)}}),
         kPs20RuleUnwrittenRead},
        {"the instruction's own destination is read before it is written",
         {instruction(kAdd, 3), r1, rs(1), cs(0)},
         kPs20RuleUnwrittenRead},
        {"texld of a 2D sampler reads .xy", join({r1xy, {kTexld, r0, rs(1), s0}}), kPs20RuleNone},
        {"projected texld reads .w too",
         join({r1xy, {instruction(kTexLd, 3, kTexLdProject), r0, rs(1), s0}}),
         kPs20RuleUnwrittenRead},
        {"texkill reads all four",
         {instruction(kMov, 2), destination(kTemp, 1, 7), cs(0), instruction(kTexKill, 1), r1},
         kPs20RuleUnwrittenRead},
        {"written in two parts",
         join({r1xy,
               {instruction(kMov, 2), destination(kTemp, 1, 12), cs(0), instruction(kMov, 2), oC0,
                rs(1)}}),
         kPs20RuleNone},
    };
    expectRules(cases);
    // The gathering walk finds every such read and the components each temporary lacks.
    Tokens tokens =
        shader({instruction(kMov, 2), destination(kTemp, 1, 3), cs(0), instruction(kAdd, 3), r0,
                rs(1), rs(2, 0x00), instruction(kMov, 2), oC0, rs(0)});
    // One entry per temporary register: the mask of components read before anything wrote them, or
    // 0 when none were.
    uint32_t unwritten[kPs20Temporaries];
    // Two sources miss components. The add reads r1 whole after only .xy was written, and it reads
    // the never-written r2 at x through the replicated .x swizzle. The mov to oC0 reads r0, which
    // the add wrote whole.
    EXPECT_EQ(findPs20UnwrittenReads(tokens.data(), unsigned(tokens.size()), unwritten), 2u);
    EXPECT_EQ(unwritten[0], 0u);
    // r1 was written with mask 3 (x and y) and read whole, so z and w are missing: 0xF without 0x3
    // leaves 0xC.
    EXPECT_EQ(unwritten[1], 0xCu);
    // r2 is read only in lane x, so only bit 0x1 is missing.
    EXPECT_EQ(unwritten[2], 0x1u);
}

// Each stream breaks the form rather than a profile rule: an empty stream, a version with no end,
// another version word, an instruction whose parameter count runs past the end, no end token, a
// parameter word without kParameterBit, and a dcl after an instruction. Every one must report
// kPs20RuleStructure and the result 1.
TEST(Ps20Rules, StreamsOfABrokenForm) {
    Tokens good = shader({});
    const std::vector<Tokens> broken = {
        {},
        {kVersion},
        {0xFFFF0300, kEnd},                                      // ps_3_0
        {kVersion, instruction(kMov, 2), r0, kEnd},              // runs past the end
        {kVersion, instruction(kMov, 2), r0, cs(0)},             // no end token
        {kVersion, instruction(kMov, 2), r0, 0x00E40000, kEnd},  // parameter without its bit
        {kVersion, instruction(kMov, 2), r0, cs(0), instruction(kDcl, 2), kParameterBit,
         destination(kTexture, 0), kEnd},  // declaration after an instruction
    };
    // A null Ps20Check is accepted when only the result is wanted.
    EXPECT_EQ(checkPs20Tokens(good.data(), unsigned(good.size()), nullptr), 0);
    for (const Tokens& tokens : broken) {
        Ps20Check check;
        EXPECT_EQ(checkPs20Tokens(tokens.data(), unsigned(tokens.size()), &check), 1);
        EXPECT_EQ(check.rule, kPs20RuleStructure) << check.message;
    }
}

}  // namespace
