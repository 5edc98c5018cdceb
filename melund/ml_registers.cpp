// The giving of registers (ml_registers.h): temporaries by their live ranges, constants in
// order, and the copies that then read and write one register dropped.
#include "melund/ml_registers.h"

#include <algorithm>

#include "melund/ml_fit.h"

namespace melund {

// The first pass records the last instruction that writes or reads each temporary. The second pass
// walks the code in order. Before giving a register to an instruction's destination, it frees the
// registers of sources read for the last time, so the destination can take a source's register.
// Each new value takes the lowest free register. The result is the number of registers in use at
// the peak.
int allocateRegisters(const Program& program, std::vector<int>& registerOf) {
    std::vector<int> lastUse(program.temporaries, -1);
    for (size_t i = 0; i < program.code.size(); ++i) {
        const Instr& instr = program.code[i];
        if (instr.dst >= 0)
            lastUse[instr.dst] = int(i);
        for (int k = 0; k < instr.sourceCount; ++k)
            if (instr.src[k].kind == Operand::Temp)
                lastUse[instr.src[k].index] = int(i);
    }
    registerOf.assign(program.temporaries, -1);
    std::vector<bool> busy;
    int highest = 0;
    for (size_t i = 0; i < program.code.size(); ++i) {
        const Instr& instr = program.code[i];
        for (int k = 0; k < instr.sourceCount; ++k) {
            const Operand& operand = instr.src[k];
            // A source that is also the destination keeps its register, because this instruction
            // writes it.
            if (operand.kind == Operand::Temp && lastUse[operand.index] == int(i) &&
                registerOf[operand.index] >= 0 && operand.index != instr.dst)
                busy[registerOf[operand.index]] = false;
        }
        // A temporary gets its register at its first write; later writes to it use the same
        // register.
        if (instr.dst >= 0 && registerOf[instr.dst] < 0) {
            int free = 0;
            while (free < int(busy.size()) && busy[free]) ++free;
            if (free == int(busy.size()))
                busy.push_back(false);
            busy[free] = true;
            registerOf[instr.dst] = free;
            highest = std::max(highest, free + 1);
        }
        // A value whose last use is its own write frees its register at once.
        if (instr.dst >= 0 && lastUse[instr.dst] == int(i))
            busy[registerOf[instr.dst]] = false;
    }
    return highest;
}

// Drops a move only if it is an unsaturated, unnegated Mov from a temporary in the destination's
// register and its swizzle is identity on the lanes written.
void dropSelfMoves(Program& program, const std::vector<int>& registers) {
    std::vector<Instr> kept;
    for (const Instr& instr : program.code) {
        const Operand& source = instr.src[0];
        bool selfMove = instr.op == Op::Mov && !instr.saturate && source.kind == Operand::Temp &&
                        !source.negate && registers[source.index] == registers[instr.dst] &&
                        identityOn(source, instr.mask);
        if (!selfMove)
            kept.push_back(instr);
    }
    program.code.swap(kept);
}

// Example: formals a (float4), s1, s2, b (float4), s3, s4, s5, then literal L. These give a→c0,
// s1→c1.x, s2→c1.y, b→c2, s3→c1.z, s4→c1.w, s5→c3.x and L→c4. The function returns 5.
int assignConstantRegisters(Program& program) {
    // Scalar formals share registers four at a time: the scripts set a register's four
    // components at once, and a scalar is read by replicating its own component.
    int next = 0;
    int scalarRegister = -1, scalarsIn = 4;
    for (ConstantEntry& entry : program.constants) {
        if (entry.literal)
            continue;
        if (entry.components != 1) {
            entry.reg = next++;
            continue;
        }
        if (scalarsIn == 4) {
            scalarRegister = next++;
            scalarsIn = 0;
        }
        entry.reg = scalarRegister;
        entry.component = scalarsIn++;
    }
    // Literals are numbered after every formal, so formal registers do not depend on the literals.
    for (ConstantEntry& entry : program.constants)
        if (entry.literal)
            entry.reg = next++;
    return next;
}

}  // namespace melund
