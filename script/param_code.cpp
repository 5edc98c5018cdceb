// Typed steps for the parameter trees of a statement, and the accessors, which run them.
#include "script/param_code.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "script/expression.h"
#include "script/expression_arithmetic.h"

#include "script/param_code_steps.h"

using namespace script_arithmetic;
using namespace param_steps;

namespace {

// Deeper trees go to the tree walker; the parser's own bounds keep real ones far below this.
constexpr int kMaxDepth = 200;

// Result type of a binary step. "^" gives a float; "|", "&" and any code that isArithmeticOperator
// rejects give an int; the remaining arithmetic gives a float when either operand is one.
constexpr int binaryType(int op, int left, int right) {
    if (op == kOpPower)
        return kFloat;
    if (op == kOpOr || op == kOpAnd || !isArithmeticOperator(op))
        return kInt;
    return left == kFloat || right == kFloat ? kFloat : kInt;
}

// A plain function of the StepRun signature, so each operator and type combination of the inline
// binaryStep has an address that a Step can hold.
template <int Op, int L, int R>
void binaryCall(const Step& step) {
    binaryStep<Op, L, R>(step);
}

// Picks one of four instantiations by operand types, so the type tests happen once, when the
// statement is compiled, not at every run.
template <int Op>
StepRun binaryFor(int left, int right) {
    if (left == kInt)
        return right == kInt ? binaryCall<Op, kInt, kInt> : binaryCall<Op, kInt, kFloat>;
    return right == kInt ? binaryCall<Op, kFloat, kInt> : binaryCall<Op, kFloat, kFloat>;
}

StepRun binaryRun(int op, int left, int right) {
    switch (op) {
        // clang-format off
        case kOpOr: return binaryFor<kOpOr>(left, right);
        case kOpAnd: return binaryFor<kOpAnd>(left, right);
        case kOpEqual: return binaryFor<kOpEqual>(left, right);
        case kOpNotEqual: return binaryFor<kOpNotEqual>(left, right);
        case kOpLess: return binaryFor<kOpLess>(left, right);
        case kOpLessEqual: return binaryFor<kOpLessEqual>(left, right);
        case kOpGreater: return binaryFor<kOpGreater>(left, right);
        case kOpGreaterEqual: return binaryFor<kOpGreaterEqual>(left, right);
        case kOpPower: return binaryFor<kOpPower>(left, right);
        case kOpAdd: return binaryFor<kOpAdd>(left, right);
        case kOpSubtract: return binaryFor<kOpSubtract>(left, right);
        case kOpMultiply: return binaryFor<kOpMultiply>(left, right);
        case kOpDivide: return binaryFor<kOpDivide>(left, right);
        case kOpRemainder: return binaryFor<kOpRemainder>(left, right);
        // clang-format on
        default:
            return nullptr;
    }
}

// A one-operand operator (bracket, "!", negation, a numeric built-in function) on an operand of
// type T.
template <int Op, int T>
void unaryStep(const Step& step) {
    CParam* node = step.node;
    if constexpr (Op == kOpNot) {
        // A float operand is read as CParam::AsInt reads it before the test against zero.
        putInt(node, readInt<T>(step.b) == 0);
    } else if constexpr (Op == kOpInt) {
        putInt(node, readInt<T>(step.b));
    } else if constexpr (Op == kOpFlt) {
        putFloat(node, readFloat<T>(step.b));
    } else if constexpr (Op == kOpBracket || Op == kOpNegate || Op == kOpAbs) {
        // Bracket, negation and abs keep the operand's type; abs of a negative int is its
        // wrapNegate, as negation gives.
        if constexpr (T == kInt) {
            const int v = readInt<T>(step.b);
            if constexpr (Op == kOpBracket)
                putInt(node, v);
            else if constexpr (Op == kOpNegate)
                putInt(node, wrapNegate(v));
            else
                putInt(node, v < 0 ? wrapNegate(v) : v);
        } else {
            const double v = readFloat<T>(step.b);
            putFloat(node, Op == kOpBracket ? v : (Op == kOpNegate ? -v : fabs(v)));
        }
    } else {
        // The remaining codes that unaryRun maps (sin, cos, tan, sqr, log, exp) compute in double
        // through floatFunction.
        putFloat(node, floatFunction(Op, readFloat<T>(step.b)));
    }
}

// Mirrors the branches of unaryStep: not and int give an int, bracket, negate and abs keep the
// operand's type, and flt and the functions give a float.
constexpr int unaryType(int op, int operand) {
    if (op == kOpNot || op == kOpInt)
        return kInt;
    if (op == kOpBracket || op == kOpNegate || op == kOpAbs)
        return operand;
    return kFloat;
}

template <int Op>
StepRun unaryFor(int operand) {
    return operand == kInt ? unaryStep<Op, kInt> : unaryStep<Op, kFloat>;
}

// Null for "str" (a text) and for codes that are no one-operand operator.
StepRun unaryRun(int op, int operand) {
    switch (op) {
        // clang-format off
        case kOpBracket: return unaryFor<kOpBracket>(operand);
        case kOpNot: return unaryFor<kOpNot>(operand);
        case kOpNegate: return unaryFor<kOpNegate>(operand);
        case kOpSin: return unaryFor<kOpSin>(operand);
        case kOpCos: return unaryFor<kOpCos>(operand);
        case kOpTan: return unaryFor<kOpTan>(operand);
        case kOpSqr: return unaryFor<kOpSqr>(operand);
        case kOpLog: return unaryFor<kOpLog>(operand);
        case kOpExp: return unaryFor<kOpExp>(operand);
        case kOpAbs: return unaryFor<kOpAbs>(operand);
        case kOpInt: return unaryFor<kOpInt>(operand);
        case kOpFlt: return unaryFor<kOpFlt>(operand);
        // clang-format on
        default:
            return nullptr;
    }
}

// variable[index] of an int or float variable, the index of type IndexType.
template <int VariableType, int IndexType>
void indexStep(const Step& step) {
    // Here a holds the CVariable itself rather than a value, and b holds the index operand, read
    // as an int even when it is a float.
    const CVariable* variable = static_cast<const CVariable*>(step.a);
    const int element = readInt<IndexType>(step.b);
    if constexpr (VariableType == kVarInt)
        putInt(step.node, variable->GetInt(element));
    else
        putFloat(step.node, variable->GetFloat(element));
}

StepRun indexRun(int variableType, int indexType) {
    if (variableType == kVarInt)
        return indexType == kInt ? indexStep<kVarInt, kInt> : indexStep<kVarInt, kFloat>;
    return indexType == kInt ? indexStep<kVarFloat, kInt> : indexStep<kVarFloat, kFloat>;
}

// A whole parameter that the steps do not cover.
void treeStep(const Step& step) {
    // Even an uncovered tree takes one step in its entry, so the runner needs no separate path for
    // it.
    Evaluate(step.node);
}

// The code for the loop and the reciprocal of an int operator on two ints.
void chooseIntOperator(Step& step, int op, const CParam* right) {
    // Without a reciprocal, run executes op inline. Only a divisor that is a bare int literal, on
    // a platform with 128-bit products, gets the literal codes.
    step.intOperator = op;
    if (!kReciprocals || (op != kOpDivide && op != kOpRemainder) || right->op != kOpNone ||
        right->kind != kParamInt)
        return;
    const int d = right->value.i;
    if (d == 0 || d == 1 || d == -1)
        return;  // 0 and -1 have their own rules; 1 has no 64-bit reciprocal
    // Takes the magnitude in unsigned arithmetic so the most negative int works: d = -7 gives 7,
    // and -2147483648 gives 2147483648.
    const uint64_t divisor = d < 0 ? uint64_t(0u - uint32_t(d)) : uint64_t(d);
    // UINT64_MAX / d + 1 equals ceil(2^64 / d) without forming 2^64, which does not fit. For d = 3
    // it is 6148914691236517206.
    step.reciprocal = UINT64_MAX / divisor + 1;
    step.intOperator = op == kOpDivide ? kDivideByLiteral : kRemainderByLiteral;
}

// Where a compiled node's value lies and its type; type 0 when the tree needs the tree walker.
struct Operand {
    int type = 0;
    const void* value = nullptr;
};

// A variable read as a value is its element 0.
Operand variableOperand(const CVariable* variable) {
    // An array's element 0 is the start of its ints or floats, and a scalar's value lies in place.
    // Any other variable type gives type 0, sending the tree to the walker.
    switch (variable->type) {
        case kVarInt:
            return {kInt, variable->isArray() ? variable->value.ints : &variable->value.i};
        case kVarFloat:
            return {kFloat, variable->isArray() ? variable->value.floats : &variable->value.f};
        default:
            return {};
    }
}

Operand leafOperand(const CParam* leaf) {
    switch (leaf->kind) {
        case kParamInt:
            // Steps point straight at a literal's own value field, which the header holds never
            // changes.
            return {kInt, &leaf->value.i};
        case kParamFloat:
            return {kFloat, &leaf->value.f};
        case kParamVariable:
            return variableOperand(leaf->value.var);
        default:
            return {};
    }
}

// An operator node's step writes its result into the node, so the parent's step reads it from
// there.
Operand resultOf(const CParam* node, int type) {
    if (type == kInt)
        return {kInt, &node->value.i};
    return {kFloat, &node->value.f};
}

// Operator nodes below node (index nodes' variable references are leaves), or -1 when the tree
// is deeper than the steps go.
int countOperators(const CParam* node, int depth) {
    if (node == nullptr || node->op == kOpNone)
        return 0;
    // Returning -1 past kMaxDepth also bounds this recursion; compileStatement then leaves the
    // tree to the walker.
    if (depth > kMaxDepth)
        return -1;
    const int right = countOperators(node->right, depth + 1);
    // An index node's left child is its variable, which the index step itself reads, so it adds no
    // step.
    const int left = node->op == kOpIndex ? 0 : countOperators(node->left, depth + 1);
    // For example, (a + 1) * b counts 2: the multiply and the add.
    return right < 0 || left < 0 ? -1 : 1 + right + left;
}

// Appends the steps of the tree below node; a type 0 result means some node is not covered
// (a text, a missing operand, an unknown code), and the steps appended are to be dropped.
class Compiler {
public:
    explicit Compiler(Step* steps) : steps(steps) {}
    // Steps appended so far. compileStatement sets it back to drop a failed parameter's steps.
    int count = 0;

