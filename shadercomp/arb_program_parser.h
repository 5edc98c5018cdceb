// ArbProgramParser: reads the text of an ARB vertex or fragment program (and of the two extended
// kinds, which add jumps to labels and, for vertex programs, texture sampling) into a list of
// symbols and a list of instructions. It stops at the first error and keeps one message for the
// caller to log; it evaluates nothing and checks no resource limits, which is the translator's
// business.
//
// The character level (arb_lexer.cpp) and the grammar (arb_program_parser.cpp) are members of the
// one object and share its text, position, line and message.
#pragma once

#include <cstddef>

#include "foundation/debug_log.h"
#include "foundation/grow_array.h"
#include "shadercomp/arb_keywords.h"

enum ArbOperandKind : unsigned {
    kArbOperandUnset = 0,
    kArbOperandReference = 1,
    kArbOperandTemp = 2,
    kArbOperandAddress = 3,
    kArbOperandLiteral = 4,
    kArbOperandParameter = 5,
    kArbOperandLabel = 6,
    kArbOperandAlias = 7,
    kArbOperandInput = 8,
    kArbOperandResult = 9,
    kArbOperandTextureUnit = 10,
    kArbOperandTextureTarget = 11,
};

enum ArbSelectorKind : unsigned {
    kArbSelectorNone = 0,
    kArbSelectorWriteMask = 1,
    kArbSelectorSwizzle = 2,
    kArbSelectorComponent = 3,
};

// Component mask bits and component codes.
enum ArbComponent : unsigned {
    kArbMaskX = 1,
    kArbMaskY = 2,
    kArbMaskZ = 4,
    kArbMaskW = 8,
    kArbCodeX = 2,
    kArbCodeY = 3,
    kArbCodeZ = 4,
    kArbCodeW = 5,
};

// Bindings of input (kind 8) and result (kind 9) operands.
enum ArbBinding : unsigned {
    kArbBindingNone = 0,
    kArbBindingPosition = 1,
    kArbBindingWeight = 2,
    kArbBindingNormal = 3,
    kArbBindingColor = 4,
    kArbBindingBackColor = 5,
    kArbBindingFogCoord = 6,
    kArbBindingTexCoord = 7,
    kArbBindingMatrixIndex = 8,
    kArbBindingAttrib = 9,
    kArbBindingPointSize = 10,
    kArbBindingDepth = 11,
};

enum ArbParameterKind : unsigned {
    kArbParameterLocal = 1,
    kArbParameterEnv = 2,
};

enum ArbTextureTarget : unsigned {
    kArbTargetCube = 0,
    kArbTarget1D = 1,
    kArbTarget2D = 2,
    kArbTarget3D = 3,
    kArbTargetRect = 4,
};

// One operand of an instruction, or the value a symbol stands for. Its names point into the
// parser's pool of names (or at any text that outlives the operand), so copies are plain.
struct ArbOperand {
    unsigned kind;
    int negate;  // 0, or -1 for a leading '-'
    unsigned selectorKind;
    unsigned componentMask;
    unsigned componentCodes[4];
    unsigned binding;
    unsigned parameterKind;
    unsigned textureTarget;
    unsigned index;
    unsigned indexEnd;
    int relativeOffset;
    const char* relativeRegister;
    const char* name;
    float value[4];
    // For a reference (kind 1): the symbol it resolves to, as findSymbol found it when the
    // operand was read; -1 otherwise.
    int symbol;

    ArbOperand();

    void setName(const char* text) { name = text; }
    void setRelativeRegister(const char* text) { relativeRegister = text; }
};

struct ArbSymbol {
    const char* name;  // in the parser's pool
    int arraySize;     // 0 no array, -1 empty brackets, n for [n]
    ArbOperand value;

    ArbSymbol() : name(nullptr), arraySize(0) {}
};

struct ArbInstruction {
    unsigned opcode;
    unsigned saturate;
    unsigned operandCount;  // destination included
    ArbOperand operands[4];
    unsigned line;  // of its opcode in the text, from 1; 0 for records made elsewhere

    ArbInstruction() : opcode(0), saturate(0), operandCount(0), line(0) {}
};

class ArbProgramParser {
public:
    // Hostile text cannot make the lists grow without end: a program with more symbols or
    // instructions than these is refused with a message.
    static constexpr unsigned kMaxSymbols = 4096;
    static constexpr unsigned kMaxInstructions = 4096;
    static constexpr unsigned kMessageSize = 1024;

    ArbProgramParser(const char* text, unsigned length);
    ~ArbProgramParser();
    ArbProgramParser(const ArbProgramParser&) = delete;
    ArbProgramParser& operator=(const ArbProgramParser&) = delete;

