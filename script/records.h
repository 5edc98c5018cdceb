// The records of a parsed script: statements, the expression-tree nodes of their parameters and
// the script variables. The parser builds them once; the interpreter and the renderers read them
// for the whole run. They are plain records with public fields: nothing is freed during a run.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds of an expression-tree node. Evaluating an operator node rewrites its kind to the kind
// of its result (int, float or text) while its operator code stays.
enum ParamKind : int {
    kParamOperator = 0,
    kParamInt = 1,
    kParamFloat = 2,
    kParamText = 3,
    kParamVariable = 4,
};

// Operator codes of expression-tree nodes; 0 is a leaf.
enum OperatorCode : int {
    kOpNone = 0,
    kOpBracket = 1,
    kOpIndex = 2,
    kOpOr = 3,
    kOpAnd = 4,
    kOpEqual = 5,
    kOpNotEqual = 6,
    kOpLess = 7,
    kOpLessEqual = 8,
    kOpGreater = 9,
    kOpGreaterEqual = 10,
    kOpNot = 11,
    kOpNegate = 12,
    kOpPower = 13,
    kOpSin = 14,
    kOpCos = 15,
    kOpTan = 16,
    kOpSqr = 17,
    kOpLog = 18,
    kOpExp = 19,
    kOpAbs = 20,
    kOpInt = 21,
    kOpFlt = 22,
    kOpStr = 23,
    kOpAdd = 24,
    kOpSubtract = 25,
    kOpMultiply = 26,
    kOpDivide = 27,
    kOpRemainder = 28,
};

// Binary operators: "|", "&", the comparisons, "^" and the arithmetic operators.
inline bool isBinaryOperator(int op) {
    return (op >= kOpOr && op <= kOpGreaterEqual) || op == kOpPower || op >= kOpAdd;
}

// Types of script variables; they coincide with the node kinds of their values.
enum VariableType : int {
    kVarInt = 1,
    kVarFloat = 2,
    kVarText = 3,
};

// A script variable: a scalar (count 0) or an array of count elements.
class CVariable {
public:
    int type;
    char* name;
    int count;
    union {
        int i;
        double f;
        char* s;
        int* ints;
        double* floats;
        char** texts;
    } value;

    // count below 1 makes a scalar; a larger count an array of that many zero elements. A
    // variable whose array cannot be allocated becomes a scalar.
    CVariable(int type, const char* name, int count);
    ~CVariable();
    CVariable(const CVariable&) = delete;
    CVariable& operator=(const CVariable&) = delete;

    bool isArray() const { return count > 0; }

    // Store into element index when the variable has the setter's type; for a scalar only index
    // 0 is accepted, for an array 0 <= index < count. Anything else changes nothing.
    void SetInt(int v, int index);
    void SetFloat(double v, int index);
    // Stores a copy of text (which may be the element's own text).
    void SetText(const char* text, int index);

    // Element index of a variable of the getter's type; an index outside the variable, or a
    // variable of another type, reads 0, 0.0 or the empty text. A scalar ignores the index.
    int GetInt(int index) const;
    double GetFloat(int index) const;
    const char* GetText(int index) const;  // never null
};

// One node of an expression tree. A large script has millions of them, so each is no larger
// than it needs be: kind and operator code take a byte each.
class CParam {
public:
    std::uint8_t kind;  // a ParamKind
    std::uint8_t op;    // an OperatorCode
    // Set on a leaf that the parser shares among the trees it reads (a literal, constant or
    // variable reference below an operator): the parser owns it, and destroying a tree that
    // points to it leaves it alone. Leaves are never changed by evaluation, so no reader can
    // tell a shared leaf from a copy of its own.
    std::uint8_t sharedLeaf;
    // Set when the node lies in a parse arena (script/parse_arena.h): destroying it then leaves
    // its block to the arena, which frees all its blocks at once.
    std::uint8_t arenaBlock;
    union {
        int i;
        double f;
        char* s;
        CVariable* var;
    } value;
    // Where a number read as text is formatted; allocated on first use and kept. The block's
    // size is kept in front of the text, so that the few nodes read as text pay for it.
    char* textBuffer;
    CParam* next;
    CParam* left;
    CParam* right;

    explicit CParam(OperatorCode code);  // an operator node
    explicit CParam(int v);
    explicit CParam(double v);
    explicit CParam(const char* text);  // stores a copy of text
    explicit CParam(CVariable* variable);
    // Frees its text and both children (not next), except a shared leaf.
    ~CParam();
    CParam(const CParam&) = delete;
    CParam& operator=(const CParam&) = delete;
    // Nodes made while a script is parsed come from the parser's arena (script/parse_arena.h).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    // The node's current value (an evaluated operator node reads as its result).
    int AsInt() { return kind == kParamInt ? value.i : ConvertToInt(); }
    double AsFloat();
    // Owned by the node; valid until the node is evaluated or read as text again. Never null.
    const char* AsText();

    // AsInt of every kind but an int.
    int ConvertToInt();

    // The type that evaluation sees: the kind, or the variable's type for a variable reference.
    int EffectiveType() const { return kind == kParamVariable ? value.var->type : kind; }
    // Replaces the node's value by a text it takes ownership of (a heap block from malloc).
    void SetOwnedText(char* text);
};

// An index node (variable[index]): the variable reference on the left, the index on the right.
CParam* newIndexNode(CParam* variable, CParam* index);

struct ParamCode;

// One statement: a command with its parameter trees and, for block commands, its body.
class CStatement {
public:
    int id;
    int paramCount;
    int line;
    // As CParam::arenaBlock.
    std::uint8_t arenaBlock;
    CParam* firstParam;
    CStatement* next;
    CStatement* body;
    // The parameters by index once there are three or more (null before), so that reading a
    // late parameter does not walk the list each time a loop runs; filled by AppendParam. The
    // table's number of slots is kept in front of it.
    CParam** paramTable;
    // The parameter trees compiled for evaluation, made by the first read of a parameter
    // (script/param_code.h); null before. Owned by the statement.
    ParamCode* paramCode;

    explicit CStatement(int commandId);
    // Destroys the parameter trees, not the body nor the successor.
    ~CStatement();

    // Appends node behind the last parameter and counts it.
    void AppendParam(CParam* node);
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;
};

// Destroys a record as its owner does: one that lies in a parse arena is destroyed in place (its
// block stays with the arena), any other is deleted. A shared leaf is left alone. Null is ignored.
void destroyRecord(CParam* node);
void destroyRecord(CStatement* statement);
