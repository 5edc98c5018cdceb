// The render states and the mode switches of the OpenGL renderer: each command's GL calls, as a
// table, on the Mesa driver's extensions and on a driver that has every extension.
#include <set>
#include <string>
#include <vector>

#include "glbinding/gl_extensions.h"
#include "tests/render_gl/ogl_call_recorder.h"

namespace {

// Script-driven tests of the OpenGL renderer's state and mode commands. Each command runs inside a
// small main function and is checked against the GL calls recorded after its SYNC. StateCase and
// ModeCase rows feed gtest value-parameterized suites, and each row is printed by its command.
// ModeTest::runBoth runs a mode command twice in one test: once with nothing bound, then, after a
// fresh SetUp, with programs bound before the SYNC. Bind calls are dropped from that second run
// before comparing. Two single tests check the once-per-run warning for a missing extension and
// what PRINTXY leaves changed.
struct StateCase {
    const char* command;
    std::vector<std::string> calls;
};

// gtest prints a parameter with this operator when naming or failing an instance, so a failure
// shows the script command rather than the struct's bytes.
std::ostream& operator<<(std::ostream& out, const StateCase& c) {
    return out << c.command;
}

// The SYNC comes before the body, so only the body's calls follow it, not the window setup's. The
// result is one script line, e.g. mainWith("CULLING(0);") gives a main that opens the window,
// syncs, then culls.
std::string mainWith(const std::string& body) {
    return "FUNCTION(\"main\") { WINDOW(64, 64); SYNC(); " + body + " }";
}

class StateOnMesa : public OglRecorderTest, public ::testing::WithParamInterface<StateCase> {};

// The extension set is chosen before run so the command is translated under it.
TEST_P(StateOnMesa, MakesItsCalls) {
    useMesaExtensions();
    run(mainWith(GetParam().command));
    expectCallList(callsAfterSync(), GetParam().calls);
}

// Rules the rows fix: zero as the mode switches a state off and makes none of its other calls. An
// unknown factor, face or env mode still enables but sets nothing. ZMODE(999) gets the code ALWAYS
// gets in STENCILMODE. Unknown stencil ops all get REPLACE's code. COLORMASK turns any nonzero
// into 1. TEXENV selects its unit, then always reselects unit 0. Unit 64 makes no call at all. The
// alpha reference is divided by 255: 128 / 255 = 0.501961.
const StateCase kStates[] = {
    {"BLEND(ONE, ZERO);", {"Disable 0x0BE2"}},
    {"BLEND(ZERO, ONE);", {"Enable 0x0BE2", "BlendFunc 0x0000 0x0001"}},
    {"BLEND(SRC_ALPHA, INV_SRC_ALPHA);", {"Enable 0x0BE2", "BlendFunc 0x0302 0x0303"}},
    {"BLEND(DST_COLOR, INV_DST_ALPHA);", {"Enable 0x0BE2", "BlendFunc 0x0306 0x0305"}},
    {"BLEND(SRC_COLOR, INV_SRC_COLOR);", {"Enable 0x0BE2", "BlendFunc 0x0300 0x0301"}},
    {"BLEND(DST_ALPHA, INV_DST_COLOR);", {"Enable 0x0BE2", "BlendFunc 0x0304 0x0307"}},
    // A value without a factor leaves the function as it was.
    {"BLEND(SRC_COLOR, 5);", {"Enable 0x0BE2"}},
    {"CULLING(0);", {"Disable 0x0B44"}},
    {"CULLING(CW);", {"Enable 0x0B44", "FrontFace 0x0900"}},
    {"CULLING(CCW);", {"Enable 0x0B44", "FrontFace 0x0901"}},
    {"CULLING(BACK);", {"Enable 0x0B44", "CullFace 0x0405"}},
    {"CULLING(FRONT);", {"Enable 0x0B44", "CullFace 0x0404"}},
    {"CULLING(99);", {"Enable 0x0B44"}},
    {"ZMODE(0, 1);", {"Disable 0x0B71"}},
    {"ZMODE(LESS, 1);", {"Enable 0x0B71", "DepthFunc 0x0201", "DepthMask 1"}},
    {"ZMODE(GEQUAL, 0);", {"Enable 0x0B71", "DepthFunc 0x0206", "DepthMask 0"}},
    {"ZMODE(NEVER, 1);", {"Enable 0x0B71", "DepthFunc 0x0200", "DepthMask 1"}},
    {"ZMODE(EQUAL, 1);", {"Enable 0x0B71", "DepthFunc 0x0202", "DepthMask 1"}},
    {"ZMODE(LEQUAL, 1);", {"Enable 0x0B71", "DepthFunc 0x0203", "DepthMask 1"}},
    {"ZMODE(NOTEQUAL, 1);", {"Enable 0x0B71", "DepthFunc 0x0205", "DepthMask 1"}},
    {"ZMODE(999, 1);", {"Enable 0x0B71", "DepthFunc 0x0207", "DepthMask 1"}},
    // The reference counts 0 to 255, as on Direct3D 9.
    {"ALPHATEST(GREATER, 128);", {"Enable 0x0BC0", "AlphaFunc 0x0204 0.501961"}},
    {"ALPHATEST(LESS, 255);", {"Enable 0x0BC0", "AlphaFunc 0x0201 1"}},
    {"ALPHATEST(0, 128);", {"Disable 0x0BC0"}},
    // A write enables every stencil bit.
    {"STENCILMODE(EQUAL, 3, 255, 1);",
     {"Enable 0x0B90", "StencilFunc 0x0202 3 255", "StencilMask 255"}},
    {"STENCILMODE(ALWAYS, 0, 1, 0);", {"Enable 0x0B90", "StencilFunc 0x0207 0 1", "StencilMask 0"}},
    {"STENCILMODE(0, 1, 1, 1);", {"Disable 0x0B90"}},
    {"STENCILOP(KEEP, INCREMENT, REPLACE);", {"StencilOp 0x1E00 0x1E02 0x1E01"}},
    {"STENCILOP(ZERO, DECREMENT, INVERT);", {"StencilOp 0x0000 0x1E03 0x150A"}},
    {"STENCILOP(5, 500, -1);", {"StencilOp 0x1E02 0x1E02 0x1E02"}},
    {"COLORMASK(1, 0, 2, 0);", {"ColorMask 1 0 1 0"}},
    {"TEXENV(1, ADD);",
     {"ActiveTexture 0x84C1", "TexEnvi 0x2300 0x2200 0x0104", "ActiveTexture 0x84C0"}},
    {"TEXENV(0, DECAL);",
     {"ActiveTexture 0x84C0", "TexEnvi 0x2300 0x2200 0x2101", "ActiveTexture 0x84C0"}},
    {"TEXENV(2, 5);", {"ActiveTexture 0x84C2", "ActiveTexture 0x84C0"}},
    {"TEXENV(64, ADD);", {}},
    {"SMOOTHING(1);", {"Enable 0x0B20", "Enable 0x0B41"}},
    {"SMOOTHING(0);", {"Disable 0x0B20", "Disable 0x0B41"}},
    {"LINEWIDTH(2.5);", {"LineWidth 2.5"}},
};
// Each row becomes one instance of MakesItsCalls, numbered in table order.
INSTANTIATE_TEST_SUITE_P(Table, StateOnMesa, ::testing::ValuesIn(kStates));

// A mode switches each target of its table where the extension is present: off where nothing
// compiled is bound (fixed function), on with a program that compiled. The programs are bound
// before the SYNC in the second column's run.
struct ModeCase {
    const char* command;
    // Calls expected after SYNC when the script binds no program.
    std::vector<std::string> nothingBound;
    // Calls expected after SYNC when the programs are bound, with every call starting with "Bind"
    // already removed.
    std::vector<std::string> programsBound;
};

std::ostream& operator<<(std::ostream& out, const ModeCase& c) {
    return out << c.command;
}

class ModeTest : public OglRecorderTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    // programs holds declarations placed before main. binds holds the bind commands for the second
    // run only.
    void runBoth(const std::string& programs, const std::string& binds) {
        run(programs + mainWith(GetParam().command));
        expectCallList(callsAfterSync(), GetParam().nothingBound);
        // Resets the fixture so the second run starts with none of the first run's recorded calls
        // or driver state. gtest still calls TearDown itself once the test ends.
        TearDown();
        SetUp();
        // Chosen again so the second run sees the same extensions as the first, which the test
        // body set before calling runBoth.
        setExtensions();
        run(programs + "FUNCTION(\"main\") { WINDOW(64, 64); " + binds + " SYNC(); " +
            GetParam().command + " }");
        std::vector<std::string> switches;
        // compare returns 0 when the first four characters are "Bind", so a bind call is dropped
        // and a "Disable ..." call is kept.
        for (const std::string& call : callsAfterSync())
            if (call.compare(0, 4, "Bind") != 0)
                switches.push_back(call);
        expectCallList(switches, GetParam().programsBound);
    }
    // Each suite supplies its extension set. The test body calls this before the first run, and
    // runBoth calls it before the second.
    virtual void setExtensions() = 0;
};

