// The fragment shader text assembler against recording doubles of GL_ZEX_fragment_shader: the
// calls of each instruction form, co-issue, modifiers and suffixes, and refused texts, which
// emit nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shadercomp/fragment_shader_text_assembler.h"
#include "tests/shadercomp/gl_call_recorder.h"

namespace {

// Fixture with no members of its own; recordedCalls, callTexts, expectCalls and logText all come
// from GlCallRecorderTest.
class FragmentShaderTextAssemblerTest : public GlCallRecorderTest {};

// One accepted text and the exact calls it must produce. An empty call list means the text is
// accepted but emits nothing, as with comment-only, blank or empty texts.
struct AssemblyCase {
    std::string text;
    // Expected calls in the doubles' format, in order. The values show what the assembler records:
    // "def c2, 1.5, -0.25, 0.5, 1" becomes {1 0 0.5 1}, and "1E5" becomes 1, so constants land in
    // 0 to 1. "0.75junk" still gives 0.75.
    std::vector<std::string> calls;
};

// Calls as the doubles write them: operation, destination, (colour mask,) destination
// modifiers, then register, replicate, modifiers for each source.
// clang-format off
const AssemblyCase kAssemblyCases[] = {
    {"mul r0, t0, v0",
     {"ColorFragmentOp2(GL_MUL_ZEX, r0, GL_NONE, 0, t0, none, 0, v0, none, 0)",
      "AlphaFragmentOp2(GL_MUL_ZEX, r0, 0, t0, none, 0, v0, none, 0)"}},
    {"mul r0, t0, v0\n+mov r0.a, v0",
     {"ColorFragmentOp2(GL_MUL_ZEX, r0, GL_NONE, 0, t0, none, 0, v0, none, 0)",
      "AlphaFragmentOp1(GL_MOV_ZEX, r0, 0, v0, none, 0)"}},
    {"mul r0, t0, v0\nmov r0.a, v0",
     {"ColorFragmentOp2(GL_MUL_ZEX, r0, GL_NONE, 0, t0, none, 0, v0, none, 0)",
      "AlphaFragmentOp1(GL_MOV_ZEX, r0, 0, v0, none, 0)"}},
    {"+mov r1, v1",
     {"AlphaFragmentOp1(GL_MOV_ZEX, r1, 0, v1, none, 0)"}},
    {"MUL_X2 R0, T0, V0",
     {"ColorFragmentOp2(GL_MUL_ZEX, r0, GL_NONE, 2X, t0, none, 0, v0, none, 0)",
      "AlphaFragmentOp2(GL_MUL_ZEX, r0, 2X, t0, none, 0, v0, none, 0)"}},
    {"mul_x2_sat r0.rgb, t0, v0",
     {"ColorFragmentOp2(GL_MUL_ZEX, r0, GL_NONE, 2X|SATURATE, t0, none, 0, v0, none, 0)"}},
    {"add_x4_d2_d4_d8_x8 r7.rgb, c7, 0",
     {"ColorFragmentOp2(GL_ADD_ZEX, r7, GL_NONE, 4X|8X|HALF|QUARTER|EIGHTH, c7, none, 0, GL_ZERO, none, 0)"}},
    {"mov r0.a, -1-r1_bx2.a",
     {"AlphaFragmentOp1(GL_MOV_ZEX, r0, 0, r1, .a, 2X|COMP|NEGATE|BIAS)"}},
    {"mov r0.rgb, r1_b",
     {"ColorFragmentOp1(GL_MOV_ZEX, r0, GL_NONE, 0, r1, none, BIAS)"}},
    {"sub r2.r, r1_x2.g, -c3.b",
     {"ColorFragmentOp2(GL_SUB_ZEX, r2, GL_RED_BIT_ZEX, 0, r1, .g, 2X, c3, .b, NEGATE)"}},
    {"dp3 r2.g, r1.r, 1",
     {"ColorFragmentOp2(GL_DOT3_ZEX, r2, GL_GREEN_BIT_ZEX, 0, r1, .r, 0, GL_ONE, none, 0)"}},
    {"dp4 r2.b, r1, r2",
     {"ColorFragmentOp2(GL_DOT4_ZEX, r2, GL_BLUE_BIT_ZEX, 0, r1, none, 0, r2, none, 0)"}},
    {"mad r0.rgba, r1, r2, r3",
     {"ColorFragmentOp3(GL_MAD_ZEX, r0, GL_NONE, 0, r1, none, 0, r2, none, 0, r3, none, 0)",
      "AlphaFragmentOp3(GL_MAD_ZEX, r0, 0, r1, none, 0, r2, none, 0, r3, none, 0)"}},
    {"lrp r0.rgb, r1, r2, r3\ncnd r1.rgb, r0.a, r2, r3\ncmp r2.rgb, r0, r1, r3",
     {"ColorFragmentOp3(GL_LERP_ZEX, r0, GL_NONE, 0, r1, none, 0, r2, none, 0, r3, none, 0)",
      "ColorFragmentOp3(GL_CND_ZEX, r1, GL_NONE, 0, r0, .a, 0, r2, none, 0, r3, none, 0)",
      "ColorFragmentOp3(GL_CND0_ZEX, r2, GL_NONE, 0, r0, none, 0, r1, none, 0, r3, none, 0)"}},
    {"dp2a r0.rgb, v1, 1-c7, 0",
     {"ColorFragmentOp3(GL_DOT2_ADD_ZEX, r0, GL_NONE, 0, v1, none, 0, c7, none, COMP, GL_ZERO, none, 0)"}},
    {"texld r1, t1\ntexld r1.stq, t1\ntexld r2.str, t7",
     {"SampleMap(r1, t1, STR)", "SampleMap(r1, t1, STQ)", "SampleMap(r2, t7, STR)"}},
    {"texcrd r2.str_dr, t3\ntexcoord r0.stq_dq, t0\ntexcrd r5, t5",
     {"PassTexCoord(r2, t3, STR_DR)", "PassTexCoord(r0, t0, STQ_DQ)", "PassTexCoord(r5, t5, STR)"}},
    {"def c2, 1.5, -0.25, 0.5, 1",
     {"SetFragmentShaderConstant(c2, {1 0 0.5 1})"}},
    {"def c0, 2e-1, 1E5, .5, 0.75junk",
     {"SetFragmentShaderConstant(c0, {0.2 1 0.5 0.75})"}},
    {"; a comment line\nphase\n;another, with commas\n", {}},
    {"", {}},
    {"\r\n\r\n\n\r", {}},
    {"  \t \n", {}},
    {"mov r0, v0\r\n\r\n\tMOV\tr1 ,  v1 \rmov r2,v0\n",
     {"ColorFragmentOp1(GL_MOV_ZEX, r0, GL_NONE, 0, v0, none, 0)",
      "AlphaFragmentOp1(GL_MOV_ZEX, r0, 0, v0, none, 0)",
      "ColorFragmentOp1(GL_MOV_ZEX, r1, GL_NONE, 0, v1, none, 0)",
      "AlphaFragmentOp1(GL_MOV_ZEX, r1, 0, v1, none, 0)",
      "ColorFragmentOp1(GL_MOV_ZEX, r2, GL_NONE, 0, v0, none, 0)",
      "AlphaFragmentOp1(GL_MOV_ZEX, r2, 0, v0, none, 0)"}},
    {"texld r0, t0\nphase\nmov r0, r0 ; nothing after the last operand is read",
     {"SampleMap(r0, t0, STR)",
      "ColorFragmentOp1(GL_MOV_ZEX, r0, GL_NONE, 0, r0, none, 0)",
      "AlphaFragmentOp1(GL_MOV_ZEX, r0, 0, r0, none, 0)"}},
};
// clang-format on

TEST_F(FragmentShaderTextAssemblerTest, AcceptedTextsEmitTheirCallsInLineOrder) {
    // Each case runs the assembler alone on its own text. SCOPED_TRACE names the text when a case
    // fails.
    for (const AssemblyCase& c : kAssemblyCases) {
        SCOPED_TRACE(c.text);
        // The doubles keep recording across runs, so the list is cleared first. Otherwise a case
        // would also be checked against the calls of the case before it.
        recordedCalls().clear();
        // 0 means the whole text was accepted.
        EXPECT_EQ(FragmentShaderTextAssembler(c.text.c_str()), 0);
        expectCalls(callTexts(), c.calls);
    }
    // Checked once after all cases: no accepted text may write anything to the log.
    EXPECT_EQ(logText(), "");
}

// clang-format off
const char* const kRefusedLines[] = {
    "mov r0, r1_b.a",
    "texld r1, t1.stq",
    "texld r1.rgb, t1",
    "texld r1, t1_bx2",
    "mov r10, r1",
    "mov r8, r1",
    "mov r0.stq, r1",
    "foo r0, r1",
    "movx r0, r1",
    "mov_x3 r0, r1",
    "mov_ r0, r1",
    "mov r0 r1",
    "mov r0,",
    "mov r0, ",
    "mov",
    "add r0, r1",
    "add r0, r1,",
    "mov r0.rg, r1",
    "mov r0, r1.rg",
    "mov r0, r1_x4",
    "mov r0, r1_bx2_x2",
    "mov r0, --r1",
    "mov r0, r1;comment",
    "def c0, x, 0, 0, 0",
    "def c0, nan, 0, 0, 0",
    "def c0, 1, 2, 3",
    "def c0, ., 0, 0, 0",
    "def c0 1, 2, 3, 4",
    "+; not a comment",
    "+",
};
// clang-format on

TEST_F(FragmentShaderTextAssemblerTest, ARefusedLineRefusesTheTextAndNothingIsEmitted) {
    // Each refused line is tried on its own, inside the same valid text around it.
    for (const char* line : kRefusedLines) {
        SCOPED_TRACE(line);
        recordedCalls().clear();
        // The bad line sits after a valid mov and def and before another mov. A pass therefore
        // needs the assembler to refuse the whole text, not just skip the bad line.
        std::string text = std::string("mov r0, v0\ndef c1, 0, 0, 0, 0\n") + line + "\nmov r1, v1";
        EXPECT_EQ(FragmentShaderTextAssembler(text.c_str()), -1);
        // Nothing is recorded, not even the two valid lines that come before the bad one.
        expectCalls(callTexts(), {});
    }
    // Refusals return -1 without writing to the log.
    EXPECT_EQ(logText(), "");
}

// The limit counts instruction lines, not text lines.
TEST_F(FragmentShaderTextAssemblerTest, ATextHoldsAtMost63InstructionLines) {
    // The comment lines between instructions, and the leading one, take no record. So this text of
    // 127 lines holds exactly 63 instructions.
    std::string text = "; comments take no record\n";
    for (int i = 0; i < 63; ++i) text += "texld r0, t0\n; between\n";
    EXPECT_EQ(FragmentShaderTextAssembler(text.c_str()), 0);
    // 63 texld lines give 63 SampleMap calls.
    EXPECT_EQ(recordedCalls().size(), 63u);
    recordedCalls().clear();
    // A 64th instruction, with no trailing newline, refuses the whole text. Nothing is emitted,
    // including the 63 calls that would otherwise have come first.
    EXPECT_EQ(FragmentShaderTextAssembler((text + "texld r0, t0").c_str()), -1);
    EXPECT_EQ(recordedCalls().size(), 0u);
}

TEST_F(FragmentShaderTextAssemblerTest, LongLinesAndWordsAreReadWhole) {
    // A 2000-digit fraction, 0.555…, is written to six significant digits by the doubles, so it is
    // expected as 0.555556.
    std::string constant = "0." + std::string(2000, '5');
    // 3000 spaces follow the last operand on the line.
    std::string text = "def c0, " + constant + ", 1, 0, 0" + std::string(3000, ' ') + "\n";
    EXPECT_EQ(FragmentShaderTextAssembler(text.c_str()), 0);
    expectCalls(callTexts(), {"SetFragmentShaderConstant(c0, {0.555556 1 0 0})"});
    recordedCalls().clear();
    // A register number 5000 digits long is refused.
    EXPECT_EQ(FragmentShaderTextAssembler(("mov r0, r" + std::string(5000, '1')).c_str()), -1);
    // A null text is accepted and emits nothing.
    EXPECT_EQ(FragmentShaderTextAssembler(nullptr), 0);
    // Neither the refused text nor the null one recorded a call.
    EXPECT_EQ(recordedCalls().size(), 0u);
}

}  // namespace

