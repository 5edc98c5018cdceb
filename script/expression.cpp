// Evaluation of expression trees (the tree walker) and GetParam; the accessors that read a
// parameter's value run its typed steps (script/param_code.cpp).
#include "script/expression.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/expression_arithmetic.h"
#include "script/owned_text.h"

namespace {

using namespace script_arithmetic;

// A text result; when its copy cannot be made the node reads as the empty text.
void setText(CParam* node, char* owned) {
    // copyText reports a failed copy with null; the node then holds a copy of the empty text.
    if (owned == nullptr)
        owned = copyText("");
    node->SetOwnedText(owned);
}

void setCopy(CParam* node, const char* text) {
    setText(node, copyText(text));
}

// The value of an int leaf or of an int variable (element 0 of an array); false for others.
VANTOR_HOT_INLINE bool readInt(const CParam* node, int& out) {
    // readInt lets Evaluate skip the typed accessors on the int-on-int path.
    if (node->kind == kParamInt) {
        out = node->value.i;
        return true;
    }
    if (node->kind != kParamVariable || node->value.var->type != kVarInt)
        return false;
    const CVariable* variable = node->value.var;
    // An array variable read without an index gives its first element.
    out = variable->isArray() ? variable->value.ints[0] : variable->value.i;
    return true;
}

void evaluateBinary(CParam* node, CParam* left, CParam* right) {
    const int op = node->op;
    // The choice rests on the operands' types after their evaluation. 1 + 2.5 takes float
    // arithmetic and gives 3.5. An int left with a text right takes int arithmetic, and the text
    // is read through AsInt.
    switch (chooseArithmetic(left->EffectiveType(), right->EffectiveType())) {
        case Arithmetic::kFloat: {
            double a = left->AsFloat(), b = right->AsFloat();
            if (isArithmeticOperator(op))
                return setFloat(node, floatArithmetic(op, a, b));
            // Comparing through orderOf makes a NaN operand compare false with every operator but
            // !=.
            return setInt(node, compareOrder(op, orderOf(a, b)));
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
                    // Text has no subtraction, multiplication, division or remainder; these give
                    // the empty text.
                    return setCopy(node, "");
                default: {
                    // strcmp's result is reduced to -1, 0 or 1 for compare, so "abc" < "abd" gives
                    // 1.
                    int order = strcmp(left->AsText(), right->AsText());
                    return setInt(node, compare(op, order < 0 ? -1 : (order > 0 ? 1 : 0)));
                }
            }
        }
        // A left operand with no value type leaves the node as it was.
        case Arithmetic::kNone:
            return;
    }
}

// The value of the operand with its own type, for brackets.
void passOn(CParam* node, CParam* operand) {
    // The operand's text is copied because it belongs to the operand node and is replaced at its
    // next evaluation.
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
    // Only a variable can be indexed; otherwise the node keeps whatever it held.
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
            // 0 gives 1 and any other value gives 0, after the operand is read as int.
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
        case kOpCos:
        case kOpTan:
        case kOpSqr:
        case kOpLog:
        case kOpExp:
            // Each function reads its operand as a float, so sin of the int 0 gives 0.0.
            return setFloat(node, floatFunction(node->op, operand->AsFloat()));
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
    // Unary operators, functions and brackets hold their operand in the right slot.
    if (!isBinaryOperator(node->op))
        return evaluateUnary(node, right);
    if (left == nullptr)
        return;
    switch (node->op) {
        case kOpPower:
            // ^ always computes in float, so 2 ^ 3 gives 8.0, not 8.
            return setFloat(node, pow(left->AsFloat(), right->AsFloat()));
        case kOpOr:
            // | and & read both sides through AsInt, whatever their types.
            return setInt(node, left->AsInt() | right->AsInt());
        case kOpAnd:
            return setInt(node, left->AsInt() & right->AsInt());
        default:
            return evaluateBinary(node, left, right);
    }
}

}  // namespace

int textToInt(const char* text) {
    // strtoll skips leading blanks, takes an optional sign and stops at the first non-digit,
    // giving 0 with no digits. "3000000000" is held at 2147483647.
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

double textToFloat(const char* text) {
    // strtod also reads exponents, so "1e3" gives 1000.0.
    return strtod(text, nullptr);
}

int floatToInt(double value) {
    if (std::isnan(value))
        return 0;
    // 2147483648.0 is INT_MAX + 1 and -2147483649.0 is INT_MIN - 1. Values strictly between them
    // truncate into range; -2147483648.5 gives INT_MIN.
    if (value >= 2147483648.0)
        return INT_MAX;
    if (value <= -2147483649.0)
        return INT_MIN;
    // Truncation goes toward zero: -2.7 gives -2.
    return int(value);
}

void Evaluate(CParam* node) {
    if (node == nullptr)
        return;
    const int op = node->op;
    // kOpNone marks a leaf (number, text or variable) whose value needs no computing.
    if (op == kOpNone)
        return;
    CParam* right = node->right;
    CParam* left = node->left;
    // Leaves need no evaluation; skipping the call keeps the hot loops of scripts short.
    if (right != nullptr && right->op != kOpNone)
        Evaluate(right);
    // The index (right) is evaluated, but the target (left) is not: evaluateIndex reads the
    // variable leaf directly.
    if (op == kOpIndex)
        return evaluateIndex(node, left, right);
    if (left != nullptr && left->op != kOpNone)
        Evaluate(left);
    // Two ints: the common case of loops and counters, kept on the shortest path.
    int a, b;
    // For i + 1 with i an int variable, both reads succeed and intOperation wraps the sum without
    // any type dispatch.
    if (isIntOperator(op) && left != nullptr && right != nullptr && readInt(left, a) &&
        readInt(right, b))
        return setInt(node, intOperation(op, a, b));
    evaluateOperator(node, left, right);
}

CParam* GetParam(CStatement* statement, int index) {
    if (statement == nullptr || index < 0)
        return nullptr;
    // A statement whose parameters are tabled is read in constant time. Otherwise the list is
    // walked from firstParam, so index 2 follows next twice.
    if (statement->paramTable != nullptr && index < statement->paramCount)
        return statement->paramTable[index];
    CParam* param = statement->firstParam;
    // An index past the end walks off the list and gives null.
    for (; param != nullptr && index > 0; --index) param = param->next;
    return param;
}
