// The ARB program grammar: which programs parse, the exact message of the first error, and the
// symbol and instruction records a program leaves.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shadercomp/arb_program_parser.h"

namespace {

// Keeps the parser alive next to its result, so tests can read message, symbols and instructions
// after parse returns.
struct Parsed {
    std::unique_ptr<ArbProgramParser> parser;
    int result;
};

// Passes text.size() as the length, so the parser sees exactly the test text, even with 0xFF
// inside or no END.
Parsed parse(const std::string& text) {
    Parsed parsed;
    parsed.parser =
        std::make_unique<ArbProgramParser>(text.data(), static_cast<unsigned>(text.size()));
    parsed.result = parsed.parser->parse();
    return parsed;
}

// Parses a program that must succeed.
std::unique_ptr<ArbProgramParser> parseGood(const std::string& text) {
    // A failure is an EXPECT, not an ASSERT, so the parser is still returned and the caller's
    // later checks run and report what the parse left.
    Parsed parsed = parse(text);
    EXPECT_EQ(parsed.result, 0) << "message: " << parsed.parser->message << "\nprogram: " << text;
    return std::move(parsed.parser);
}

struct Case {
    const char* program;
    int result;
    const char* message;
};

// Each case gets its own parser, so one program cannot affect the next. Both the result and the
// exact first-error message are compared; a successful parse must leave message empty.
void expectCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        Parsed parsed = parse(c->program);
        EXPECT_EQ(parsed.result, c->result)
            << c->program << "\nmessage: " << parsed.parser->message;
        EXPECT_STREQ(parsed.parser->message, c->message) << c->program;
    }
}

// Header prefixes for the four program kinds, each ended by a line break so the program body
// starts on the next line.
#define FP "!!ARBfp1.0\n"
#define VP "!!ARBvp1.0\n"
#define FPX "!!ARBfp1.X\n"
#define VPX "!!ARBvp1.X\n"

