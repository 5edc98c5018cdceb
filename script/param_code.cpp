// Typed steps for the parameter trees of a statement, and the accessors, which run them.
#include "script/param_code.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "script/expression.h"
#include "script/expression_arithmetic.h"

using namespace script_arithmetic;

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

// The steps of every parameter of a statement in one block, entries first: the entry of a
// parameter names its root and its steps (none for a leaf, which needs no evaluation).
struct ParamCode {
    struct Entry {
        CParam* root;
        const Step* begin;
        const Step* end;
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

namespace {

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

// Deeper trees go to the tree walker; the parser's own bounds keep real ones far below this.
constexpr int kMaxDepth = 200;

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

constexpr int binaryType(int op, int left, int right) {
    if (op == kOpPower)
        return kFloat;
    if (op == kOpOr || op == kOpAnd || !isArithmeticOperator(op))
        return kInt;
    return left == kFloat || right == kFloat ? kFloat : kInt;
}

template <int Op, int L, int R>
void binaryCall(const Step& step) {
    binaryStep<Op, L, R>(step);
}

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
        putInt(node, readInt<T>(step.b) == 0);
    } else if constexpr (Op == kOpInt) {
        putInt(node, readInt<T>(step.b));
    } else if constexpr (Op == kOpFlt) {
        putFloat(node, readFloat<T>(step.b));
    } else if constexpr (Op == kOpBracket || Op == kOpNegate || Op == kOpAbs) {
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
        putFloat(node, floatFunction(Op, readFloat<T>(step.b)));
    }
}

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
    Evaluate(step.node);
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

// The code for the loop and the reciprocal of an int operator on two ints.
void chooseIntOperator(Step& step, int op, const CParam* right) {
    step.intOperator = op;
    if (!kReciprocals || (op != kOpDivide && op != kOpRemainder) || right->op != kOpNone ||
        right->kind != kParamInt)
        return;
    const int d = right->value.i;
    if (d == 0 || d == 1 || d == -1)
        return;  // 0 and -1 have their own rules; 1 has no 64-bit reciprocal
    const uint64_t divisor = d < 0 ? uint64_t(0u - uint32_t(d)) : uint64_t(d);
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
            return {kInt, &leaf->value.i};
        case kParamFloat:
            return {kFloat, &leaf->value.f};
        case kParamVariable:
            return variableOperand(leaf->value.var);
        default:
            return {};
    }
}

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
    if (depth > kMaxDepth)
        return -1;
    const int right = countOperators(node->right, depth + 1);
    const int left = node->op == kOpIndex ? 0 : countOperators(node->left, depth + 1);
    return right < 0 || left < 0 ? -1 : 1 + right + left;
}

// Appends the steps of the tree below node; a type 0 result means some node is not covered
// (a text, a missing operand, an unknown code), and the steps appended are to be dropped.
class Compiler {
public:
    explicit Compiler(Step* steps) : steps(steps) {}
    int count = 0;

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
        if (left.type == kInt && right.type == kInt && isIntOperator(node->op))
            chooseIntOperator(steps[count - 1], node->op, node->right);
        return result;
    }

private:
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
    for (const CParam* p = statement->firstParam; p != nullptr && listed < params; p = p->next) {
        const int operators = countOperators(p, 0);
        stepBound += operators < 1 ? 1 : size_t(operators);
        ++listed;
    }
    if (listed != params)
        return nullptr;
    const size_t bytes =
        sizeof(ParamCode) + sizeof(ParamCode::Entry) * size_t(params) + sizeof(Step) * stepBound;
    ParamCode* code = static_cast<ParamCode*>(malloc(bytes));
    if (code == nullptr)
        return nullptr;
    code->paramCount = params;
    Step* steps = reinterpret_cast<Step*>(code->entries() + params);
    Compiler compiler(steps);
    int index = 0;
    for (CParam* p = statement->firstParam; index < params; p = p->next, ++index) {
        const int first = compiler.count;
        Operand result;
        if (countOperators(p, 0) >= 0)
            result = compiler.node(p);
        if (result.type == 0 && p->op != kOpNone) {
            compiler.count = first;
            steps[compiler.count++] = Step{treeStep, p, nullptr, nullptr, 0, 0};
        }
        ParamCode::Entry& entry = code->entries()[index];
        entry = ParamCode::Entry{
            p, steps + first, steps + compiler.count, result.value, result.type, 0, nullptr};
        if (p->op == kOpNone && p->kind == kParamVariable) {
            const Operand place = variableOperand(p->value.var);
            entry.storeType = place.type;
            entry.store = const_cast<void*>(place.value);
        }
    }
    return code;
}

VANTOR_COLD ParamCode* compileAgain(CStatement* statement) {
    freeParamCode(statement->paramCode);
    statement->paramCode = compileStatement(statement);
    return statement->paramCode;
}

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

}  // namespace

void freeParamCode(ParamCode* code) {
    free(code);
}

bool paramRunsAsSteps(CStatement* statement, int index) {
    const ParamCode* code = statement != nullptr ? codeOf(statement) : nullptr;
    if (code == nullptr || index < 0 || index >= code->paramCount)
        return false;
    const ParamCode::Entry& entry = code->entries()[index];
    return entry.begin != entry.end && entry.begin->run != treeStep;
}

CParam* EvaluateParam(CStatement* statement, int index) {
    if (statement == nullptr)
        return nullptr;
    const ParamCode* code = codeOf(statement);
    if (code == nullptr || unsigned(index) >= unsigned(code->paramCount)) {
        CParam* param = GetParam(statement, index);
        Evaluate(param);
        return param;
    }
    const ParamCode::Entry& entry = code->entries()[index];
    run(entry);
    return entry.root;
}

bool assignNumberParam(CStatement* statement, int targetIndex, int valueIndex) {
    const ParamCode* code = statement != nullptr ? codeOf(statement) : nullptr;
    if (code == nullptr || unsigned(targetIndex) >= unsigned(code->paramCount) ||
        unsigned(valueIndex) >= unsigned(code->paramCount))
        return false;
    const ParamCode::Entry& target = code->entries()[targetIndex];
    const ParamCode::Entry& value = code->entries()[valueIndex];
    if (target.storeType == 0 || value.type == 0)
        return false;
    run(value);
    if (target.storeType == kInt)
        *static_cast<int*>(target.store) =
            value.type == kInt ? readInt<kInt>(value.value) : readInt<kFloat>(value.value);
    else
        *static_cast<double*>(target.store) =
            value.type == kInt ? readFloat<kInt>(value.value) : readFloat<kFloat>(value.value);
    return true;
}

int GetParamInt(CStatement* statement, int index) {
    CParam* param = EvaluateParam(statement, index);
    return param != nullptr ? param->AsInt() : 0;
}

double GetParamFloat(CStatement* statement, int index) {
    CParam* param = EvaluateParam(statement, index);
    return param != nullptr ? param->AsFloat() : 0.0;
}

const char* GetParamText(CStatement* statement, int index) {
    CParam* param = EvaluateParam(statement, index);
    return param != nullptr ? param->AsText() : "";
}
