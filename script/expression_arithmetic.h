// The arithmetic of the script language that both evaluators share: the tree walker in
// expression.cpp and the typed steps of param_code.cpp. One definition keeps their results equal.
#pragma once

#include <cmath>
#include <cstdlib>

#include "script/records.h"

#if defined(__GNUC__) || defined(__clang__)
#define VANTOR_HOT_INLINE inline __attribute__((always_inline))
#define VANTOR_COLD __attribute__((noinline))
#else
#define VANTOR_HOT_INLINE inline
#define VANTOR_COLD
#endif

namespace script_arithmetic {

// Int arithmetic wraps in 32 bits and never traps.
VANTOR_HOT_INLINE int wrapAdd(int a, int b) {
    return int(unsigned(a) + unsigned(b));
}
VANTOR_HOT_INLINE int wrapSubtract(int a, int b) {
    return int(unsigned(a) - unsigned(b));
}
VANTOR_HOT_INLINE int wrapMultiply(int a, int b) {
    return int(unsigned(a) * unsigned(b));
}
VANTOR_HOT_INLINE int wrapNegate(int a) {
    return int(0u - unsigned(a));
}
VANTOR_HOT_INLINE int safeDivide(int a, int b) {
    if (b == 0)
        return 0;
    if (b == -1)
        return wrapNegate(a);  // INT_MIN / -1 does not fit: it gives INT_MIN
    return a / b;
}
VANTOR_HOT_INLINE int safeRemainder(int a, int b) {
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

// The arithmetic that a binary operator uses, chosen by the types of its operands.
enum class Arithmetic { kFloat, kInt, kText, kNone };

inline Arithmetic chooseArithmetic(int leftType, int rightType) {
    bool rightIsValue =
        rightType == kParamInt || rightType == kParamFloat || rightType == kParamText;
    if (leftType == kParamFloat && rightIsValue)
        return Arithmetic::kFloat;
    if (leftType == kParamInt && rightType == kParamFloat)
        return Arithmetic::kFloat;
    if (leftType == kParamInt)
        return Arithmetic::kInt;
    if (leftType == kParamText)
        return Arithmetic::kText;
    return Arithmetic::kNone;
}

inline int compare(int op, int order) {
    switch (op) {
        case kOpEqual:
            return order == 0;
        case kOpNotEqual:
            return order != 0;
        case kOpLess:
            return order < 0;
        case kOpLessEqual:
            return order <= 0;
        case kOpGreater:
            return order > 0;
        default:  // kOpGreaterEqual
            return order >= 0;
    }
}

template <typename T>
inline int orderOf(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : (a == b ? 0 : 2));  // 2: unordered (NaN), equal to nothing
}

inline int compareOrder(int op, int order) {
    if (order == 2)
        return op == kOpNotEqual;
    return compare(op, order);
}

// The int operators on two ints: "|", "&", the comparisons and the arithmetic.
VANTOR_HOT_INLINE int intOperation(int op, int a, int b) {
    switch (op) {
        case kOpOr:
            return a | b;
        case kOpAnd:
            return a & b;
        case kOpAdd:
            return wrapAdd(a, b);
        case kOpSubtract:
            return wrapSubtract(a, b);
        case kOpMultiply:
            return wrapMultiply(a, b);
        case kOpDivide:
            return safeDivide(a, b);
        case kOpRemainder:
            return safeRemainder(a, b);
        default:
            return compare(op, orderOf(a, b));
    }
}

// Operators that compute on two ints as ints ("^" is always float), by name, so the list cannot
// fall out of step with OperatorCode.
constexpr bool isIntOperator(int op) {
    switch (op) {
        case kOpOr:
        case kOpAnd:
        case kOpEqual:
        case kOpNotEqual:
        case kOpLess:
        case kOpLessEqual:
        case kOpGreater:
        case kOpGreaterEqual:
        case kOpAdd:
        case kOpSubtract:
        case kOpMultiply:
        case kOpDivide:
        case kOpRemainder:
            return true;
        default:
            return false;
    }
}

// "+", "-", "*", "/" and "%" in float arithmetic; a zero divisor gives 0.0.
VANTOR_HOT_INLINE double floatArithmetic(int op, double a, double b) {
    switch (op) {
        case kOpAdd:
            return a + b;
        case kOpSubtract:
            return a - b;
        case kOpMultiply:
            return a * b;
        case kOpDivide:
            return b == 0.0 ? 0.0 : a / b;
        default:  // kOpRemainder
            return b == 0.0 ? 0.0 : fmod(a, b);
    }
}

inline bool isArithmeticOperator(int op) {
    return op >= kOpAdd && op <= kOpRemainder;
}

// The built-in functions of a float: sin, cos, tan, sqr, log and exp (sqr and log give 0.0
// outside their domain).
inline double floatFunction(int op, double v) {
    switch (op) {
        case kOpSin:
            return sin(v);
        case kOpCos:
            return cos(v);
        case kOpTan:
            return tan(v);
        case kOpSqr:
            return v < 0.0 ? 0.0 : sqrt(v);
        case kOpLog:
            return v > 0.0 ? log(v) : 0.0;
        default:  // kOpExp
            return exp(v);
    }
}

// An operator node's result; a text it held before is freed.
VANTOR_HOT_INLINE void setInt(CParam* node, int v) {
    if (node->kind == kParamText)
        free(node->value.s);
    node->kind = kParamInt;
    node->value.i = v;
}

VANTOR_HOT_INLINE void setFloat(CParam* node, double v) {
    if (node->kind == kParamText)
        free(node->value.s);
    node->kind = kParamFloat;
    node->value.f = v;
}

}  // namespace script_arithmetic