// Before a header only comments, labels and the header itself are accepted; a statement first
// gives "Expected program type marker", and a second header gives "Program type already defined.".
// Nothing after END is read, so trailing junk, even 0xFF, is ignored. Statements are
// case-sensitive ("end"), while opcodes are not ("mov_sat"). The header decides which opcodes
// exist: ADDRESS and ARL are refused in !!ARBfp1.0, KIL in !!ARBvp1.0, JMP in !!ARBfp1.0, and TEX
// in !!ARBvp1.0 but not !!ARBvp1.X.
TEST(ArbProgramParser, StatementsAndHeaders) {
    const Case cases[] = {
        {"!!ARBfp1.0", 1, "Expected keyword."},
        {"!!ARBfp1.0 END", 0, ""},
        {"!!ARBfp1.0 END garbage ### ;;; \xFF", 0, ""},
        {"", 1, "Expected keyword."},
        {"# comment\n  // another\n start: !!ARBvp1.0 END", 0, ""},
        {"MOV r0, r1; !!ARBfp1.0 END", 1, "Expected program type marker"},
        {"TEMP a; !!ARBfp1.0 END", 1, "Expected program type marker"},
        {"!!ARBfp1.1 END", 1, "Expected program type marker"},
        {"!!ARBfp1.0 !!ARBvp1.0 END", 1, "Program type already defined."},
        {"!!ARBfp1.0 !!ARBfp1.0 END", 1, "Program type already defined."},
        {FP "OPTION ARB_precision_hint_fastest; END", 1, "unknown keyword"},
        {FP "OPTION END", 0, ""},
        {FP "end", 1, "unknown keyword"},
        {FP ": END", 1, "Expected keyword."},
        {FP "FOO r0;", 1, "unknown keyword"},
        {FP "ADDRESS a; END", 1, "unknown keyword"},
        {FP "TEMP r0; ARL r0.x, r0.x; END", 1, "unknown keyword"},
        {VP "ADDRESS a; END", 0, ""},
        {VPX "ADDRESS a; END", 0, ""},
        {FP "TEMP r0; mov_sat r0, r0; END", 0, ""},
        {VP "TEMP r0; mov_sat r0, r0; END", 1, "unknown keyword"},
        {VP "TEMP r0; KIL r0; END", 1, "unknown keyword"},
        {FP "TEMP r0; JMP r0; END", 1, "unknown keyword"},
        {VP "TEMP r0; TEX r0, r0, texture, 2D; END", 1, "unknown keyword"},
        {VPX "TEMP r0; TEX r0, r0, texture, 2D; END", 0, ""},
        {FP "TEMP r0; MOV r0, r0 END", 1, "Expected ';'"},
        {FP "TEMP r0; MOV r0 r0; END", 1, "Expected ','"},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// Names must be identifiers and unique across all declaration kinds. An ALIAS needs an existing
// target other than itself. ATTRIB needs an input binding of the program's kind, and OUTPUT needs
// a result binding. PARAM takes one number ('-' allowed, '+' not), a brace list of up to four
// entries with an optional trailing comma, or program.env or program.local with an index or an
// "a..b" range. A range is only accepted inside braces when the name has brackets, and those
// brackets must touch the name. state bindings are refused.
TEST(ArbProgramParser, Declarations) {
    const Case cases[] = {
        {FP "TEMP a, b; TEMP a; END", 1, "Already declared"},
        {FP "TEMP a b; END", 1, "Expected , or ;"},
        {FP "TEMP a, ; END", 1, "Expected identifier"},
        {FP "TEMP ; END", 1, "Expected identifier"},
        {FP "TEMP 1a; END", 1, "Expected identifier"},
        {FP "TEMP a", 1, "Expected , or ;"},
        {FP "ALIAS x = y; END", 1, "Cannot find destination for alias"},
        {FP "ALIAS x = ; END", 1, "Cannot find destination for alias"},
        {FP "ALIAS x = x; END", 1, "Cannot find destination for alias"},
        {FP "TEMP y; ALIAS x y; END", 1, "Expected ="},
        {FP "TEMP y; ALIAS x = y END", 1, "Expected ';'"},
        {FP "TEMP y; ALIAS y = y; END", 1, "Already declared"},
        {FP "TEMP y; ALIAS x = y; ALIAS z = x; MOV z, x; END", 0, ""},
        {FP "ATTRIB a = ; END", 1, "Expected identifier"},
        {FP "ATTRIB a fragment.color; END", 1, "Expected ="},
        {FP "ATTRIB a = fragment.texcoord[2]; END", 0, ""},
        {FP "ATTRIB a = fragment.texcoord[2].x; END", 1, "Expected ';'"},
        {FP "ATTRIB a = result.color; END", 1, "Unexpected identifier."},
        {FP "ATTRIB a = vertex.color; END", 1, "Unexpected identifier."},
        {FP "OUTPUT o = result.color; END", 0, ""},
        {FP "OUTPUT o = result.depth; END", 0, ""},
        {FP "OUTPUT o = fragment.color; END", 1, "Unexpected identifier."},
        {FP "OUTPUT o = ; END", 1, "Expected identifier"},
        {VP "ATTRIB p = vertex.position; OUTPUT o = result.position; END", 0, ""},
        {FP "PARAM c = 0.5; END", 0, ""},
        {FP "PARAM c = {1, 2}; END", 0, ""},
        {FP "PARAM c[] = {1, 2, 3, 4}; END", 0, ""},
        {FP "PARAM c[2] = program.local[0..1]; END", 1, "Expected array"},
        {FP "PARAM c[2] = {program.local[0..1]}; END", 0, ""},
        {FP "PARAM c [2] = {1}; END", 1, "Expected ="},
        {FP "PARAM c[2 = {1}; END", 1, "Expected ]"},
        {FP "PARAM c[x] = {1}; END", 1, "Expected integer"},
        {FP "PARAM c = {1, 2, 3, 4, 5}; END", 1, "Expected }"},
        {FP "PARAM c = {1, 2, 3, 4,}; END", 0, ""},
        {FP "PARAM c = {1, }; END", 1, "Expected number"},
        {FP "PARAM c = {1 2}; END", 1, "Expected }"},
        {FP "PARAM c = {program.env[3]; END", 1, "Expected }"},
        {FP "PARAM c = {}; END", 1, "Expected identifier"},
        {FP "PARAM c = +1; END", 1, "Expected number"},
        {FP "PARAM c = -1; END", 0, ""},
        {FP "PARAM c = 1 END", 1, "Expected ';'"},
        {FP "PARAM c = state.light[0].diffuse; END", 1, "state constants not supported!"},
        {FP "PARAM c = program.foo[0]; END", 1, "Unexpected keyword"},
        {FP "PARAM c = program.local[0..1]; END", 0, ""},
        {FP "PARAM c = program.local[0.1]; END", 1, "Expected '.'"},
        {FP "PARAM c = program.local[0..]; END", 1, "Expected integer"},
        {FP "PARAM c = program.local[0; END", 1, "Expected ]"},
        {FP "PARAM c = program.local[4294967296]; END", 1, "Integer too large"},
        {FP "PARAM c = programlocal; END", 1, "Unexpected identifier."},
        {FP "PARAM c = program local; END", 1, "Expected '.'"},
        {FP "PARAM c = fragment.color; END", 1, "Unexpected identifier."},
        {FP "PARAM c = 1; PARAM c = 2; END", 1, "Already declared"},
        {FP "PARAM c = 1e+5; END", 1, "Expected integer"},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// A source selector has one letter or all four; two or three letters fail. In a destination mask
// the letters must follow x,y,z,w order without repeats, so ".zx" and ".xx" fail. Letters come
// from x,y,z,w or r,g,b,a, and vertex programs refuse r,g,b,a. SIN and POW need a one-letter
// selector on each source. '-' must touch the name and is refused on destinations and on KIL.
// Texture targets are upper-case 2D, 3D, CUBE or RECT. Bindings must match the program kind, and
// !!ARBfp1.0 refuses indexing a parameter array with c[1].
TEST(ArbProgramParser, Instructions) {
    const Case cases[] = {
        {FP "TEMP r0, r1, r2; MUL r0, r1.xyz, r2; END", 1, "expected x,y,z or w"},
        {FP "TEMP r0, r1, r2; MUL r0, r1.xy, r2; END", 1, "expected x,y,z or w"},
        {FP "TEMP r0, r1, r2; MUL r0, r1.rgb, r2; END", 1, "expected r,g,b or a"},
        {FP "TEMP r0, r1, r2; MUL r0, r1.xyzw, r2; END", 0, ""},
        {FP "TEMP r0, r1, r2; MUL r0, r1.x, r2; END", 0, ""},
        {FP "TEMP r0, r1, r2; MUL r0.zx, r1, r2; END", 1, "Expected ','"},
        {FP "TEMP r0, r1, r2; MUL r0.xx, r1, r2; END", 1, "Expected ','"},
        {FP "TEMP r0, r1, r2; MUL r0.q, r1, r2; END", 1, "expected swizzle, mask or select"},
        {FP "TEMP r0, r1, r2; MUL r0., r1, r2; END", 1, "expected swizzle, mask or select"},
        {FP "TEMP r0, r1, r2; MUL r0.xz, r1.xyzw, r2.abgr; END", 0, ""},
        {FP "TEMP r0, r1; SIN r0, r1; END", 1, "Expected '.'"},
        {FP "TEMP r0, r1; SIN r0, r1.y; END", 0, ""},
        {FP "TEMP r0, r1; SIN r0, r1.yz; END", 1, "Expected ';'"},
        {FP "TEMP r0, r1; POW r0, r1.x, r1; END", 1, "Expected '.'"},
        {FP "TEMP r0, r1; POW r0, r1.x, -r1.w; END", 0, ""},
        {FP "TEMP r0, r1; SIN r0, r1.q; END", 1, "expected swizzle, mask or select"},
        {FP "TEMP r0, r1; MOV r0, -r1; END", 0, ""},
        {FP "TEMP r0, r1; MOV r0, - r1; END", 1, "Expecting identifier."},
        {FP "TEMP r0, r1; MOV -r0, r1; END", 1, "Expecting identifier."},
        {FP "TEMP r0; KIL -r0; END", 1, "Expecting identifier."},
        {FP "TEMP r0; KIL r0; END", 0, ""},
        {FP "TEMP r0; KIL r0.x; END", 1, "Expected ';'"},
        {FP "TEMP r0; MOV r0, r9; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; MOV r0, ; END", 1, "Expecting identifier."},
        {FP "TEMP r0; MOV r0, fragment.color; END", 0, ""},
        {FP "TEMP r0; MOV r0, fragment.color.x; END", 1, "Unexpected keyword"},
        {FP "TEMP r0; MOV r0, fragment.color.primary.x; END", 0, ""},
        {FP "TEMP r0; MOV r0, fragment.color.secondary; END", 0, ""},
        {FP "TEMP r0; MOV r0, fragment.colour; END", 1, "Unexpected keyword."},
        {FP "TEMP r0; MOV r0, fragment; END", 1, "Expected '.'"},
        {FP "TEMP r0; MOV r0, fragment.; END", 1, "Unexpected keyword."},
        {FP "TEMP r0; MOV r0, fragment.fogcoord; END", 0, ""},
        {FP "TEMP r0; MOV r0, fragment.position.xy; END", 1, "expected x,y,z or w"},
        {FP "TEMP r0; MOV r0, fragment.texcoord[1].wzyx; END", 0, ""},
        {FP "TEMP r0; MOV r0, fragment.texcoord[1; END", 1, "Expected ]"},
        {FP "TEMP r0; MOV r0, fragment.texcoord[0..1]; END", 1, "Expected ]"},
        {FP "TEMP r0; MOV r0, vertex.color; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; MOV r0, state.matrix.mvp; END", 1, "state constants not supported!"},
        {FP "TEMP r0; MOV r0, program.env[1]; END", 0, ""},
        {FP "TEMP r0; MOV r0, result.color; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; MOV result.color, r0; END", 0, ""},
        {FP "TEMP r0; MOV result.color[1], r0; END", 0, ""},
        {FP "TEMP r0; MOV result.depth.z, r0; END", 0, ""},
        {FP "TEMP r0; MOV result.position, r0; END", 1, "Unexpected keyword"},
        {FP "TEMP r0; MOV result.color.front, r0; END", 1, "expected swizzle, mask or select"},
        {FP "TEMP r0; MOV program.local[0], r0; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; MOV r0, 1; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; TEX r0, fragment.texcoord[1], texture[2], CUBE; END", 0, ""},
        {FP "TEMP r0; TEX r0, fragment.texcoord, texture, 2D; END", 0, ""},
        {FP "TEMP r0; TXP r0, r0, texture[15], 3D; END", 0, ""},
        {FP "TEMP r0; TXB r0, r0, texture[0], RECT; END", 0, ""},
        {FP "TEMP r0; TEX r0, r0, texture[0], 4D; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; TEX r0, r0, r0, 2D; END", 0, ""},
        {FP "TEMP r0; TEX r0, r0, 2D, texture; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; TEX r0, r0, texture[0], cube; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; TEX r0, r0, texture[0]; END", 1, "Expected ','"},
        {FP "TEMP r0; MOV r0, texture; END", 1, "Unexpected identifier."},
        {FP "TEMP r0; CMP r0, r0, -r0, r0.x; END", 0, ""},
        {FP "PARAM c[] = {1, 2, 3, 4}; TEMP r0; MOV r0, c[1]; END", 1, "Expected ';'"},
        {VP "TEMP r0; MOV r0, fragment.color; END", 1, "Unexpected identifier."},
        {VP "TEMP r0; MOV r0.xy, vertex.position.zw; END", 1, "expected x,y,z or w"},
        {VP "TEMP r0; MOV r0, vertex.color.r; END", 1, "Unexpected keyword"},
        {VP "TEMP r0; MOV r0, vertex.position.xxxy; END", 0, ""},
        {VP "TEMP r0; MOV r0, vertex.position.rgba; END", 1,
         "rgba swizzle, mask or select not allowed in vertex program"},
        {VP "TEMP r0; MOV r0.r, vertex.position; END", 1,
         "rgba swizzle, mask or select not allowed in vertex program"},
        {VP "TEMP r0; MOV r0, vertex.attrib[3]; MOV r0, vertex.weight; END", 0, ""},
        {VP "TEMP r0; MOV r0, vertex.normal; MOV r0, vertex.matrixindex[1]; END", 0, ""},
        {VP "TEMP r0; MOV r0, vertex.fogcoord; MOV r0, vertex.texcoord[7]; END", 0, ""},
        {VP "TEMP r0; MOV r0, vertex.tangent; END", 1, "Unexpected keyword."},
        {VP "TEMP r0; MOV result.color.back.secondary, r0; END", 0, ""},
        {VP "TEMP r0; MOV result.color.front, r0; MOV result.color.primary, r0; END", 0, ""},
        {VP "TEMP r0; MOV result.color.side, r0; END", 1, "Unexpected keyword"},
        {VP "TEMP r0; MOV result.color.back.tertiary, r0; END", 1, "Unexpected keyword"},
        {VP "TEMP r0; MOV result.depth, r0; END", 1, "Unexpected keyword"},
        {VP "TEMP r0; MOV result.fogcoord.x, r0; MOV result.pointsize, r0; END", 0, ""},
        {VP "TEMP r0; MOV result.texcoord[3], r0; MOV result.position, r0; END", 0, ""},
        {VP "TEMP r0; DST r0, r0, r0; EXP r0, r0.x; LOG r0, r0.y; END", 0, ""},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// In vertex programs an array PARAM can be indexed as c[A.x + n] or c[A.x - n], where A is a
// declared ADDRESS. The register needs ".x", then '+' or '-', then an unsigned integer. A constant
// index c[2] is refused with "Expected identifier".
TEST(ArbProgramParser, RelativeAddressingInVertexPrograms) {
    const Case cases[] = {
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; "
            "ARL A.x, r0.x; MOV r0, c[A.x + 2]; END",
         0, ""},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[A.x - 1]; END", 0, ""},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[A.x]; END", 1,
         "Expected + or -"},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[A.y + 1]; END", 1,
         "Expected x"},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[A + 1]; END", 1,
         "Expected '.'"},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[B.x + 1]; END", 1,
         "Unknown identifier"},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[2]; END", 1,
         "Expected identifier"},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[A.x + 1; END", 1,
         "Expected ]"},
        {VP "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0; MOV r0, c[A.x + y]; END", 1,
         "Expected integer"},
        // A literal is no program parameter, so no bracket is read after it.
        {VP "ADDRESS A; PARAM c = 1; TEMP r0; MOV r0, c[A.x + 1]; END", 1, "Expected ';'"},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// A label is a name followed by ':', and a jump must name a label defined earlier, so a forward
// jump fails. JZ, JNZ, JGT and JGE take a label and a one-letter source. A label may come before
// the header and may appear in !!ARBfp1.0 programs, even though JMP is refused there.
TEST(ArbProgramParser, LabelsAndJumps) {
    const Case cases[] = {
        {FPX "TEMP r0; L: MOV r0, r0; JMP L; END", 0, ""},
        {FPX "TEMP r0; JMP L; L: END", 1, "Unexpected identifier."},
        {FPX "TEMP r0; L: JZ L, r0.x; JNZ L, r0.y; JGT L, r0.z; JGE L, r0.w; END", 0, ""},
        {FPX "TEMP r0; L: JLT L, r0; END", 1, "Expected '.'"},
        {FPX "TEMP r0; L: JLE L; END", 1, "Expected ','"},
        {FPX "L: L: JMP L; END", 0, ""},  // labels are not checked for duplicates
        {FP "TEMP r0; L: MOV r0, r0; END", 0, ""},
        {"L: !!ARBfp1.0 END", 0, ""},
        {VPX "TEMP r0; L: JMP L; END", 0, ""},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// Each label definition adds a symbol, even when the name repeats. findSymbol returns the lower
// index, 1, after r0 at 0. Each label's index counts the instructions before it: 0 for the first
// L, and 1 for the second, after the MOV.
TEST(ArbProgramParser, ARepeatedLabelNameFindsTheFirstLabel) {
    auto parser = parseGood(FPX "TEMP r0; L: MOV r0, r0; L: JMP L; END");
    ASSERT_EQ(parser->symbols.count, 3u);
    EXPECT_EQ(parser->findSymbol("L"), 1);
    EXPECT_EQ(parser->symbols.data[1].value.index, 0u);
    EXPECT_EQ(parser->symbols.data[2].value.index, 1u);
}

// Header masks are 1 and 5 for the vertex kinds and 2 and 10 for the fragment kinds. Since 5 = 1 +
// 4 and 10 = 2 + 8, each 1.X mask keeps its 1.0 kind's bit. That matches ADDRESS being found with
// masks 1 and 5 in the keyword lookup test.
TEST(ArbProgramParser, HeaderSetsKindAndMask) {
    struct KindCase {
        const char* header;
        unsigned kind;
        unsigned mask;
    };
    const KindCase cases[] = {
        {"!!ARBfp1.0", 2, 2},
        {"!!ARBvp1.0", 1, 1},
        {"!!ARBfp1.X", 4, 10},
        {"!!ARBvp1.X", 3, 5},
    };
    for (const KindCase& c : cases) {
        auto parser = parseGood(std::string(c.header) + " END");
        EXPECT_EQ(parser->kind, c.kind) << c.header;
        EXPECT_EQ(parser->kindMask, c.mask) << c.header;
    }
}

// A single number fills all four components. A brace list fills components in order and leaves
// missing ones at 0, with w at 1: b becomes {1, 2, 0, 1}, and d, with -1.5e1 = -15, becomes {-15,
// 0, 0, 1}. arraySize is 0 without brackets, -1 for "[]", and the written count otherwise.
TEST(ArbProgramParser, LiteralParameters) {
    auto parser = parseGood(FP
                            "PARAM a = 0.5;\n"
                            "PARAM b = {1, 2};\n"
                            "PARAM c[] = {1, 2, 3, 4};\n"
                            "PARAM d[3] = {-1.5e1};\n"
                            "END");
    ASSERT_EQ(parser->symbols.count, 4u);
    struct Expected {
        const char* name;
        int arraySize;
        float value[4];
    };
    const Expected expected[] = {
        {"a", 0, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"b", 0, {1, 2, 0, 1}},
        {"c", -1, {1, 2, 3, 4}},
        {"d", 3, {-15, 0, 0, 1}},
    };
    for (unsigned i = 0; i < 4; ++i) {
        const ArbSymbol& symbol = parser->symbols.data[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(symbol.name, expected[i].name);
        EXPECT_EQ(symbol.arraySize, expected[i].arraySize);
        EXPECT_EQ(symbol.value.kind, kArbOperandLiteral);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(symbol.value.value[k], expected[i].value[k]) << "component " << k;
    }
}

// A range stores its first and last index (0 and 1). A single index such as program.env[7] leaves
// indexEnd at 0.
TEST(ArbProgramParser, ProgramParameterRanges) {
    auto parser = parseGood(FP "PARAM c[2] = {program.local[0..1]}; PARAM e = program.env[7]; END");
    const ArbOperand& range = parser->symbols.data[0].value;
    EXPECT_EQ(range.kind, kArbOperandParameter);
    EXPECT_EQ(range.parameterKind, kArbParameterLocal);
    EXPECT_EQ(range.index, 0u);
    EXPECT_EQ(range.indexEnd, 1u);
    const ArbOperand& single = parser->symbols.data[1].value;
    EXPECT_EQ(single.parameterKind, kArbParameterEnv);
    EXPECT_EQ(single.index, 7u);
    EXPECT_EQ(single.indexEnd, 0u);
}

// Symbols are appended in source order, and the label is one of them. TEMP and label entries carry
// their own name as the value name, while an ALIAS carries its target. The label's index 0 is the
// position of the instruction after it.
TEST(ArbProgramParser, DeclarationsGiveSymbolsInOrder) {
    auto parser = parseGood(FP
                            "TEMP a, b;\n"
                            "ATTRIB tc = fragment.texcoord[3];\n"
                            "OUTPUT out = result.color;\n"
                            "ALIAS x = a;\n"
                            "here:\n"
                            "MOV x, tc;\n"
                            "END");
    struct Expected {
        const char* name;
        unsigned kind;
        const char* valueName;
    };
    const Expected expected[] = {
        {"a", kArbOperandTemp, "a"},       {"b", kArbOperandTemp, "b"},
        {"tc", kArbOperandInput, nullptr}, {"out", kArbOperandResult, nullptr},
        {"x", kArbOperandAlias, "a"},      {"here", kArbOperandLabel, "here"},
    };
    ASSERT_EQ(parser->symbols.count, 6u);
    for (unsigned i = 0; i < 6; ++i) {
        const ArbSymbol& symbol = parser->symbols.data[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(symbol.name, expected[i].name);
        EXPECT_EQ(symbol.value.kind, expected[i].kind);
        if (expected[i].valueName) {
            EXPECT_STREQ(symbol.value.name, expected[i].valueName);
        }
    }
    EXPECT_EQ(parser->symbols.data[2].value.binding, kArbBindingTexCoord);
    EXPECT_EQ(parser->symbols.data[2].value.index, 3u);
    EXPECT_EQ(parser->symbols.data[3].value.binding, kArbBindingColor);
    EXPECT_EQ(parser->symbols.data[5].value.index, 0u);  // the instruction after the label

    // An ALIAS is replaced by its target: the operand references "a".
    ASSERT_EQ(parser->instructions.count, 1u);
    // Operands are stored as references by name, with the alias already resolved to its target.
    const ArbOperand& destination = parser->instructions.data[0].operands[0];
    EXPECT_EQ(destination.kind, kArbOperandReference);
    EXPECT_STREQ(destination.name, "a");
    // Looking up the alias name returns the index of its target a (0), not the alias's own entry
    // (4). Tests show that names match case exactly and that a null name gives -1.
    EXPECT_EQ(parser->findSymbol("x"), 0);
    EXPECT_EQ(parser->findSymbol("tc"), 2);
    EXPECT_EQ(parser->findSymbol("A"), -1);  // names are case-sensitive
    EXPECT_EQ(parser->findSymbol(nullptr), -1);
}

// Each ALIAS keeps its target as written (c keeps "b"). findSymbol and operand resolution follow
// the chain c → b → a → t to the TEMP at index 0, so both operands name "t".
TEST(ArbProgramParser, AliasChainsResolveToTheFirstTarget) {
    auto parser = parseGood(FP "TEMP t; ALIAS a = t; ALIAS b = a; ALIAS c = b; MOV c, b; END");
    EXPECT_EQ(parser->findSymbol("c"), 0);
    EXPECT_STREQ(parser->symbols.data[3].value.name, "b");  // the target as written
    EXPECT_STREQ(parser->instructions.data[0].operands[0].name, "t");
    EXPECT_STREQ(parser->instructions.data[0].operands[1].name, "t");
}

// Write-mask bits are x=1, y=2, z=4, w=8, so ".x" gives 1, ".w" gives 8 and ".xyw" gives 1+2+8 =
// 11. A one-letter source is a Component selector holding that letter's bit (".y" gives 2, ".z"
// gives 4). A four-letter source is a Swizzle with one code per position, and its mask holds the
// first letter's bit. Negation is stored as -1. fragment.color.secondary gives the color binding
// with index 1.
TEST(ArbProgramParser, InstructionRecords) {
    auto parser = parseGood(FP
                            "TEMP r0, r1;\n"
                            "MOV_SAT result.color.x, fragment.color.secondary;\n"
                            "TEX r0, fragment.texcoord[1], texture[2], CUBE;\n"
                            "SIN r0.w, -r1.y;\n"
                            "MAD r0.xyw, r1.wzyx, r1.z, -program.local[4];\n"
                            "END");
    ASSERT_EQ(parser->instructions.count, 4u);

    const ArbInstruction& mov = parser->instructions.data[0];
    EXPECT_EQ(mov.opcode, kArbOpMOV);
    EXPECT_EQ(mov.saturate, 1u);
    EXPECT_EQ(mov.operandCount, 2u);
    EXPECT_EQ(mov.operands[0].kind, kArbOperandResult);
    EXPECT_EQ(mov.operands[0].binding, kArbBindingColor);
    EXPECT_EQ(mov.operands[0].selectorKind, kArbSelectorWriteMask);
    EXPECT_EQ(mov.operands[0].componentMask, 1u);
    EXPECT_EQ(mov.operands[1].kind, kArbOperandInput);
    EXPECT_EQ(mov.operands[1].binding, kArbBindingColor);
    EXPECT_EQ(mov.operands[1].index, 1u);
    EXPECT_EQ(mov.operands[1].selectorKind, kArbSelectorNone);

    const ArbInstruction& tex = parser->instructions.data[1];
    EXPECT_EQ(tex.opcode, kArbOpTEX);
    EXPECT_EQ(tex.saturate, 0u);
    EXPECT_EQ(tex.operandCount, 4u);
    EXPECT_EQ(tex.operands[0].kind, kArbOperandReference);
    EXPECT_STREQ(tex.operands[0].name, "r0");
    EXPECT_EQ(tex.operands[1].binding, kArbBindingTexCoord);
    EXPECT_EQ(tex.operands[1].index, 1u);
    EXPECT_EQ(tex.operands[2].kind, kArbOperandTextureUnit);
    EXPECT_EQ(tex.operands[2].index, 2u);
    EXPECT_EQ(tex.operands[3].kind, kArbOperandTextureTarget);
    EXPECT_EQ(tex.operands[3].textureTarget, kArbTargetCube);

    const ArbInstruction& sin = parser->instructions.data[2];
    EXPECT_EQ(sin.operands[0].selectorKind, kArbSelectorWriteMask);
    EXPECT_EQ(sin.operands[0].componentMask, 8u);
    EXPECT_EQ(sin.operands[1].negate, -1);
    EXPECT_EQ(sin.operands[1].selectorKind, kArbSelectorComponent);
    EXPECT_EQ(sin.operands[1].componentMask, 2u);

    const ArbInstruction& mad = parser->instructions.data[3];
    EXPECT_EQ(mad.operands[0].componentMask, 1u + 2u + 8u);
    EXPECT_EQ(mad.operands[1].selectorKind, kArbSelectorSwizzle);
    const unsigned wzyx[4] = {kArbCodeW, kArbCodeZ, kArbCodeY, kArbCodeX};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(mad.operands[1].componentCodes[k], wzyx[k]) << "component " << k;
    EXPECT_EQ(mad.operands[1].componentMask, 8u);  // the first letter's bit
    EXPECT_EQ(mad.operands[2].selectorKind, kArbSelectorComponent);
    EXPECT_EQ(mad.operands[2].componentMask, 4u);
    EXPECT_EQ(mad.operands[2].componentCodes[0], unsigned(kArbCodeZ));
    EXPECT_EQ(mad.operands[3].kind, kArbOperandParameter);
    EXPECT_EQ(mad.operands[3].negate, -1);
    EXPECT_EQ(mad.operands[3].index, 4u);
}

// r,g,b,a give the same bits and codes as x,y,z,w: ".ga" gives 2 + 8 = 10, and "abgr" gives codes
// w,z,y,x.
TEST(ArbProgramParser, RgbaLettersMeanTheSameComponents) {
    auto parser = parseGood(FP "TEMP r0; MOV r0.ga, r0.abgr; END");
    const ArbInstruction& mov = parser->instructions.data[0];
    EXPECT_EQ(mov.operands[0].componentMask, 2u + 8u);
    const unsigned abgr[4] = {kArbCodeW, kArbCodeZ, kArbCodeY, kArbCodeX};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(mov.operands[1].componentCodes[k], abgr[k]) << "component " << k;
}

// Blanks inside the brackets are allowed. The operand keeps the register name and a signed offset,
// so "- 3" gives -3. The ".y" after the bracket becomes the operand's own selector.
TEST(ArbProgramParser, RelativeAddressRecord) {
    auto parser = parseGood(VP
                            "ADDRESS A; PARAM c[4] = {program.env[0..3]}; TEMP r0;\n"
                            "MOV r0, c[ A.x - 3 ].y;\n"
                            "END");
    const ArbOperand& source = parser->instructions.data[0].operands[1];
    EXPECT_STREQ(source.relativeRegister, "A");
    EXPECT_EQ(source.relativeOffset, -3);
    EXPECT_EQ(source.selectorKind, kArbSelectorComponent);
}

// Literal PARAMs, parameter PARAMs and direct program.local sources count as constant; temps and
// input bindings do not. isTexCoordOperand is 1 for a texcoord binding, whether it is reached
// through an ATTRIB or written directly.
TEST(ArbProgramParser, OperandQueries) {
    auto parser = parseGood(FP
                            "PARAM lit = 1; PARAM env = program.env[0]; TEMP r0;\n"
                            "ATTRIB tc = fragment.texcoord[1]; ATTRIB col = fragment.color;\n"
                            "MOV r0, lit; MOV r0, env; MOV r0, r0; MOV r0, tc; MOV r0, col;\n"
                            "MOV r0, fragment.texcoord[0]; MOV r0, program.local[1];\n"
                            "END");
    const int constant[] = {1, 1, 0, 0, 0, 0, 1};
    const int texCoord[] = {0, 0, 0, 1, 0, 1, 0};
    ASSERT_EQ(parser->instructions.count, 7u);
    for (unsigned i = 0; i < 7; ++i) {
        const ArbOperand& source = parser->instructions.data[i].operands[1];
        EXPECT_EQ(parser->isConstantOperand(source), constant[i]) << "instruction " << i;
        EXPECT_EQ(parser->isTexCoordOperand(source), texCoord[i]) << "instruction " << i;
    }
    // A reference whose name matches no symbol gives 0 from both queries.
    ArbOperand unknown;
    unknown.kind = kArbOperandReference;
    unknown.setName("nowhere");
    EXPECT_EQ(parser->isConstantOperand(unknown), 0);
    EXPECT_EQ(parser->isTexCoordOperand(unknown), 0);
}

// "\r\n" counts as one break, so the MOV on the third line reports errorLine 2, counting from 0.
TEST(ArbProgramParser, ErrorLineSaysWhereTheErrorWas) {
    Parsed parsed = parse("!!ARBfp1.0\r\nTEMP r0;\r\nMOV r0, r9;\r\nEND\r\n");
    EXPECT_EQ(parsed.result, 1);
    EXPECT_STREQ(parsed.parser->message, "Unexpected identifier.");
    EXPECT_EQ(parsed.parser->errorLine, 2u);
}

TEST(ArbProgramParser, InstructionsKeepTheLineOfTheirOpcodeFromOne) {
    Parsed parsed =
        parse("!!ARBfp1.0\r\nTEMP r0; MOV r0, r0;\n\n  # note\n  ADD r0,\n r0, r0;\rEND\n");
    ASSERT_EQ(parsed.result, 0) << parsed.parser->message;
    ASSERT_EQ(parsed.parser->instructions.count, 2u);
    EXPECT_EQ(parsed.parser->instructions.data[0].line, 2u);
    EXPECT_EQ(parsed.parser->instructions.data[1].line, 5u);
}

// Each program goes one past a limit. With kMaxSymbols + 1 TEMPs, the last is refused and the
// count stays at kMaxSymbols. kMaxInstructions + 1 MOVs give "Too many instructions". Labels count
// toward the symbol limit too.
TEST(ArbProgramParser, TooManySymbolsOrInstructionsAreRefused) {
    std::string temps = FP;
    for (unsigned i = 0; i <= ArbProgramParser::kMaxSymbols; ++i)
        temps += "TEMP t" + std::to_string(i) + ";\n";
    temps += "END";
    Parsed symbols = parse(temps);
    EXPECT_EQ(symbols.result, 1);
    EXPECT_STREQ(symbols.parser->message, "Too many symbols");
    EXPECT_EQ(symbols.parser->symbols.count, ArbProgramParser::kMaxSymbols);

    std::string moves = FP "TEMP r0;\n";
    for (unsigned i = 0; i <= ArbProgramParser::kMaxInstructions; ++i) moves += "MOV r0, r0;\n";
    moves += "END";
    Parsed instructions = parse(moves);
    EXPECT_EQ(instructions.result, 1);
    EXPECT_STREQ(instructions.parser->message, "Too many instructions");

    std::string labels = FP;
    for (unsigned i = 0; i <= ArbProgramParser::kMaxSymbols; ++i) labels += "L:";
    Parsed labelled = parse(labels + " END");
    EXPECT_STREQ(labelled.parser->message, "Too many symbols");
}

// Exactly at both limits the program still parses. r0 plus kMaxSymbols - 1 more TEMPs make
// kMaxSymbols symbols, and declarations may follow instructions.
TEST(ArbProgramParser, TheLargestProgramsThatFitStillParse) {
    std::string program = FP "TEMP r0;\n";
    for (unsigned i = 0; i < ArbProgramParser::kMaxInstructions; ++i) program += "MOV r0, r0;\n";
    for (unsigned i = 1; i < ArbProgramParser::kMaxSymbols; ++i)
        program += "TEMP t" + std::to_string(i) + ";\n";
    auto parser = parseGood(program + "END");
    EXPECT_EQ(parser->instructions.count, ArbProgramParser::kMaxInstructions);
    EXPECT_EQ(parser->symbols.count, ArbProgramParser::kMaxSymbols);
}

// Each opcode must parse in its plain form and, except KIL, in its _SAT form. The lines give
// scalar opcodes one-letter sources and SCS the ".xy" mask.
TEST(ArbProgramParser, EveryOpcodeParsesWithItsOperands) {
    // One line per opcode of the fragment kinds, with the operand forms its uses allow.
    const char* lines[] = {
        "ABS r0, r1;",
        "ADD r0, r1, r2;",
        "CMP r0, r1, r2, r1;",
        "COS r0, r1.x;",
        "DP3 r0, r1, r2;",
        "DP4 r0, r1, r2;",
        "DPH r0, r1, r2;",
        "EX2 r0, r1.y;",
        "FLR r0, r1;",
        "FRC r0, r1;",
        "KIL r1;",
        "LG2 r0, r1.z;",
        "LIT r0, r1;",
        "LRP r0, r1, r2, r1;",
        "MAD r0, r1, r2, r1;",
        "MAX r0, r1, r2;",
        "MIN r0, r1, r2;",
        "MOV r0, r1;",
        "MUL r0, r1, r2;",
        "POW r0, r1.x, r2.w;",
        "RCP r0, r1.x;",
        "RSQ r0, r1.x;",
        "SIN r0, r1.x;",
        "SCS r0.xy, r1.x;",
        "SGE r0, r1, r2;",
        "SLT r0, r1, r2;",
        "SUB r0, r1, r2;",
        "SWZ r0, r1;",
        "TEX r0, r1, texture, 2D;",
        "TXB r0, r1, texture, 2D;",
        "TXP r0, r1, texture, 2D;",
        "XPD r0, r1, r2;",
    };
    for (const char* line : lines) {
        const std::string prefix = FP "TEMP r0, r1, r2;\n";
        std::string program = prefix + line + "\nEND";
        parseGood(program);
        std::string saturated = program;
        // The first blank after the prefix is the one right after the opcode, so "MOV r0, r1;"
        // becomes "MOV_SAT r0, r1;".
        saturated.insert(saturated.find(' ', prefix.size()), "_SAT");
        if (std::string(line).compare(0, 3, "KIL") != 0)
            parseGood(saturated);
    }
}

}  // namespace
