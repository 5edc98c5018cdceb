// The two helpers that ml_ir.h declares for both the lowering and the emitter: which components
// an instruction reads of a source, and an instruction made in one call.
#include "melund/ml_ir.h"

namespace melund {

unsigned readMask(const Instr& instr, int k) {
    switch (instr.op) {
        case Op::Dp3:
            return 0x7;
        case Op::Dp4:
        case Op::Out:
        case Op::Kil:
            return 0xF;
        case Op::Rsq:
        case Op::Rcp:
        case Op::Pow:
        case Op::Ex2:
        case Op::Lg2:
            return 0x1;
        case Op::Tex:
            return instr.volume ? 0x7 : 0x3;
        default:
            return instr.mask;
    }
}

Instr instruction(Op op, int dst, unsigned mask, std::initializer_list<Operand> sources) {
    Instr instr;
    instr.op = op;
    instr.dst = dst;
    instr.mask = mask;
    for (const Operand& source : sources) instr.src[instr.sourceCount++] = source;
    return instr;
}

}  // namespace melund
