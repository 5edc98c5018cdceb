// The statement parser: blocks, declarations, includes, assignments and commands read by their
// signatures. A failure ends the block being parsed at once; what parsed before it stays.
#include "script/parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/debug_log.h"
#include "foundation/file_helpers.h"
#include "foundation/string_helpers.h"
#include "script/owned_text.h"

namespace {

// getid is given kIdentifierBuffer - 1 as its maximum, so a name of 255 characters still leaves
// room for the terminating NUL.
constexpr int kIdentifierBuffer = 256;
constexpr int kIncludeNameBuffer = 256;
// Larger arrays are refused: a script that asks for one is almost surely wrong, and the
// parser must not spend the machine's memory on it.
constexpr int kMaxArraySize = 1 << 24;

// Null means include files are read with readfile.
IncludeReader includeReader = nullptr;

// Deletes a statement chain with the bodies of its statements. The chain is walked in a loop
// (a script may have millions of top-level statements); bodies nest only as deep as blocks may.
void destroyStatements(CStatement* statement) {
    while (statement != nullptr) {
        // The next pointer is taken before the statement is destroyed; the chain walk then goes on
        // from it.
        CStatement* following = statement->next;
        destroyStatements(statement->body);
        destroyRecord(statement);
        statement = following;
    }
}

// CMD_FLOAT and CMD_STRING have their own types; every other id, CMD_INT among them, gives
// kVarInt.
int variableTypeOf(int commandId) {
    if (commandId == CMD_FLOAT)
        return kVarFloat;
    if (commandId == CMD_STRING)
        return kVarText;
    return kVarInt;
}

}  // namespace

// Variables are deleted last, because the parameters that getlval and parseAssignment make point
// at them.
CParser::~CParser() {
    destroyStatements(firstStatement);
    destroySharedLeaves();
    for (unsigned i = 0; i < variables.count; ++i) delete variables.data[i];
}

void setIncludeReader(IncludeReader reader) {
    includeReader = reader;
}

char* readfile(const char* name) {
    FILE* file = openFile(name, "rb");
    if (file == nullptr)
        return nullptr;
    // One byte of the capacity is always kept for the terminating NUL. With a capacity of 4096, a
    // read that fills all 4095 free bytes doubles the block to 8192 and reads on.
    size_t size = 0, capacity = 4096;
    char* text = static_cast<char*>(malloc(capacity));
    while (text != nullptr) {
        size += fread(text + size, 1, capacity - 1 - size, file);
        // A short read means the end of the file (or a read error); both end the loop with what
        // was read.
        if (size < capacity - 1)
            break;
        char* larger = static_cast<char*>(realloc(text, capacity * 2));
        // When realloc fails, the old block is freed and readfile returns null, as if the file
        // could not be read.
        if (larger == nullptr) {
            free(text);
            text = nullptr;
            break;
        }
        text = larger;
        capacity *= 2;
    }
    fclose(file);
    if (text != nullptr) {
        // size is at most capacity - 1 here, so the NUL always fits.
        text[size] = '\0';
        blankScriptNuls(text, size, name);
    }
    return text;
}

void blankScriptNuls(char* text, size_t length, const char* name) {
    // From the check below, the returned offset equals length when the text held no NUL.
    const size_t first = blankNulBytes(text, length);
    if (first == length)
        return;
    // The line number counts the newlines before the first NUL, plus one. For "a\nb\0", first is 3
    // and the line is 2.
    int line = 1;
    for (size_t at = 0; at < first; ++at)
        if (text[at] == '\n')
            ++line;
    DebugLog::print("%s holds a NUL byte at offset %lu (line %d): read as a blank\n", name,
                    static_cast<unsigned long>(first), line);
}

CStatement* appendstatement(CStatement* head, CStatement*& tail, CStatement* statement) {
    // A null statement leaves the list unchanged.
    if (statement == nullptr)
        return head;
    if (head == nullptr)
        head = statement;
    else
        tail->next = statement;
    tail = statement;
    while (tail->next != nullptr) tail = tail->next;
    return head;
}

void appendparam(CStatement* statement, CParam* node) {
    statement->AppendParam(node);
}

