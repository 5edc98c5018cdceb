// The character level of the vertex shader compiler: characters with line counting, white space
// and comments, identifiers, keywords, numbers, the symbol table and the error lines.
//
// CR, LF and CR LF each read as one '\n', and the NUL that ends the owned copy of the text is
// never passed, so no routine can step past the end however the text is broken.
#include <climits>
#include <cstring>

#include "foundation/debug_log.h"
#include "foundation/string_helpers.h"
#include "shadercomp/vertex_shader_compiler.h"

// A keyword's id is its position in this table plus one, so "VERTEX" is 1 and "POSITION" is 2;
// inserting or moving an entry changes the id of every keyword after it.
const char* const kVsKeywordTable[kVsKeywordCount] = {
    "VERTEX",      "POSITION", "NORMAL",  "COLOR",     "SPECULAR", "EMISSION",  "SHININESS",
    "TEXCOORD",    "FOG",      "DENSITY", "START",     "LIGHT",    "AMBIENT",   "DIFFUSE",
    "ATTENUATION", "CONSTANT", "LINEAR",  "QUADRATIC", "SPOT",     "DIRECTION", "EXPONENT",
    "CUTOFF",      "MATERIAL", "RESULT",  "STATE",     "MATRIX",   "MODELVIEW", "PROJECTION",
    "MVP",         "TEXTURE",  "TEXGEN",  "EYE",       "OBJECT",   "S",         "T",
    "R",           "Q",        "ATTRIB",  "PARAM",     "TEMP",     "TEMPS",     "TEMPV",
    "OUTPUT",      "END",      "FRONT",   "BACK",      "INS",      "EXT",       "NEG",
    "DP3",         "DP4",      "MUL",     "MOV",       "ADD",      "MAD",       "FRC",
    "MAX",         "MIN",      "SGE",     "SLT",       "CLP",      "FLR",       "RND",
    "EX2",         "LG2",      "POW",     "RCP",       "RSQ",      "SUB",       "XPD",
    "MMU",
};

