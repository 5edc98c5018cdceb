// The typed steps of script/param_code.cpp and what runs them, in a header so that the
// interpreter's loops run a statement's steps without a call per parameter read.
#pragma once

#include <cstdint>

#include "script/expression_arithmetic.h"
#include "script/records.h"

namespace param_steps {

struct Step;
using StepRun = void (*)(const Step& step);

// One operator node, in the order the tree walker evaluates them (children first, the right one
// before the left). a and b point at the operands' values, an int or a double by the operand's
// type: a literal's or a variable's own storage, or the value field of an operator child that
// an earlier step wrote. An index step has its variable in a.
struct Step {
    StepRun run;
    CParam* node;
    const void* a;
    const void* b;
    // The operator code when both operands are ints and the operator computes on ints, which
    // the loop that runs the steps does in place rather than through run, or one of the codes
    // below for "/" and "%" by an int literal; 0 otherwise.
    int intOperator;
    // For those: ceil(2^64 / |divisor|), which turns the division into multiplications.
    uint64_t reciprocal;
};

// "/" and "%" by an int literal d with |d| >= 2: the literal never changes, so its reciprocal
// is computed once and a division costs two multiplications instead of a divide instruction.
// For any 32-bit x and 2 <= d < 2^32, with M = ceil(2^64 / d): x / d is the high 64 bits of the
// 128-bit product M * x, and x % d the high 64 bits of ((M * x) mod 2^64) * d.
constexpr int kDivideByLiteral = 100;
constexpr int kRemainderByLiteral = 101;

}  // namespace param_steps

// The steps of every parameter of a statement in one block, entries first: the entry of a
// parameter names its root and its steps (none for a leaf, which needs no evaluation).
struct ParamCode {
    struct Entry {
        CParam* root;
        const param_steps::Step* begin;
        const param_steps::Step* end;
        // Where the value that the steps leave lies (a literal's or a variable's storage, or the
        // root's value field) and its type: 0 when the tree walker evaluates the parameter or its
        // value is a text.
        const void* value;
        int type;
        // For a parameter that names an int or float variable: the variable's type and the
        // storage that assigning to it writes (element 0); 0 for any other parameter.
        int storeType;
        void* store;
    };
    int paramCount;
    int unused;

    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
};
static_assert(sizeof(ParamCode) % alignof(ParamCode::Entry) == 0, "entries follow the header");