namespace {

// Only the result is checked here: each cut or damaged text must return 0 or -1 and nothing else.
// The calls it emits are not compared.
TEST_F(FragmentShaderTextAssemblerTest, CutAndDamagedTextsGiveAResultAndNeverOverrun) {
    const std::string text =
        "; a pass\ndef c0, 0.5, 1, 0, 1\ntexld r0, t0\ntexcrd r1.stq_dq, t1\n"
        "mul_x2_sat r0.rgb, r0_bx2, -1-c0.a\n+mov r0.a, v0\ndp2a r2.r, r0, r1, v1\n";
    // ASSERT stops the test if the base text is refused. That way every variant below starts from
    // a text known to be valid.
    ASSERT_EQ(FragmentShaderTextAssembler(text.c_str()), 0);
    // Lengths 0 to size-1 give every proper prefix, from the empty text upward. The cuts land
    // inside words, numbers, suffixes and after a '+'.
    for (size_t length = 0; length < text.size(); ++length) {
        int result = FragmentShaderTextAssembler(text.substr(0, length).c_str());
        EXPECT_TRUE(result == 0 || result == -1);
    }
    // The damage bytes are characters the grammar gives meaning to, line ends and tabs, and two
    // bytes above 0x7F. Those two are negative where char is signed.
    const char hostile[] = {'\r', ',', '_', '-', '.', '+', ';', '\x80', '\xff', '\t'};
    for (size_t at = 0; at < text.size(); ++at) {
        for (char byte : hostile) {
            std::string damaged = text;
            // Exactly one byte is replaced per run, so there are ten runs for each position in the
            // text.
            damaged[at] = byte;
            int result = FragmentShaderTextAssembler(damaged.c_str());
            // The damaged text is printed on failure, since the trace names no position.
            EXPECT_TRUE(result == 0 || result == -1) << damaged;
        }
    }
}

}  // namespace
