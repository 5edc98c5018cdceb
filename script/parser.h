// The parser of the script language. There is no token stream: the statement parser and the
// expression parser read the script text directly through the scanning functions below, which
// all work on a position (a pointer into the NUL-terminated text) that they move forward.
//
// Every function returns 0 for success and 1 for failure unless said otherwise; every failure is
// logged once as "line <file>:<line>, <function>: <message>" by the function that found it, and
// the callers up the chain add their own line. The parser owns every statement, tree and
// variable it creates; none of them is freed during the run.
#pragma once

#include "foundation/grow_array.h"
#include "script/commands.h"
#include "script/parse_arena.h"
#include "script/records.h"

class CParser {
public:
    CStatement* firstStatement;
    int variableCount;
    GrowArray<CVariable*> variables;
    int line;
    char fileName[256];

    // Empty statement list, line 1, no file name, then the predefined variables.
    CParser();
    // Frees every statement, tree and variable. The runner never calls it (the parse lives as
    // long as the process); tests and tools do.
    ~CParser();
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    // Appends a variable; a count below 2 makes a scalar. 0, or 1 when it cannot be stored.
    int addvar(int type, const char* name, int count);
    // Index of the first variable called name (any case), or -1.
    int findvar(const char* name) const;
    // The first variable called name, or null.
    CVariable* variable(const char* name) const;

    // ---- Lexer ----
    void skipwhite(const char*& pos);
    // An identifier of at most maximum characters into buffer (which holds maximum + 1).
    // At the end of the text: an empty identifier, success.
    int getid(char* buffer, int maximum, const char*& pos);
    int getint(int& out, const char*& pos);
    // The position stands on the opening double quote.
    int getstring(char* buffer, int size, const char*& pos);
    int getanyid(CParam*& out, const char*& pos);
    int getany(CParam*& out, const char*& pos);
    // Skips blanks, then consumes the next character when it is one of set.
    int expectchar(const char*& pos, const char* set);

    // ---- Expressions ----
    // Reads an expression up to (not including) a character of terminators that stands where
    // an operator or an operand could start.
    int getexp(CParam*& out, const char*& pos, const char* terminators);
    // 0 found, 1 error, -1 no operator here (position unchanged).
    int getop(int& code, const char*& pos);
    int getparen(CParam*& out, const char*& pos);
    // Adds node to the tree being built (a null tree is empty). On failure the node is
    // destroyed and the tree is left as it was.
    int addtotree(CParam*& tree, CParam* node);
    int addtotree_binary(CParam*& tree, CParam* node);
    int addtotree_operand(CParam*& tree, CParam* node);

    // ---- Statements ----
    int parse(CStatement*& out, const char*& pos, int depth);
    int getparams(CStatement* statement, const char*& pos, int depth);
    int decvar(int commandId, const char*& pos);
    int getlval(CParam*& out, const char*& pos);

    // Deepest nesting of blocks, of includes and of brackets, and the most nodes one expression
    // may have: beyond them a script is refused with a parse error instead of exhausting the
    // stack of the parser or of the evaluator.
    static constexpr int kMaxBlockDepth = 100;
    static constexpr int kMaxIncludeDepth = 32;
    // Files and bytes that the includes of one parse may read in all: a chain of files that
    // each include the next twice doubles the work at every level, which no depth limit stops.
    static constexpr int kMaxIncludedFiles = 4096;
    static constexpr size_t kMaxIncludedBytes = size_t(256) << 20;
    static constexpr int kMaxBracketDepth = 100;
    static constexpr int kMaxExpressionNodes = 4096;
    // Longest chain of operators an operand may wait behind (as in - - - - x).
    static constexpr int kMaxSpineLength = 256;

private:
    // Where the statements and nodes of vnt_parse come from; freed with the parser.
    ParseArena arena;
    friend int vnt_parse(CParser** out, const char* text);

    // Open-addressing hash of the variable table by name (any case): each slot holds the index
    // of the first variable of a name, or -1; never more than half full. No slots: lookups walk
    // the table.
    GrowArray<int> variableSlots;
    // Appends a variable to the table and to its hash; 1 when it cannot be stored.
    int appendVariable(CVariable* variable);
    void rebuildVariableIndex();
    // Enters variable index unless an earlier variable has its name.
    void indexVariable(int index);

    // The include files being parsed, outermost first.
    const char* includeStack[kMaxIncludeDepth];
    int includeDepth;
    // Include files read so far by this parse, and their bytes.
    int includedFiles;
    size_t includedBytes;
    // Brackets open and nodes made in the expression being read.
    int bracketDepth;
    int expressionNodes;

    // The shared leaves (CParam::sharedLeaf), hashed by kind and value: open addressing, never
    // more than half full; empty slots are null.
    CParam** sharedLeaves;
    unsigned sharedLeafSlots;
    unsigned sharedLeafCount;
    // Replaces each leaf below an operator of tree by the shared leaf of its kind and value.
    // Most operands of a script are the same few variables and literals, and a large script
    // has millions of them.
    void shareLeaves(CParam* tree);
    CParam* sharedLeafFor(CParam* leaf);
    void destroySharedLeaves();

    int parseInclude(CStatement*& head, CStatement*& tail, const char*& pos, int depth);
    int parseAssignment(CStatement*& out, const char*& pos, CVariable* variable);
    int getexpBody(CParam*& out, const char*& pos, const char* terminators);
    // Counts a node against the expression's budget; 1 (reported) when the budget is spent.
    int countNode(CParam* node);
};

// Writes one parse error to the log: "line %s:%d, %s: %s\n" with the parser's file and line, or
// "%s: %s\n" without a parser.
void parseerror(CParser* parser, const char* function, const char* message);

// Appends a statement or a whole chain (an include's list) to a list and moves the tail to the
// chain's end. Returns the list's head.
CStatement* appendstatement(CStatement* head, CStatement*& tail, CStatement* statement);
// Appends node behind the statement's last parameter.
void appendparam(CStatement* statement, CParam* node);
// The whole file, NUL-terminated, as a heap block (free it with free); null when it cannot be
// opened. NUL bytes in it are read as blanks, as blankScriptNuls says.
char* readfile(const char* name);

// A NUL byte would end the script's text where it stands, and all after it would be lost without
// a word: each NUL among the first length bytes of the file's text becomes a blank, and the log
// says where the first one was.
void blankScriptNuls(char* text, size_t length, const char* name);

// Reads the include files; tests and the fuzzer put their own reader in place (null restores
// readfile).
using IncludeReader = char* (*)(const char* name);
void setIncludeReader(IncludeReader reader);

// Creates the parser and parses text as the top-level block. *out is the parser (whatever the
// parse gave; its statement list holds what parsed before the first failure), or null when it
// cannot be created. A null text parses as an empty script.
int vnt_parse(CParser** out, const char* text);

// Sets element index of the first variable called name (any case) from text converted by the
// variable's type. 0, or 1 when no variable has that name.
int setvar(CParser* parser, const char* name, const char* text, int index);
// Sets element index of the first variable called name when it is an int variable. 0, or 1
// when no variable has that name.
int setvar_int(CParser* parser, const char* name, int value, int index);
