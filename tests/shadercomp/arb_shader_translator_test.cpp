// Fragment programs written as pixel shader 2.0 tokens: registers, declarations, constants,
// each instruction and expansion, source legalisation, and the programs that cannot be written.
// Expected tokens are the literal words of the published token format.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shadercomp/arb_shader_translator.h"
#include "tests/shadercomp/fragment_interpreters.h"
#include "tests/shadercomp/ps20_rules.h"

namespace {

using Tokens = std::vector<uint32_t>;

struct Translation {
    bool parsed = false;
    bool translated = false;
    Tokens tokens;
};

Translation translateText(const std::string& body) {
    std::string text = "!!ARBfp1.0\n" + body + "\nEND\n";
    Translation result;
    ArbProgramParser parser(text.data(), unsigned(text.size()));
    result.parsed = parser.parse() == 0;
    EXPECT_TRUE(result.parsed) << parser.message << "\n" << text;
    if (!result.parsed)
        return result;
    ArbShaderTranslator translator(&parser);
    const uint32_t* tokens = translator.translate();
    result.translated = tokens != nullptr;
    if (tokens != nullptr)
        result.tokens.assign(tokens, tokens + translator.tokenCount());
    return result;
}

// A parse and a translation kept for a test to look at the translator's message.
struct ArbShaderTranslatorRun {
    explicit ArbShaderTranslatorRun(const std::string& body)
        : text("!!ARBfp1.0\n" + body + "\nEND\n"),
          parser(text.data(), unsigned(text.size())),
          parsed(parser.parse() == 0),
          translator(&parser),
          tokens(parsed ? translator.translate() : nullptr) {
        EXPECT_TRUE(parsed) << parser.message << "\n" << text;
    }
    std::string text;
    ArbProgramParser parser;
    bool parsed;
    ArbShaderTranslator translator;
    const uint32_t* tokens;
};

// Translates a program that must translate and obey the profile's rules.
Tokens translateGood(const std::string& body) {
    Translation result = translateText(body);
    EXPECT_TRUE(result.translated) << body;
    std::string broken = checkPs20Rules(result.tokens.data(), unsigned(result.tokens.size()));
    EXPECT_EQ(broken, "") << body << "\n" << hexTokens(result.tokens);
    return result.tokens;
}

void expectTokens(const std::string& body, const Tokens& expected) {
    Tokens actual = translateGood(body);
    EXPECT_EQ(hexTokens(actual), hexTokens(expected)) << body;
}

const uint32_t kVersion = 0xFFFF0200, kEnd = 0x0000FFFF;

// mov oC0, r n: the closing move of the colour result held in temporary n.
Tokens closing(uint32_t resultTemporary) {
    return {0x02000001, 0x800F0800, 0x80E40000 + resultTemporary, kEnd};
}

Tokens join(std::initializer_list<Tokens> parts) {
    Tokens all;
    for (const Tokens& chunk : parts) all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

Tokens def(uint32_t slot, uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    return {0x05000051, 0xA00F0000 + slot, x, y, z, w};
}

const uint32_t kOne = 0x3F800000, kTwo = 0x40000000, kHalf = 0x3F000000, kZero = 0;

// What sets to 0 the temporary components that are read before anything writes them (a
// result.color the program leaves unwritten among them): the definition of the helper constant
// (0, 1, 128, -128) in slot helper when nothing else placed it, then mov r n.mask, c helper.x
// for each {n, mask}.
Tokens zeroing(bool defined, uint32_t helper,
               std::initializer_list<std::pair<uint32_t, uint32_t>> registers) {
    Tokens tokens;
    if (defined)
        tokens = def(helper, kZero, kOne, 0x43000000, 0xC3000000);
    for (const auto& reg : registers) {
        Tokens move = {0x02000001, 0x80000000 | (reg.second << 16) | reg.first,
                       0xA0000000 + helper};
        tokens.insert(tokens.end(), move.begin(), move.end());
    }
    return tokens;
}

// Where the program's instructions begin: after the declarations, the definitions and the
// moves that set unwritten components to 0 (mov r, c.x with nothing else on either token).
size_t firstInstruction(const Tokens& tokens) {
    size_t at = 1;
    while (at < tokens.size()) {
        uint32_t opcode = tokens[at] & 0xFFFF;
        bool zeroing = tokens[at] == 0x02000001 && at + 2 < tokens.size() &&
                       (tokens[at + 1] & 0xFFF0F800) == 0x80000000 &&
                       (tokens[at + 2] & 0xFFFFF800) == 0xA0000000;
        if (opcode != 0x1F && opcode != 0x51 && !zeroing)
            break;
        at += 1 + ((tokens[at] >> 24) & 0xF);
    }
    return at;
}

// The instructions between that start and the closing move of the colour result.
Tokens instructionsOf(const Tokens& tokens) {
    size_t first = firstInstruction(tokens);
    if (tokens.size() < first + 4)
        return {};
    return Tokens(tokens.begin() + long(first), tokens.end() - 4);
}

TEST(ArbShaderTranslator, EmptyProgram) {
    expectTokens("", join({{kVersion}, zeroing(true, 0, {{0, 0xF}}), closing(0)}));
}

TEST(ArbShaderTranslator, TemporariesThenResultThenScratch) {
    expectTokens("TEMP a, b; MOV result.color, fragment.color;",
                 join({{kVersion, 0x0200001F, 0x80000000, 0x900F0000},
                       {0x02000001, 0x800F0002, 0x90E40000},
                       closing(2)}));
}

TEST(ArbShaderTranslator, SamplerDeclaredBeforeTexCoord) {
    expectTokens("TEMP r0; TEX r0, fragment.texcoord[1], texture[3], CUBE;",
                 join({{kVersion},
                       {0x0200001F, 0x98000000, 0xA00F0803},
                       {0x0200001F, 0x80000000, 0xB00F0001},
                       zeroing(true, 0, {{1, 0xF}}),
                       {0x03000042, 0x800F0000, 0xB0E40001, 0xA0E40803},
                       closing(1)}));
}

TEST(ArbShaderTranslator, SamplerTypesFollowTheTarget) {
    Tokens tokens = translateGood(
        "TEMP r0; TEX r0, r0, texture[0], 2D; TXP r0, fragment.texcoord[0], texture[1], 3D;"
        "TXB r0, r0, texture[2], CUBE; TEX r0, r0, texture[4], 1D;");
    Tokens declarations(tokens.begin() + 1, tokens.begin() + 13);
    EXPECT_EQ(hexTokens(declarations),
              hexTokens({0x0200001F, 0x90000000, 0xA00F0800, 0x0200001F, 0xA0000000, 0xA00F0801,
                         0x0200001F, 0x98000000, 0xA00F0802, 0x0200001F, 0x90000000, 0xA00F0804}));
    const long at = long(firstInstruction(tokens));
    ASSERT_GT(long(tokens.size()), at + 8);
    Tokens texld(tokens.begin() + at, tokens.begin() + at + 8);
    EXPECT_EQ(hexTokens(texld), hexTokens({0x03000042, 0x800F0000, 0x80E40000, 0xA0E40800,
                                           0x03010042, 0x800F0000, 0xB0E40000, 0xA0E40801}));
    EXPECT_EQ(tokens[at + 8], 0x03020042u);  // TXB: biased
}

TEST(ArbShaderTranslator, TexCoordsAreDeclaredBeforeColours) {
    expectTokens("TEMP r0; ADD r0, fragment.color.secondary, fragment.texcoord[0];",
                 join({{kVersion},
                       {0x0200001F, 0x80000000, 0xB00F0000},
                       {0x0200001F, 0x80000000, 0x900F0001},
                       zeroing(true, 0, {{1, 0xF}}),
                       {0x03000002, 0x800F0000, 0x90E40001, 0xB0E40000},
                       closing(1)}));
}

TEST(ArbShaderTranslator, LocalsKeepTheirIndexAndLiteralsTakeTheLowestFreeSlot) {
    expectTokens("PARAM k = 2; TEMP r0; MUL r0, program.local[5], k;",
                 join({{kVersion},
                       def(0, kTwo, kTwo, kTwo, kTwo),
                       zeroing(true, 1, {{1, 0xF}}),
                       {0x03000005, 0x800F0000, 0xA0E40005, 0xA0E40000},
                       closing(1)}));
}

TEST(ArbShaderTranslator, EnvRangesTakeConsecutiveFreeSlots) {
    expectTokens("PARAM e[3] = {program.env[0..2]}; TEMP r0; MOV r0, e; MOV r0, program.env[7];",
                 join({{kVersion},
                       zeroing(true, 4, {{1, 0xF}}),
                       {0x02000001, 0x800F0000, 0xA0E40000},
                       {0x02000001, 0x800F0000, 0xA0E40003},
                       closing(1)}));
    expectTokens(
        "PARAM e[3] = {program.env[0..2]}; TEMP r0; MOV r0, program.local[0];"
        "MOV r0, program.local[2]; MOV r0, e; MOV r0, program.env[7];",
        join({{kVersion},
              zeroing(true, 6, {{1, 0xF}}),
              {0x02000001, 0x800F0000, 0xA0E40000},
              {0x02000001, 0x800F0000, 0xA0E40002},
              {0x02000001, 0x800F0000, 0xA0E40003},
              {0x02000001, 0x800F0000, 0xA0E40001},
              closing(1)}));
}

TEST(ArbShaderTranslator, EnvCanBeDefinedAsZeroWhereItIsPlaced) {
    // For a host that sets no env parameters: the register placed for the env parameter is
    // defined as 0, the local keeps its own for the application.
    const std::string text =
        "!!ARBfp1.0\nPARAM e = program.env[1]; TEMP r0; MOV r0, program.local[0];"
        "ADD r0, e, r0;\nEND\n";
    ArbProgramParser parser(text.data(), unsigned(text.size()));
    ASSERT_EQ(parser.parse(), 0) << parser.message;
    ArbShaderTranslator translator(&parser);
    translator.envReadsZero = true;
    const uint32_t* tokens = translator.translate();
    ASSERT_NE(tokens, nullptr) << translator.message();
    const Tokens actual(tokens, tokens + translator.tokenCount());
    const Tokens expected = join({{kVersion},
                                  def(1, kZero, kZero, kZero, kZero),
                                  zeroing(true, 2, {{1, 0xF}}),
                                  {0x02000001, 0x800F0000, 0xA0E40000},
                                  {0x03000002, 0x800F0000, 0xA0E40001, 0x80E40000},
                                  closing(1)});
    EXPECT_EQ(hexTokens(actual), hexTokens(expected));
    EXPECT_EQ(checkPs20Rules(actual.data(), unsigned(actual.size())), "");
}

TEST(ArbShaderTranslator, EnvThatFindsNoRoomFailsTheTranslation) {
    EXPECT_FALSE(translateText("PARAM all[32] = {program.local[0..31]}; TEMP r0;"
                               "MOV r0, all; MOV r0, program.env[0];")
                     .translated);
    EXPECT_FALSE(
        translateText("PARAM big[33] = {program.env[0..32]}; TEMP r0; MOV r0, big;").translated);
    // An env index the map cannot hold would read some other register.
    EXPECT_FALSE(translateText("TEMP r0; MOV r0, program.env[1024];").translated);
    EXPECT_TRUE(translateText("TEMP r0; MOV r0, program.env[1023];").translated);
}

TEST(ArbShaderTranslator, SinCosConstantsFollowTheLiterals) {
    Tokens sinCos1 = {0xB5D00D01, 0xB7B60B61, 0x3B2AAAAB, 0x39888889};
    Tokens sinCos2 = {0xBCAAAAAB, 0xBE000000, 0x3F800000, 0x3F000000};
    Tokens range = {0x40490FD0, 0x3F000000, 0x40C90FD0, 0x3E22F98C};
    expectTokens("PARAM a = 1; PARAM b = 0.5; TEMP r0, r1; SIN r0.x, r1.x;",
                 join({{kVersion},
                       def(0, kOne, kOne, kOne, kOne),
                       def(1, kHalf, kHalf, kHalf, kHalf),
                       def(2, sinCos1[0], sinCos1[1], sinCos1[2], sinCos1[3]),
                       def(3, sinCos2[0], sinCos2[1], sinCos2[2], sinCos2[3]),
                       def(4, range[0], range[1], range[2], range[3]),
                       zeroing(true, 5, {{1, 0x1}, {2, 0xF}}),
                       {0x04000004, 0x80080003, 0x80000001, 0xA0FF0004, 0xA0550004},
                       {0x02000013, 0x80080003, 0x80FF0003},
                       {0x04000004, 0x80080003, 0x80FF0003, 0xA0AA0004, 0xA1000004},
                       {0x04000025, 0x80030003, 0x80FF0003, 0xA0E40002, 0xA0E40003},
                       {0x02000001, 0x80010000, 0x80550003},
                       closing(2)}));
}

TEST(ArbShaderTranslator, CosineMovesTheXOfSinCos) {
    Tokens tokens = translateGood("TEMP r0, r1; COS_SAT r0.y, -r1.z;");
    Tokens last(tokens.end() - 7, tokens.end() - 4);
    EXPECT_EQ(hexTokens(last), hexTokens({0x02000001, 0x80120000, 0x80000003}));
    // The angle keeps its negation and replicate swizzle in the first mad.
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), 0x81AA0001u), tokens.end());
}

