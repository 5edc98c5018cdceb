// OpenGL programs against the recording function table: the kind a header gives, how each kind
// compiles and binds, when a target draws with its program and when fixed function (nothing
// bound, UNBIND*, a program that did not compile, commands before the window, other contexts),
// the constants by mode, and the rows that VERTEXTRACKMATRIX writes for ARB vertex programs,
// checked against the math library.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/vector_math.h"
#include "glbinding/gl_extensions.h"
#include "render_gl/programs_ogl.h"
#include "render_gl/render_target_ogl.h"
#include "script/commands.h"
#include "tests/render_gl/ogl_call_recorder.h"

namespace {

std::string withPrograms(const std::string& blocks, const std::string& main) {
    return blocks + "\nFUNCTION(\"main\") { WINDOW(64, 64); SYNC(); " + main + " }";
}

std::string pixelProgram(const char* name, const char* text) {
    return std::string("PIXELPROGRAM(\"") + name + "\") { PIXELPROGRAMTEXT(\"" + text + "\"); }\n";
}

std::string vertexProgram(const char* name, const char* text) {
    return std::string("VERTEXPROGRAM(\"") + name + "\") { VERTEXPROGRAMTEXT(\"" + text +
           "\"); }\n";
}

void everyExtension() {
    glExtensions.has_GL_NV_vertex_program = 1;
    glExtensions.has_GL_NV_fragment_program = 1;
    glExtensions.has_GL_EXT_vertex_shader = 1;
    glExtensions.has_GL_ZEX_fragment_shader = 1;
}

TEST(ProgramKinds, TheFirstHeaderFoundAnywhereDecides) {
    using K = ProgramKindOGL;
    const struct {
        const char* text;
        K pixel;
        K vertex;
    } cases[] = {
        {"!!ARBfp1.0\nEND", K::Arb, K::Extension},
        {"# a comment line\n!!ARBfp1.0\nEND", K::Arb, K::Extension},
        {"!!FP1.0\nEND", K::Nv, K::Extension},
        {"!!FCP1.0\nEND", K::Nv, K::Extension},
        {"!!ARBvp1.0\nEND", K::Extension, K::Arb},
        {"!!VP1.0\nEND", K::Extension, K::Nv},
        {"!!VP1.1\nEND", K::Extension, K::Nv},
        {"!!VP2.0\nEND", K::Extension, K::Nv},
        {"# !!VP1.1 then !!ARBvp1.0", K::Extension, K::Arb},
        {"mov r0, t0;", K::Extension, K::Extension},
        {"", K::Extension, K::Extension},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pixelProgramKind(c.text), c.pixel) << c.text;
        EXPECT_EQ(vertexProgramKind(c.text), c.vertex) << c.text;
    }
}

TEST(ProgramKinds, TheLineOfAnErrorPositionCountsLineBreaksBeforeIt) {
    const char* text = "!!ARBfp1.0\nMOV r0;\nEND";
    EXPECT_EQ(lineOfPosition(text, 0), 1);
    EXPECT_EQ(lineOfPosition(text, 10), 1);
    EXPECT_EQ(lineOfPosition(text, 11), 2);
    EXPECT_EQ(lineOfPosition(text, 19), 3);
    EXPECT_EQ(lineOfPosition(text, 5000), 3);
    EXPECT_EQ(lineOfPosition(text, -1), 0);
}

class ProgramTest : public OglRecorderTest {
protected:
    void SetUp() override {
        OglRecorderTest::SetUp();
        useMesaExtensions();
    }
};

TEST_F(ProgramTest, AnArbFragmentProgramCompilesIntoItsOwnNameAndBindsIt) {
    run(withPrograms(pixelProgram("p", "!!ARBfp1.0 MOV result.color, fragment.color; END"),
                     "BINDPIXELPROGRAM(\"P\");"));
    const GLuint id = backEnd->FindPixelProgram("p")->id;
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, backEnd->arbFragmentProgram);
    expectCallList(callsAfterSync(), {"BindProgramARB 0x8804 " + std::to_string(id)});
    const std::string compile = "ProgramStringARB 0x8804 0x8875 48";
    EXPECT_EQ(callsStartingWith({compile}).size(), 1u);
    EXPECT_EQ(logText(), "");
}

// The words of an error line are those users' tools match on: the number after "line" is the
// line of the text, the one the driver's message names or else the one its position falls on,
// and the program follows with that line again.
TEST_F(ProgramTest, ACompileErrorGivesItsPositionLineAndProgramAndNotAnEarlierError) {
    fakeDriver().errorAfterBind = GL_INVALID_OPERATION;  // left over before the program text
    fakeDriver().errorAfterProgram = GL_INVALID_OPERATION;
    fakeDriver().errorPosition = 19;
    fakeDriver().errorString = "unexpected token\n";
    run(withPrograms(pixelProgram("p", "# first\\n!!ARBfp1.0\\nFOO;\\nEND") +
                         vertexProgram("v", "!!ARBvp1.0\\nEND"),
                     ""));
    // The neutral names hold no text, so only the script's programs are compiled.
    EXPECT_EQ(logText(),
              "Fragment program error line 3 : unexpected token (line 3 of PIXELPROGRAM p)\n"
              "!Vertex program error line 2 : unexpected token (line 2 of VERTEXPROGRAM v)\n");
}