// Reads statements into a chain until the block ends. Depth 0 ends at the end of the text, and any
// deeper block ends at its closing brace, which is consumed. Even on failure, out receives the
// statements that parsed before the failure.
int CParser::parse(CStatement*& out, const char*& pos, int depth) {
    CStatement* head = nullptr;
    CStatement* tail = nullptr;
    int result = 0;
    for (;;) {
        skipwhite(pos);
        // Only the top level may stop at the end of the text. A nested block must meet its '}'.
        if (depth == 0 && *pos == '\0')
            break;
        if (depth > 0 && *pos == '}') {
            ++pos;
            break;
        }
        char word[kIdentifierBuffer];
        if (getid(word, kIdentifierBuffer - 1, pos) != 0) {
            parseerror(this, "parse", "error getting token");
            result = 1;
            break;
        }
        const int id = findcommand(word);
        CStatement* statement = nullptr;
        if (id == CMD_INCLUDE) {
            // parseInclude appends the included chain itself, so the loop skips the append below.
            if (parseInclude(head, tail, pos, depth) != 0) {
                result = 1;
                break;
            }
            continue;
        }
        // A declaration only adds variables to the table; it makes no statement.
        if (id == CMD_FLOAT || id == CMD_INT || id == CMD_STRING) {
            if (decvar(id, pos) != 0) {
                parseerror(this, "parse", "error declaring variable");
                result = 1;
                break;
            }
            continue;
        }
        // A word that is no command must name a variable, and it starts an assignment.
        if (id < 0) {
            int index = findvar(word);
            if (index < 0) {
                parseerror(this, "parse", "unknown token");
                result = 1;
                break;
            }
            if (parseAssignment(statement, pos, variables.data[index]) != 0) {
                result = 1;
                break;
            }
        } else {
            statement = new CStatement(id);
            // The line is taken before getparams moves the position on.
            statement->line = line;
            if (getparams(statement, pos, depth) != 0) {
                // The failing statement is dropped; the statements before it stay in the list.
                delete statement;
                result = 1;
                break;
            }
        }
        head = appendstatement(head, tail, statement);
    }
    out = head;
    return result;
}

int CParser::parseInclude(CStatement*& head, CStatement*& tail, const char*& pos, int depth) {
    skipwhite(pos);
    if (*pos != '"') {
        parseerror(this, "parse", "expected \"");
        return 1;
    }
    char name[kIncludeNameBuffer];
    if (getstring(name, kIncludeNameBuffer, pos) != 0) {
        parseerror(this, "parse", "error getting include file name");
        return 1;
    }
    // A file that includes itself, directly or through others, would recurse without end.
    if (includeDepth >= kMaxIncludeDepth) {
        parseerror(this, "parse", "include files nested too deeply");
        return 1;
    }
    // Names are compared ignoring case, so "A.INC" and "a.inc" count as the same file in a cycle.
    for (int i = 0; i < includeDepth; ++i) {
        if (equalsIgnoringCase(includeStack[i], name)) {
            parseerror(this, "parse", "include file includes itself");
            return 1;
        }
    }

    if (includedFiles >= kMaxIncludedFiles) {
        parseerror(this, "parse", "too many include files");
        return 1;
    }

    // The file name and line are saved so that errors inside the include name the included file.
    // They are restored once the include ends.
    char keptName[sizeof fileName];
    memcpy(keptName, fileName, sizeof fileName);
    const int keptLine = line;
    snprintf(fileName, sizeof fileName, "%s", name);
    line = 1;
    char* text = includeReader != nullptr ? includeReader(name) : readfile(name);
    if (text == nullptr) {
        parseerror(this, "parse", "cannot open include file");
        return 1;
    }
    ++includedFiles;
    // The byte budget grows before the text is parsed. A file that overflows it is refused without
    // parsing any of it.
    includedBytes += strlen(text);
    if (includedBytes > kMaxIncludedBytes) {
        free(text);
        memcpy(fileName, keptName, sizeof fileName);
        line = keptLine;
        parseerror(this, "parse", "include files too large in all");
        return 1;
    }

    // The stack keeps a pointer to the local buffer name. That is valid because the entry is
    // popped before this function returns.
    includeStack[includeDepth++] = name;
    CStatement* included = nullptr;
    const char* includedPos = skipByteOrderMark(text);
    // The included text is parsed at the caller's depth, so its statements join the enclosing
    // block.
    int result = parse(included, includedPos, depth);
    --includeDepth;
    // Whatever the include parsed is appended even when it failed, in keeping with the parse's
    // partial results.
    head = appendstatement(head, tail, included);
    free(text);
    memcpy(fileName, keptName, sizeof fileName);
    line = keptLine;
    return result;
}