namespace {

bool isLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Tries each entry in order with equalsIgnoringCase and returns the first match's index plus one;
// a word that matches none gives kVsNoKeyword.
int vsKeywordId(const char* word) {
    for (int i = 0; i < kVsKeywordCount; ++i)
        if (equalsIgnoringCase(word, kVsKeywordTable[i]))
            return i + 1;
    return kVsNoKeyword;
}

// A null text is read as empty, so the lexer starts on the terminating NUL and every reader stops
// at once.
VertexShaderCompiler::VertexShaderCompiler(const char* programText)
    : text_(programText != nullptr ? programText : "") {}

int VertexShaderCompiler::PeekChar() const {
    unsigned char c = static_cast<unsigned char>(text_.c_str()[position_]);
    return c == '\r' ? '\n' : c;
}

int VertexShaderCompiler::GetChar() {
    const char* text = text_.c_str();
    unsigned char c = static_cast<unsigned char>(text[position_]);
    // At the NUL the position stays put, so repeated calls at the end keep returning 0.
    if (c == 0)
        return 0;
    ++position_;
    if (c == '\r' || c == '\n') {
        // A CR LF pair is consumed here as one break and line grows once, so CR LF, a bare LF and
        // a bare CR all count alike.
        if (c == '\r' && text[position_] == '\n')
            ++position_;
        ++line;
        return '\n';
    }
    return c;
}

bool VertexShaderCompiler::Accept(int c) {
    // Accept(0) is refused so that the end of the text never counts as a match; Accept('\r') never
    // matches either, since PeekChar reports CR as '\n'.
    if (c == 0 || PeekChar() != c)
        return false;
    GetChar();
    return true;
}

void VertexShaderCompiler::SkipWhite() {
    for (;;) {
        // A '#' comment is skipped up to, not through, its newline; the next pass eats that
        // newline as white space, which counts the line, and the NUL stops the loop.
        int c = PeekChar();
        if (c == ' ' || c == '\t' || c == '\n') {
            GetChar();
        } else if (c == '#') {
            while (PeekChar() != '\n' && PeekChar() != 0) GetChar();
        } else {
            return;
        }
    }
}

int VertexShaderCompiler::GetID(char* buffer) {
    int c = PeekChar();
    if (!isLetter(c) && c != '_')
        return Error("GetID", "this is not first char of identifier");
    int length = 0;
    while (isLetter(c) || isDigit(c) || c == '_') {
        // Stops one short of kIdentifierBuffer to leave room for the terminator, so the longest
        // accepted name has kIdentifierBuffer - 1 characters.
        if (length == kIdentifierBuffer - 1)
            return Error("GetID", "identifier too long");
        buffer[length++] = static_cast<char>(GetChar());
        c = PeekChar();
    }
    buffer[length] = 0;
    return 0;
}

int VertexShaderCompiler::GetToken() {
    char word[kIdentifierBuffer];
    if (GetID(word) != 0)
        return Error("GetToken", "GetID failed");
    return vsKeywordId(word);
}

int VertexShaderCompiler::GetInt(int* value) {
    SkipWhite();
    // White space may stand on both sides of the minus sign, so "- 12" reads as -12.
    bool negative = Accept('-');
    SkipWhite();
    if (!isDigit(PeekChar()))
        return Error("GetInt", "expecting digit");
    int result = 0;
    while (isDigit(PeekChar())) {
        int digit = GetChar() - '0';
        // Checked before multiplying so result never overflows: with a 32-bit int and result
        // 214748364, digit 7 passes ((2147483647 - 7) / 10 is 214748364) and gives INT_MAX, while
        // digit 8 fails.
        if (result > (INT_MAX - digit) / 10)
            return Error("GetInt", "number too large");
        result = result * 10 + digit;
    }
    *value = negative ? -result : result;
    return 0;
}

int VertexShaderCompiler::GetFloat(float* value) {
    SkipWhite();
    bool negative = Accept('-');
    SkipWhite();
    if (!isDigit(PeekChar()))
        return -1;
    float result = 0.0f;
    while (isDigit(PeekChar())) result = result * 10.0f + static_cast<float>(GetChar() - '0');
    // Each fraction digit weighs a tenth of the one before: "2.5" adds 5 x 0.1 to 2, and "3." with
    // no digits after the point reads as 3. No exponent is read.
    if (Accept('.')) {
        float factor = 1.0f;
        while (isDigit(PeekChar())) {
            factor *= 0.1f;
            result += static_cast<float>(GetChar() - '0') * factor;
        }
    }
    *value = negative ? -result : result;
    return 0;
}

ShaderSymbol* VertexShaderCompiler::FindSymbol(const char* name) {
    for (int i = 0; i < symbolCount; ++i)
        if (symbols[i].name == name)
            return &symbols[i];
    return nullptr;
}

int VertexShaderCompiler::AddSymbol(const char* name, GLuint id, GLenum dataType, unsigned access) {
    ShaderSymbol* symbol = FindSymbol(name);
    // An existing name is updated in place and keeps its first line; only a new name counts
    // against kMaxSymbols and records nameLine_.
    if (symbol == nullptr) {
        if (symbolCount == kMaxSymbols)
            return Error("AddSymbol", "too many symbols");
        symbol = &symbols[symbolCount++];
        symbol->name = name;
        symbol->line = nameLine_;
    }
    symbol->id = id;
    symbol->dataType = dataType;
    symbol->access = access;
    return 0;
}

int VertexShaderCompiler::AddSymbolWithoutId(const char* name, GLenum dataType, unsigned access) {
    return AddSymbol(name, kNoId, dataType, access);
}

int VertexShaderCompiler::Error(const char* routine, const char* message) {
    // Always returns -1, so a caller can write return Error(...); the line shown is line as
    // GetChar has counted it so far.
    DebugLog::print("compile vertex shader %s: line %d error: %s\n", routine, line, message);
    return -1;
}