class ModeOnMesa : public ModeTest {
protected:
    void setExtensions() override { useMesaExtensions(); }
};

// One ARB pixel program and one ARB vertex program are declared, and both are bound in the second
// run.
TEST_P(ModeOnMesa, SwitchesItsTargetsAsTheBoundProgramsAllow) {
    setExtensions();
    runBoth(
        "PIXELPROGRAM(\"p\") { PIXELPROGRAMTEXT(\"!!ARBfp1.0 END\"); }\n"
        "VERTEXPROGRAM(\"v\") { VERTEXPROGRAMTEXT(\"!!ARBvp1.0 END\"); }\n",
        "BINDPIXELPROGRAM(\"p\"); BINDVERTEXPROGRAM(\"v\");");
}

// The eleven TexEnvi calls PIXELMODE(COMBINER) makes after its Disable. They are listed once here
// and appended to both columns of that row.
const std::vector<std::string> kCombinerCalls = {
    "TexEnvi 0x2300 0x2200 0x8570", "TexEnvi 0x2300 0x8571 0x2100", "TexEnvi 0x2300 0x8580 0x1702",
    "TexEnvi 0x2300 0x8581 0x8578", "TexEnvi 0x2300 0x8590 0x0300", "TexEnvi 0x2300 0x8591 0x0300",
    "TexEnvi 0x2300 0x8572 0x2100", "TexEnvi 0x2300 0x8588 0x1702", "TexEnvi 0x2300 0x8589 0x8578",
    "TexEnvi 0x2300 0x8598 0x0302", "TexEnvi 0x2300 0x8599 0x0302"};

