// OpenGL programs against the recording function table: the kind a header gives, how each kind
// compiles and binds, the neutral programs of UNBIND*, the constants by mode, and the rows that
// VERTEXTRACKMATRIX writes for ARB vertex programs, checked against the math library.
#include <cmath>
#include <string>
#include <vector>

#include "foundation/vector_math.h"
#include "glbinding/gl_extensions.h"
#include "render_gl/programs_ogl.h"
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
// character position the driver gives; the line of the text it falls on and the program follow.
TEST_F(ProgramTest, ACompileErrorGivesItsPositionLineAndProgramAndNotAnEarlierError) {
    fakeDriver().errorAfterBind = GL_INVALID_OPERATION;  // left over before the program text
    fakeDriver().errorAfterProgram = GL_INVALID_OPERATION;
    fakeDriver().errorPosition = 19;
    fakeDriver().errorString = "unexpected token\n";
    run(withPrograms(pixelProgram("p", "# first\\n!!ARBfp1.0\\nFOO;\\nEND") +
                         vertexProgram("v", "!!ARBvp1.0\\nEND"),
                     ""));
    // This driver refuses every text, the neutral programs' too.
    EXPECT_EQ(logText(),
              "!Vertex program error line 19 : unexpected token (character 19 is on line 2 of "
              "the neutral vertex program)\n"
              "Fragment program error line 19 : unexpected token (character 19 is on line 2 of "
              "the neutral fragment program)\n"
              "Fragment program error line 19 : unexpected token (character 19 is on line 3 of "
              "PIXELPROGRAM p)\n"
              "!Vertex program error line 19 : unexpected token (character 19 is on line 2 of "
              "VERTEXPROGRAM v)\n");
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
    EXPECT_NE(log.find("Fragment program error line 12 : bad (character 12 is on line 2 of the "
                       "neutral NV fragment program)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Fragment program error line 12 : bad (character 12 is on line 2 of "
                       "PIXELPROGRAM fp)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("!Vertex program error line 12 (character 12 is on line 2 of "
                       "VERTEXPROGRAM vp)\n"),
              std::string::npos)
        << log;
}

TEST_F(ProgramTest, ACleanCompileIsNotTakenForAFailureByAnEarlierError) {
    fakeDriver().errorAfterBind = GL_INVALID_OPERATION;
    run(withPrograms(pixelProgram("p", "!!ARBfp1.0\\nEND"), ""));
    EXPECT_EQ(logText(), "");
}

TEST_F(ProgramTest, KindsWithoutTheirExtensionKeepTheKindBindNothingAndSaySoOnce) {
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
    expectCallList(callsAfterSync(), {"BindProgramARB 0x8870 " + std::to_string(fcp),
                                      "BindFragmentShaderZEX " + std::to_string(zex),
                                      "BindProgramNV 0x8620 " + std::to_string(vp),
                                      "BindVertexShaderEXT " + std::to_string(ext)});
    EXPECT_EQ(callsStartingWith({"LoadProgramNV 0x8620 " + std::to_string(vp) + " 11"}).size(), 1u);
    EXPECT_EQ(callsStartingWith({"BeginFragmentShaderZEX", "EndFragmentShaderZEX"}).size(), 2u);
    EXPECT_EQ(callsStartingWith({"ProgramStringARB 0x8870 0x8875 12"}).size(), 1u);
}

TEST_F(ProgramTest, UnbindingLeavesAPassThroughProgramBoundSoDrawingGoesOn) {
    run(withPrograms(pixelProgram("p", "!!ARBfp1.0 END") + vertexProgram("v", "!!ARBvp1.0 END"),
                     "PIXELMODE(PROGRAM); VERTEXMODE(PROGRAM); BINDPIXELPROGRAM(\"p\");"
                     "BINDVERTEXPROGRAM(\"v\"); SYNC(); UNBINDPIXELPROGRAM(); "
                     "UNBINDVERTEXPROGRAM();"));
    const GLuint fragment = backEnd->arbFragmentProgram;
    const GLuint vertex = backEnd->arbVertexProgram;
    ASSERT_NE(fragment, 0u);
    ASSERT_NE(vertex, 0u);
    expectCallList(callsAfterSync(), {"BindProgramARB 0x8804 " + std::to_string(fragment),
                                      "BindProgramARB 0x8620 " + std::to_string(vertex)});
    // The neutral names were given their programs when the window opened.
    const std::vector<std::string> neutral =
        callsStartingWith({"BindProgramARB 0x8804 " + std::to_string(fragment),
                           "BindProgramARB 0x8620 " + std::to_string(vertex), "ProgramStringARB"});
    ASSERT_GE(neutral.size(), 4u);
    EXPECT_EQ(neutral[0], "BindProgramARB 0x8620 " + std::to_string(vertex));
    EXPECT_EQ(neutral[1].compare(0, 23, "ProgramStringARB 0x8620"), 0) << neutral[1];
    EXPECT_EQ(neutral[2], "BindProgramARB 0x8804 " + std::to_string(fragment));
    EXPECT_EQ(neutral[3].compare(0, 23, "ProgramStringARB 0x8804"), 0) << neutral[3];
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