int CParser::parseAssignment(CStatement*& out, const char*& pos, CVariable* variable) {
    CStatement* statement = new CStatement(CMD_ASSIGN);
    statement->line = line;
    CParam* target = new CParam(variable);
    skipwhite(pos);
    if (*pos == '[') {
        ++pos;
        CParam* index = nullptr;
        // getexp stops before ']' and does not consume it; the increment below does.
        if (getexp(index, pos, "]") != 0) {
            parseerror(this, "parse", "getexp error for index");
            delete target;
            delete statement;
            return 1;
        }
        ++pos;
        target = newIndexNode(target, index);
        // Leaves are shared only once the index node is built, because shareLeaves replaces the
        // leaves below an operator.
        shareLeaves(target);
    }
    appendparam(statement, target);
    skipwhite(pos);
    if (*pos != '=') {
        parseerror(this, "parse", "expected =");
        delete statement;
        return 1;
    }
    ++pos;
    CParam* value = nullptr;
    if (getexp(value, pos, ";") != 0) {
        parseerror(this, "parse", "getexp error");
        delete statement;
        return 1;
    }
    appendparam(statement, value);
    skipwhite(pos);
    if (*pos != ';') {
        parseerror(this, "parse", "expected ;");
        delete statement;
        return 1;
    }
    ++pos;
    out = statement;
    return 0;
}

int CParser::getparams(CStatement* statement, const char*& pos, int depth) {
    // The signature spells the parameters one character at a time. 'l' is an lvalue, 'e' an
    // expression, '.' the end or continuation of a list, '{' a block, and any other character a
    // literal. For example, "(e.;" reads "(a, b);" as two expressions.
    const CommandRow* row = commandRow(statement->id);
    if (row == nullptr || row->signature == nullptr || row->signature[0] == '\0') {
        parseerror(this, "getparams", "unknown token");
        return 1;
    }
    skipwhite(pos);
    for (const char* s = row->signature; *s != '\0'; ++s) {
        switch (*s) {
            case 'l': {
                CParam* target = nullptr;
                if (getlval(target, pos) != 0) {
                    parseerror(this, "getparams", "error getting lvalue");
                    return 1;
                }
                appendparam(statement, target);
                break;
            }
            case 'e': {
                // An expression stops at the next signature character. Before '.', it stops at ','
                // or ')' instead, and the '.' case then decides.
                char terminators[3] = {s[1], '\0', '\0'};
                if (s[1] == '.') {
                    terminators[0] = ',';
                    terminators[1] = ')';
                }
                CParam* value = nullptr;
                if (getexp(value, pos, terminators) != 0) {
                    parseerror(this, "getparams", "error getting expression");
                    return 1;
                }
                appendparam(statement, value);
                break;
            }
            case '.':
                // The expression before stopped on "," (another one follows) or ")".
                skipwhite(pos);
                if (*pos == ',') {
                    ++pos;
                    // For "e.", s -= 2 leaves s just before the 'e', and the loop's ++s makes it
                    // read another expression.
                    s -= 2;  // back to the "e", which the loop's step reaches again
                } else if (*pos == ')') {
                    ++pos;
                } else {
                    parseerror(this, "getparams", "expected \")\"");
                    return 1;
                }
                break;
            case '{': {
                if (expectchar(pos, "{") != 0) {
                    parseerror(this, "getparams", "expected {");
                    return 1;
                }
                // The limit is checked before recursing, so a script with too many nested blocks
                // fails here rather than exhausting the stack.
                if (depth + 1 > kMaxBlockDepth) {
                    parseerror(this, "getparams", "blocks nested too deeply");
                    return 1;
                }
                CStatement* body = nullptr;
                // A block that fails leaves its statement without a body; the enclosing block
                // goes on where the nested one stopped.
                if (parse(body, pos, depth + 1) == 0)
                    statement->body = body;
                else
                    destroyStatements(body);
                break;
            }
            // A literal must be the next non-blank character; for example ';' after an expression
            // that stopped before it.
            default: {
                const char literal[2] = {*s, '\0'};
                if (expectchar(pos, literal) != 0) {
                    // Sixteen bytes hold "expected \"x\"" with its NUL.
                    char message[16];
                    snprintf(message, sizeof message, "expected \"%c\"", *s);
                    parseerror(this, "getparams", message);
                    return 1;
                }
                break;
            }
        }
    }
    return 0;
}