    // Works children first, right before left as the walker does, so every child's step writes its
    // value before the parent's step reads it.
    Operand node(CParam* node) {
        if (node->op == kOpNone)
            return leafOperand(node);
        if (node->right == nullptr)
            return {};  // the tree walker leaves such a node as it is
        if (node->op == kOpIndex)
            return index(node);
        const Operand right = this->node(node->right);
        if (right.type == 0)
            return {};
        // A one-operand operator reads only right; left is not looked at.
        if (!isBinaryOperator(node->op)) {
            StepRun run = unaryRun(node->op, right.type);
            if (run == nullptr)
                return {};
            return append(run, node, nullptr, right, unaryType(node->op, right.type));
        }
        if (node->left == nullptr)
            return {};
        const Operand left = this->node(node->left);
        if (left.type == 0)
            return {};
        const Operand result = append(binaryRun(node->op, left.type, right.type), node, left.value,
                                      right, binaryType(node->op, left.type, right.type));
        // The last step appended is this node's, so an int operator on two ints is marked there to
        // run inline.
        if (left.type == kInt && right.type == kInt && isIntOperator(node->op))
            chooseIntOperator(steps[count - 1], node->op, node->right);
        return result;
    }

private:
    // Only a bare int or float variable leaf can be indexed by steps; any other target gives type
    // 0.
    Operand index(CParam* node) {
        const CParam* target = node->left;
        if (target == nullptr || target->op != kOpNone || target->kind != kParamVariable)
            return {};
        const CVariable* variable = target->value.var;
        if (variable->type != kVarInt && variable->type != kVarFloat)
            return {};
        const Operand element = this->node(node->right);
        if (element.type == 0)
            return {};
        return append(indexRun(variable->type, element.type), node, variable, element,
                      variable->type);
    }

