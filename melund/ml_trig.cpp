// The pass that writes Sin and Cos in the target's form (ml_trig.h): the grouping of scalar
// angles, the ARB reduction and the pixel shader 2.0 series.
#include "melund/ml_trig.h"

#include <cstring>
#include <utility>
#include <vector>

#include "melund/ml_fit.h"

namespace melund {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A literal constant of the program, added once.
Operand literalConstant(Program& program, const float (&values)[4]) {
    Operand operand;
    operand.kind = Operand::Constant;
    for (size_t k = 0; k < program.constants.size(); ++k)
        if (program.constants[k].literal &&
            std::memcmp(program.constants[k].values, values, sizeof values) == 0) {
            operand.index = int(k);
            return operand;
        }
    ConstantEntry entry;
    std::memcpy(entry.values, values, sizeof values);
    program.constants.push_back(entry);
    operand.index = int(program.constants.size() - 1);
    return operand;
}

Operand componentOf(Operand operand, int k, bool negate = false) {
    int from = operand.swizzle[k];
    for (int& c : operand.swizzle) c = from;
    operand.negate = operand.negate != negate;
    return operand;
}

bool isTrig(const Instr& instr) {
    return instr.op == Op::Sin || instr.op == Op::Cos;
}

int lane(unsigned mask) {
    int c = 0;
    while (!(mask & (1u << c))) ++c;
    return c;
}

// Groups of trig instructions, each placed where its last member stands.
struct TrigGroups {
    std::vector<std::vector<size_t>> groups;
    std::vector<int> groupEndingAt;  // the group that ends at each instruction, or -1
    std::vector<bool> grouped;       // whether each instruction is in a group
};

// A scalar angle joins the last group while that holds fewer than four angles, all scalar, none
// of whose results is read before this one.
TrigGroups groupTrig(const std::vector<Instr>& source, int temporaries) {
    std::vector<size_t> firstRead(temporaries, source.size());
    for (size_t i = source.size(); i-- > 0;)
        for (int k = 0; k < source[i].sourceCount; ++k)
            if (source[i].src[k].kind == Operand::Temp)
                firstRead[source[i].src[k].index] = i;
    TrigGroups found;
    std::vector<std::vector<size_t>>& groups = found.groups;
    std::vector<int>& groupEndingAt = found.groupEndingAt;
    std::vector<bool>& grouped = found.grouped;
    groupEndingAt.assign(source.size(), -1);
    grouped.assign(source.size(), false);
    for (size_t i = 0; i < source.size(); ++i) {
        if (!isTrig(source[i]))
            continue;
        bool scalar = (source[i].mask & (source[i].mask - 1)) == 0;
        bool joins = scalar && !groups.empty() && groups.back().size() < 4;
        if (joins) {
            for (size_t member : groups.back()) {
                const Instr& other = source[member];
                joins = joins && (other.mask & (other.mask - 1)) == 0 && firstRead[other.dst] > i;
            }
        }
        if (joins)
            groups.back().push_back(i);
        else
            groups.push_back({i});
        grouped[i] = true;
    }
    for (size_t g = 0; g < groups.size(); ++g) groupEndingAt[groups[g].back()] = int(g);
    return found;
}

// The program's code written again with each group of trig instructions in the target's form.
struct TrigExpander {
    Program& program;
    const std::vector<Instr>& source;
    bool direct3d;
    // Reads of a member's result that now read a lane of the group's result.
    std::vector<std::pair<int, int>> renamed;

    void add(Op op, int dst, unsigned mask, std::initializer_list<Operand> sources) {
        program.code.push_back(instruction(op, dst, mask, sources));
    }

    Operand rename(Operand operand) const {
        if (operand.kind == Operand::Temp && operand.index < int(renamed.size()) &&
            renamed[operand.index].first >= 0) {
            const int to = renamed[operand.index].second;
            operand.index = renamed[operand.index].first;
            for (int& c : operand.swizzle) c = to;
        }
        return operand;
    }

    bool sineIn(const std::vector<size_t>& group, int c) const {
        return source[group[group.size() == 1 ? 0 : c]].op == Op::Sin;
    }

    void run(const TrigGroups& found) {
        for (size_t i = 0; i < source.size(); ++i) {
            if (found.grouped[i] && found.groupEndingAt[i] < 0)
                continue;
            if (!found.grouped[i]) {
                Instr instr = source[i];
                for (int k = 0; k < instr.sourceCount; ++k) instr.src[k] = rename(instr.src[k]);
                program.code.push_back(instr);
                continue;
            }
            const std::vector<size_t>& group = found.groups[found.groupEndingAt[i]];
            unsigned mask;
            std::vector<Operand> angle;
            int result;
            gather(group, i, mask, angle, result);
            if (!direct3d) {
                arbForm(group, mask, angle, result);
                continue;
            }
            ps20Form(group, mask, angle, result);
        }
    }

