// The keyword table of the ARB program parser: program-type headers, statements and opcodes,
// each with the program kinds in which it exists. A row's index is its keyword id; the opcode
// ids are shared with the pixel shader translator, which maps them to Direct3D instructions.
#pragma once

// Program kinds, set by the header.
enum ArbProgramKind : unsigned {
    kArbKindNone = 0,
    kArbKindVertex = 1,
    kArbKindFragment = 2,
    kArbKindExtendedVertex = 3,
    kArbKindExtendedFragment = 4,
};

// Kind-mask bits. An extended kind carries the bit of its base kind too.
enum ArbKindMask : unsigned {
    kArbMaskVertex = 1,
    kArbMaskFragment = 2,
    kArbMaskExtendedVertexOnly = 4,
    kArbMaskExtendedFragmentOnly = 8,
    kArbMaskExtendedVertex = 5,
    kArbMaskExtendedFragment = 10,
};

// Keyword ids of the headers and statements (rows 0 to 11).
enum ArbStatementKeyword : int {
    kArbKeywordFragmentHeader = 0,
    kArbKeywordVertexHeader = 1,
    kArbKeywordExtendedFragmentHeader = 2,
    kArbKeywordExtendedVertexHeader = 3,
    kArbKeywordAlias = 4,
    kArbKeywordAttrib = 5,
    kArbKeywordAddress = 6,
    kArbKeywordEnd = 7,
    kArbKeywordParam = 8,
    kArbKeywordOption = 9,
    kArbKeywordOutput = 10,
    kArbKeywordTemp = 11,
    kArbFirstOpcodeKeyword = 12,
};

// Opcode ids, 1 to 43.
enum ArbOpcode : unsigned {
    kArbOpNone = 0,
    kArbOpABS = 1,
    kArbOpADD = 2,
    kArbOpARL = 3,
    kArbOpCMP = 4,
    kArbOpCOS = 5,
    kArbOpDP3 = 6,
    kArbOpDP4 = 7,
    kArbOpDPH = 8,
    kArbOpDST = 9,
    kArbOpEX2 = 10,
    kArbOpEXP = 11,
    kArbOpFLR = 12,
    kArbOpFRC = 13,
    kArbOpJMP = 14,
    kArbOpJZ = 15,
    kArbOpJNZ = 16,
    kArbOpJGT = 17,
    kArbOpJGE = 18,
    kArbOpJLT = 19,
    kArbOpJLE = 20,
    kArbOpKIL = 21,
    kArbOpLG2 = 22,
    kArbOpLIT = 23,
    kArbOpLRP = 24,
    kArbOpLOG = 25,
    kArbOpMAD = 26,
    kArbOpMAX = 27,
    kArbOpMIN = 28,
    kArbOpMOV = 29,
    kArbOpMUL = 30,
    kArbOpPOW = 31,
    kArbOpRCP = 32,
    kArbOpRSQ = 33,
    kArbOpSIN = 34,
    kArbOpSCS = 35,
    kArbOpSGE = 36,
    kArbOpSLT = 37,
    kArbOpSUB = 38,
    kArbOpSWZ = 39,
    kArbOpTEX = 40,
    kArbOpTXB = 41,
    kArbOpTXP = 42,
    kArbOpXPD = 43,
    kArbOpcodeCount = 44,
};

struct ArbKeyword {
    const char* name;
    unsigned opcode;
    unsigned saturate;
    unsigned operandCount;  // destination included
    unsigned kindMask;      // 0: every kind, before the header too
};

constexpr int kArbKeywordCount = 86;

// kArbKeywordCount rows, then an end row whose name is null.
extern const ArbKeyword ArbKeywordTable[kArbKeywordCount + 1];