// NV fragment programs load as ARB ones do and say so alike; an NV vertex program's line has
// the position alone (that extension gives no message).
TEST_F(ProgramTest, NvProgramErrorsGiveThePositionAsArbOnesDo) {
    everyExtension();
    fakeDriver().errorAfterProgram = GL_INVALID_OPERATION;
    fakeDriver().errorPosition = 12;
    fakeDriver().errorString = "bad";
    run(withPrograms(
        pixelProgram("fp", "!!FP1.0\\nFOO;\\nEND") + vertexProgram("vp", "!!VP1.1\\nFOO;\\nEND"),
        ""));
    const std::string log = logText();
    EXPECT_NE(log.find("Fragment program error line 2 : bad (line 2 of PIXELPROGRAM fp)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("!Vertex program error line 2 (line 2 of VERTEXPROGRAM vp)\n"),
              std::string::npos)
        << log;
}

// Mesa's position may lie on the line before the fault it names ("line 2, char 1" at position 7,
// which is on line 1): the line its own words give is the one said, twice.
TEST_F(ProgramTest, TheLineOfAnErrorIsTheOneTheDriverNames) {
    EXPECT_EQ(programErrorLine("!!ARBfp1.0\nFOO\n", "line 2, char 1: error: syntax error", 7), 2);
    EXPECT_EQ(programErrorLine("a\nb\nc", "line 13, char 4: x", 0), 13);
    // No line in the words: the position's.
    EXPECT_EQ(programErrorLine("a\nb\nc", "unexpected token", 3), 2);
    EXPECT_EQ(programErrorLine("a\nb\nc", "the line is long", 4), 3);
    EXPECT_EQ(programErrorLine("a\nb", "", -1), 0);
    fakeDriver().errorAfterProgram = GL_INVALID_OPERATION;
    fakeDriver().errorPosition = 7;
    fakeDriver().errorString = "line 2, char 1: error: syntax error, unexpected end of file";
    run(withPrograms(pixelProgram("bad", "!!ARBfp1.0\nFOO"), ""));
    EXPECT_EQ(logText(),
              "Fragment program error line 2 : line 2, char 1: error: syntax error, unexpected end "
              "of file (line 2 of PIXELPROGRAM bad)\n");
}

TEST_F(ProgramTest, ACleanCompileIsNotTakenForAFailureByAnEarlierError) {
    fakeDriver().errorAfterBind = GL_INVALID_OPERATION;
    run(withPrograms(pixelProgram("p", "!!ARBfp1.0\\nEND"), ""));
    EXPECT_EQ(logText(), "");
}

// Every program that cannot run says so once, whatever programs of its kind said before; a
// block without a text says that (a file that could not be read has said so itself).
TEST_F(ProgramTest, KindsWithoutTheirExtensionKeepTheKindBindNothingAndSayItForEachProgram) {
    run(withPrograms(pixelProgram("nv1", "!!FP1.0 END") + pixelProgram("nv2", "!!FCP1.0 END") +
                         pixelProgram("zex", "mov r0, t0;") + vertexProgram("ext", "text") +
                         vertexProgram("nvv", "!!VP1.1 END"),
                     "BINDPIXELPROGRAM(\"nv1\"); BINDPIXELPROGRAM(\"zex\");"
                     "BINDVERTEXPROGRAM(\"ext\"); BINDVERTEXPROGRAM(\"nvv\");"
                     "BINDPIXELPROGRAM(\"missing\");"));
    EXPECT_EQ(backEnd->FindPixelProgram("nv2")->kind, ProgramKindOGL::Nv);
    EXPECT_EQ(backEnd->FindPixelProgram("nv2")->id, 0u);
    EXPECT_EQ(backEnd->FindVertexProgram("nvv")->kind, ProgramKindOGL::Nv);
    expectCallList(callsAfterSync(), {});
    EXPECT_EQ(logText(),
              "PIXELPROGRAM nv1 needs GL_NV_fragment_program, which this OpenGL driver does not "
              "have\n"
              "PIXELPROGRAM nv2 needs GL_NV_fragment_program, which this OpenGL driver does not "
              "have\n"
              "PIXELPROGRAM zex needs GL_ZEX_fragment_shader, which this OpenGL driver does not "
              "have\n"
              "VERTEXPROGRAM ext needs GL_EXT_vertex_shader, which this OpenGL driver does not "
              "have\n"
              "VERTEXPROGRAM nvv needs GL_NV_vertex_program, which this OpenGL driver does not "
              "have\n"
              "pixelprogram missing not found\n");
}

TEST_F(ProgramTest, TheNvAndExtensionRoutesCompileAndBindByTheirKind) {
    everyExtension();
    run(withPrograms(pixelProgram("fcp", "!!FCP1.0 END") + pixelProgram("zex", "") +
                         vertexProgram("vp", "!!VP1.1 END") + vertexProgram("ext", ""),
                     "BINDPIXELPROGRAM(\"fcp\"); BINDPIXELPROGRAM(\"zex\");"
                     "BINDVERTEXPROGRAM(\"vp\"); BINDVERTEXPROGRAM(\"ext\");"));
    const GLuint fcp = backEnd->FindPixelProgram("fcp")->id;
    const GLuint zex = backEnd->FindPixelProgram("zex")->id;
    const GLuint vp = backEnd->FindVertexProgram("vp")->id;
    const GLuint ext = backEnd->FindVertexProgram("ext")->id;
    EXPECT_EQ(backEnd->FindPixelProgram("zex")->kind, ProgramKindOGL::Extension);
    // Each bind lets go of the program of the other kind: its target's neutral name is bound.
    expectCallList(callsAfterSync(),
                   {"BindProgramARB 0x8870 " + std::to_string(fcp),
                    "BindProgramARB 0x8870 " + std::to_string(backEnd->nvFragmentProgram),
                    "BindFragmentShaderZEX " + std::to_string(zex),
                    "BindProgramNV 0x8620 " + std::to_string(vp),
                    "BindProgramNV 0x8620 " + std::to_string(backEnd->nvVertexProgram),
                    "BindVertexShaderEXT " + std::to_string(ext)});
    EXPECT_EQ(callsStartingWith({"LoadProgramNV 0x8620 " + std::to_string(vp) + " 11"}).size(), 1u);
    EXPECT_EQ(callsStartingWith({"BeginFragmentShaderZEX", "EndFragmentShaderZEX"}).size(), 2u);
    EXPECT_EQ(callsStartingWith({"ProgramStringARB 0x8870 0x8875 12"}).size(), 1u);
}

// What draws after a row's commands: whether the ARB fragment and vertex targets are on, and
// which program each has bound ("neutral" for the back end's name). The commands of `before`
// run before WINDOW, those of `after` once it is open. "p" and "v" compile; "broken" and
// "brokenv" are refused by the driver; "ps20", "vs11" (Direct3D's languages), "lower" (a
// misspelt header) and "notext" (a block without a text) are of no kind the driver runs;
// "missing" names no program.
struct BindingCase {
    const char* before;
    const char* after;
    bool fragmentOn;
    const char* fragmentBound;
    bool vertexOn;
    const char* vertexBound;
};

std::ostream& operator<<(std::ostream& out, const BindingCase& c) {
    return out << c.before << " | " << c.after;
}

class ProgramBinding : public ProgramTest, public ::testing::WithParamInterface<BindingCase> {
protected:
    std::string boundName(GLenum target, GLuint neutral) {
        const GLuint name = fakeDriver().boundPrograms[target];
        if (name == neutral)
            return "neutral";
        for (const char* program : {"p", "broken"})
            if (backEnd->FindPixelProgram(program)->id == name && target == 0x8804)
                return program;
        for (const char* program : {"v", "brokenv"})
            if (backEnd->FindVertexProgram(program)->id == name && target == 0x8620)
                return program;
        return "name " + std::to_string(name);
    }
};

TEST_P(ProgramBinding, DrawsWithACompiledProgramOnlyAndFixedFunctionElse) {
    fakeDriver().refusedWord = "BROKEN";
    const BindingCase& c = GetParam();
    run(pixelProgram("p", "!!ARBfp1.0 END") + pixelProgram("broken", "!!ARBfp1.0 BROKEN END") +
        vertexProgram("v", "!!ARBvp1.0 END") + vertexProgram("brokenv", "!!ARBvp1.0 BROKEN END") +
        pixelProgram("ps20", "ps_2_0\\nmov oC0, c0") + pixelProgram("lower", "!!arbfp1.0 END") +
        "PIXELPROGRAM(\"notext\") { }\n" + vertexProgram("vs11", "vs_1_1\\nmov oPos, v0") +
        // Defined last, so compiled last: the build must not leave it bound.
        pixelProgram("last", "!!ARBfp1.0 END") + vertexProgram("lastv", "!!ARBvp1.0 END") +
        "FUNCTION(\"main\") { " + c.before + " WINDOW(64, 64); " + c.after + " }");
    const std::set<GLenum>& on = fakeDriver().enabled;
    EXPECT_EQ(on.count(GL_FRAGMENT_PROGRAM_ARB) == 1, c.fragmentOn);
    EXPECT_EQ(on.count(GL_VERTEX_PROGRAM_ARB) == 1, c.vertexOn);
    EXPECT_EQ(boundName(GL_FRAGMENT_PROGRAM_ARB, backEnd->arbFragmentProgram), c.fragmentBound);
    EXPECT_EQ(boundName(GL_VERTEX_PROGRAM_ARB, backEnd->arbVertexProgram), c.vertexBound);
}

const BindingCase kBindings[] = {
    // Nothing bound: the program the build compiled last is not drawn with.
    {"", "PIXELMODE(PROGRAM); VERTEXMODE(PROGRAM);", false, "neutral", false, "neutral"},
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\");", true, "p", false, "neutral"},
    {"", "BINDPIXELPROGRAM(\"p\"); PIXELMODE(PROGRAM);", true, "p", false, "neutral"},
    {"", "VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"v\");", false, "neutral", true, "v"},
    // UNBIND: fixed function until the next BIND, which draws with its program again.
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); UNBINDPIXELPROGRAM();", false, "neutral",
     false, "neutral"},
    {"",
     "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); UNBINDPIXELPROGRAM(); "
     "BINDPIXELPROGRAM(\"p\");",
     true, "p", false, "neutral"},
    {"", "VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"v\"); UNBINDVERTEXPROGRAM();", false, "neutral",
     false, "neutral"},
    // A mode change alone does not undo the UNBIND (Direct3D 9 binds its current program again).
    {"",
     "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); UNBINDPIXELPROGRAM(); PIXELMODE(FIXED); "
     "PIXELMODE(PROGRAM);",
     false, "neutral", false, "neutral"},
    {"", "BINDPIXELPROGRAM(\"p\"); PIXELMODE(PROGRAM); PIXELMODE(FIXED);", false, "p", false,
     "neutral"},
    // A program the driver refused is bound and not drawn with, alone or after a good one.
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"broken\");", false, "broken", false, "neutral"},
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); BINDPIXELPROGRAM(\"broken\");", false,
     "broken", false, "neutral"},
    {"", "VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"v\"); BINDVERTEXPROGRAM(\"brokenv\");", false,
     "neutral", false, "brokenv"},
    // A program of no kind the driver runs, bound after one that draws: fixed function.
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); BINDPIXELPROGRAM(\"ps20\");", false,
     "neutral", false, "neutral"},
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); BINDPIXELPROGRAM(\"lower\");", false,
     "neutral", false, "neutral"},
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); BINDPIXELPROGRAM(\"notext\");", false,
     "neutral", false, "neutral"},
    {"", "VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"v\"); BINDVERTEXPROGRAM(\"vs11\");", false,
     "neutral", false, "neutral"},
    {"", "BINDPIXELPROGRAM(\"ps20\"); BINDPIXELPROGRAM(\"p\"); PIXELMODE(PROGRAM);", true, "p",
     false, "neutral"},
    // A name no program has binds nothing and leaves what was bound.
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"missing\");", false, "neutral", false, "neutral"},
    {"", "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); BINDPIXELPROGRAM(\"missing\");", true, "p",
     false, "neutral"},
    // A mode outside the table changes no target.
    {"",
     "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); PIXELMODE(77); UNBINDPIXELPROGRAM(); "
     "BINDPIXELPROGRAM(\"p\");",
     true, "p", false, "neutral"},
    // Before the window the modes and binds are kept, and take effect when it opens.
    {"PIXELMODE(PROGRAM); VERTEXMODE(PROGRAM);", "", false, "neutral", false, "neutral"},
    {"PIXELMODE(PROGRAM); VERTEXMODE(PROGRAM);", "BINDPIXELPROGRAM(\"p\");", true, "p", false,
     "neutral"},
    {"PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); BINDVERTEXPROGRAM(\"v\");", "", true, "p", false,
     "v"},
    {"BINDPIXELPROGRAM(\"p\"); UNBINDPIXELPROGRAM();", "PIXELMODE(PROGRAM);", false, "neutral",
     false, "neutral"},
    // Every bind before the window counts, in order, as it would after it: the last one of a
    // pipeline is the one drawn with, whatever its kind.
    {"VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"vs11\"); BINDVERTEXPROGRAM(\"v\");", "", false,
     "neutral", true, "v"},
    {"VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"v\"); BINDVERTEXPROGRAM(\"vs11\");", "", false,
     "neutral", false, "neutral"},
    {"BINDPIXELPROGRAM(\"p\"); BINDPIXELPROGRAM(\"ps20\"); BINDPIXELPROGRAM(\"p\");",
     "PIXELMODE(PROGRAM);", true, "p", false, "neutral"},
    {"PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); PIXELMODE(FIXED);", "", false, "p", false,
     "neutral"},
    // PRINTXY draws its text with fixed function for good; the program stays bound.
    {"",
     "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); PRINTXY(0, 0, \"a\"); "
     "PIXELMODE(PROGRAM);",
     true, "p", false, "neutral"},
};
INSTANTIATE_TEST_SUITE_P(Table, ProgramBinding, ::testing::ValuesIn(kBindings));