    // 0 when the program was read up to its "END", 1 at the first error, whose text is in
    // message and whose place is errorLine and errorPosition. Called once.
    int parse();

    // Index of the first symbol of exactly that name, with an ALIAS followed to its target, so
    // the result is never an ALIAS; -1 when there is none.
    int findSymbol(const char* name) const;
    // 1 when the operand, or the symbol it references, is a literal or a program parameter.
    int isConstantOperand(const ArbOperand& operand) const;
    // 1 when the operand, or the symbol it references, is a texture-coordinate input.
    int isTexCoordOperand(const ArbOperand& operand) const;

    // Character level (arb_lexer.cpp). The three readers of names return a heap copy that the
    // caller frees.
    int getChar();
    void ungetChar();
    int peekChar(int offset) const;
    void skipLine();
    void skipBlanks();
    char* readIdentifier();
    char* readWord();
    char* readKeyword(int* labelFlag);
    int expectChar(int c);
    int isNumberStart();
    int expectDot();
    int expectComma();
    int expectSemicolon();
    int readInteger(unsigned* value);
    int readFloat(double* value);
    int lookupKeyword(const char* text, unsigned kindMask) const;
    void error(const char* format, ...) VANTOR_PRINTF_FORMAT(2, 3);

    // Read by the translator; never changed after parse.
    unsigned kind;
    unsigned kindMask;
    GrowArray<ArbSymbol> symbols;
    GrowArray<ArbInstruction> instructions;

    char* text;
    unsigned length;
    unsigned position;
    unsigned line;
    char message[kMessageSize];
    unsigned errorLine;
    unsigned errorPosition;

private:
    // What the operand is there for, as a set of bits.
    enum Use : unsigned {
        kUseRead = 0x1,
        kUseAttribDeclaration = 0x2,
        kUseWrite = 0x4,
        kUseResultDeclaration = 0x8,
        kUseParameterDeclaration = 0x10,
        kUseTextureUnit = 0x20,
        kUseTextureTarget = 0x40,
        kUseLabel = 0x80,
        kUseSwizzle = 0x100,
        kUseWriteMask = 0x200,
        kUseNegate = 0x400,
        kUseOneComponent = 0x8000,
    };

    // Reads past the end of the text that were not pushed back yet; the end reads as -1 for
    // ever, so pushing one of them back must not step back into the text.
    unsigned pendingEndReads;
    // For each symbol, the index of the non-ALIAS symbol it resolves to (itself when it is no
    // ALIAS); lets findSymbol follow alias chains without searching again.
    GrowArray<int> resolvedSymbols;
    // Open-addressed index from a name to its first symbol (-1 for an empty place), so that
    // looking names up stays cheap however many symbols a program declares; a power of two
    // places, at least twice as many as symbols.
    GrowArray<int> nameIndex;
    unsigned nameIndexPlace(const char* name) const;
    int growNameIndex();

    // The pool of names: blocks that never move.
    struct PoolBlock {
        PoolBlock* next;
    };
    PoolBlock* pool_;
    char* poolNext_;
    unsigned poolLeft_;
    const char* intern(const char* name, unsigned size);
    // The characters of the word being read, kept between words.
    GrowArray<char> word_;
    // The readers the grammar uses: the name in the pool, or null.
    const char* readIdentifierName();
    const char* readWordName();
    const char* readKeywordName(int* labelFlag);

    static unsigned operandUse(unsigned opcode, unsigned position);
    const char* collect(int (*accepts)(int c, unsigned index), int* endChar);
    bool isVertexKind() const;
    bool isFragmentKind() const;

    int addSymbol(const char* name, const ArbOperand& value, int resolvesTo);
    int readDeclaredName(const char** name);
    int parseAlias();
    int parseBindingDeclaration(unsigned use);
    int parseNameList(unsigned operandKind);
    int parseParam();
    int parseParamValue(ArbSymbol* symbol, bool hasBrace);
    int parseInstruction(int keyword);
    int parseOperand(ArbOperand* operand, unsigned use);
    int parseBinding(const char* word, ArbOperand* operand, unsigned use);
    int parseBindingWord(ArbOperand* operand, unsigned use);
    int parseInputBinding(ArbOperand* operand);
    int parseResultBinding(ArbOperand* operand);
    int parseNamedBinding(ArbOperand* operand, unsigned operandKind,
                          const struct ArbBindingName* names, size_t count,
                          const char* unknownMessage);
    int parseProgramBinding(ArbOperand* operand);
    int parseColorSuffix(ArbOperand* operand);
    int parseIndex(ArbOperand* operand, bool rangeAllowed);
    int parseRelativeAddress(ArbOperand* operand);
    int parseSelector(ArbOperand* operand, unsigned use);
    const ArbOperand* valueOf(const ArbOperand& operand) const;
};
