// The character level of the ARB program parser: characters with push-back and line counting,
// blanks and comments, identifiers, words, keywords with the label mark, numbers, keyword lookup
// and the error reporter.
//
// Every line break (CR, LF, CR LF) reads as one character 13 and the end of the text reads as
// -1, so the grammar never sees the bytes past the end nor cares which line ends a file uses.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/string_helpers.h"
#include "shadercomp/arb_program_parser.h"

namespace {

constexpr int kEndOfText = -1;
constexpr int kLineBreak = 13;

bool isLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

int acceptsIdentifier(int c, unsigned index) {
    if (isLetter(c) || c == '_' || c == '$')
        return 1;
    return index > 0 && isDigit(c);
}

int acceptsWord(int c, unsigned) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '$';
}

// Headers ("!!ARBfp1.0"), dotted names and labels all read as one keyword.
int acceptsKeyword(int c, unsigned index) {
    if (isLetter(c) || c == '_')
        return 1;
    if (c == '!')
        return index < 2;
    return index >= 1 && (isDigit(c) || c == '.');
}

}  // namespace

int ArbProgramParser::getChar() {
    if (position >= length) {
        if (pendingEndReads < 0xFFFFFFFFu)
            ++pendingEndReads;
        return kEndOfText;
    }
    unsigned char byte = static_cast<unsigned char>(text[position++]);
    if (byte == '\r') {
        ++line;
        if (position < length && text[position] == '\n')
            ++position;
        return kLineBreak;
    }
    if (byte == '\n') {
        ++line;
        return kLineBreak;
    }
    return static_cast<signed char>(byte);
}

void ArbProgramParser::ungetChar() {
    if (pendingEndReads > 0) {
        --pendingEndReads;
        return;
    }
    if (position == 0)
        return;
    char previous = text[position - 1];
    --position;
    if (previous == '\n' || previous == '\r') {
        if (previous == '\n' && position > 0 && text[position - 1] == '\r')
            --position;
        if (line > 0)
            --line;
    }
}

int ArbProgramParser::peekChar(int offset) const {
    long long index = static_cast<long long>(position) + offset;
    if (index < 0 || index >= static_cast<long long>(length))
        return kEndOfText;
    return static_cast<signed char>(text[index]);
}

void ArbProgramParser::skipLine() {
    for (;;) {
        int c = getChar();
        if (c == kEndOfText || c == kLineBreak)
            return;
    }
}

void ArbProgramParser::skipBlanks() {
    for (;;) {
        int c = getChar();
        if (c == kEndOfText)
            return;
        if (c == '#') {
            skipLine();
        } else if (c == '/') {
            // A lone '/' is dropped: only "//" opens a comment.
            int next = getChar();
            if (next != '/') {
                ungetChar();
                return;
            }
            skipLine();
        } else if (c != ' ' && c != '\t' && c != kLineBreak) {
            ungetChar();
            return;
        }
    }
}

// Collects accepted characters into the pool; the first character that is not accepted is
// left read and returned in endChar. Null when nothing was accepted.
const char* ArbProgramParser::collect(int (*accepts)(int c, unsigned index), int* endChar) {
    word_.count = 0;
    int c;
    while ((c = getChar()) != kEndOfText && accepts(c, word_.count)) {
        if (word_.Append(static_cast<char>(c)) != 0)
            break;
    }
    *endChar = c;
    if (word_.count == 0)
        return nullptr;
    return intern(word_.data, word_.count);
}

const char* ArbProgramParser::readIdentifierName() {
    int endChar;
    const char* result = collect(acceptsIdentifier, &endChar);
    ungetChar();
    return result;
}

const char* ArbProgramParser::readWordName() {
    int endChar;
    const char* result = collect(acceptsWord, &endChar);
    ungetChar();
    return result;
}

const char* ArbProgramParser::readKeywordName(int* labelFlag) {
    int endChar;
    const char* result = collect(acceptsKeyword, &endChar);
    *labelFlag = endChar == ':';
    if (!*labelFlag)
        ungetChar();
    return result;
}

namespace {

char* heapCopy(const char* name) {
    return name == nullptr ? nullptr : strdup(name);
}

}  // namespace

char* ArbProgramParser::readIdentifier() {
    return heapCopy(readIdentifierName());
}

char* ArbProgramParser::readWord() {
    return heapCopy(readWordName());
}

char* ArbProgramParser::readKeyword(int* labelFlag) {
    return heapCopy(readKeywordName(labelFlag));
}

int ArbProgramParser::expectChar(int c) {
    if (getChar() == c)
        return 0;
    ungetChar();
    return 1;
}

int ArbProgramParser::isNumberStart() {
    int first = getChar();
    int result = 1;
    if (isDigit(first)) {
        result = 0;
    } else if (first == '+' || first == '-') {
        int second = getChar();
        result = isDigit(second) ? 0 : 1;
        ungetChar();
    }
    ungetChar();
    return result;
}

int ArbProgramParser::expectDot() {
    if (expectChar('.') == 0)
        return 0;
    error("Expected '.'");
    return 1;
}