// Declares one or more comma-separated names of one type, each optionally sized as name[n], up to
// the ';'.
int CParser::decvar(int commandId, const char*& pos) {
    const int type = variableTypeOf(commandId);
    for (;;) {
        skipwhite(pos);
        char name[kIdentifierBuffer];
        // The end of the text reads as an empty name, which no variable may have.
        if (getid(name, kIdentifierBuffer - 1, pos) != 0 || name[0] == '\0') {
            parseerror(this, "decvar", "error getting variable name");
            return 1;
        }
        // Without brackets the size stays 0, which makes a scalar.
        int size = 0;
        skipwhite(pos);
        if (*pos == '[') {
            ++pos;
            if (getint(size, pos) != 0) {
                parseerror(this, "decvar", "cannot get array size");
                return 1;
            }
            // Sizes from 1 to kMaxArraySize are accepted; 0, negative or larger sizes are errors.
            if (size < 1) {
                parseerror(this, "decvar", "illegal array size");
                return 1;
            }
            if (size > kMaxArraySize) {
                parseerror(this, "decvar", "array size too large");
                return 1;
            }
            if (expectchar(pos, "]") != 0) {
                parseerror(this, "decvar", "expected ]");
                return 1;
            }
        }
        CVariable* created = new CVariable(type, name, size);
        if (created->count != size || appendVariable(created) != 0) {
            // The table did not take the variable, so it is deleted here.
            delete created;
            parseerror(this, "decvar", "cannot create variable");
            return 1;
        }
        skipwhite(pos);
        if (*pos == ',') {
            ++pos;
            continue;
        }
        if (*pos == ';') {
            ++pos;
            return 0;
        }
        // Variables declared earlier in the same statement stay in the table after this error.
        parseerror(this, "decvar", "expected ;");
        return 1;
    }
}

int CParser::getlval(CParam*& out, const char*& pos) {
    skipwhite(pos);
    char name[kIdentifierBuffer];
    if (getid(name, kIdentifierBuffer - 1, pos) != 0) {
        parseerror(this, "getlval", "error getting token");
        return 1;
    }
    int index = findvar(name);
    if (index < 0) {
        parseerror(this, "getlval", "cannot find variable");
        return 1;
    }
    CParam* target = new CParam(variables.data[index]);
    skipwhite(pos);
    if (*pos == '[') {
        ++pos;
        CParam* element = nullptr;
        if (getexp(element, pos, "]") != 0) {
            parseerror(this, "getlval", "getexp error for index");
            delete target;
            return 1;
        }
        // Unlike parseAssignment, the closing ']' is checked with expectchar before it is
        // consumed.
        if (expectchar(pos, "]") != 0) {
            parseerror(this, "getlval", "expected ]");
            // The index expression is not yet attached to target, so it is deleted on its own.
            delete element;
            delete target;
            return 1;
        }
        target = newIndexNode(target, element);
        shareLeaves(target);
    }
    out = target;
    return 0;
}

int vnt_parse(CParser** out, const char* text) {
    // With nothrow, a failed allocation is reported through the return value instead of throwing.
    CParser* parser = new (std::nothrow) CParser;
    if (parser == nullptr) {
        parseerror(nullptr, "vnt_parse", "cannot create parser");
        *out = nullptr;
        return 1;
    }
    // A null text parses as an empty script, which gives an empty statement list and success.
    const char* pos = text != nullptr ? skipByteOrderMark(text) : "";
    // For as long as the scope lives, ParseArena::NewRecord takes blocks from this parser's arena.
    // The previous active arena returns when vnt_parse returns.
    ParseArena::Scope arena(&parser->arena);
    int result = parser->parse(parser->firstStatement, pos, 0);
    *out = parser;
    return result;
}