TEST(ArbShaderTranslator, SinCosNeedsThreeFreeSlots) {
    EXPECT_FALSE(translateText("PARAM all[30] = {program.local[0..29]}; TEMP r0;"
                               "MOV r0, all; SCS r0.xy, r0.x; MOV result.color, r0;")
                     .translated);
    EXPECT_TRUE(translateText("PARAM all[29] = {program.local[0..28]}; TEMP r0;"
                              "MOV r0, all; SCS r0.xy, r0.x; MOV result.color, r0;")
                    .translated);
    // Leaving result.color unwritten takes one more slot, for the 0 its components get.
    ArbShaderTranslatorRun run(
        "PARAM all[29] = {program.local[0..28]}; TEMP r0;"
        "MOV r0, all; SCS r0.xy, r0.x;");
    EXPECT_EQ(run.tokens, nullptr);
    EXPECT_NE(std::string(run.translator.message()).find("no constant register left for the 0"),
              std::string::npos)
        << run.translator.message();
}

TEST(ArbShaderTranslator, UnusedLiteralsAreDefinedAllTheSame) {
    expectTokens("PARAM unused = {1, 2};", join({{kVersion},
                                                 def(0, kOne, kTwo, kZero, kOne),
                                                 zeroing(true, 1, {{0, 0xF}}),
                                                 closing(0)}));
}