// first is taken by value, so the caller's list is untouched. E.g. then({"Disable 0x8804"},
// kCombinerCalls) returns 12 entries with the Disable first.
std::vector<std::string> then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Only the ARB targets exist here.
const ModeCase kMesaModes[] = {
    {"PIXELMODE(PROGRAM);", {"Disable 0x8804"}, {"Enable 0x8804"}},
    {"PIXELMODE(FIXED);",
     {"Disable 0x8804", "TexEnvi 0x2300 0x2200 0x2100"},
     {"Disable 0x8804", "TexEnvi 0x2300 0x2200 0x2100"}},
    {"PIXELMODE(SHADER);", {"Disable 0x8804"}, {"Disable 0x8804"}},
    {"PIXELMODE(PROGRAMNV);", {"Disable 0x8804"}, {"Disable 0x8804"}},
    {"PIXELMODE(77);", {}, {}},
    {"PIXELMODE(COMBINER);", then({"Disable 0x8804"}, kCombinerCalls),
     then({"Disable 0x8804"}, kCombinerCalls)},
    {"VERTEXMODE(PROGRAM);", {"Disable 0x8620"}, {"Enable 0x8620"}},
    {"VERTEXMODE(FIXED);", {"Disable 0x8620"}, {"Disable 0x8620"}},
    {"VERTEXMODE(SHADER);", {"Disable 0x8620"}, {"Disable 0x8620"}},
    {"VERTEXMODE(PROGRAMNV);", {"Disable 0x8620"}, {"Disable 0x8620"}},
    {"VERTEXMODE(COMBINER);", {}, {}},
    {"VERTEXMODE(77);", {}, {}},
};
// Only the PROGRAM rows differ between their two columns. Rows with empty lists expect no switch
// call in either run.
INSTANTIATE_TEST_SUITE_P(Table, ModeOnMesa, ::testing::ValuesIn(kMesaModes));