// Before the window no extension is known (the driver's list comes with the context): the
// program commands given then are kept and say nothing, and what they need is checked when the
// window opens, where a mode whose extension is really missing says so.
TEST_F(ProgramTest, CommandsBeforeTheWindowWaitForItsExtensions) {
    const GlExtensionFlags mesa = glExtensions;
    system.extensionsWithContext = &mesa;
    run(pixelProgram("p", "!!ARBfp1.0 END") + vertexProgram("v", "!!ARBvp1.0 END") +
        "FUNCTION(\"main\") { PIXELMODE(PROGRAM); VERTEXMODE(SHADER); "
        "PIXELCONSTANT(0, 1, 1, 1, 1); VERTEXCONSTANT(0, 1, 1, 1, 1); "
        "VERTEXTRACKMATRIX(4, MODELVIEW, NONE); BINDPIXELPROGRAM(\"p\"); WINDOW(64, 64); "
        "VERTEXMODE(PROGRAM); SYNC(); BINDVERTEXPROGRAM(\"v\"); }");
    EXPECT_EQ(logText(),
              "VERTEXMODE(SHADER) needs GL_EXT_vertex_shader, which this OpenGL driver does not "
              "have\n");
    EXPECT_EQ(fakeDriver().enabled.count(GL_FRAGMENT_PROGRAM_ARB), 1u);
    EXPECT_EQ(fakeDriver().boundPrograms[GL_FRAGMENT_PROGRAM_ARB],
              backEnd->FindPixelProgram("p")->id);
    // The rows tracked before the window reach the vertex program bound after it.
    const GLuint v = backEnd->FindVertexProgram("v")->id;
    expectCallList(callsAfterSync(), {"BindProgramARB 0x8620 " + std::to_string(v), "Enable 0x8620",
                                      "ProgramLocalParameter4fARB 0x8620 4 1 0 0 0",
                                      "ProgramLocalParameter4fARB 0x8620 5 0 1 0 0",
                                      "ProgramLocalParameter4fARB 0x8620 6 0 0 1 0",
                                      "ProgramLocalParameter4fARB 0x8620 7 0 0 0 1"});
}