TEST(ArbShaderTranslator, ParameterTokensOfOperands) {
    struct Case {
        const char* body;
        Tokens instruction;
    };
    const Case cases[] = {
        {"MOV_SAT r0, r1;", {0x02000001, 0x801F0000, 0x80E40001}},
        {"MOV r0.xz, -r1.wzyx;", {0x02000001, 0x80050000, 0x811B0001}},
        {"MOV r0, r1.y;", {0x02000001, 0x800F0000, 0x80550001}},
        {"MOV r0, -c.x;", {0x02000001, 0x800F0000, 0xA1000000}},
        {"MOV result.color.xy, r1;", {0x02000001, 0x80030002, 0x80E40001}},
        {"MOV result.color[1], r1;", {0x02000001, 0x800F0801, 0x80E40001}},
        {"CMP r0, r1, -r0, r1.x;", {0x04000058, 0x800F0000, 0x80E40001, 0x80000001, 0x81E40000}},
        {"KIL r1;", {0x01000041, 0x800F0001}},
        {"ABS r0, r1; ", {0x02000023, 0x800F0000, 0x80E40001}},
        {"LRP r0, r1, r0, r1;", {0x04000012, 0x800F0000, 0x80E40001, 0x80E40000, 0x80E40001}},
        {"RSQ r0.w, r1.x;", {0x02000007, 0x80080000, 0x80000001}},
        {"EX2 r0, r1.w;", {0x0200000E, 0x800F0000, 0x80FF0001}},
        {"LG2 r0, r1.z;", {0x0200000F, 0x800F0000, 0x80AA0001}},
        {"DP3 r0, r1, r0;", {0x03000008, 0x800F0000, 0x80E40001, 0x80E40000}},
        {"SCS r0.xy, r1.x;", {0x04000025, 0x80030000, 0x80000001, 0xA0E40001, 0xA0E40002}},
    };
    for (const Case& c : cases) {
        std::string body = std::string("PARAM c = 1; TEMP r0, r1; ") + c.body;
        Translation result = translateText(body);
        ASSERT_TRUE(result.translated) << body;
        const long at = long(firstInstruction(result.tokens));
        ASSERT_GE(long(result.tokens.size()), at + long(c.instruction.size())) << body;
        Tokens instruction(result.tokens.begin() + at,
                           result.tokens.begin() + at + long(c.instruction.size()));
        EXPECT_EQ(hexTokens(instruction), hexTokens(c.instruction)) << body;
    }
}

// Runs a translated program on one fragment whose colour is rgba and returns result.color.
std::vector<float> runOnColor(const std::string& body, const float rgba[4]) {
    ArbShaderTranslatorRun run(body);
    EXPECT_NE(run.tokens, nullptr) << run.translator.message();
    if (run.tokens == nullptr)
        return {};
    FragmentInputs inputs = {};
    memcpy(inputs.color[0], rgba, sizeof inputs.color[0]);
    float constants[32][4];
    applicationConstants(run.translator, run.parser, inputs, constants);
    FragmentOutputs outputs;
    EXPECT_EQ(interpretPs20(run.tokens, run.translator.tokenCount(), constants, inputs, &outputs),
              0);
    return std::vector<float>(outputs.color[0], outputs.color[0] + 4);
}

