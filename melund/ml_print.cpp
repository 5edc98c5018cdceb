// The two pixel program printers (ml_print.h). Both targets share one instruction printer,
// which differs between them in the names of registers and operations, in how a source's
// swizzle is written and in CMP's order of sources.
#include "melund/ml_print.h"

#include <algorithm>
#include <cstdio>

#include "melund/ml_fit.h"

namespace melund {

// Prints with six decimals, then trims trailing zeros and a bare point. For example, 0.5 becomes
// "0.500000" and then "0.5", and 2 becomes "2.000000", then "2.", then "2".
std::string number(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", double(value));
    std::string out = text;
    // Trimming only happens after a decimal point, so zeros before the point, as in "100", stay.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    // A small negative value prints as "-0.000000" and is trimmed to "-0", which this step turns
    // into "0".
    if (out == "-0")
        out = "0";
    return out;
}

namespace {

// A full mask writes nothing. Any other mask writes its letters in xyzw order, so 0x5 gives ".xz".
std::string maskText(unsigned mask) {
    if (mask == 0xF)
        return "";
    std::string out = ".";
    for (int c = 0; c < 4; ++c)
        if (mask & (1u << c))
            out += kLetters[c];
    return out;
}

// Holds the program, the register of each temporary (indexed by temporary) and whether to use ARB
// syntax. One instruction printer serves both targets.
struct Printer {
    const Program& program;
    const std::vector<int>& registers;
    bool arb;

    // On ARB, literals are named "k" and formals "c", matching the kN and cN PARAMs that
    // printArbFragment declares. On ps_2_0 both are named "c". An ARB colour input in slot 0 is
    // the primary colour; any other slot is the secondary colour.
    std::string registerName(const Operand& operand) const {
        switch (operand.kind) {
            case Operand::Temp:
                return "r" + std::to_string(registers[operand.index]);
            case Operand::Constant: {
                const ConstantEntry& entry = program.constants[operand.index];
                if (arb)
                    return (entry.literal ? "k" : "c") + std::to_string(entry.reg);
                return "c" + std::to_string(entry.reg);
            }
            case Operand::Input: {
                const InterpolantEntry& entry = program.interpolants[operand.index];
                if (arb)
                    return entry.colour ? (entry.slot == 0 ? "fragment.color.primary"
                                                           : "fragment.color.secondary")
                                        : "fragment.texcoord[" + std::to_string(entry.slot) + "]";
                return (entry.colour ? "v" : "t") + std::to_string(entry.slot);
            }
            default:
                return "r0";
        }
    }

    // The operand as its register holds it: a scalar formal replicates its own component.
    Operand packed(const Operand& operand) const {
        // A scalar formal in component 2 reads with swizzle zzzz, whatever swizzle the operation
        // asked for.
        Operand out = operand;
        if (operand.kind == Operand::Constant) {
            const ConstantEntry& entry = program.constants[operand.index];
            if (!entry.literal && entry.components == 1)
                for (int& s : out.swizzle) s = entry.component;
        }
        return out;
    }

    // Scalar operations write only the first swizzle letter. On ARB, an identity swizzle is
    // omitted, a swizzle that repeats one component becomes one letter, and any other swizzle is
    // written as four letters. On ps_2_0, texld, output and texkill sources are written bare, as
    // is a swizzle that is identity on the lanes read; otherwise replicateOn gives the one
    // component written.
    std::string source(const Instr& instr, int k) const {
        const Operand operand = packed(instr.src[k]);
        std::string text = (operand.negate ? "-" : "") + registerName(operand);
        unsigned mask = readMask(instr, k);
        int component;
        bool scalar = instr.op == Op::Rsq || instr.op == Op::Rcp || instr.op == Op::Pow ||
                      instr.op == Op::Ex2 || instr.op == Op::Lg2 || instr.op == Op::Sin ||
                      instr.op == Op::Cos;
        if (arb) {
            if (scalar)
                return text + "." + kLetters[operand.swizzle[0]];
            bool identity = true, same = true;
            for (int c = 0; c < 4; ++c) {
                identity = identity && operand.swizzle[c] == c;
                same = same && operand.swizzle[c] == operand.swizzle[0];
            }
            if (identity)
                return text;
            if (same)
                return text + "." + kLetters[operand.swizzle[0]];
            text += ".";
            for (int c = 0; c < 4; ++c) text += kLetters[operand.swizzle[c]];
            return text;
        }
        if (scalar)
            return text + "." + kLetters[operand.swizzle[0]];
        if (instr.op == Op::Tex || instr.op == Op::Out || instr.op == Op::Kil ||
            identityOn(operand, mask))
            return text;
        replicateOn(operand, mask, component);
        return text + "." + kLetters[component];
    }

    // Sat is a saturating move and Out is a plain move to the output. Ex2 and Lg2 become exp and
    // log on ps_2_0. Sin and Cos have the same upper-case name on both targets.
    static const char* mnemonic(Op op, bool arb) {
        switch (op) {
            case Op::Mov:
                return arb ? "MOV" : "mov";
            case Op::Add:
                return arb ? "ADD" : "add";
            case Op::Sub:
                return arb ? "SUB" : "sub";
            case Op::Mul:
                return arb ? "MUL" : "mul";
            case Op::Dp3:
                return arb ? "DP3" : "dp3";
            case Op::Dp4:
                return arb ? "DP4" : "dp4";
            case Op::Rsq:
                return arb ? "RSQ" : "rsq";
            case Op::Rcp:
                return arb ? "RCP" : "rcp";
            case Op::Min:
                return arb ? "MIN" : "min";
            case Op::Max:
                return arb ? "MAX" : "max";
            case Op::Lrp:
                return arb ? "LRP" : "lrp";
            case Op::Abs:
                return arb ? "ABS" : "abs";
            case Op::Pow:
                return arb ? "POW" : "pow";
            case Op::Tex:
                return arb ? "TEX" : "texld";
            case Op::Sat:
                return arb ? "MOV_SAT" : "mov_sat";
            case Op::Out:
                return arb ? "MOV" : "mov";
            case Op::Cmp:
                return arb ? "CMP" : "cmp";
            case Op::Frc:
                return arb ? "FRC" : "frc";
            case Op::Ex2:
                return arb ? "EX2" : "exp";
            case Op::Lg2:
                return arb ? "LG2" : "log";
            case Op::Mad:
                return arb ? "MAD" : "mad";
            case Op::Sin:
                return "SIN";
            case Op::Cos:
                return "COS";
            case Op::Kil:
                return arb ? "KIL" : "texkill";
        }
        return "";
    }