// The NV and extension paths, which Mesa lacks, follow the same rule; the ARB and NV vertex
// programs share one enable, which a bind of the kind the mode does not select leaves alone.
struct EveryExtensionBindingCase {
    const char* commands;
    std::set<GLenum> on;  // of the program targets 0x8620, 0x8780, 0x8804, 0x8870, 0x8920
};

std::ostream& operator<<(std::ostream& out, const EveryExtensionBindingCase& c) {
    return out << c.commands;
}

class ProgramBindingEveryExtension
    : public ProgramTest,
      public ::testing::WithParamInterface<EveryExtensionBindingCase> {};

TEST_P(ProgramBindingEveryExtension, DrawsWithACompiledProgramOnly) {
    everyExtension();
    fakeDriver().refusedWord = "BROKEN";
    run(withPrograms(
        pixelProgram("zex", "") + pixelProgram("zexbad", "not a line") +
            pixelProgram("fp", "!!ARBfp1.0 END") + pixelProgram("nvfp", "!!FP1.0 END") +
            pixelProgram("nvfpbad", "!!FP1.0 BROKEN END") + vertexProgram("ext", "END") +
            vertexProgram("vp", "!!ARBvp1.0 END") + vertexProgram("nvvp", "!!VP1.1 END") +
            vertexProgram("nvvpbad", "!!VP1.1 BROKEN END"),
        GetParam().commands));
    std::set<GLenum> on;
    for (const GLenum target : {0x8620u, 0x8780u, 0x8804u, 0x8870u, 0x8920u})
        if (fakeDriver().enabled.count(target))
            on.insert(target);
    EXPECT_EQ(on, GetParam().on);
}