class ModeWithEveryExtension : public ModeTest {
protected:
    void setExtensions() override {
        useMesaExtensions();
        // These four flags add the targets the Mesa set lacks, so each mode below switches three
        // pixel or three vertex targets.
        glExtensions.has_GL_NV_vertex_program = 1;
        glExtensions.has_GL_NV_fragment_program = 1;
        glExtensions.has_GL_EXT_vertex_shader = 1;
        glExtensions.has_GL_ZEX_fragment_shader = 1;
    }
};

// A pipeline has one program bound: the second run binds, on each, the program of the kind the
// mode selects.
TEST_P(ModeWithEveryExtension, SwitchesEachTargetAsTheBoundProgramsAllow) {
    setExtensions();
    const std::string command = GetParam().command;
    // The parentheses keep a match to the whole argument, so "(SHADER)" cannot match inside
    // another word.
    const auto has = [&](const char* word) { return command.find(word) != std::string::npos; };
    // E.g. "VERTEXMODE(SHADER);" gives zex and ext, and "PIXELMODE(PROGRAMNV);" gives nv and nvv.
    // FIXED and PROGRAM fall through to arb and arbv.
    const char* suffix = has("(SHADER)") ? "zex" : has("(PROGRAMNV)") ? "nv" : "arb";
    const std::string pixel = suffix;
    const std::string vertex = pixel == "zex" ? "ext" : pixel + "v";
    runBoth(
        "PIXELPROGRAM(\"zex\") { PIXELPROGRAMTEXT(\"\"); }\n"
        "PIXELPROGRAM(\"arb\") { PIXELPROGRAMTEXT(\"!!ARBfp1.0 END\"); }\n"
        "PIXELPROGRAM(\"nv\") { PIXELPROGRAMTEXT(\"!!FP1.0 END\"); }\n"
        "VERTEXPROGRAM(\"ext\") { VERTEXPROGRAMTEXT(\"END\"); }\n"
        "VERTEXPROGRAM(\"arbv\") { VERTEXPROGRAMTEXT(\"!!ARBvp1.0 END\"); }\n"
        "VERTEXPROGRAM(\"nvv\") { VERTEXPROGRAMTEXT(\"!!VP1.1 END\"); }\n",
        "BINDPIXELPROGRAM(\"" + pixel + "\"); BINDVERTEXPROGRAM(\"" + vertex + "\");");
}

// In each row the two columns differ at most by one target turning from Disable to Enable, the one
// matching the bound program's kind. FIXED's columns are equal.
const ModeCase kModes[] = {
    {"PIXELMODE(SHADER);",
     {"Disable 0x8920", "Disable 0x8804", "Disable 0x8870"},
     {"Enable 0x8920", "Disable 0x8804", "Disable 0x8870"}},
    {"PIXELMODE(PROGRAM);",
     {"Disable 0x8920", "Disable 0x8804", "Disable 0x8870"},
     {"Disable 0x8920", "Enable 0x8804", "Disable 0x8870"}},
    {"PIXELMODE(PROGRAMNV);",
     {"Disable 0x8920", "Disable 0x8804", "Disable 0x8870"},
     {"Disable 0x8920", "Disable 0x8804", "Enable 0x8870"}},
    {"PIXELMODE(FIXED);",
     {"Disable 0x8920", "Disable 0x8804", "Disable 0x8870", "TexEnvi 0x2300 0x2200 0x2100"},
     {"Disable 0x8920", "Disable 0x8804", "Disable 0x8870", "TexEnvi 0x2300 0x2200 0x2100"}},
    {"VERTEXMODE(PROGRAMNV);",
     {"Disable 0x8620", "Disable 0x8780", "Disable 0x8620"},
     {"Disable 0x8620", "Disable 0x8780", "Enable 0x8620"}},
    {"VERTEXMODE(PROGRAM);",
     {"Disable 0x8780", "Disable 0x8620", "Disable 0x8620"},
     {"Disable 0x8780", "Disable 0x8620", "Enable 0x8620"}},
    {"VERTEXMODE(SHADER);",
     {"Disable 0x8780", "Disable 0x8620", "Disable 0x8620"},
     {"Enable 0x8780", "Disable 0x8620", "Disable 0x8620"}},
    {"VERTEXMODE(FIXED);",
     {"Disable 0x8620", "Disable 0x8780", "Disable 0x8620"},
     {"Disable 0x8620", "Disable 0x8780", "Disable 0x8620"}},
};
INSTANTIATE_TEST_SUITE_P(Table, ModeWithEveryExtension, ::testing::ValuesIn(kModes));

