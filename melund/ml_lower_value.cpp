// How the lowering holds a value and folds it: the operand of a value (a literal goes into the
// constant list once), a float spread to the components wanted, swizzles of values, and emit,
// which keys every operation by its sources so the same arithmetic is done once. Nothing here
// reads the syntax tree: the other parts of the lowering hand it values and operands.
#include <algorithm>
#include <cstring>

#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

bool sameValue(const Value& a, const Value& b) {
    if (a.valid != b.valid || a.literal != b.literal || a.size != b.size ||
        a.sampler != b.sampler || a.matrix != b.matrix)
        return false;
    if (a.matrix) {
        for (size_t k = 0; k < a.parts.size() && k < b.parts.size(); ++k)
            if (!sameValue(a.parts[k], b.parts[k]))
                return false;
        return a.parts.size() == b.parts.size();
    }
    if (a.literal)
        return std::memcmp(a.lit, b.lit, sizeof a.lit) == 0;
    return a.op.kind == b.op.kind && a.op.index == b.op.index && a.op.negate == b.op.negate &&
           std::memcmp(a.op.swizzle, b.op.swizzle, sizeof a.op.swizzle) == 0 &&
           a.samplerIndex == b.samplerIndex;
}

void Lowering::fail(int line, const std::string& message) {
    if (failed_)
        return;
    failed_ = true;
    error_ = lineName(ast_ ? ast_->lineNames : std::vector<std::string>(), line) + ": " + message;
}

std::string Lowering::typeName(int size) {
    static const char* const kNames[] = {"", "float", "2-vector", "3-vector", "4-vector"};
    return size >= 1 && size <= 4 ? kNames[size] : "value";
}

std::string Lowering::formalName(const std::string& name) const {
    return name + "_" + std::to_string(instance_->shaderId) + "_" +
           std::to_string(instance_->instanceId);
}

Value Lowering::tempValue(int temp, int size, int depth) {
    Value value;
    value.valid = true;
    value.op.kind = Operand::Temp;
    value.op.index = temp;
    value.size = size;
    value.depth = depth;
    return value;
}

Value Lowering::literalValue(const float* values, int size) {
    Value value;
    value.valid = true;
    value.literal = true;
    value.size = size;
    for (int k = 0; k < 4; ++k) value.lit[k] = values[size == 1 ? 0 : (k < size ? k : size - 1)];
    return value;
}

// The operand of a value, putting a literal into the constant list (each value once).
Operand Lowering::operandOf(const Value& value) {
    if (!value.literal)
        return value.op;
    for (size_t k = 0; k < program_.constants.size(); ++k) {
        const ConstantEntry& entry = program_.constants[k];
        if (entry.literal && std::memcmp(entry.values, value.lit, sizeof entry.values) == 0) {
            Operand operand;
            operand.kind = Operand::Constant;
            operand.index = int(k);
            return operand;
        }
    }
    ConstantEntry entry;
    std::memcpy(entry.values, value.lit, sizeof entry.values);
    program_.constants.push_back(entry);
    Operand operand;
    operand.kind = Operand::Constant;
    operand.index = int(program_.constants.size() - 1);
    return operand;
}

// The operand with every component reading component k of the value.
Operand Lowering::replicate(const Value& value, int k) {
    Operand operand = operandOf(value);
    if (value.literal) {
        Value single = scalarLiteral(value.lit[k]);
        return operandOf(single);
    }
    int from = operand.swizzle[k];
    for (int c = 0; c < 4; ++c) operand.swizzle[c] = from;
    return operand;
}

// The operand of a value used where `size` components are wanted: a float spreads to all.
bool Lowering::fit(const Value& value, int size, int line, Operand& out, const char* what) {
    if (value.sampler) {
        fail(line, std::string("a texture cannot be used as ") + what);
        return false;
    }
    if (value.matrix) {
        fail(line, "a " + matrixName(value.size) + " cannot be used as " + what);
        return false;
    }
    if (value.size == size) {
        out = operandOf(value);
        return true;
    }
    if (value.size == 1) {
        out = replicate(value, 0);
        return true;
    }
    fail(line, "cannot use a " + typeName(value.size) + " as " + what + " of a " + typeName(size));
    return false;
}

std::string Lowering::operandKey(const Operand& operand, unsigned read) {
    std::string key = std::to_string(int(operand.kind)) + "/" + std::to_string(operand.index) +
                      (operand.negate ? "-" : "+");
    for (int c = 0; c < 4; ++c) key += read & (1u << c) ? char('0' + operand.swizzle[c]) : '_';
    return key;
}