const EveryExtensionBindingCase kEveryExtensionBindings[] = {
    {"PIXELMODE(SHADER);", {}},
    {"PIXELMODE(SHADER); BINDPIXELPROGRAM(\"zex\");", {0x8920}},
    {"PIXELMODE(SHADER); BINDPIXELPROGRAM(\"zexbad\");", {}},
    {"PIXELMODE(SHADER); BINDPIXELPROGRAM(\"zex\"); UNBINDPIXELPROGRAM();", {}},
    {"PIXELMODE(PROGRAMNV); BINDPIXELPROGRAM(\"nvfp\");", {0x8870}},
    {"PIXELMODE(PROGRAMNV); BINDPIXELPROGRAM(\"nvfpbad\");", {}},
    // A program of another kind binds on its own target, which the mode leaves off.
    // One program is bound on a pipeline: a program of another kind lets go of the one before.
    {"PIXELMODE(PROGRAMNV); BINDPIXELPROGRAM(\"nvfp\"); BINDPIXELPROGRAM(\"fp\");", {}},
    {"PIXELMODE(PROGRAMNV); BINDPIXELPROGRAM(\"nvfp\"); BINDPIXELPROGRAM(\"fp\"); "
     "PIXELMODE(PROGRAM);",
     {0x8804}},
    {"VERTEXMODE(SHADER); BINDVERTEXPROGRAM(\"ext\");", {0x8780}},
    {"VERTEXMODE(PROGRAMNV);", {}},
    {"VERTEXMODE(PROGRAMNV); BINDVERTEXPROGRAM(\"nvvp\");", {0x8620}},
    {"VERTEXMODE(PROGRAMNV); BINDVERTEXPROGRAM(\"nvvpbad\");", {}},
    {"VERTEXMODE(PROGRAMNV); BINDVERTEXPROGRAM(\"nvvp\"); UNBINDVERTEXPROGRAM();", {}},
    {"VERTEXMODE(PROGRAMNV); BINDVERTEXPROGRAM(\"nvvp\"); UNBINDVERTEXPROGRAM(); "
     "BINDVERTEXPROGRAM(\"nvvp\");",
     {0x8620}},
    // The shared enable is off when a program of the other kind is bound, or a failed one.
    {"VERTEXMODE(PROGRAMNV); BINDVERTEXPROGRAM(\"nvvp\"); BINDVERTEXPROGRAM(\"vp\");", {}},
    {"VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"vp\"); BINDVERTEXPROGRAM(\"nvvpbad\");", {}},
    {"VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"nvvp\"); BINDVERTEXPROGRAM(\"vp\");", {0x8620}},
    {"PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"fp\"); BINDPIXELPROGRAM(\"zexbad\");", {}},
    {"VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"nvvp\");", {}},
};
INSTANTIATE_TEST_SUITE_P(Table, ProgramBindingEveryExtension,
                         ::testing::ValuesIn(kEveryExtensionBindings));

// GL binds ARB and NV vertex programs on one binding point: the program last bound holds it,
// and draws only when the mode selects its kind (Direct3D 9 has one current program too).
TEST_F(ProgramTest, TheLastVertexProgramBoundHoldsTheSharedBinding) {
    const struct {
        const char* commands;
        const char* bound;
        bool on;
    } cases[] = {
        {"VERTEXMODE(PROGRAM); BINDVERTEXPROGRAM(\"vp\"); BINDVERTEXPROGRAM(\"nvvp\");", "nvvp",
         false},
        {"VERTEXMODE(PROGRAMNV); BINDVERTEXPROGRAM(\"nvvp\"); BINDVERTEXPROGRAM(\"vp\");", "vp",
         false},
        {"BINDVERTEXPROGRAM(\"vp\"); BINDVERTEXPROGRAM(\"nvvp\"); VERTEXMODE(PROGRAMNV);", "nvvp",
         true},
        {"BINDVERTEXPROGRAM(\"nvvp\"); BINDVERTEXPROGRAM(\"vp\"); VERTEXMODE(PROGRAM);", "vp",
         true},
    };
    for (const auto& c : cases) {
        everyExtension();
        run(withPrograms(
            vertexProgram("vp", "!!ARBvp1.0 END") + vertexProgram("nvvp", "!!VP1.1 END"),
            c.commands));
        EXPECT_EQ(fakeDriver().boundPrograms[0x8620], backEnd->FindVertexProgram(c.bound)->id)
            << c.commands;
        EXPECT_EQ(fakeDriver().enabled.count(0x8620), c.on ? 1u : 0u) << c.commands;
        TearDown();
        SetUp();
    }
}