    std::string instruction(const Instr& instr) const {
        std::string line = mnemonic(instr.op, arb);
        // Sat already ends in _sat, so the suffix is not added twice.
        if (instr.saturate && instr.op != Op::Sat)
            line += arb ? "_SAT" : "_sat";
        line += " ";
        // A kill has no destination, only its one source.
        if (instr.op == Op::Kil)
            return line + source(instr, 0) + (arb ? ";\n" : "\n");
        if (instr.op == Op::Out)
            line += arb ? "result.color" : "oC0";
        else
            line += "r" + std::to_string(registers[instr.dst]) + maskText(instr.mask);
        if (arb && instr.op == Op::Cmp) {
            // CMP picks its second source where the first is negative.
            line += ", " + source(instr, 0) + ", " + source(instr, 2) + ", " + source(instr, 1);
        } else {
            for (int k = 0; k < instr.sourceCount; ++k) line += ", " + source(instr, k);
        }
        // On ARB, a texture read names the texture unit and its target, 3D for volume samplers and
        // 2D for all others. On ps_2_0 it names the sampler register.
        if (instr.op == Op::Tex)
            line += arb ? ", texture[" + std::to_string(instr.sampler) + "], " +
                              (program.samplers[instr.sampler].volume ? "3D" : "2D")
                        : ", s" + std::to_string(instr.sampler);
        return line + (arb ? ";\n" : "\n");
    }
};

}  // namespace

// Scalars that share a register list it once, in order of first appearance. For example, scalars
// in c0 followed by a float4 in c1 give {0, 1}.
std::vector<int> formalRegisters(const Program& program) {
    std::vector<int> registers;
    for (const ConstantEntry& entry : program.constants)
        if (!entry.literal &&
            std::find(registers.begin(), registers.end(), entry.reg) == registers.end())
            registers.push_back(entry.reg);
    return registers;
}

std::string formalNames(const Program& program, int reg) {
    std::string names;
    for (const ConstantEntry& entry : program.constants) {
        if (entry.literal || entry.reg != reg)
            continue;
        if (!names.empty())
            names += ", ";
        names += entry.formalName;
        if (entry.components == 1)
            names += std::string(" (") + kLetters[entry.component] + ")";
    }
    return names;
}

std::string fourValues(const float* values) {
    return number(values[0]) + ", " + number(values[1]) + ", " + number(values[2]) + ", " +
           number(values[3]);
}

// Literals become PARAM kN with their values. Formals become PARAM cN bound to program.local[N],
// with their names in a comment. With zero temporaries no TEMP line is written; with three it is
// "TEMP r0, r1, r2;".
std::string printArbFragment(const Program& program, const std::vector<int>& registers,
                             int temporaries, const std::string& material) {
    std::string text = "!!ARBfp1.0\n# material " + material + "\n";
    for (const ConstantEntry& entry : program.constants)
        if (entry.literal)
            text +=
                "PARAM k" + std::to_string(entry.reg) + " = {" + fourValues(entry.values) + "};\n";
    for (int reg : formalRegisters(program))
        text += "PARAM c" + std::to_string(reg) + " = program.local[" + std::to_string(reg) +
                "];  # " + formalNames(program, reg) + "\n";
    if (temporaries > 0) {
        text += "TEMP ";
        for (int k = 0; k < temporaries; ++k) text += (k ? ", r" : "r") + std::to_string(k);
        text += ";\n";
    }
    Printer printer{program, registers, true};
    for (const Instr& instr : program.code) text += printer.instruction(instr);
    return text + "END\n";
}

// Declares interpolants and samplers, with volume samplers as dcl_volume and all others as dcl_2d,
// then defines literals with def. Formals are only named in comments. Unlike the ARB text, no
// closing line follows the code.
std::string printPs20(const Program& program, const std::vector<int>& registers,
                      const std::string& material) {
    std::string text = "ps_2_0\n// material " + material + "\n";
    for (const InterpolantEntry& entry : program.interpolants)
        text +=
            std::string("dcl ") + (entry.colour ? "v" : "t") + std::to_string(entry.slot) + "\n";
    for (size_t unit = 0; unit < program.samplers.size(); ++unit)
        text += std::string(program.samplers[unit].volume ? "dcl_volume s" : "dcl_2d s") +
                std::to_string(unit) + "\n";
    for (const ConstantEntry& entry : program.constants)
        if (entry.literal)
            text += "def c" + std::to_string(entry.reg) + ", " + fourValues(entry.values) + "\n";
    for (int reg : formalRegisters(program))
        text += "// c" + std::to_string(reg) + " = " + formalNames(program, reg) + "\n";
    Printer printer{program, registers, false};
    for (const Instr& instr : program.code) text += printer.instruction(instr);
    return text;
}

}  // namespace melund
