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

// Only kind and index are set here; every other field keeps the value Operand gives it by default.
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

    // The old code is moved into source and program_.code is rebuilt by appending. Any copy made
    // for an instruction is pushed before the instruction itself, which is pushed last, so every
    // new temporary is written before it is read. Each instr is taken by value, so rewriting its
    // operands leaves source untouched.
    void run() {
        std::vector<Instr> source;
        source.swap(program_.code);
        for (Instr instr : source) {
            for (int k = 0; k < instr.sourceCount; ++k) {
                Operand& operand = instr.src[k];
                unsigned mask = readMask(instr, k);
                bool plain = instr.op == Op::Tex || instr.op == Op::Out || instr.op == Op::Kil;
                // A texture read keeps its operand only when it is an undeclared-negation
                // interpolant read in identity order on the mask and that interpolant is not a
                // colour; otherwise the coordinates are rebuilt in a fresh temporary.
                if (instr.op == Op::Tex) {
                    // texld reads all four components: anything but a declared texture
                    // coordinate becomes (s, t, 0, 1), or (s, t, r, 1), in a temporary of
                    // its own.
                    if (operand.kind != Operand::Input || operand.negate ||
                        !identityOn(operand, mask) || program_.interpolants[operand.index].colour)
                        operand = fullCoordinates(operand, mask);
                } else if (plain) {
                    // For Out and Kil, a non-temporary is copied first. A second copy follows only
                    // when the result is still negated or not in identity order on the mask.
                    if (operand.kind != Operand::Temp)
                        operand = copy(operand, mask);
                    if (operand.negate || !identityOn(operand, mask))
                        operand = copy(operand, mask);
                } else {
                    int component;
                    // Other operations accept either an identity or a replicate swizzle, so only a
                    // mixed swizzle is copied.
                    if (!identityOn(operand, mask) && !replicateOn(operand, mask, component))
                        operand = copy(operand, mask);
                }
            }
            // Two constant registers and one interpolant register an instruction.
            for (Operand::Kind kind : {Operand::Constant, Operand::Input}) {
                // seen holds the distinct register indices this instruction already keeps for this
                // kind; reading the same register again costs nothing. With c0, c1, c2 the third
                // is copied into a temporary, while c0, c1, c0 copies nothing.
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

    // The operand is copied into a fresh temporary on mask, then one mov fills the components
    // outside mask from a literal constant whose w is 1. For mask 0x3 the mov mask is 0xF & ~0x3 =
    // 0xC, so it writes z and w.
    Operand fullCoordinates(const Operand& operand, unsigned mask) {
        Operand coordinates = copy(operand, mask);
        ConstantEntry zeroOne;
        zeroOne.values[3] = 1;
        Operand constant;
        constant.kind = Operand::Constant;
        constant.index = int(program_.constants.size());
        // Any literal constant equal to zeroOne is reused. If several match, the loop keeps the
        // last one.
        for (size_t k = 0; k < program_.constants.size(); ++k)
            if (program_.constants[k].literal &&
                std::memcmp(program_.constants[k].values, zeroOne.values, sizeof zeroOne.values) ==
                    0)
                constant.index = int(k);
        // When nothing matched, index is still the size of the table, so the constant is appended
        // at that index.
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
        // Each copy takes the next unused temporary, so no copy ever overwrites a value already in
        // use.
        int temp = program_.temporaries++;
        int component;
        // An identity or replicate swizzle needs one mov. Any other swizzle takes one mov per
        // masked component, each replicating the component it reads. For mask 0x3 with swizzle (y,
        // x, …), .x gets y replicated and .y gets x replicated.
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

namespace {

// How many times each temporary is written, and the instruction that wrote it last.
struct Writes {
    // Both vectors are indexed by temporary; count is 0 and writer is -1 for any temporary never
    // written.
    std::vector<int> count, writer;
    explicit Writes(const Program& program)
        : count(program.temporaries, 0), writer(program.temporaries, -1) {
        for (size_t i = 0; i < program.code.size(); ++i)
            if (program.code[i].dst >= 0) {  // Out and Kil write no temporary
                ++count[program.code[i].dst];
                writer[program.code[i].dst] = int(i);
            }
    }
    // The one instruction that writes the operand's temporary, or null.
    const Instr* single(const Program& program, const Operand& operand) const {
        // Returns null when the operand is not a temporary or when its temporary is written zero
        // times or more than once.
        if (operand.kind != Operand::Temp || count[operand.index] != 1)
            return nullptr;
        return &program.code[writer[operand.index]];
    }
};

bool sameOperand(const Operand& a, const Operand& b) {
    return a.kind == b.kind && a.index == b.index && a.negate == b.negate &&
           std::equal(a.swizzle, a.swizzle + 4, b.swizzle);
}

// The operand read through a copy: component c of the result reads component c of the copy's
// source.
Operand throughCopy(const Operand& reader, const Operand& copied) {
    Operand out = copied;
    // This composes the two swizzles. For example, a reader swizzle (y, y, y, y) on a copy swizzle
    // (z, x, w, y) gives x in every component. The negations combine as an exclusive or.
    for (int c = 0; c < 4; ++c) out.swizzle[c] = copied.swizzle[reader.swizzle[c]];
    out.negate = reader.negate != copied.negate;
    return out;
}

// The code without the dropped instructions, every source of the rest passed through reread.
template <typename Reread>
void keepAndReread(Program& program, const std::vector<bool>& dropped, Reread reread) {
    // dropped is indexed like program.code. The rebuilt list replaces program.code only at the
    // end, so reread may look at the old code until then.
    std::vector<Instr> kept;
    for (size_t i = 0; i < program.code.size(); ++i) {
        if (dropped[i])
            continue;
        Instr instr = program.code[i];
        for (int k = 0; k < instr.sourceCount; ++k) reread(instr.src[k]);
        kept.push_back(instr);
    }
    program.code.swap(kept);
}

}  // namespace

// The first block turns mul r, r into a mov of s replicated. Here r is written only by an
// unsaturated rcp of an unnegated rsq, and that rsq reads, unnegated, a dp3 of one operand with
// itself.
void simplifyCopies(Program& program) {
    {
        const Writes writes(program);
        for (Instr& instr : program.code) {
            int component;
            // The two factors must be identical and replicate one component over the mask, and the
            // mul must not be saturated.
            if (instr.op != Op::Mul || instr.saturate || !sameOperand(instr.src[0], instr.src[1]) ||
                !replicateOn(instr.src[0], instr.mask, component))
                continue;
            const Instr* root = writes.single(program, instr.src[0]);
            if (root == nullptr || root->op != Op::Rcp || root->saturate)
                continue;
            const Instr* inverse = writes.single(program, root->src[0]);
            if (inverse == nullptr || inverse->op != Op::Rsq || inverse->saturate ||
                root->src[0].negate)
                continue;
            // rsq reads the absolute value of its source: s is no square's value unless it is
            // one that cannot be negative, as a dot product of a value with itself is.
            const Instr* square = writes.single(program, inverse->src[0]);
            if (square == nullptr || square->op != Op::Dp3 || inverse->src[0].negate ||
                !sameOperand(square->src[0], square->src[1]))
                continue;
            Operand s = inverse->src[0];
            // The dp3 result is read through its first swizzle component, replicated to all four.
            for (int& c : s.swizzle) c = inverse->src[0].swizzle[0];
            instr.op = Op::Mov;
            instr.src[0] = s;
            instr.sourceCount = 1;
        }
    }
    // Counts are taken again so they describe the code after the rewrite above.
    const Writes writes(program);
    std::vector<bool> dropped(program.code.size(), false);
    // copyOf maps a temporary to the position of the dropped mov that wrote it, or -1.
    std::vector<int> copyOf(program.temporaries, -1);
    // A kill reads a whole temporary as it stands: the copy that spreads its value stays.
    std::vector<bool> killed(program.temporaries, false);
    for (const Instr& instr : program.code)
        if (instr.op == Op::Kil && instr.src[0].kind == Operand::Temp)
            killed[instr.src[0].index] = true;
    for (size_t i = 0; i < program.code.size(); ++i) {
        const Instr& copy = program.code[i];
        const Operand& source = copy.src[0];
        int component;
        // A mov is dropped only when it is unsaturated and reads a temporary with a replicate
        // swizzle on its mask. Both its target and its source must be written exactly once, and no
        // kill may read its target.
        if (copy.op != Op::Mov || copy.saturate || source.kind != Operand::Temp ||
            killed[copy.dst] || writes.count[copy.dst] != 1 || writes.count[source.index] != 1 ||
            !replicateOn(source, copy.mask, component))
            continue;
        copyOf[copy.dst] = int(i);
        dropped[i] = true;
    }
    // This snapshot is needed because keepAndReread replaces program.code, while copyOf still
    // holds positions in the old code.
    const Program before = program;
    keepAndReread(program, dropped, [&](Operand& operand) {
        // A chain of copies is followed to its first value.
        while (operand.kind == Operand::Temp && copyOf[operand.index] >= 0)
            operand = throughCopy(operand, before.code[copyOf[operand.index]].src[0]);
    });
    // This removes whatever only the dropped copies or the rewritten mul read, such as the rcp,
    // rsq and dp3 chain.
    dropUnread(program);
}

void foldSaturates(Program& program) {
    const size_t temps = size_t(program.temporaries);
    // Writes, reads and the last writer are counted per temporary over the whole program before
    // any instruction is changed.
    std::vector<int> writes(temps, 0), reads(temps, 0), writer(temps, -1);
    for (size_t i = 0; i < program.code.size(); ++i) {
        const Instr& instr = program.code[i];
        if (instr.dst >= 0) {  // Out and Kil write no temporary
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
        // The sat must read, unnegated and in identity order, a temporary that it alone reads and
        // that is written once. The sat's own target must also be written once.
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
        // The producer must write exactly the components the sat wrote, so that its clamp covers
        // the same value.
        if (!arithmetic || producer.mask != clamp.mask)
            continue;
        producer.saturate = true;
        // Readers of the sat's target are pointed at the producer's temporary, and the sat itself
        // is dropped.
        renamed[clamp.dst] = source.index;
        dropped[i] = true;
    }
    keepAndReread(program, dropped, [&](Operand& operand) {
        if (operand.kind == Operand::Temp && renamed[operand.index] >= 0)
            operand.index = renamed[operand.index];
    });
}

void dropUnread(Program& program) {
    std::vector<bool> read(program.temporaries, false);
    std::vector<Instr> kept;
    // The walk runs backward. Out and Kil are always kept; any other instruction is kept only if a
    // later kept instruction read its target. A temporary once marked read stays marked, so every
    // earlier writer of it is kept as well.
    for (size_t i = program.code.size(); i-- > 0;) {
        const Instr& instr = program.code[i];
        if (instr.op != Op::Out && instr.op != Op::Kil && !read[instr.dst])
            continue;
        for (int k = 0; k < instr.sourceCount; ++k)
            if (instr.src[k].kind == Operand::Temp)
                read[instr.src[k].index] = true;
        kept.push_back(instr);
    }
    // kept was filled in reverse, so it is reversed back into program order here.
    program.code.assign(kept.rbegin(), kept.rend());
}

}  // namespace melund