TEST(ArbShaderTranslator, LitComputesTheLightingCoefficients) {
    struct Case {
        float source[4];  // x = n.l, y = n.h, w = the specular exponent
        float expected[4];
    };
    const Case cases[] = {
        {{0.5f, 0.25f, 0, 2}, {1, 0.5f, 0.0625f, 1}},
        {{0.8f, 0.5f, 0, 0.5f}, {1, 0.8f, 0.70710678f, 1}},
        {{-0.5f, 0.25f, 0, 2}, {1, 0, 0, 1}},     // facing away: no diffuse, no specular
        {{0.5f, -0.25f, 0, 2}, {1, 0.5f, 0, 1}},  // y below 0 counts as 0
        {{0.5f, 0.5f, 0, 200}, {1, 0.5f, 2.9387359e-39f, 1}},  // the exponent stops at 128
        {{1.0f, 0.9f, 0, -1}, {1, 1.0f, 1.1111111f, 1}},
        // Specular with shininess 0 where n.h <= 0: the base counts as 0, and 0 to the power 0
        // is 1.
        {{0.5f, -0.2f, 0, 0}, {1, 0.5f, 1, 1}},
        {{0.5f, 0, 0, 0}, {1, 0.5f, 1, 1}},
        {{-0.5f, 0, 0, 0}, {1, 0, 0, 1}},  // facing away stays 0
    };
    for (const Case& c : cases) {
        std::vector<float> result =
            runOnColor("TEMP r0; LIT r0, fragment.color; MOV result.color, r0;", c.source);
        ASSERT_EQ(result.size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(result[k], c.expected[k], 1e-5f + 1e-5f * std::fabs(c.expected[k]))
                << "LIT of " << c.source[0] << " " << c.source[1] << " " << c.source[3]
                << ", component " << k;
    }
    // Saturation and a write mask apply to the moved result only.
    const float source[4] = {2, 3, 0, 1};
    std::vector<float> masked = runOnColor(
        "TEMP r0; MOV r0, fragment.color; LIT_SAT r0.yz, r0; MOV result.color, r0;", source);
    ASSERT_EQ(masked.size(), 4u);
    EXPECT_EQ(masked, (std::vector<float>{2, 1, 1, 1}));
}

// The expansions at the corners the ARB semantics define: 0 to the power 0 is 1, 0 to a
// negative power and the reciprocal (square root) of 0 are +infinity, the logarithm of 0 is
// -infinity. Each program reads x and y of the colour.
TEST(ArbShaderTranslator, ExpansionsHoldAtTheDefinedCorners) {
    struct Case {
        const char* instruction;
        float x, y;
        float expected;
    };
    const Case cases[] = {
        {"POW r0, fragment.color.primary.x, fragment.color.primary.y;", 0, 0, 1},
        {"POW r0, fragment.color.primary.x, fragment.color.primary.y;", 0.5f, 0, 1},
        {"POW r0, fragment.color.primary.x, fragment.color.primary.y;", 0, 2, 0},
        {"POW r0, fragment.color.primary.x, fragment.color.primary.y;", 0, -1, INFINITY},
        {"POW r0, fragment.color.primary.x, fragment.color.primary.y;", 4, 0.5f, 2},
        {"POW_SAT r0, fragment.color.primary.x, fragment.color.primary.y;", 0, 0, 1},
        {"LG2 r0, fragment.color.primary.x;", 0, 0, -INFINITY},
        {"RSQ r0, fragment.color.primary.x;", 0, 0, INFINITY},
        {"RCP r0, fragment.color.primary.x;", 0, 0, INFINITY},
        {"LIT r0, fragment.color.primary.yxyx;", 0, 0.5f, 1},  // (0.5, 0, 0.5, 0): z is 0 to the 0
    };
    for (const Case& c : cases) {
        const float color[4] = {c.x, c.y, 0, 0};
        std::string body = std::string("TEMP r0; ") + c.instruction + " MOV result.color, r0.z;";
        std::vector<float> result = runOnColor(body, color);
        ASSERT_EQ(result.size(), 4u) << body;
        if (std::isinf(c.expected))
            EXPECT_EQ(result[0], c.expected) << body << " of " << c.x << ", " << c.y;
        else
            EXPECT_NEAR(result[0], c.expected, 1e-5f) << body << " of " << c.x << ", " << c.y;
    }
}

// ps_2_0 refuses a read of a temporary component nothing wrote: what result.color and the
// TEMPs leave unwritten reads as 0, and every translation passes the rule check.
TEST(ArbShaderTranslator, ComponentsNeverWrittenReadAsZero) {
    struct Case {
        const char* body;
        float expected[4];
    };
    const Case cases[] = {
        {"MOV result.color, fragment.color;", {0.25f, 0.5f, 0.75f, 1}},
        {"MOV result.color.xy, fragment.color;", {0.25f, 0.5f, 0, 0}},
        {"MOV result.color.w, fragment.color; MOV result.color.y, fragment.color;",
         {0, 0.5f, 0, 1}},
        {"", {0, 0, 0, 0}},
        {"TEMP r0; MOV r0.x, fragment.color; MOV result.color, r0;", {0.25f, 0, 0, 0}},
        {"TEMP r0; ADD result.color, r0, fragment.color;", {0.25f, 0.5f, 0.75f, 1}},
        {"TEMP r0; MOV r0.xy, fragment.color; MOV result.color.z, r0.y;", {0, 0, 0.5f, 0}},
    };
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    for (const Case& c : cases) {
        translateGood(c.body);  // no rule broken
        std::vector<float> result = runOnColor(c.body, color);
        ASSERT_EQ(result.size(), 4u) << c.body;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(result[k], c.expected[k]) << c.body << ", component " << k;
    }
    // The other colour outputs, moved from a temporary or directly.
    translateGood(
        "TEMP r0; MOV r0, fragment.color; MOV result.color[1].xy, r0;"
        "MOV result.color[1].z, r0;");
    translateGood("TEMP r0; MOV r0.x, fragment.color; MOV result.color[2], r0;");
}

TEST(ArbShaderTranslator, ComparisonsAndDotProductsComputeTheirResults) {
    struct Case {
        const char* body;
        float color[4];
        float expected[4];
    };
    const Case cases[] = {
        {"SGE r0, fragment.color, fragment.color.primary.yyyy;",
         {0.5f, 0.5f, 0.2f, 0.9f},
         {1, 1, 0, 1}},
        {"SLT r0, fragment.color, fragment.color.primary.yyyy;",
         {0.5f, 0.5f, 0.2f, 0.9f},
         {0, 0, 1, 0}},
        {"DPH r0, fragment.color, fragment.color.primary.wzyx;", {1, 2, 3, 4}, {17, 17, 17, 17}},
        {"SWZ r0, fragment.color.primary.wxyz;", {1, 2, 3, 4}, {4, 1, 2, 3}},
        {"XPD r0.xyz, fragment.color, fragment.color.primary.yzxw;", {1, 2, 3, 0}, {-7, 5, -1, 0}},
        {"POW r0, fragment.color.primary.x, fragment.color.primary.y;",
         {4, 0.5f, 0, 0},
         {2, 2, 2, 2}},
        {"SCS r0.xyz, fragment.color.primary.x;",
         {0.5f, 0, 9, 0},
         {0.87758256f, 0.47942554f, 0, 0}},
    };
    for (const Case& c : cases) {
        std::string body = "PARAM zero = 0; TEMP r0; MOV r0, zero; " + std::string(c.body) +
                           " MOV result.color, r0;";
        std::vector<float> result = runOnColor(body, c.color);
        ASSERT_EQ(result.size(), 4u) << c.body;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(result[k], c.expected[k], 1e-5f) << c.body << ", component " << k;
    }
}

TEST(ArbShaderTranslator, IllegalFormsAreLegalisedIntoScratchTemporaries) {
    struct Case {
        const char* what;
        const char* body;
        Tokens instructions;
    };
    // Two TEMPs: the result temporary is r2, the scratch temporaries r3 up.
    const Case cases[] = {
        {"a swizzle ps_2_0 lacks, copied lane by lane",
         "MOV r0, -r1.yxzw;",
         {0x02000001, 0x800C0003, 0x81E40001,    // mov r3.zw, -r1
          0x02000001, 0x80020003, 0x81000001,    // mov r3.y, -r1.x
          0x02000001, 0x80010003, 0x81550001,    // mov r3.x, -r1.y
          0x02000001, 0x800F0000, 0x80E40003}},  // mov r0, r3
        {"texld into a masked, saturated destination",
         "TEX_SAT r0.xy, fragment.texcoord[0], texture[0], 2D;",
         {0x03000042, 0x800F0003, 0xB0E40000, 0xA0E40800,  // texld r3, t0, s0
          0x02000001, 0x80130000, 0x80E40003}},            // mov_sat r0.xy, r3
        {"texld of a negated, swizzled coordinate",
         "TEX r0, -r1.yzxw, texture[0], 2D;",
         {0x02000001, 0x800F0003, 0x81C90001,  // mov r3, -r1.yzxw
          0x03000042, 0x800F0000, 0x80E40003, 0xA0E40800}},
        {"crs of a swizzled source",
         "XPD r0, r1.wzyx, r0;",
         {0x02000001, 0x800F0003, 0x801B0001,              // mov r3, r1.wzyx (allowed)
          0x03000021, 0x80070004, 0x80E40003, 0x80E40000,  // crs r4.xyz, r3, r0
          0x02000001, 0x80070000, 0x80E40004}},            // mov r0.xyz, r4
        {"sincos into .xyz",
         "SCS r0.xyz, r1.x;",
         {0x04000025, 0x80030003, 0x80000001, 0xA0E40000, 0xA0E40001, 0x02000001, 0x80030000,
          0x80E40003}},
        {"a kill of a texture coordinate",
         "KIL fragment.texcoord[0];",
         {0x02000001, 0x800F0003, 0xB0E40000, 0x01000041, 0x800F0003}},
    };
    for (const Case& c : cases) {
        std::string body = std::string("TEMP r0, r1; ") + c.body;
        Tokens tokens = translateGood(body);
        EXPECT_EQ(hexTokens(instructionsOf(tokens)), hexTokens(c.instructions)) << c.what;
    }
    // Colour outputs written other than by one plain mov go through temporaries of their own.
    expectTokens("TEMP r0; MOV result.color[2].xy, r0; ADD result.color[2].zw, r0, r0;",
                 join({{kVersion},
                       zeroing(true, 0, {{0, 0xF}, {1, 0xF}}),
                       {0x02000001, 0x80030002, 0x80E40000},
                       {0x03000002, 0x800C0002, 0x80E40000, 0x80E40000},
                       {0x02000001, 0x800F0800, 0x80E40001},
                       {0x02000001, 0x800F0802, 0x80E40002, kEnd}}));
}

TEST(ArbShaderTranslator, ProgramsOverALimitAreRefusedByTheLimit) {
    std::string manyTemps = "TEMP";
    for (int i = 0; i < 12; ++i) manyTemps += std::string(i ? "," : "") + " a" + std::to_string(i);
    manyTemps += "; MOV a11, fragment.color;";
    // Colour outputs written through temporaries of their own leave fewer for the TEMPs.
    std::string manyOutputs = "TEMP";
    for (int i = 0; i < 10; ++i)
        manyOutputs += std::string(i ? "," : "") + " a" + std::to_string(i);
    manyOutputs +=
        "; MOV a9, fragment.color; MOV result.color[1].x, a9; "
        "MOV result.color[2].xy, a9; MOV result.color, a9;";
    std::string manySlots = "TEMP r0; MOV r0, fragment.color;";
    for (int i = 0; i < 64; ++i) manySlots += " ADD r0, r0, r0;";
    std::string manyReads = "TEMP r0; MOV r0, fragment.texcoord[0];";
    for (int i = 0; i < 5; ++i) manyReads += " TEX r0, r0, texture[0], 2D;";
    struct Case {
        std::string body;
        const char* reason;
    };
    const Case cases[] = {
        {manyTemps,
         "the program has 12 TEMPs, and 11 fit beside result.color in ps_2_0's 12 "
         "temporaries"},
        {manyOutputs,
         "the program has 10 TEMPs and writes 3 result colours through "
         "temporaries; 9 TEMPs fit beside them in ps_2_0's 12 temporaries"},
        // One more for the 0 of the result.color the program leaves unwritten.
        {manySlots, "67 arithmetic instruction slots: ps_2_0 has 64"},
        {manyReads, "dependent-read level 5: ps_2_0 allows 4"},
    };
    for (const Case& c : cases) {
        ArbShaderTranslatorRun run(c.body);
        EXPECT_EQ(run.tokens, nullptr);
        EXPECT_NE(std::string(run.translator.message()).find(c.reason), std::string::npos)
            << run.translator.message();
        EXPECT_EQ(std::string(run.translator.message()).find("too large for ps_2_0"), 0u);
    }
}

// The scratch temporaries an instruction needs come from what the program leaves free: with
// 11 TEMPs (and result.color) every ps_2_0 temporary is named, and an instruction's own come
// from TEMPs that hold no value there. A program whose TEMPs all hold values is refused in its
// own terms.
TEST(ArbShaderTranslator, ScratchTemporariesComeFromTemporariesThatHoldNoValue) {
    auto temps = [](int count) {
        std::string text = "PARAM p = {0.5, 0.25, 2, 1}; PARAM q = 3; PARAM u = -1; TEMP";
        for (int i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + " a" + std::to_string(i);
        return text + ";";
    };
    // a1 holds a value from the start to the end; a0 only until the instruction under test.
    const std::string sum = " MOV a0, fragment.color; MOV a1, fragment.color.secondary;";
    const std::string end = " ADD result.color, a2, a1;";
    const char* const instructions[] = {
        "FLR a2, a0;",
        "POW a2, a0.x, a0.y;",
        "SIN a2, a0.x;",
        "COS a2, a0.x;",
        "XPD a2.xyz, a0, a0.yzxw;",
        "LIT a2, a0;",
        "SGE a2, a0, p;",
        "SLT a2, a0, q;",
        "DPH a2, a0, p;",
        "MOV a2, a0.xzyw;",  // a swizzle ps_2_0 lacks
        "MAD a2, p, q, u;",  // three constants
        "TEX a2.xy, a0, texture[0], 2D;",
        "KIL fragment.texcoord[0];",
    };
    for (int count : {10, 11}) {
        for (const char* instruction : instructions) {
            std::string body = temps(count) + sum + " " + instruction;
            if (std::string(instruction).rfind("KIL", 0) == 0)
                body += " MOV a2, a0;";
            // The TEMPs beyond the first three are used once, so they hold nothing later.
            for (int i = 3; i < count; ++i) body += " MOV a" + std::to_string(i) + ", a1;";
            body += end;
            Tokens tokens = translateGood(body);
            EXPECT_FALSE(tokens.empty()) << body;
        }
    }
    // The lit example of 11 TEMPs computes what LIT means.
    {
        std::string body = temps(11) + " MOV a0, fragment.color; LIT a2, a0;";
        for (int i = 3; i < 11; ++i) body += " MOV a" + std::to_string(i) + ", a2;";
        body += " MOV a1, a10; MOV result.color, a1;";
        const float color[4] = {0.5f, 0.25f, 0, 2};
        const float expected[4] = {1, 0.5f, 0.0625f, 1};
        std::vector<float> result = runOnColor(body, color);
        ASSERT_EQ(result.size(), 4u) << body;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(result[k], expected[k], 1e-5f) << body;
    }
    // Every TEMP holds a value at the FLR: nothing is left for its own temporary.
    std::string full = temps(11);
    for (int i = 0; i < 11; ++i) full += " MOV a" + std::to_string(i) + ", fragment.color;";
    full += " FLR a0, a0;";
    for (int i = 1; i < 11; ++i) full += " ADD a0, a0, a" + std::to_string(i) + ";";
    full += " MOV result.color, a0;";
    ArbShaderTranslatorRun run(full);
    EXPECT_EQ(run.tokens, nullptr);
    EXPECT_EQ(std::string(run.translator.message()),
              "too large for ps_2_0: the instruction needs more than the 0 temporaries free "
              "here: 11 of the program's 11 TEMPs hold values here, and the result colours take "
              "1 of ps_2_0's 12 temporaries");
    EXPECT_EQ(run.translator.refusedLine(), 2u);
}

TEST(ArbShaderTranslator, Expansions) {
    struct Case {
        const char* body;
        Tokens instructions;
    };
    // Two TEMPs: the result temporary is r2 and the scratch temporary r3.
    const Case cases[] = {
        {"XPD_SAT r0.xyz, r1, r0;",
         {0x03000021, 0x80070003, 0x80E40001, 0x80E40000,  // crs r3.xyz, r1, r0
          0x02000001, 0x80170000, 0x80E40003}},            // mov_sat r0.xyz, r3
        {"FLR_SAT r0, -r1.yzxw;",
         {0x02000013, 0x800F0003, 0x81C90001,                // frc r3, -r1.yzxw
          0x03000003, 0x801F0000, 0x81C90001, 0x80E40003}},  // sub_sat r0, -r1.yzxw, r3
        // A power of 0 gives 1 (c0.y of the helper constant) where log and exp give NaN.
        {"POW_SAT r0.x, r1.x, r0.y;",
         {0x0200000F, 0x80080003, 0x80000001,                            // log r3.w, r1.x
          0x03000005, 0x80080003, 0x80E40003, 0x80550000,                // mul r3.w, r3, r0.y
          0x0200000E, 0x80080003, 0x80FF0003,                            // exp r3.w, r3.w
          0x03000005, 0x80010003, 0x80550000, 0x80550000,                // mul r3.x, r0.y, r0.y
          0x04000058, 0x80110000, 0x81000003, 0xA0550000, 0x80FF0003}},  // cmp_sat r0.x, -r3.x,
                                                                         //   c0.y, r3.w
    };
    for (const Case& c : cases) {
        std::string body = std::string("TEMP r0, r1; ") + c.body;
        EXPECT_EQ(hexTokens(instructionsOf(translateGood(body))), hexTokens(c.instructions))
            << body;
    }
}

// ps_2_0 reads two distinct constant registers an instruction: only a third is moved.
TEST(ArbShaderTranslator, ConstantsAreLegalisedToTwoPerInstruction) {
    // Three literals: p in c0, q in c1, u in c2; one TEMP, so the scratch temporaries are r2 up.
    const char* declarations = "PARAM p = 1; PARAM q = 2; PARAM u = 0.5; TEMP r0;";
    struct Case {
        const char* body;
        Tokens instructions;
    };
    const Case cases[] = {
        {"MUL r0, p, q;", {0x03000005, 0x800F0000, 0xA0E40000, 0xA0E40001}},
        {"MUL r0, p, p.x;", {0x03000005, 0x800F0000, 0xA0E40000, 0xA0000000}},
        {"MAD r0, p, q, p;", {0x04000004, 0x800F0000, 0xA0E40000, 0xA0E40001, 0xA0E40000}},
        {"MAD r0, p, p, q;", {0x04000004, 0x800F0000, 0xA0E40000, 0xA0E40000, 0xA0E40001}},
        {"MAD r0, q, p, p;", {0x04000004, 0x800F0000, 0xA0E40001, 0xA0E40000, 0xA0E40000}},
        {"MAD r0, p, -q.y, u;",
         {0x02000001, 0x800F0002, 0xA0E40002,  // mov r2, c2
          0x04000004, 0x800F0000, 0xA0E40000, 0xA1550001, 0x80E40002}},
        {"LRP r0, u, q, p;",
         {0x02000001, 0x800F0002, 0xA0E40000,  // mov r2, c0
          0x04000012, 0x800F0000, 0xA0E40002, 0xA0E40001, 0x80E40002}},
        {"MAD r0, r0, p, q;", {0x04000004, 0x800F0000, 0x80E40000, 0xA0E40000, 0xA0E40001}},
        {"MAD r0, p, r0, q;", {0x04000004, 0x800F0000, 0xA0E40000, 0x80E40000, 0xA0E40001}},
        // CMP swaps its last two sources.
        {"CMP r0, r0, p, q;", {0x04000058, 0x800F0000, 0x80E40000, 0xA0E40001, 0xA0E40000}},
        {"MUL r0, program.local[3], program.env[0];",
         {0x03000005, 0x800F0000, 0xA0E40003, 0xA0E40000}},
    };
    for (const Case& c : cases) {
        std::string body = std::string(declarations) + c.body;
        Tokens tokens = translateGood(body);
        EXPECT_EQ(hexTokens(instructionsOf(tokens)), hexTokens(c.instructions)) << body;
    }
}

TEST(ArbShaderTranslator, TexCoordsAndColoursAreLegalisedToo) {
    expectTokens("TEMP r0; ADD r0, fragment.texcoord[0], fragment.texcoord[1];",
                 join({{kVersion},
                       {0x0200001F, 0x80000000, 0xB00F0000},
                       {0x0200001F, 0x80000000, 0xB00F0001},
                       zeroing(true, 0, {{1, 0xF}}),
                       {0x02000001, 0x800F0002, 0xB0E40001},
                       {0x03000002, 0x800F0000, 0xB0E40000, 0x80E40002},
                       closing(1)}));
    // Through ATTRIB names the register the name stands for is moved.
    expectTokens(
        "ATTRIB a = fragment.texcoord[0]; ATTRIB b = fragment.texcoord[1]; TEMP r0;"
        "ADD r0, a, b.x;",
        join({{kVersion},
              {0x0200001F, 0x80000000, 0xB00F0000},
              {0x0200001F, 0x80000000, 0xB00F0001},
              zeroing(true, 0, {{1, 0xF}}),
              {0x02000001, 0x800F0002, 0xB0E40001},
              {0x03000002, 0x800F0000, 0xB0E40000, 0x80000002},
              closing(1)}));
    expectTokens("TEMP r0; MUL r0, fragment.color, fragment.color.secondary;",
                 join({{kVersion},
                       {0x0200001F, 0x80000000, 0x900F0000},
                       {0x0200001F, 0x80000000, 0x900F0001},
                       zeroing(true, 0, {{1, 0xF}}),
                       {0x02000001, 0x800F0002, 0x90E40001},
                       {0x03000005, 0x800F0000, 0x90E40000, 0x80E40002},
                       closing(1)}));
}

TEST(ArbShaderTranslator, OverridesAreResetForEachInstruction) {
    Tokens tokens = translateGood(
        "TEMP r0; ADD r0, fragment.texcoord[0], fragment.texcoord[1];"
        "TEX r0, fragment.texcoord[0], texture[0], 2D;");
    Tokens texld(tokens.end() - 8, tokens.end() - 4);
    EXPECT_EQ(hexTokens(texld), hexTokens({0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800}));
}

TEST(ArbShaderTranslator, SinCosOfAConstantReadsItFromAScratchTemporary) {
    Tokens tokens = translateGood("PARAM angle = 0.5; TEMP r0; SCS r0.xy, angle.x;");
    Tokens instructions(tokens.end() - 12, tokens.end() - 4);
    EXPECT_EQ(hexTokens(instructions),
              hexTokens({0x02000001, 0x800F0002, 0xA0E40000,  // mov r2, c0
                         0x04000025, 0x80030000, 0x80000002, 0xA0E40001, 0xA0E40002}));
}

TEST(ArbShaderTranslator, ProgramsThatCannotBeWrittenAreRefusedWithTheirReason) {
    struct Case {
        const char* body;
        const char* reason;
    };
    const Case cases[] = {
        {"TEMP r0; MOV r0, fragment.fogcoord;", "fragment.fogcoord has no ps_2_0 input"},
        {"TEMP r0; MOV r0, fragment.position;", "fragment.position has no ps_2_0 input"},
        {"TEMP r0; MOV result.depth, r0;", "only result.color can be written"},
        {"TEMP r0; TEX r0, r0, r0, 2D;", "without a texture unit and target"},
        {"TEMP r0; TEX r0, r0, texture[1], r0;", "without a texture unit and target"},
        {"TEMP r0; TEX r0, fragment.texcoord[0], texture[1], RECT;",
         "RECT textures have no ps_2_0 sampler"},
        {"TEMP r0; TEX r0, r0, texture[1], 2D; TEX r0, r0, texture[1], CUBE;",
         "texture unit 1 is used with two targets"},
        {"TEMP r0; TEX r0, r0, texture[1], 1D; TEX r0, r0, texture[1], 2D;",
         "texture unit 1 is used with two targets"},
        {"TEMP r0; MOV result.color[4], r0;", "result.color[4]: ps_2_0 has 4 colour outputs"},
    };
    for (const Case& c : cases) {
        ArbShaderTranslatorRun run(c.body);
        EXPECT_EQ(run.tokens, nullptr) << c.body;
        EXPECT_NE(std::string(run.translator.message()).find(c.reason), std::string::npos)
            << c.body << ": " << run.translator.message();
    }

    std::string jump = "!!ARBfp1.X\nTEMP r0; L: MOV r0, r0; JMP L;\nEND";
    ArbProgramParser parser(jump.data(), unsigned(jump.size()));
    ASSERT_EQ(parser.parse(), 0);
    ArbShaderTranslator translator(&parser);
    EXPECT_EQ(translator.translate(), nullptr);
    EXPECT_NE(std::string(translator.message()).find("ps_2_0 has no jumps"), std::string::npos)
        << translator.message();
}

// A refusal says which line of the text it is about (the header is line 1, a body starts on
// line 2): the instruction that cannot be written or that broke a rule, or none for what
// concerns the program as a whole.
TEST(ArbShaderTranslator, ARefusalNamesTheLineOfItsInstruction) {
    std::string manySlots = "TEMP r0;\nMOV r0, fragment.color;";
    for (int i = 0; i < 64; ++i) manySlots += "\nADD r0, r0, r0;";
    std::string manyReads = "TEMP r0;\nMOV r0, fragment.texcoord[0];";
    for (int i = 0; i < 5; ++i) manyReads += "\nTEX r0, r0, texture[0], 2D;";
    struct Case {
        std::string body;
        unsigned line;
    };
    const Case cases[] = {
        {"TEMP r0;\nMOV r0, fragment.position;", 3},                     // an input it lacks
        {"TEMP r0;\r\nMOV r0, r0;\r\n\r\nMOV result.color[4], r0;", 5},  // an output it lacks
        {"TEMP r0;\nTEX r0, r0, texture[1], 2D;\nTEX r0, r0, texture[1], CUBE;", 4},
        {"TEMP r0;\nMOV r0, r0;\n  # a comment\n  TEX r0, r0, texture[1], RECT;", 5},
        {manyReads, 8},  // the fifth read in a chain breaks the rule
        {manySlots, 0},  // the count of the whole program
    };
    for (const Case& c : cases) {
        ArbShaderTranslatorRun run(c.body);
        EXPECT_EQ(run.tokens, nullptr) << c.body;
        EXPECT_EQ(run.translator.refusedLine(), c.line)
            << c.body << ": " << run.translator.message();
    }
    ArbShaderTranslatorRun good("TEMP r0;\nMOV r0, r0;");
    ASSERT_NE(good.tokens, nullptr) << good.translator.message();
    EXPECT_EQ(good.translator.refusedLine(), 0u);
}

TEST(ArbShaderTranslator, EachTokenMapsToTheLineOfItsInstruction) {
    ArbShaderTranslatorRun run("TEMP r0;\nMOV r0, fragment.color;\n\nADD r0, r0, r0;");
    ASSERT_NE(run.tokens, nullptr) << run.translator.message();
    const unsigned count = run.translator.tokenCount();
    // result.color is never written: its 0 is set before the first instruction, by no line.
    const unsigned first = unsigned(firstInstruction(Tokens(run.tokens, run.tokens + count)));
    ASSERT_EQ(run.tokens[first - 3], 0x02000001u);
    EXPECT_EQ(run.translator.lineOfToken(first - 3), 0u);
    unsigned add = 0, mov = 0;
    for (unsigned i = first; i < count; ++i) {
        if (run.tokens[i] == 0x03000002u && add == 0)
            add = i;
        if (run.tokens[i] == 0x02000001u && mov == 0)
            mov = i;
    }
    ASSERT_GT(add, 0u);
    ASSERT_GT(mov, 0u);
    EXPECT_EQ(run.translator.lineOfToken(0), 0u);  // the version token
    EXPECT_EQ(run.translator.lineOfToken(mov), 3u);
    EXPECT_EQ(run.translator.lineOfToken(mov + 1), 3u);
    EXPECT_EQ(run.translator.lineOfToken(add), 5u);
    EXPECT_EQ(run.translator.lineOfToken(count - 4), 0u);  // the closing move of the colour
    EXPECT_EQ(run.translator.lineOfToken(count), 0u);
}

TEST(ArbShaderTranslator, LiteralsBeyondTheSlotsFailOnlyWhenRead) {
    std::string declarations = "TEMP r0;";
    for (int i = 0; i < 33; ++i)
        declarations += " PARAM k" + std::to_string(i) + " = " + std::to_string(i) + ";";
    EXPECT_TRUE(translateText(declarations + " MOV r0, k31; MOV result.color, r0;").translated);
    EXPECT_FALSE(translateText(declarations + " MOV r0, k32; MOV result.color, r0;").translated);
}

TEST(ArbShaderTranslator, UnitsBeyondTheProfileAreRefusedByName) {
    ArbShaderTranslatorRun run("TEMP r0; TEX r0, fragment.texcoord[9], texture[15], 2D;");
    EXPECT_EQ(run.tokens, nullptr);
    EXPECT_NE(std::string(run.translator.message()).find("t9: ps_2_0 has 8"), std::string::npos)
        << run.translator.message();
}

TEST(ArbShaderTranslator, RegisterNumbersThatDoNotFitTheTokenFail) {
    EXPECT_FALSE(translateText("TEMP r0; MOV r0, fragment.texcoord[2048];").translated);
    EXPECT_FALSE(translateText("TEMP r0; MOV result.color[4096], r0;").translated);
    EXPECT_FALSE(translateText("TEMP r0; MOV r0, program.local[2048];").translated);
    std::string temps;
    for (int i = 0; i < 2044; ++i) temps += "TEMP t" + std::to_string(i) + ";";
    EXPECT_FALSE(translateText(temps).translated);
}

TEST(ArbShaderTranslator, EveryTranslatableOpcodeObeysTheProfile) {
    const char* lines[] = {
        "ABS r0, r1;",
        "ADD r0, r1, c;",
        "CMP r0, r1, c, d;",
        "COS r0.x, c.x;",
        "DP3 r0, r1, c;",
        "DP4 r0, c, d;",
        "EX2 r0, c.x;",
        "FLR r0, c;",
        "FRC r0, c;",
        "KIL r1;",
        "LG2 r0, r1.z;",
        "LRP r0, c, d, c;",
        "MAD r0, c, d, fragment.color;",
        "MAX r0, r1, c;",
        "MIN r0, c, d;",
        "MOV r0, fragment.texcoord[3];",
        "MUL r0, c, d;",
        "POW r0, c.x, d.y;",
        "RCP r0, c.x;",
        "RSQ r0, d.x;",
        "SIN r0, c.x;",
        "SCS r0.xy, d.x;",
        "SUB r0, c, d;",
        "TEX r0, fragment.texcoord[0], texture, 2D;",
        "TXB r0, r1, texture[1], CUBE;",
        "TXP r0, fragment.texcoord[1], texture[2], 3D;",
        "XPD r0, c, d;",
        "MOV result.color[3], r1;",
    };
    for (const char* line : lines)
        translateGood(std::string("PARAM c = {1, 2, 3, 4}; PARAM d = program.env[2];"
                                  "TEMP r0, r1;") +
                      line);
}

}  // namespace
