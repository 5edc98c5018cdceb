// The rules a pixel shader 2.0 token array must obey before a driver takes it: the form of the
// stream, the instructions and operand kinds the profile has, its source swizzles and modifiers,
// the scalar and macro instructions' operand forms, its register counts, instruction slots and
// dependent-read depth, the read ports of an instruction, and that no instruction reads a
// temporary component before something wrote it. Neither Wine's assembler nor its
// CreatePixelShader checks these, so the translator holds every translation to them, and anyone
// with a token stream may.
#pragma once

#include <cstdint>

enum Ps20Rule : unsigned {
    kPs20RuleNone = 0,
    kPs20RuleStructure,        // version, lengths, parameter bits, end token
    kPs20RuleOpcode,           // an instruction the profile does not have
    kPs20RuleRegisterType,     // an operand kind not allowed where it stands
    kPs20RuleSwizzle,          // not identity, a replicate, .yzxw, .zxyw or .wzyx
    kPs20RuleModifier,         // a source modifier other than negation, a result shift
    kPs20RuleScalarSource,     // exp, log, rcp, rsq, pow read through a replicate swizzle
    kPs20RuleTexld,            // texld destination, coordinate and sampler forms
    kPs20RuleCrs,              // crs write mask, sources and destination
    kPs20RuleSinCos,           // sincos write mask, angle and constants
    kPs20RuleColorOutput,      // oC# written only by mov without a mask or modifier
    kPs20RuleReadPorts,        // distinct constants, texture coordinates, colours read
    kPs20RuleUndeclared,       // an input or sampler read without its declaration
    kPs20RuleTemporaries,      // r0 to r11
    kPs20RuleConstants,        // c0 to c31
    kPs20RuleInputs,           // t0 to t7, v0 and v1, s0 to s15, oC0 to oC3
    kPs20RuleArithmeticSlots,  // 64
    kPs20RuleTextureSlots,     // 32
    kPs20RuleDependentReads,   // 4 levels
    kPs20RuleUnwrittenRead,    // a temporary component read before anything wrote it
};

struct Ps20Check {
    Ps20Rule rule;      // the first rule broken, or none
    unsigned at;        // token index where it was found
    char message[160];  // names the rule; empty when none was broken
    unsigned arithmeticSlots;
    unsigned textureSlots;
    unsigned dependentDepth;  // deepest chain of texture reads that feed coordinates
};

constexpr unsigned kPs20Temporaries = 12;
constexpr unsigned kPs20Constants = 32;
constexpr unsigned kPs20ArithmeticSlots = 64;
constexpr unsigned kPs20TextureSlots = 32;
constexpr unsigned kPs20DependentReads = 4;

// 0 when the tokens obey every rule; 1 with check describing the first rule broken. check may
// be null.
int checkPs20Tokens(const uint32_t* tokens, unsigned count, Ps20Check* check);

// The temporary components that instructions read before any instruction wrote them: per
// temporary r0 to r11 a mask (bit 0 x to bit 3 w) in unwritten, and the number of source
// operands that make such a read as the result. The walk ends where the stream breaks a rule
// of another kind, so what lies beyond is not looked at.
unsigned findPs20UnwrittenReads(const uint32_t* tokens, unsigned count,
                                uint32_t unwritten[kPs20Temporaries]);

// True for the rules that a program can break by being too large (registers, slots, depth),
// as opposed to a token of a form the profile refuses.
bool isPs20LimitRule(Ps20Rule rule);