namespace param_steps {

using namespace script_arithmetic;

constexpr int kInt = kParamInt;
constexpr int kFloat = kParamFloat;

// A step's result. Every node a step computes has a number type for good (that is what made it
// a step), so neither evaluator ever leaves a text in it to free.
VANTOR_HOT_INLINE void putInt(CParam* node, int v) {
    node->kind = kParamInt;
    node->value.i = v;
}

VANTOR_HOT_INLINE void putFloat(CParam* node, double v) {
    node->kind = kParamFloat;
    node->value.f = v;
}

// An operand's value read as an int or a double, as CParam::AsInt and AsFloat read it.
template <int Type>
VANTOR_HOT_INLINE int readInt(const void* at) {
    if constexpr (Type == kInt)
        return *static_cast<const int*>(at);
    else
        return floatToInt(*static_cast<const double*>(at));
}

template <int Type>
VANTOR_HOT_INLINE double readFloat(const void* at) {
    if constexpr (Type == kInt)
        return *static_cast<const int*>(at);
    else
        return *static_cast<const double*>(at);
}

// A binary operator on a left operand of type L and a right one of type R, with the arithmetic
// the tree walker chooses for those types.
template <int Op, int L, int R>
VANTOR_HOT_INLINE void binaryStep(const Step& step) {
    CParam* node = step.node;
    if constexpr (Op == kOpPower) {
        putFloat(node, pow(readFloat<L>(step.a), readFloat<R>(step.b)));
    } else if constexpr (Op == kOpOr) {
        putInt(node, readInt<L>(step.a) | readInt<R>(step.b));
    } else if constexpr (Op == kOpAnd) {
        putInt(node, readInt<L>(step.a) & readInt<R>(step.b));
    } else if constexpr (L == kInt && R == kInt) {
        putInt(node, intOperation(Op, readInt<L>(step.a), readInt<R>(step.b)));
    } else {
        const double a = readFloat<L>(step.a), b = readFloat<R>(step.b);
        if constexpr (Op >= kOpAdd)
            putFloat(node, floatArithmetic(Op, a, b));
        else
            putInt(node, compareOrder(Op, orderOf(a, b)));
    }
}

template <int Op>
VANTOR_HOT_INLINE void intStep(const Step& step) {
    binaryStep<Op, kInt, kInt>(step);
}

#if defined(__SIZEOF_INT128__)
constexpr bool kReciprocals = true;

VANTOR_HOT_INLINE uint32_t high64(uint64_t a, uint64_t b) {
    return uint32_t((unsigned __int128)a * b >> 64);
}

// C's truncating division and remainder, on magnitudes: the quotient is negative when the signs
// differ, the remainder has the dividend's sign.
template <int Op>
VANTOR_HOT_INLINE void byLiteralStep(const Step& step) {
    const int a = *static_cast<const int*>(step.a);
    const int d = *static_cast<const int*>(step.b);
    const uint32_t magnitude = a < 0 ? 0u - uint32_t(a) : uint32_t(a);
    if constexpr (Op == kDivideByLiteral) {
        const uint32_t q = high64(step.reciprocal, magnitude);
        putInt(step.node, (a < 0) != (d < 0) ? int(0u - q) : int(q));
    } else {
        const uint32_t divisor = d < 0 ? 0u - uint32_t(d) : uint32_t(d);
        const uint32_t r = high64(step.reciprocal * magnitude, divisor);
        putInt(step.node, a < 0 ? int(0u - r) : int(r));
    }
}
#else
constexpr bool kReciprocals = false;

template <int Op>
VANTOR_HOT_INLINE void byLiteralStep(const Step& step) {
    binaryStep<Op == kDivideByLiteral ? kOpDivide : kOpRemainder, kInt, kInt>(step);
}
#endif

// Compiles the statement's parameters (again), keeps the result on the statement and gives it;
// null as compileStatement gives it.
ParamCode* compileAgain(CStatement* statement);

// Parameters appended after the first read compile them all again.
VANTOR_HOT_INLINE ParamCode* codeOf(CStatement* statement) {
    ParamCode* code = statement->paramCode;
    if (code != nullptr && code->paramCount == statement->paramCount)
        return code;
    return compileAgain(statement);
}

VANTOR_HOT_INLINE void run(const ParamCode::Entry& entry) {
    for (const Step* step = entry.begin; step != entry.end; ++step) {
        switch (step->intOperator) {
            // clang-format off
            case kOpOr: intStep<kOpOr>(*step); break;
            case kOpAnd: intStep<kOpAnd>(*step); break;
            case kOpEqual: intStep<kOpEqual>(*step); break;
            case kOpNotEqual: intStep<kOpNotEqual>(*step); break;
            case kOpLess: intStep<kOpLess>(*step); break;
            case kOpLessEqual: intStep<kOpLessEqual>(*step); break;
            case kOpGreater: intStep<kOpGreater>(*step); break;
            case kOpGreaterEqual: intStep<kOpGreaterEqual>(*step); break;
            case kOpAdd: intStep<kOpAdd>(*step); break;
            case kOpSubtract: intStep<kOpSubtract>(*step); break;
            case kOpMultiply: intStep<kOpMultiply>(*step); break;
            case kOpDivide: intStep<kOpDivide>(*step); break;
            case kOpRemainder: intStep<kOpRemainder>(*step); break;
            case kDivideByLiteral: byLiteralStep<kDivideByLiteral>(*step); break;
            case kRemainderByLiteral: byLiteralStep<kRemainderByLiteral>(*step); break;
            // clang-format on
            default:
                step->run(*step);
                break;
        }
    }
}

// Runs the steps of an entry of a number type (type != 0) and reads the value they leave as an
// int, as GetParamInt reads the parameter.
VANTOR_HOT_INLINE int runInt(const ParamCode::Entry& entry) {
    run(entry);
    return entry.type == kInt ? readInt<kInt>(entry.value) : readInt<kFloat>(entry.value);
}

// The store of assignNumberParam, for a target entry that names a variable (storeType != 0) and a
// value entry of a number type (type != 0).
VANTOR_HOT_INLINE void assignEntry(const ParamCode::Entry& target, const ParamCode::Entry& value) {
    run(value);
    if (target.storeType == kInt)
        *static_cast<int*>(target.store) =
            value.type == kInt ? readInt<kInt>(value.value) : readInt<kFloat>(value.value);
    else
        *static_cast<double*>(target.store) =
            value.type == kInt ? readFloat<kInt>(value.value) : readFloat<kFloat>(value.value);
}

// assignNumberParam, for callers that run it at every pass of a loop.
VANTOR_HOT_INLINE bool assignNumberParamInline(CStatement* statement, int targetIndex,
                                               int valueIndex) {
    const ParamCode* code = statement != nullptr ? codeOf(statement) : nullptr;
    if (code == nullptr || unsigned(targetIndex) >= unsigned(code->paramCount) ||
        unsigned(valueIndex) >= unsigned(code->paramCount))
        return false;
    const ParamCode::Entry& target = code->entries()[targetIndex];
    const ParamCode::Entry& value = code->entries()[valueIndex];
    if (target.storeType == 0 || value.type == 0)
        return false;
    assignEntry(target, value);
    return true;
}

}  // namespace param_steps