    // The angle of each lane of a group of more than one (for one, the angle itself), and the
    // register whose lanes hold the results. The angles are not gathered into a register: the
    // first step of the reduction reads each where it is, a lane at a time, which costs no more
    // instructions than the copies a gathering would.
    void gather(const std::vector<size_t>& group, size_t i, unsigned& mask,
                std::vector<Operand>& lanes, int& result) {
        lanes.clear();
        if (group.size() == 1) {
            mask = source[i].mask;
            lanes.push_back(rename(source[i].src[0]));
            result = source[i].dst;
        } else {
            mask = (1u << group.size()) - 1;
            result = program.temporaries++;
            renamed.resize(program.temporaries, {-1, 0});
            for (size_t l = 0; l < group.size(); ++l) {
                const Instr& member = source[group[l]];
                lanes.push_back(componentOf(rename(member.src[0]), lane(member.mask)));
                renamed[member.dst] = {result, int(l)};
            }
        }
    }

    // op into dst's mask with the angle first and the other sources after it: one instruction
    // for a lone angle, one a lane for a group.
    void firstStep(Op op, int dst, unsigned mask, const std::vector<Operand>& lanes,
                   std::initializer_list<Operand> others) {
        for (size_t l = 0; l < lanes.size(); ++l) {
            Instr instr = instruction(op, dst, lanes.size() == 1 ? mask : 1u << l, {lanes[l]});
            for (const Operand& other : others) instr.src[instr.sourceCount++] = other;
            program.code.push_back(instr);
        }
    }

    void arbForm(const std::vector<size_t>& group, unsigned mask, const std::vector<Operand>& angle,
                 int result) {
        const float turn[4] = {float(1 / kTwoPi), 0.5f, float(kTwoPi), float(kTwoPi / 2)};
        Operand r = literalConstant(program, turn);
        int a = program.temporaries++;
        renamed.resize(program.temporaries, {-1, 0});
        firstStep(Op::Mad, a, mask, angle, {componentOf(r, 0), componentOf(r, 1)});
        add(Op::Frc, a, mask, {tempOperand(a)});
        add(Op::Mad, a, mask, {tempOperand(a), componentOf(r, 2), componentOf(r, 3, true)});
        for (int c = 0; c < 4; ++c)
            if (mask & (1u << c))
                add(sineIn(group, c) ? Op::Sin : Op::Cos, result, 1u << c,
                    {componentOf(tempOperand(a), c)});
    }

    void ps20Form(const std::vector<size_t>& group, unsigned mask,
                  const std::vector<Operand>& angle, int result) {
        // sin(2 pi z) for z within a quarter turn of zero, as an odd polynomial of degree 7
        // whose coefficients (of z^7, z^5, z^3 and z) make its largest error the least, 6e-7:
        // one step fewer than the series of degree 9, and closer.
        const float series[4] = {-70.99341320583345f, 81.34076701184642f, -41.3371423224471f, 0};
        const float turn[4] = {float(1 / kTwoPi), 0.25f, 0.5f, 6.283164044000182f};
        Operand p = literalConstant(program, series);
        Operand r = literalConstant(program, turn);
        int z = program.temporaries++, square = program.temporaries++;
        int sum = program.temporaries++;
        renamed.resize(program.temporaries, {-1, 0});
        // Turns, a quarter turn back for sin; the fraction; its distance from a half turn,
        // less a quarter.
        bool anySine = false, allSine = true;
        float back[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4; ++c)
            if (mask & (1u << c)) {
                back[c] = sineIn(group, c) ? -0.25f : 0.0f;
                anySine = anySine || sineIn(group, c);
                allSine = allSine && sineIn(group, c);
            }
        if (allSine)
            firstStep(Op::Mad, z, mask, angle, {componentOf(r, 0), componentOf(r, 1, true)});
        else if (anySine)
            firstStep(Op::Mad, z, mask, angle, {componentOf(r, 0), literalConstant(program, back)});
        else
            firstStep(Op::Mul, z, mask, angle, {componentOf(r, 0)});
        add(Op::Frc, z, mask, {tempOperand(z)});
        add(Op::Add, z, mask, {tempOperand(z), componentOf(r, 2, true)});
        add(Op::Abs, z, mask, {tempOperand(z)});
        add(Op::Add, z, mask, {tempOperand(z), componentOf(r, 1, true)});
        add(Op::Mul, square, mask, {tempOperand(z), tempOperand(z)});
        add(Op::Mad, sum, mask, {tempOperand(square), componentOf(p, 0), componentOf(p, 1)});
        add(Op::Mad, sum, mask, {tempOperand(sum), tempOperand(square), componentOf(p, 2)});
        add(Op::Mad, sum, mask, {tempOperand(sum), tempOperand(square), componentOf(r, 3)});
        add(Op::Mul, result, mask, {tempOperand(sum), tempOperand(z)});
    }
};

}  // namespace

void expandTrig(Program& program, bool direct3d) {
    const std::vector<Instr> source = program.code;
    const TrigGroups found = groupTrig(source, program.temporaries);
    program.code.clear();
    TrigExpander expander{program, source, direct3d,
                          std::vector<std::pair<int, int>>(program.temporaries, {-1, 0})};
    expander.run(found);
}

}  // namespace melund
