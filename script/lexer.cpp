// The scanning functions of the script parser and the one function through which every parse
// error reaches the log. None of them reads past the NUL that ends the text.
#include "foundation/debug_log.h"
#include "script/char_classes.h"
#include "script/parser.h"

namespace {

// Size of the buffers of identifiers and of the string literals of expressions.
constexpr int kIdentifierBuffer = 256;
// getstring stores at most kStringBuffer - 2 characters, so 4094, and fails on a longer literal.
constexpr int kStringBuffer = 4096;

}  // namespace

// The reported line is the parser's current one, so it shows how far scanning got, not where the
// construct began.
void parseerror(CParser* parser, const char* function, const char* message) {
    if (parser != nullptr)
        DebugLog::print("line %s:%d, %s: %s\n", parser->fileName, parser->line, function, message);
    else
        DebugLog::print("%s: %s\n", function, message);
}

void CParser::skipwhite(const char*& pos) {
    const char* p = pos;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            if (*p == '\n')
                ++line;
            ++p;
        }
        if (p[0] != '/')
            break;
        // A // comment runs to the end of the line; the line breaks after it are consumed here
        // too, and each is counted.
        if (p[1] == '/') {
            p += 2;
            while (*p != '\0' && *p != '\r' && *p != '\n') ++p;
            while (*p == '\r' || *p == '\n') {
                if (*p == '\n')
                    ++line;
                ++p;
            }
            if (*p == '\0')
                break;
        } else if (p[1] == '*') {
            p += 2;
            while (*p != '\0' && !(p[0] == '*' && p[1] == '/')) {
                if (*p == '\n')
                    ++line;
                ++p;
            }
            // An unterminated comment is reported, and pos is left on the NUL so callers see the
            // end of text.
            if (*p == '\0') {
                pos = p;
                parseerror(this, "skipwhite", "EOF in comment");
                return;
            }
            p += 2;
        } else {
            break;
        }
    }
    pos = p;
}

int CParser::getid(char* buffer, int maximum, const char*& pos) {
    const char* p = pos;
    // At the end of text the name is empty and the call succeeds.
    if (*p == '\0') {
        buffer[0] = '\0';
        return 0;
    }
    if (!isIdentifierStart(*p))
        return 1;
    int length = 0;
    while (isIdentifierChar(*p)) {
        // maximum counts characters without the terminator; getanyid passes 255 for its 256-byte
        // buffer. A longer name fails without moving pos.
        if (length == maximum)
            return 1;
        buffer[length++] = *p++;
    }
    buffer[length] = '\0';
    pos = p;
    return 0;
}

int CParser::getint(int& out, const char*& pos) {
    skipwhite(pos);
    // A name is refused, but a missing number is not: ";" reads as 0 and pos stays on it.
    if (isIdentifierStart(*pos)) {
        parseerror(this, "getint", "expected integer value");
        return 1;
    }
    bool negative = false;
    if (*pos == '-') {
        negative = true;
        ++pos;
    }
    unsigned value = 0;
    while (isDigit(*pos)) value = value * 10u + unsigned(*pos++ - '0');
    out = int(negative ? 0u - value : value);
    return 0;
}

int CParser::getstring(char* buffer, int size, const char*& pos) {
    // pos is on the opening quote.
    const char* p = pos + 1;
    int length = 0;
    for (;;) {
        char c = *p;
        if (c == '\0')
            return 1;
        if (c == '"') {
            // A doubled quote stands for one; a single quote ends the literal.
            if (p[1] != '"')
                break;
            ++p;  // two double quotes stand for one
        } else if (c == '\\') {
            char escaped = p[1];
            if (escaped == '\0')
                return 1;
            ++p;
            if (escaped == 'n')
                c = '\n';
            else if (escaped == '\\' || escaped == '"')
                c = escaped;
            else
                continue;  // the backslash is dropped and the character read normally
        }
        if (length >= size - 2)
            return 1;
        buffer[length++] = c;
        ++p;
    }
    buffer[length] = '\0';
    // pos moves past the closing quote.
    pos = p + 1;
    return 0;
}

int CParser::getanyid(CParam*& out, const char*& pos) {
    char name[kIdentifierBuffer];
    if (getid(name, kIdentifierBuffer - 1, pos) != 0) {
        parseerror(this, "getanyid", "error getting identifier");
        return 1;
    }
    // A constant wins over a variable of the same name.
    if (const ConstantRow* constant = findconst(name)) {
        out = new CParam(constant->value);
        return 0;
    }
    int index = findvar(name);
    if (index >= 0) {
        out = new CParam(variables.data[index]);
        return 0;
    }
    parseerror(this, "getanyid", "unknown identifier");
    return 1;
}

int CParser::getany(CParam*& out, const char*& pos) {
    skipwhite(pos);
    if (isIdentifierStart(*pos))
        return getanyid(out, pos);
    if (*pos == '"') {
        char text[kStringBuffer];
        if (getstring(text, kStringBuffer, pos) != 0) {
            parseerror(this, "getany", "error getting string");
            return 1;
        }
        out = new CParam(static_cast<const char*>(text));
        return 0;
    }
    // Digits are kept both as an unsigned, which wraps past 32 bits for an int literal, and as a
    // double for a float literal. So 5000000000.0 keeps its value while 5000000000 wraps.
    unsigned whole = 0;
    double wholeAsDouble = 0.0;
    while (isDigit(*pos)) {
        whole = whole * 10u + unsigned(*pos - '0');
        wholeAsDouble = wholeAsDouble * 10.0 + (*pos - '0');
        ++pos;
    }
    // Without a point the literal is an int; .5 gives a whole part of 0 and a float.
    if (*pos != '.') {
        out = new CParam(int(whole));
        return 0;
    }
    ++pos;
    double fraction = 0.0, weight = 1.0;
    while (isDigit(*pos)) {
        // Each further digit weighs a tenth of the one before, so .25 adds 0.2 and 0.05.
        weight *= 0.1;
        fraction += (*pos - '0') * weight;
        ++pos;
    }
    out = new CParam(wholeAsDouble + fraction);
    return 0;
}

int CParser::expectchar(const char*& pos, const char* set) {
    skipwhite(pos);
    // An empty set or the end of text fails. On a match pos moves past the character; otherwise it
    // stays after the skipped blanks.
    if (set[0] == '\0' || *pos == '\0')
        return 1;
    for (const char* s = set; *s != '\0'; ++s) {
        if (*s == *pos) {
            ++pos;
            return 0;
        }
    }
    return 1;
}