// Only the components of the value's size are written, so no instruction reads a
// component that nothing wrote (pixel shader 2.0 refuses that).
Value Lowering::emit(Op op, int size, std::initializer_list<Operand> sources, int depth,
                     unsigned mask) {
    Instr instr;
    instr.op = op;
    instr.mask = mask ? mask : (1u << size) - 1;
    for (const Operand& source : sources) instr.src[instr.sourceCount++] = source;
    bool commutes = op == Op::Add || op == Op::Mul || op == Op::Min || op == Op::Max ||
                    op == Op::Dp3 || op == Op::Dp4;
    bool product = op == Op::Mul || op == Op::Dp3 || op == Op::Dp4;
    if (product && instr.sourceCount == 2 && instr.src[0].negate && instr.src[1].negate)
        instr.src[0].negate = instr.src[1].negate = false;
    if (product && instr.sourceCount == 2 && instr.src[0].negate != instr.src[1].negate) {
        // -a * b is the negation of a * b, which may be made already.
        instr.src[0].negate = instr.src[1].negate = false;
        std::vector<Operand> plain(instr.src, instr.src + 2);
        Value positive = emit(op, size, {plain[0], plain[1]}, depth, mask);
        positive.op.negate = true;
        return positive;
    }
    if (op == Op::Rcp && instr.src[0].kind == Operand::Temp) {
        // 1 / (1 / x) is x: a division by a length, which is 1 / the inverse root.
        auto inner = producer_.find(instr.src[0].index);
        if (inner != producer_.end() && inner->second.op == Op::Rcp) {
            Value back = tempValue(0, size, depth);
            Operand x = inner->second.src[0];
            for (int& c : x.swizzle) c = x.swizzle[0];
            x.negate = x.negate != instr.src[0].negate;
            back.op = x;
            return back;
        }
    }
    std::string keys[3];
    for (int k = 0; k < instr.sourceCount; ++k)
        keys[k] = operandKey(instr.src[k], readMask(instr, k));
    if (commutes && instr.sourceCount == 2 && keys[1] < keys[0]) {
        std::swap(keys[0], keys[1]);
        std::swap(instr.src[0], instr.src[1]);
    }
    std::string key =
        std::to_string(int(op)) + ":" + std::to_string(instr.mask) + ":" + std::to_string(size);
    for (int k = 0; k < instr.sourceCount; ++k) key += ":" + keys[k];
    auto done = computed_.find(key);
    if (done != computed_.end())
        return tempValue(done->second, size, depth);
    instr.dst = newTemp();
    program_.code.push_back(instr);
    computed_[key] = instr.dst;
    producer_[instr.dst] = instr;
    return tempValue(instr.dst, size, depth);
}

void Lowering::emitInto(int temp, unsigned mask, Op op, std::initializer_list<Operand> sources) {
    program_.code.push_back(instruction(op, temp, mask, sources));
}

// Letters of one set (xyzw, rgba or stpq) to component numbers; false for anything else.
bool Lowering::swizzleLetters(const std::string& letters, int* components) {
    static const char* const kSets[] = {"xyzw", "rgba", "stpq"};
    if (letters.empty() || letters.size() > 4)
        return false;
    for (const char* set : kSets) {
        bool all = true;
        for (size_t k = 0; k < letters.size(); ++k) {
            const char* at = std::strchr(set, letters[k]);
            if (!at || letters[k] == 0) {
                all = false;
                break;
            }
            components[k] = int(at - set);
        }
        if (all)
            return true;
    }
    return false;
}

Value Lowering::swizzled(const Value& value, int x, int y, int z) {
    Value out = value;
    int from[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        out.lit[c] = value.lit[from[c]];
        out.op.swizzle[c] = value.op.swizzle[from[c]];
    }
    out.lit[3] = out.lit[2];
    out.op.swizzle[3] = out.op.swizzle[2];
    return out;
}

// Component k of a value as a float.
Value Lowering::component(const Value& value, int k) {
    Value out = value;
    out.size = 1;
    if (value.literal) {
        out = scalarLiteral(value.lit[k]);
        return out;
    }
    for (int& c : out.op.swizzle) c = value.op.swizzle[k];
    out.boolean = false;
    return out;
}

Value Lowering::sized(const Value& given, int size, int line, bool matrix) {
    if (given.sampler) {
        fail(line, "a texture cannot be stored in a variable");
        return Value();
    }
    if (given.matrix != matrix || (matrix && given.size != size)) {
        fail(line, "cannot store a " +
                       (given.matrix ? matrixName(given.size) : typeName(given.size)) + " in a " +
                       (matrix ? matrixName(size) : typeName(size)));
        return Value();
    }
    if (given.size == size)
        return given;
    if (given.size == 1) {
        Value spread = given;
        if (given.literal) {
            spread = literalValue(given.lit, 1);
        } else {
            spread.op = replicate(given, 0);
        }
        spread.size = size;
        return spread;
    }
    fail(line, "cannot store a " + typeName(given.size) + " in a " + typeName(size));
    return Value();
}

}  // namespace lowering
}  // namespace melund