TEST_F(OglRecorderTest, AModeWhoseExtensionIsMissingSaysSoOnceARun) {
    useMesaExtensions();
    run(
        mainWith("PIXELMODE(SHADER); PIXELMODE(SHADER); PIXELMODE(PROGRAMNV);"
                 "VERTEXMODE(SHADER); VERTEXMODE(PROGRAMNV); VERTEXMODE(PROGRAMNV);"
                 "PIXELMODE(PROGRAM); VERTEXMODE(PROGRAM);"));
    // Eight commands give four lines. PIXELMODE(SHADER) and VERTEXMODE(PROGRAMNV) appear twice but
    // are reported once each, in order of first use. The PROGRAM modes log nothing, since their
    // ARB targets exist on Mesa.
    EXPECT_EQ(logText(),
              "PIXELMODE(SHADER) needs GL_ZEX_fragment_shader, which this OpenGL driver does not "
              "have\n"
              "PIXELMODE(PROGRAMNV) needs GL_NV_fragment_program, which this OpenGL driver does "
              "not have\n"
              "VERTEXMODE(SHADER) needs GL_EXT_vertex_shader, which this OpenGL driver does not "
              "have\n"
              "VERTEXMODE(PROGRAMNV) needs GL_NV_vertex_program, which this OpenGL driver does "
              "not have\n");
}

// PRINTXY's text is drawn with none of the states on that would hide it or change its look, and
// afterwards only what PRINTXY switches for good has changed: lighting and blending are off,
// every other state is as the script left it.
TEST_F(OglRecorderTest, TextIsDrawnWithoutTheScriptsStatesWhichComeBackAfterIt) {
    useMesaExtensions();
    run(
        mainWith("CULLING(CW); ALPHATEST(LESS, 128); STENCILMODE(NEVER, 0, 255, 1); SMOOTHING(1);"
                 " ZMODE(LESS, 1); LIGHTING(1); BLEND(ZERO, ONE); COLORMASK(0, 1, 0, 1);"
                 " LOADMATRIX(2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1); SYNC();"
                 " PRINTXY(0, 0, \"ab\");"));
    // The text's identity modelview is GL's afterwards, and the copy the sorted render reads.
    EXPECT_EQ(backEnd->modelview.m[0], 1.0f);
    // The loaded matrix had 2 at index 0 and, from its last row 1,2,3,1, 2 at index 13. Reading 1
    // and 0 shows the identity replaced it.
    EXPECT_EQ(backEnd->modelview.m[13], 0.0f);
    // A recorded Begin line lists the codes enabled at that moment, so any script state left on
    // during the text would add a code here.
    const std::vector<std::string> begins = callsStartingWith({"Begin"});
    // Two glyphs, each with nothing on but the font's texture and blend (and line smoothing,
    // which filled quads do not use).
    expectCallList(begins, {"Begin 0x0007 with 0x0B20 0x0BE2 0x0DE1",
                            "Begin 0x0007 with 0x0B20 0x0BE2 0x0DE1"});
    const std::vector<std::string> masks = callsStartingWith({"ColorMask"});
    // The three calls are the script's mask, the full mask for the text, and the script's mask
    // restored. The ASSERT stops the test before indexing if the count differs.
    ASSERT_EQ(masks.size(), 3u);
    EXPECT_EQ(masks[1], "ColorMask 1 1 1 1");
    EXPECT_EQ(masks[2], "ColorMask 0 1 0 1");
    // Compared as a set, so the order of enabling is irrelevant. A texture left enabled by the
    // glyphs would also fail here.
    const std::set<GLenum> after = fakeDriver().enabled;
    const std::set<GLenum> wanted = {GL_CULL_FACE,   GL_ALPHA_TEST,     GL_STENCIL_TEST,
                                     GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_DEPTH_TEST};
    EXPECT_EQ(after, wanted);
}

}  // namespace