// DRAWBUFFER into a render target's own context takes the modes and the bound programs along,
// and back into the window's the modes set in the target: each context binds the programs (or
// the neutral names) and switches its targets as the back end's records say.
TEST_F(ProgramTest, ModesAndBoundProgramsGoWithTheDrawingIntoEveryContext) {
    beforeRun = [this] {
        CRenderTargetOGL* target = new CRenderTargetOGL();
        snprintf(target->name, sizeof(target->name), "rt");
        target->pbufferDC = reinterpret_cast<HDC>(intptr_t(11));
        target->pbufferContext = reinterpret_cast<HGLRC>(intptr_t(21));
        *backEnd->renderTargets.At(1) = target;
        backEnd->renderTargetCount = 2;
    };
    run(withPrograms(pixelProgram("p", "!!ARBfp1.0 END") + vertexProgram("v", "!!ARBvp1.0 END"),
                     "PIXELMODE(PROGRAM); BINDPIXELPROGRAM(\"p\"); VERTEXMODE(PROGRAM);"
                     "BINDVERTEXPROGRAM(\"v\"); SYNC(); DRAWBUFFER(\"rt\", BACK);"
                     "PIXELMODE(FIXED); UNBINDVERTEXPROGRAM(); DRAWBUFFER(BACK);"));
    const std::string p = std::to_string(backEnd->FindPixelProgram("p")->id);
    const std::string v = std::to_string(backEnd->FindVertexProgram("v")->id);
    const std::string neutralVertex = std::to_string(backEnd->arbVertexProgram);
    const std::string windowDc =
        std::to_string(int(reinterpret_cast<intptr_t>(backEnd->deviceContext)));
    const std::string window = std::to_string(int(reinterpret_cast<intptr_t>(backEnd->context)));
    std::vector<std::string> programCalls;
    for (const std::string& call : callsAfterSync())
        for (const char* prefix : {"MakeCurrent", "BindProgram", "Enable 0x88", "Disable 0x88",
                                   "Enable 0x86", "Disable 0x86"})
            if (call.compare(0, strlen(prefix), prefix) == 0)
                programCalls.push_back(call);
    expectCallList(programCalls,
                   {// Into the target: the window's bindings and modes.
                    "MakeCurrent 11 21", "BindProgramARB 0x8804 " + p, "BindProgramARB 0x8620 " + v,
                    "Enable 0x8804", "Enable 0x8620",
                    // Changed there.
                    "Disable 0x8804", "BindProgramARB 0x8620 " + neutralVertex, "Disable 0x8620",
                    // Back in the window: what was changed in the target.
                    "MakeCurrent " + windowDc + " " + window, "BindProgramARB 0x8804 " + p,
                    "BindProgramARB 0x8620 " + neutralVertex, "Disable 0x8804", "Disable 0x8620"});
}

struct ConstantCase {
    const char* commands;
    std::vector<std::string> calls;
};

std::ostream& operator<<(std::ostream& out, const ConstantCase& c) {
    return out << c.commands;
}

class ConstantByMode : public ProgramTest, public ::testing::WithParamInterface<ConstantCase> {};

TEST_P(ConstantByMode, GoesWhereTheModeSays) {
    everyExtension();
    run(withPrograms("", GetParam().commands));
    expectCallList(callsAfterSync(), GetParam().calls);
}

const ConstantCase kConstants[] = {
    {"PIXELMODE(FIXED); SYNC(); PIXELCONSTANT(0, 1, 2, 3, 4);", {}},
    {"PIXELMODE(COMBINER); SYNC(); PIXELCONSTANT(0, 1, 2, 3, 4);", {}},
    {"PIXELMODE(PROGRAM); SYNC(); PIXELCONSTANT(2, 1, 2, 3, 4);",
     {"ProgramLocalParameter4fARB 0x8804 2 1 2 3 4"}},
    {"PIXELMODE(PROGRAMNV); SYNC(); PIXELCONSTANT(1, 0.5, 0, 0, 1);",
     {"ProgramLocalParameter4fARB 0x8870 1 0.5 0 0 1"}},
    // The fragment shader's constants are clamped to 0 to 1.
    {"PIXELMODE(SHADER); SYNC(); PIXELCONSTANT(0, 2, -1, 0.5, 1);",
     {"SetFragmentShaderConstantZEX 0x8941 1 0 0.5 1"}},
    {"PIXELMODE(SHADER); SYNC(); PIXELCONSTANT(3, 0, 0, 0, 0);",
     {"SetFragmentShaderConstantZEX 0x8944 0 0 0 0"}},
    {"VERTEXMODE(FIXED); SYNC(); VERTEXCONSTANT(0, 1, 2, 3, 4);", {}},
    {"VERTEXMODE(SHADER); SYNC(); VERTEXCONSTANT(0, 1, 2, 3, 4);", {}},
    {"VERTEXMODE(PROGRAM); SYNC(); VERTEXCONSTANT(5, 1, 2, 3, 4);",
     {"ProgramLocalParameter4fARB 0x8620 5 1 2 3 4"}},
    {"VERTEXMODE(PROGRAMNV); SYNC(); VERTEXCONSTANT(5, -1, 2, 3, 4);",
     {"ProgramParameter4fNV 0x8620 5 -1 2 3 4"}},
    // A negative register would wrap to a huge index: it never reaches the driver.
    {"PIXELMODE(PROGRAM); SYNC(); PIXELCONSTANT(-1, 1, 2, 3, 4);", {}},
    {"VERTEXMODE(PROGRAM); SYNC(); VERTEXCONSTANT(-1, 1, 2, 3, 4);", {}},
    {"VERTEXMODE(PROGRAMNV); SYNC(); VERTEXCONSTANT(-4, 1, 2, 3, 4);", {}},
};
INSTANTIATE_TEST_SUITE_P(Table, ConstantByMode, ::testing::ValuesIn(kConstants));