    // Room is ensured by the bound compileStatement computed beforehand, one step per operator
    // node. Returns where this node's result will lie once its step runs.
    Operand append(StepRun run, CParam* node, const void* a, const Operand& b, int type) {
        steps[count++] = Step{run, node, a, b.value, 0, 0};
        return resultOf(node, type);
    }

    Step* steps;
};

// Compiles every parameter of the statement into one block; null when the parameter list and
// its count disagree or there is no memory (the accessors then walk the trees).
ParamCode* compileStatement(const CStatement* statement) {
    const int params = statement->paramCount;
    int listed = 0;
    size_t stepBound = 0;
    // The first pass sizes the block. A leaf, or a tree too deep to compile, reserves one step for
    // a possible treeStep, and the pass also counts how many parameters the list really holds, up
    // to paramCount.
    for (const CParam* p = statement->firstParam; p != nullptr && listed < params; p = p->next) {
        const int operators = countOperators(p, 0);
        // For example, parameters x, a + b and a tree past kMaxDepth reserve 1 + 1 + 1 = 3 steps.
        stepBound += operators < 1 ? 1 : size_t(operators);
        ++listed;
    }
    if (listed != params)
        return nullptr;
    // One malloc holds the header, paramCount entries and then the steps. The static_assert in the
    // header keeps the entries aligned right after it.
    const size_t bytes =
        sizeof(ParamCode) + sizeof(ParamCode::Entry) * size_t(params) + sizeof(Step) * stepBound;
    ParamCode* code = static_cast<ParamCode*>(malloc(bytes));
    if (code == nullptr)
        return nullptr;
    code->paramCount = params;
    Step* steps = reinterpret_cast<Step*>(code->entries() + params);
    Compiler compiler(steps);
    int index = 0;
    // The second pass places each parameter's steps right after the previous one's, so an entry's
    // begin and end span only its own steps.
    for (CParam* p = statement->firstParam; index < params; p = p->next, ++index) {
        const int first = compiler.count;
        Operand result;
        // A tree too deep is not compiled at all and keeps result type 0.
        if (countOperators(p, 0) >= 0)
            result = compiler.node(p);
        // A failed operator tree drops its partial steps for one treeStep, which fits in the step
        // reserved for it. A leaf of no number type keeps no steps and type 0.
        if (result.type == 0 && p->op != kOpNone) {
            compiler.count = first;
            steps[compiler.count++] = Step{treeStep, p, nullptr, nullptr, 0, 0};
        }
        ParamCode::Entry& entry = code->entries()[index];
        entry = ParamCode::Entry{
            p, steps + first, steps + compiler.count, result.value, result.type, 0, nullptr};
        // A bare int or float variable also records its element-0 storage for assignNumberParam.
        // The const is cast off because variableOperand serves reads too.
        if (p->op == kOpNone && p->kind == kParamVariable) {
            const Operand place = variableOperand(p->value.var);
            entry.storeType = place.type;
            entry.store = const_cast<void*>(place.value);
        }
    }
    return code;
}

}  // namespace

