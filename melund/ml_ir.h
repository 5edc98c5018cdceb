// The register-level form between the syntax tree and the program texts: four-component
// operations on numbered temporaries, constants and interpolants, as both ARB fragment programs
// and pixel shader 2.0 express them. ml_lower.cpp builds it, ml_fit.cpp and ml_trig.cpp fit it
// to a profile, ml_registers.cpp gives the temporaries registers and ml_print.cpp prints it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace melund {

// Cmp gives src0 >= 0 ? src1 : src2 per component; Ex2 and Lg2 are base 2, Frc the fraction;
// Mad is src0 * src1 + src2. Sin and Cos work per component on any angle until the printer's
// target form replaces them (ml_trig.cpp). Kil, like Out, writes no temporary: it discards the
// pixel where a component of its source is below 0.
enum class Op {
    Mov,
    Add,
    Sub,
    Mul,
    Dp3,
    Dp4,
    Rsq,
    Rcp,
    Min,
    Max,
    Lrp,
    Abs,
    Pow,
    Tex,
    Sat,
    Out,
    Cmp,
    Frc,
    Ex2,
    Lg2,
    Mad,
    Sin,
    Cos,
    Kil
};

struct Operand {
    enum Kind { None, Temp, Constant, Input } kind = None;
    int index = 0;  // temporary number, constant entry or interpolant entry
    int swizzle[4] = {0, 1, 2, 3};
    bool negate = false;
};

struct Instr {
    Op op = Op::Mov;
    int dst = -1;         // temporary; none for Out
    unsigned mask = 0xF;  // bit 0 x ... bit 3 w
    Operand src[3];
    int sourceCount = 0;
    int sampler = -1;       // Tex: texture unit
    bool volume = false;    // Tex: of a 3D texture, read at three coordinates
    bool saturate = false;  // the result clamped to 0 and 1, as Sat clamps its source
};

// A constant register: a formal's value that the scripts set, or a literal of the program.
struct ConstantEntry {
    bool literal = true;
    float values[4] = {0, 0, 0, 0};
    std::string formalName;  // as the formals text names it
    int components = 4;      // 1: a scalar formal, in one component of its register
    int reg = -1;            // given when the program is printed
    int component = 0;       // a scalar formal's component of reg, 0 to 3
};

// An interpolated value the pixel stage reads.
struct InterpolantEntry {
    std::string name;     // Cs, Os, N, P, I, T
    bool colour = false;  // carried in a colour output (Cs, Os), else a texture coordinate
    int slot = 0;         // colour 0/1, or texture coordinate set
};

struct SamplerEntry {
    std::string formalName;
    std::string file;     // "none" when no picture was named
    bool volume = false;  // a 3D texture, read with three coordinates
};

// The noise volume the material scripts make for the noise built-ins: gradient noise over
// kNoiseCells lattice cells a side, kNoiseTexelsPerCell texels a cell, from 0 to 1 with mean 0.5.
constexpr const char kNoiseTexture[] = "NOISE3D";
constexpr int kNoiseCells = 8;
constexpr int kNoiseTexelsPerCell = 4;

struct Program {
    std::vector<Instr> code;
    int temporaries = 0;
    std::vector<ConstantEntry> constants;
    std::vector<InterpolantEntry> interpolants;
    std::vector<SamplerEntry> samplers;
    int dependencyLevels = 0;
};

// Which components an instruction reads of source k.
unsigned readMask(const Instr& instr, int k);

Instr instruction(Op op, int dst, unsigned mask, std::initializer_list<Operand> sources);

}  // namespace melund