TEST_F(ProgramTest, AConstantWithoutItsExtensionSaysSoOnce) {
    run(withPrograms("",
                     "PIXELMODE(SHADER); PIXELCONSTANT(0, 1, 1, 1, 1);"
                     "PIXELCONSTANT(1, 1, 1, 1, 1); VERTEXMODE(PROGRAMNV);"
                     "VERTEXCONSTANT(0, 1, 1, 1, 1);"));
    EXPECT_EQ(logText(),
              "PIXELMODE(SHADER) needs GL_ZEX_fragment_shader, which this OpenGL driver does not "
              "have\n"
              "PIXELCONSTANT in SHADER mode needs GL_ZEX_fragment_shader, which this OpenGL "
              "driver does not have\n"
              "VERTEXMODE(PROGRAMNV) needs GL_NV_vertex_program, which this OpenGL driver does "
              "not have\n"
              "VERTEXCONSTANT in PROGRAMNV mode needs GL_NV_vertex_program, which this OpenGL "
              "driver does not have\n");
}

// A matrix in GL's element order from a row-vector Matrix4: the same sixteen floats.
Matrix4 sampleModelview() {
    Matrix4 rotation;
    rotation.SetRotation(30.0f, 0.0f, 1.0f, 1.0f);
    Matrix4 translation;
    translation.SetTranslation(1.0f, 2.0f, 3.0f);
    return rotation * translation;
}

Matrix4 sampleProjection() {
    Matrix4 p;  // a perspective projection as glFrustum(-1, 1, -1, 1, 1, 10) makes it
    p.m[0] = 1.0f;
    p.m[5] = 1.0f;
    p.m[10] = -11.0f / 9.0f;
    p.m[11] = -1.0f;
    p.m[14] = -20.0f / 9.0f;
    return p;
}

float dot(const float a[4], const Vector4& b) {
    return a[0] * b.x + a[1] * b.y + a[2] * b.z + a[3] * b.w;
}

TEST(TrackedRows, RowsTransformAsTheMathLibraryDoes) {
    const Matrix4 mvp = sampleModelview() * sampleProjection();
    const Vector4 point(0.3f, -0.7f, 2.0f, 1.0f);
    const Vector4 clip = mvp.Transform(point);
    const float clipValues[4] = {clip.x, clip.y, clip.z, clip.w};
    const float pointValues[4] = {point.x, point.y, point.z, point.w};
    for (int row = 0; row < 4; ++row) {
        float plain[4], inverse[4], transposed[4], inverseTransposed[4];
        ASSERT_TRUE(trackedMatrixRow(mvp.m, CONST_NONE, row, plain));
        ASSERT_TRUE(trackedMatrixRow(mvp.m, CONST_INVERSE, row, inverse));
        ASSERT_TRUE(trackedMatrixRow(mvp.m, CONST_TRANSPOSE, row, transposed));
        ASSERT_TRUE(trackedMatrixRow(mvp.m, CONST_INVERSE_TRANSPOSE, row, inverseTransposed));
        // DP4 of a row with the position gives that component of the clip position ...
        EXPECT_NEAR(dot(plain, point), clipValues[row], 1e-4) << row;
        // ... and the inverse takes the clip position back.
        EXPECT_NEAR(dot(inverse, clip), pointValues[row], 1e-4) << row;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(transposed[i], mvp.m[4 * row + i]) << row << " " << i;
            float inverseRow[4];
            trackedMatrixRow(mvp.m, CONST_INVERSE, i, inverseRow);
            EXPECT_FLOAT_EQ(inverseTransposed[i], inverseRow[row]) << row << " " << i;
        }
    }
}

TEST(TrackedRows, ASingularMatrixHasNoInverseAndGivesZeros) {
    Matrix4 flat;
    flat.SetScaling(1.0f, 0.0f, 1.0f);
    float row[4] = {9, 9, 9, 9};
    EXPECT_FALSE(trackedMatrixRow(flat.m, CONST_INVERSE_TRANSPOSE, 1, row));
    for (float value : row) EXPECT_EQ(value, 0.0f);
}

