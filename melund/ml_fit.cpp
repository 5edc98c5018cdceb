// The passes that keep the operations within the target's rules before registers are given
// (ml_fit.h): the copies that pixel shader 2.0 needs, and the dropping of unread results.
#include "melund/ml_fit.h"

#include <algorithm>
#include <cstring>

namespace melund {

bool identityOn(const Operand& operand, unsigned mask) {
    for (int c = 0; c < 4; ++c)
        if ((mask & (1u << c)) && operand.swizzle[c] != c)
            return false;
    return true;
}

bool replicateOn(const Operand& operand, unsigned mask, int& component) {
    component = -1;
    for (int c = 0; c < 4; ++c)
        if (mask & (1u << c)) {
            if (component < 0)
                component = operand.swizzle[c];
            else if (operand.swizzle[c] != component)
                return false;
        }
    return component >= 0;
}

Operand tempOperand(int temp) {
    Operand operand;
    operand.kind = Operand::Temp;
    operand.index = temp;
    return operand;
}

namespace {

// Fits operations to the pixel shader 2.0 rules, adding copies into new temporaries.
class Ps20Fitter {
public:
    explicit Ps20Fitter(Program& program) : program_(program) {}

    void run() {
        std::vector<Instr> source;
        source.swap(program_.code);
        for (Instr instr : source) {
            for (int k = 0; k < instr.sourceCount; ++k) {
                Operand& operand = instr.src[k];
                unsigned mask = readMask(instr, k);
                bool plain = instr.op == Op::Tex || instr.op == Op::Out;
                if (instr.op == Op::Tex) {
                    // texld reads all four components: anything but a declared texture
                    // coordinate becomes (s, t, 0, 1), or (s, t, r, 1), in a temporary of
                    // its own.
                    if (operand.kind != Operand::Input || operand.negate ||
                        !identityOn(operand, mask) || program_.interpolants[operand.index].colour)
                        operand = fullCoordinates(operand, mask);
                } else if (plain) {
                    if (operand.kind != Operand::Temp)
                        operand = copy(operand, mask);
                    if (operand.negate || !identityOn(operand, mask))
                        operand = copy(operand, mask);
                } else {
                    int component;
                    if (!identityOn(operand, mask) && !replicateOn(operand, mask, component))
                        operand = copy(operand, mask);
                }
            }
            // Two constant registers and one interpolant register an instruction.
            for (Operand::Kind kind : {Operand::Constant, Operand::Input}) {
                std::vector<int> seen;
                size_t allowed = kind == Operand::Constant ? 2 : 1;
                for (int k = 0; k < instr.sourceCount; ++k) {
                    Operand& operand = instr.src[k];
                    if (operand.kind != kind)
                        continue;
                    if (std::find(seen.begin(), seen.end(), operand.index) != seen.end())
                        continue;
                    if (seen.size() < allowed)
                        seen.push_back(operand.index);
                    else
                        operand = copy(operand, readMask(instr, k));
                }
            }
            program_.code.push_back(instr);
        }
    }

private:
    Program& program_;

    Operand fullCoordinates(const Operand& operand, unsigned mask) {
        Operand coordinates = copy(operand, mask);
        ConstantEntry zeroOne;
        zeroOne.values[3] = 1;
        Operand constant;
        constant.kind = Operand::Constant;
        constant.index = int(program_.constants.size());
        for (size_t k = 0; k < program_.constants.size(); ++k)
            if (program_.constants[k].literal &&
                std::memcmp(program_.constants[k].values, zeroOne.values, sizeof zeroOne.values) ==
                    0)
                constant.index = int(k);
        if (constant.index == int(program_.constants.size()))
            program_.constants.push_back(zeroOne);
        Instr move;
        move.op = Op::Mov;
        move.dst = coordinates.index;
        move.mask = 0xF & ~mask;
        move.src[0] = constant;
        move.sourceCount = 1;
        program_.code.push_back(move);
        return coordinates;
    }

    // A temporary whose components in mask hold what the operand gives there.
    Operand copy(const Operand& operand, unsigned mask) {
        int temp = program_.temporaries++;
        int component;
        if (identityOn(operand, mask) || replicateOn(operand, mask, component)) {
            Instr move;
            move.op = Op::Mov;
            move.dst = temp;
            move.mask = mask;
            move.src[0] = operand;
            move.sourceCount = 1;
            program_.code.push_back(move);
        } else {
            for (int c = 0; c < 4; ++c) {
                if (!(mask & (1u << c)))
                    continue;
                Instr move;
                move.op = Op::Mov;
                move.dst = temp;
                move.mask = 1u << c;
                move.src[0] = operand;
                for (int& s : move.src[0].swizzle) s = operand.swizzle[c];
                move.sourceCount = 1;
                program_.code.push_back(move);
            }
        }
        return tempOperand(temp);
    }
};

}  // namespace

void fitPs20(Program& program) {
    Ps20Fitter(program).run();
}

void foldSaturates(Program& program) {
    const size_t temps = size_t(program.temporaries);
    std::vector<int> writes(temps, 0), reads(temps, 0), writer(temps, -1);
    for (size_t i = 0; i < program.code.size(); ++i) {
        const Instr& instr = program.code[i];
        if (instr.op != Op::Out) {
            ++writes[instr.dst];
            writer[instr.dst] = int(i);
        }
        for (int k = 0; k < instr.sourceCount; ++k)
            if (instr.src[k].kind == Operand::Temp)
                ++reads[instr.src[k].index];
    }
    std::vector<int> renamed(temps, -1);
    std::vector<bool> dropped(program.code.size(), false);
    for (size_t i = 0; i < program.code.size(); ++i) {
        const Instr& clamp = program.code[i];
        const Operand& source = clamp.src[0];
        if (clamp.op != Op::Sat || source.kind != Operand::Temp || source.negate ||
            !identityOn(source, clamp.mask) || writes[clamp.dst] != 1 ||
            writes[source.index] != 1 || reads[source.index] != 1 || writer[source.index] < 0)
            continue;
        Instr& producer = program.code[writer[source.index]];
        const bool arithmetic = producer.op == Op::Add || producer.op == Op::Sub ||
                                producer.op == Op::Mul || producer.op == Op::Mad ||
                                producer.op == Op::Dp3 || producer.op == Op::Dp4 ||
                                producer.op == Op::Min || producer.op == Op::Max ||
                                producer.op == Op::Mov || producer.op == Op::Cmp;
        if (!arithmetic || producer.mask != clamp.mask)
            continue;
        producer.saturate = true;
        renamed[clamp.dst] = source.index;
        dropped[i] = true;
    }
    std::vector<Instr> kept;
    for (size_t i = 0; i < program.code.size(); ++i) {
        if (dropped[i])
            continue;
        Instr instr = program.code[i];
        for (int k = 0; k < instr.sourceCount; ++k)
            if (instr.src[k].kind == Operand::Temp && renamed[instr.src[k].index] >= 0)
                instr.src[k].index = renamed[instr.src[k].index];
        kept.push_back(instr);
    }
    program.code.swap(kept);
}

void dropUnread(Program& program) {
    std::vector<bool> read(program.temporaries, false);
    std::vector<Instr> kept;
    for (size_t i = program.code.size(); i-- > 0;) {
        const Instr& instr = program.code[i];
        if (instr.op != Op::Out && !read[instr.dst])
            continue;
        for (int k = 0; k < instr.sourceCount; ++k)
            if (instr.src[k].kind == Operand::Temp)
                read[instr.src[k].index] = true;
        kept.push_back(instr);
    }
    program.code.assign(kept.rbegin(), kept.rend());
}

}  // namespace melund