int ArbProgramParser::expectComma() {
    if (expectChar(',') == 0)
        return 0;
    error("Expected ','");
    return 1;
}

int ArbProgramParser::expectSemicolon() {
    if (expectChar(';') == 0)
        return 0;
    error("Expected ';'");
    return 1;
}

int ArbProgramParser::readInteger(unsigned* value) {
    int c = getChar();
    if (!isDigit(c)) {
        error("Expected integer");
        return 1;
    }
    unsigned long long accumulated = 0;
    for (; isDigit(c); c = getChar()) {
        accumulated = accumulated * 10 + unsigned(c - '0');
        // A wrapped value would name some other register or unit.
        if (accumulated > 0xFFFFFFFFull) {
            error("Integer too large");
            return 1;
        }
    }
    ungetChar();
    *value = static_cast<unsigned>(accumulated);
    return 0;
}

int ArbProgramParser::readFloat(double* value) {
    // The number is gathered as its significant digits and a decimal exponent, then converted
    // once, so the value is the correctly rounded one. Digits past the 800th cannot change a
    // double except by being nonzero, which one last digit 1 keeps.
    constexpr unsigned kKeptDigits = 800;
    constexpr long long kExponentBound = 100000;  // far past any double, zero or infinity
    char spelling[kKeptDigits + 40] = "0.";
    unsigned kept = 0;
    bool sticky = false;
    long long exponent = 0;  // the value is 0.digits times ten to this
    auto keep = [&](int c, bool integerPart) {
        if (kept == 0 && c == '0') {
            if (!integerPart)
                --exponent;
            return;
        }
        if (integerPart)
            ++exponent;
        if (kept < kKeptDigits)
            spelling[2 + kept++] = static_cast<char>(c);
        else
            sticky |= c != '0';
    };

    unsigned digits = 0;
    bool negative = false;
    int c = getChar();
    if (c == '-')
        negative = true;
    else
        ungetChar();

    c = getChar();
    if (!isDigit(c) && c != '.') {
        ungetChar();
        error("Expected number");
        return 1;
    }
    for (; isDigit(c); c = getChar(), ++digits) keep(c, true);
    if (c == '.') {
        for (c = getChar(); isDigit(c); c = getChar(), ++digits) keep(c, false);
    }
    ungetChar();
    if (digits == 0) {
        error("expected floating point number");
        return 1;
    }
    if (exponent < -kExponentBound)
        exponent = -kExponentBound;

    c = getChar();
    if (c == 'e' || c == 'E') {
        bool negativeExponent = false;
        c = getChar();
        if (c == '-')
            negativeExponent = true;
        else
            ungetChar();
        unsigned written;
        if (readInteger(&written) != 0)
            return 1;
        exponent += negativeExponent ? -static_cast<long long>(written) : written;
    } else {
        ungetChar();
    }
    double result = 0.0;
    if (kept > 0) {
        if (sticky)
            spelling[2 + kept++] = '1';
        if (exponent > kExponentBound)
            exponent = kExponentBound;
        if (exponent < -kExponentBound)
            exponent = -kExponentBound;
        snprintf(spelling + 2 + kept, sizeof spelling - 2 - kept, "e%lld", exponent);
        // Out of range gives infinity or zero, which is what the number means anyway.
        result = strtod(spelling, nullptr);
    }
    *value = negative ? -result : result;
    return 0;
}

namespace {

// The keyword rows by the first letter of their name (upper case), in table order, so that a
// lookup compares only the few rows that can match.
struct KeywordIndex {
    static constexpr unsigned kMaxRows = 24;
    unsigned char count[128];
    unsigned char rows[128][kMaxRows];

    KeywordIndex() : count{}, rows{} {
        for (int id = 0; ArbKeywordTable[id].name != nullptr; ++id) {
            unsigned first = upper(ArbKeywordTable[id].name[0]);
            if (first < 128 && count[first] < kMaxRows)
                rows[first][count[first]++] = static_cast<unsigned char>(id);
        }
    }
    static unsigned upper(char c) {
        unsigned value = static_cast<unsigned char>(c);
        return value >= 'a' && value <= 'z' ? value - 'a' + 'A' : value;
    }
};

}  // namespace

int ArbProgramParser::lookupKeyword(const char* word, unsigned mask) const {
    static const KeywordIndex index;
    if (word == nullptr)
        return -1;
    unsigned first = KeywordIndex::upper(word[0]);
    if (first >= 128)
        return -1;
    for (unsigned k = 0; k < index.count[first]; ++k) {
        const int id = index.rows[first][k];
        const ArbKeyword& row = ArbKeywordTable[id];
        if (row.kindMask != 0 && (row.kindMask & mask) == 0)
            continue;
        // Headers and statements are case-sensitive, opcodes are not.
        bool equal = id < kArbFirstOpcodeKeyword ? strcmp(row.name, word) == 0
                                                 : equalsIgnoringCase(row.name, word);
        if (equal)
            return id;
    }
    return -1;
}

void ArbProgramParser::error(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    errorLine = line;
    errorPosition = position;
}