VANTOR_COLD ParamCode* param_steps::compileAgain(CStatement* statement) {
    // A null result leaves paramCode null, so codeOf tries again on the next read.
    freeParamCode(statement->paramCode);
    statement->paramCode = compileStatement(statement);
    return statement->paramCode;
}

void freeParamCode(ParamCode* code) {
    // Entries and steps share the one block from compileStatement, so a single free releases them
    // all.
    free(code);
}

bool paramRunsAsSteps(CStatement* statement, int index) {
    // codeOf compiles the statement first when needed, including after parameters were appended.
    const ParamCode* code = statement != nullptr ? codeOf(statement) : nullptr;
    if (code == nullptr || index < 0 || index >= code->paramCount)
        return false;
    const ParamCode::Entry& entry = code->entries()[index];
    // A leaf has begin == end, and a fallback is a single treeStep at begin.
    return entry.begin != entry.end && entry.begin->run != treeStep;
}

CParam* EvaluateParam(CStatement* statement, int index) {
    if (statement == nullptr)
        return nullptr;
    const ParamCode* code = codeOf(statement);
    // The unsigned cast folds negative indexes into the range test. Without code, or with such an
    // index, the parameter is looked up and walked as a tree.
    if (code == nullptr || unsigned(index) >= unsigned(code->paramCount)) {
        CParam* param = GetParam(statement, index);
        Evaluate(param);
        return param;
    }
    const ParamCode::Entry& entry = code->entries()[index];
    run(entry);
    // The root holds the result: the last step wrote it, or, for a leaf, it already held its
    // value.
    return entry.root;
}

bool assignNumberParam(CStatement* statement, int targetIndex, int valueIndex) {
    return assignNumberParamInline(statement, targetIndex, valueIndex);
}

int GetParamInt(CStatement* statement, int index) {
    CParam* param = EvaluateParam(statement, index);
    // AsInt converts whatever type the root holds; a null result gives 0.
    return param != nullptr ? param->AsInt() : 0;
}

double GetParamFloat(CStatement* statement, int index) {
    CParam* param = EvaluateParam(statement, index);
    return param != nullptr ? param->AsFloat() : 0.0;
}

const char* GetParamText(CStatement* statement, int index) {
    CParam* param = EvaluateParam(statement, index);
    // An empty text when EvaluateParam gives null.
    return param != nullptr ? param->AsText() : "";
}