class TrackMatrixTest : public ProgramTest {
protected:
    void setMatrices(const Matrix4& modelview, const Matrix4& projection) {
        memcpy(fakeDriver().modelview, modelview.m, sizeof modelview.m);
        memcpy(fakeDriver().projection, projection.m, sizeof projection.m);
    }
    // The four ProgramLocalParameter4fARB lines of a whole matrix into registers from `first`.
    static std::vector<std::string> rowsOf(const Matrix4& matrix, int modifier, int first) {
        std::vector<std::string> lines;
        for (int row = 0; row < 4; ++row) {
            float values[4];
            trackedMatrixRow(matrix.m, modifier, row, values);
            char line[160];
            snprintf(line, sizeof line, "ProgramLocalParameter4fARB 0x8620 %d %g %g %g %g",
                     first + row, values[0], values[1], values[2], values[3]);
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(TrackMatrixTest, TheModelviewProjectionRowsReachTheArbProgramsLocals) {
    Matrix4 translation;
    translation.SetTranslation(1.0f, 2.0f, 3.0f);
    Matrix4 scale;
    scale.SetScaling(2.0f, 2.0f, 2.0f);
    scale.m[15] = 1.0f;
    setMatrices(translation, scale);
    run(withPrograms("",
                     "VERTEXMODE(PROGRAM); SYNC(); "
                     "VERTEXTRACKMATRIX(4, MODELVIEW_PROJECTION, NONE);"));
    // The column-vector MVP of a translation then a scaling by 2.
    expectCallList(callsAfterSync(), {"ProgramLocalParameter4fARB 0x8620 4 2 0 0 2",
                                      "ProgramLocalParameter4fARB 0x8620 5 0 2 0 4",
                                      "ProgramLocalParameter4fARB 0x8620 6 0 0 2 6",
                                      "ProgramLocalParameter4fARB 0x8620 7 0 0 0 1"});
}

TEST_F(TrackMatrixTest, EveryDrawWritesTheRowsOfTheMatricesInForceThen) {
    setMatrices(sampleModelview(), sampleProjection());
    run(withPrograms("",
                     "VERTEXTRACKMATRIX(0, MODELVIEW, INVERSE_TRANSPOSE);"
                     "VERTEXTRACKMATRIX(8, PROJECTION, TRANSPOSE, 2);"
                     "VERTEXTRACKMATRIX(12, MODELVIEW_PROJECTION, INVERSE);"
                     "VERTEXMODE(PROGRAM); SYNC();"));
    Matrix4 moved = sampleModelview();
    moved.m[12] += 5.0f;
    setMatrices(moved, sampleProjection());
    backEnd->UploadTrackedMatrices();
    std::vector<std::string> wanted = rowsOf(moved, CONST_INVERSE_TRANSPOSE, 0);
    float row[4];
    trackedMatrixRow(sampleProjection().m, CONST_TRANSPOSE, 2, row);
    char line[160];
    snprintf(line, sizeof line, "ProgramLocalParameter4fARB 0x8620 8 %g %g %g %g", row[0], row[1],
             row[2], row[3]);
    wanted.push_back(line);
    for (const std::string& mvpRow : rowsOf(moved * sampleProjection(), CONST_INVERSE, 12))
        wanted.push_back(mvpRow);
    expectCallList(callsAfterSync(), wanted);
}

TEST_F(TrackMatrixTest, NothingIsWrittenOutsideProgramModeAndUntrackedRegistersStop) {
    run(withPrograms("",
                     "SYNC(); VERTEXTRACKMATRIX(0, MODELVIEW, NONE);"
                     "VERTEXTRACKMATRIX(0, MODELVIEW, NONE); VERTEXTRACKMATRIX(4, NONE, NONE);"
                     "VERTEXTRACKMATRIX(1, NONE, NONE, 0); VERTEXTRACKMATRIX(0, TEXTURE, NONE);"));
    EXPECT_TRUE(callsAfterSync().empty());
    // Tracking a register again replaces it; NONE and untracked matrices remove it.
    EXPECT_EQ(backEnd->trackedRowCount, 0);
    EXPECT_NE(logText().find("matrix 94 is not one OpenGL tracks"), std::string::npos);
}

TEST_F(TrackMatrixTest, RegistersAndRowsOutsideTheirRangeAreRefused) {
    run(withPrograms("",
                     "VERTEXMODE(PROGRAM); SYNC(); VERTEXTRACKMATRIX(2, MODELVIEW, NONE);"
                     "VERTEXTRACKMATRIX(0, MODELVIEW, NONE, 4);"
                     "VERTEXTRACKMATRIX(-4, MODELVIEW, NONE);"
                     "VERTEXTRACKMATRIX(2, MODELVIEW, NONE, 1);"));
    expectCallList(callsAfterSync(), {"ProgramLocalParameter4fARB 0x8620 2 0 1 0 0"});
    EXPECT_EQ(logText(),
              "VERTEXTRACKMATRIX: a whole matrix starts at a multiple of 4, not 2\n"
              "VERTEXTRACKMATRIX: row 4 is outside 0 to 3\n"
              "VERTEXTRACKMATRIX: register -4 is outside 0 to 1023\n");
}

TEST_F(TrackMatrixTest, WithNvVertexProgramsTheDriverTracksWholeMatrices) {
    everyExtension();
    run(withPrograms("",
                     "VERTEXMODE(PROGRAMNV); SYNC();"
                     "VERTEXTRACKMATRIX(0, MODELVIEW_PROJECTION, INVERSE);"
                     "VERTEXTRACKMATRIX(4, PROJECTION, NONE, 3);"));
    expectCallList(callsAfterSync(), {"TrackMatrixNV 0x8620 0 0x8629 0x862B",
                                      "ProgramParameter4fNV 0x8620 4 0 0 0 1"});
}

TEST_F(TrackMatrixTest, WithoutAnyVertexProgramExtensionItSaysSo) {
    glExtensions.has_GL_ARB_vertex_program = 0;
    run(withPrograms("", "VERTEXTRACKMATRIX(0, MODELVIEW, NONE);"));
    EXPECT_EQ(logText(),
              "VERTEXTRACKMATRIX needs GL_ARB_vertex_program or GL_NV_vertex_program, which this "
              "OpenGL driver does not have\n");
}

}  // namespace
