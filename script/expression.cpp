// Evaluation of expression trees, reading a node's value, and the parameter accessors.
#include "script/expression.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/owned_text.h"

#if defined(__GNUC__) || defined(__clang__)
#define VANTOR_HOT_INLINE inline __attribute__((always_inline))
#define VANTOR_COLD __attribute__((noinline))
#else
#define VANTOR_HOT_INLINE inline
#define VANTOR_COLD
#endif

namespace {

// The smallest text buffer a node gets; "%d" and the usual "%f" texts fit in it.

VANTOR_HOT_INLINE void setInt(CParam* node, int v) {
    if (node->kind == kParamText)
        free(node->value.s);
    node->kind = kParamInt;
    node->value.i = v;
}

void setFloat(CParam* node, double v) {
    if (node->kind == kParamText)
        free(node->value.s);
    node->kind = kParamFloat;
    node->value.f = v;
}

// A text result; when its copy cannot be made the node reads as the empty text.
void setText(CParam* node, char* owned) {
    if (owned == nullptr)
        owned = copyText("");
    node->SetOwnedText(owned);
}

void setCopy(CParam* node, const char* text) {
    setText(node, copyText(text));
}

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

Arithmetic chooseArithmetic(int leftType, int rightType) {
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

int compare(int op, int order) {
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
int orderOf(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : (a == b ? 0 : 2));  // 2: unordered (NaN), equal to nothing
}

int compareOrder(int op, int order) {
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

// The value of an int leaf or of an int variable (element 0 of an array); false for others.
VANTOR_HOT_INLINE bool readInt(const CParam* node, int& out) {
    if (node->kind == kParamInt) {
        out = node->value.i;
        return true;
    }
    if (node->kind != kParamVariable || node->value.var->type != kVarInt)
        return false;
    const CVariable* variable = node->value.var;
    out = variable->isArray() ? variable->value.ints[0] : variable->value.i;
    return true;
}

void evaluateBinary(CParam* node, CParam* left, CParam* right) {
    const int op = node->op;
    switch (chooseArithmetic(left->EffectiveType(), right->EffectiveType())) {
        case Arithmetic::kFloat: {
            double a = left->AsFloat(), b = right->AsFloat();
            switch (op) {
                case kOpAdd:
                    return setFloat(node, a + b);
                case kOpSubtract:
                    return setFloat(node, a - b);
                case kOpMultiply:
                    return setFloat(node, a * b);
                case kOpDivide:
                    return setFloat(node, b == 0.0 ? 0.0 : a / b);
                case kOpRemainder:
                    return setFloat(node, b == 0.0 ? 0.0 : fmod(a, b));
                default:
                    return setInt(node, compareOrder(op, orderOf(a, b)));
            }
        }
        case Arithmetic::kInt:
            return setInt(node, intOperation(op, left->AsInt(), right->AsInt()));
        case Arithmetic::kText: {
            switch (op) {
                case kOpAdd:
                    return setText(node, joinTexts(left->AsText(), right->AsText()));
                case kOpSubtract:
                case kOpMultiply:
                case kOpDivide:
                case kOpRemainder:
                    return setCopy(node, "");
                default: {
                    int order = strcmp(left->AsText(), right->AsText());
                    return setInt(node, compare(op, order < 0 ? -1 : (order > 0 ? 1 : 0)));
                }
            }
        }
        case Arithmetic::kNone:
            return;
    }
}

// The value of the operand with its own type, for brackets.
void passOn(CParam* node, CParam* operand) {
    switch (operand->EffectiveType()) {
        case kParamInt:
            return setInt(node, operand->AsInt());
        case kParamFloat:
            return setFloat(node, operand->AsFloat());
        case kParamText:
            return setCopy(node, operand->AsText());
        default:
            return;
    }
}

VANTOR_COLD void evaluateIndex(CParam* node, CParam* target, CParam* index) {
    if (target == nullptr || target->kind != kParamVariable)
        return;
    const CVariable* variable = target->value.var;
    int element = index != nullptr ? index->AsInt() : 0;
    switch (variable->type) {
        case kVarInt:
            return setInt(node, variable->GetInt(element));
        case kVarFloat:
            return setFloat(node, variable->GetFloat(element));
        case kVarText:
            return setCopy(node, variable->GetText(element));
    }
}

VANTOR_COLD void evaluateUnary(CParam* node, CParam* operand) {
    const int type = operand->EffectiveType();
    switch (node->op) {
        case kOpNot:
            return setInt(node, operand->AsInt() == 0);
        case kOpNegate:
            if (type == kParamInt)
                return setInt(node, wrapNegate(operand->AsInt()));
            if (type == kParamFloat)
                return setFloat(node, -operand->AsFloat());
            if (type == kParamText)
                return setCopy(node, "");
            return;
        case kOpSin:
            return setFloat(node, sin(operand->AsFloat()));
        case kOpCos:
            return setFloat(node, cos(operand->AsFloat()));
        case kOpTan:
            return setFloat(node, tan(operand->AsFloat()));
        case kOpSqr: {
            double v = operand->AsFloat();
            return setFloat(node, v < 0.0 ? 0.0 : sqrt(v));
        }
        case kOpLog: {
            double v = operand->AsFloat();
            return setFloat(node, v > 0.0 ? log(v) : 0.0);
        }
        case kOpExp:
            return setFloat(node, exp(operand->AsFloat()));
        case kOpAbs:
            if (type == kParamInt) {
                int v = operand->AsInt();
                return setInt(node, v < 0 ? wrapNegate(v) : v);
            }
            if (type == kParamFloat)
                return setFloat(node, fabs(operand->AsFloat()));
            if (type == kParamText)
                return setCopy(node, operand->AsText());
            return;
        case kOpInt:
            return setInt(node, operand->AsInt());
        case kOpFlt:
            return setFloat(node, operand->AsFloat());
        case kOpStr:
            return setCopy(node, operand->AsText());
        case kOpBracket:
            return passOn(node, operand);
        default:
            return;
    }
}

// Every operator node but an index node and the int-on-int case, with its children evaluated.
VANTOR_COLD void evaluateOperator(CParam* node, CParam* left, CParam* right) {
    if (right == nullptr)
        return;  // the parser never builds such a node; leave it unchanged
    if (!isBinaryOperator(node->op))
        return evaluateUnary(node, right);
    if (left == nullptr)
        return;
    switch (node->op) {
        case kOpPower:
            return setFloat(node, pow(left->AsFloat(), right->AsFloat()));
        case kOpOr:
            return setInt(node, left->AsInt() | right->AsInt());
        case kOpAnd:
            return setInt(node, left->AsInt() & right->AsInt());
        default:
            return evaluateBinary(node, left, right);
    }
}

}  // namespace

int textToInt(const char* text) {
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

double textToFloat(const char* text) {
    return strtod(text, nullptr);
}

int floatToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT_MAX;
    if (value <= -2147483649.0)
        return INT_MIN;
    return int(value);
}

void Evaluate(CParam* node) {
    if (node == nullptr)
        return;
    const int op = node->op;
    if (op == kOpNone)
        return;
    CParam* right = node->right;
    CParam* left = node->left;
    // Leaves need no evaluation; skipping the call keeps the hot loops of scripts short.
    if (right != nullptr && right->op != kOpNone)
        Evaluate(right);
    if (op == kOpIndex)
        return evaluateIndex(node, left, right);
    if (left != nullptr && left->op != kOpNone)
        Evaluate(left);
    // Two ints: the common case of loops and counters, kept on the shortest path.
    int a, b;
    if (isIntOperator(op) && left != nullptr && right != nullptr && readInt(left, a) &&
        readInt(right, b))
        return setInt(node, intOperation(op, a, b));
    evaluateOperator(node, left, right);
}

CParam* GetParam(CStatement* statement, int index) {
    if (statement == nullptr || index < 0)
        return nullptr;
    if (statement->paramTable != nullptr && index < statement->paramCount)
        return statement->paramTable[index];
    CParam* param = statement->firstParam;
    for (; param != nullptr && index > 0; --index) param = param->next;
    return param;
}

int GetParamInt(CStatement* statement, int index) {
    CParam* param = GetParam(statement, index);
    if (param == nullptr)
        return 0;
    Evaluate(param);
    return param->AsInt();
}

double GetParamFloat(CStatement* statement, int index) {
    CParam* param = GetParam(statement, index);
    if (param == nullptr)
        return 0.0;
    Evaluate(param);
    return param->AsFloat();
}

const char* GetParamText(CStatement* statement, int index) {
    CParam* param = GetParam(statement, index);
    if (param == nullptr)
        return "";
    Evaluate(param);
    return param->AsText();
}
