// What the OpenGL renderer keeps of its own beside GL's matrices so that a script sees the same
// on both renderers: the PUSHMATRIX stack, the matrices set before the window has a context,
// the projections it refuses, and the primitive that a BEGIN without END leaves open.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/render_gl/drawing_ogl_fixture.h"

namespace {

// The matrix of a LoadMatrixf call ("LoadMatrixf({1 0 0 0}, ...)") in GL's element order, each
// element rounded to five decimals ("-0" as "0"), joined with blanks.
std::string loadedMatrix(const std::string& call) {
    std::string text;
    const char* at = call.c_str();
    for (int i = 0; i < 16; ++i) {
        while (*at && !(isdigit(static_cast<unsigned char>(*at)) || *at == '-')) ++at;
        char* end = nullptr;
        const double value = std::round(strtod(at, &end) * 1e5) / 1e5 + 0.0;
        at = end;
        char element[32];
        snprintf(element, sizeof element, "%s%g", i ? " " : "", value);
        text += element;
    }
    return text;
}

// ---- The stack of PUSHMATRIX and POPMATRIX ----

// As deep as Direct3D 9's, with its lines; GL's own stack (32 matrices on Mesa, and silent past
// them) is never used. POPMATRIX loads what PUSHMATRIX saved.
TEST_F(DrawingOglTest, PushMatrixKeepsAsManyMatricesAsDirect3D9AndSaysWhenFullOrEmpty) {
    open("");
    for (int depth = 0; depth < 1024; ++depth) {
        const std::vector<std::string> calls =
            step("LOADMATRIX(1,0,0,0, 0,1,0,0, 0,0,1,0, " + std::to_string(depth) +
                 ",0,0,1); PUSHMATRIX();");
        ASSERT_EQ(calls.size(), 1u) << depth;  // the LoadMatrixf
    }
    EXPECT_EQ(logText(), "");
    step("IDENTITY(); PUSHMATRIX();");
    EXPECT_EQ(logText(), "PUSHMATRIX: the matrix stack is full (1024 matrices)\n");
    for (int depth = 1023; depth >= 0; --depth) {
        expectCalls(step("POPMATRIX();"), {"LoadMatrixf({1 0 0 0}, {0 1 0 0}, {0 0 1 0}, {" +
                                           std::to_string(depth) + " 0 0 1})"});
        ASSERT_EQ(backEnd->modelview.m[12], float(depth));
    }
    expectCalls(step("POPMATRIX();"), {});
    EXPECT_EQ(logText(),
              "PUSHMATRIX: the matrix stack is full (1024 matrices)\n"
              "POPMATRIX: the matrix stack is empty\n");
    EXPECT_EQ(backEnd->modelview.m[12], 0.0f);
}

// ---- Matrices set before the window ----

struct BeforeWindowCase {
    const char* statements;
    const char* projection;  // the matrix the context takes, in GL's element order
    const char* modelview;
    int frustumValid;
};
void PrintTo(const BeforeWindowCase& c, std::ostream* out) {
    *out << c.statements;
}

class MatricesBeforeWindowTest : public DrawingOglTest,
                                 public ::testing::WithParamInterface<BeforeWindowCase> {};

const char* const kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// There is no context for GL's matrix calls yet: the renderer keeps the modelview and the
// projection as GL would have made them, and the context takes both when it is made (Direct3D 9
// keeps its matrices for the device likewise).
TEST_P(MatricesBeforeWindowTest, TheContextTakesTheModelviewAndProjectionSetBeforeIt) {
    const BeforeWindowCase& c = GetParam();
    open("", c.statements);
    // Nothing before the context reached GL; the context takes the projection, then the
    // modelview (and then the renderer's light model), and the copy is the modelview GL has.
    ASSERT_GE(opened.size(), 4u) << c.statements;
    EXPECT_EQ(opened[0], "MatrixMode(GL_PROJECTION)");
    EXPECT_EQ(loadedMatrix(opened[1]), c.projection) << c.statements;
    EXPECT_EQ(opened[2], "MatrixMode(GL_MODELVIEW)");
    EXPECT_EQ(loadedMatrix(opened[3]), c.modelview) << c.statements;
    EXPECT_EQ(opened[1].rfind("LoadMatrixf(", 0), 0u);
    EXPECT_EQ(opened[3].rfind("LoadMatrixf(", 0), 0u);
    std::string copy;
    for (const float element : backEnd->modelview.m) copy += std::to_string(element) + " ";
    EXPECT_EQ(loadedMatrix(copy), c.modelview) << c.statements;
    EXPECT_EQ(backEnd->frustumValid, c.frustumValid) << c.statements;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MatricesBeforeWindowTest,
    ::testing::Values(
        BeforeWindowCase{"", kIdentity, kIdentity, 0},
        BeforeWindowCase{
            "ORTHO(-2, 2, -4, 4, -1, 1); LOADMATRIX(1,0,0,0, 0,1,0,0, 0,0,1,0, 4,5,6,1);"
            " MULTMATRIX(2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1);",
            "0.5 0 0 0 0 0.25 0 0 0 0 -1 0 0 0 0 1", "2 0 0 0 0 2 0 0 0 0 2 0 4 5 6 1", 0},
        BeforeWindowCase{"FRUSTUM(-1, 1, -1, 1, 1, 3); TRANSLATE(1, 2, 3); SCALE(2, 2, 2);",
                         "1 0 0 0 0 1 0 0 0 0 -2 -1 0 0 -3 0", "2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1",
                         1},
        // Rotated after the translation: the point moves along x first, then turns onto y.
        BeforeWindowCase{"ROTATE(90, 0, 0, 1); TRANSLATE(1, 0, 0);", kIdentity,
                         "0 1 0 0 -1 0 0 0 0 0 1 0 0 1 0 1", 0},
        BeforeWindowCase{"FRUSTUMFOV(90, 90, 1, 3); IDENTITY();",
                         "1 0 0 0 0 1 0 0 0 0 -2 -1 0 0 -3 0", kIdentity, 1},
        BeforeWindowCase{"MATRIXORTHO(PROJECTION, -2, 2, -4, 4, -1, 1);"
                         " MATRIXTRANSLATE(PROJECTION, 1, 0, 0); MATRIXSCALE(MODELVIEW, 3, 3, 3);"
                         " MATRIXROTATE(TEXTURE0, 90, 0, 0, 1); MATRIXIDENTITY(MATRIX2);",
                         "0.5 0 0 0 0 0.25 0 0 0 0 -1 0 0.5 0 0 1",
                         "3 0 0 0 0 3 0 0 0 0 3 0 0 0 0 1", 0},
        BeforeWindowCase{"MATRIXFRUSTUM(PROJECTION, -1, 1, -1, 1, 1, 3);"
                         " MATRIXLOOKAT(MODELVIEW, 0, 0, 5, 0, 0, 0, 0, 1, 0);",
                         "1 0 0 0 0 1 0 0 0 0 -2 -1 0 0 -3 0", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 -5 1",
                         1},
        BeforeWindowCase{"MATRIXLOAD(PROJECTION, 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1);"
                         " MATRIXMULTIPLY(MODELVIEW, 1,0,0,0, 0,1,0,0, 0,0,1,0, 7,0,0,1);"
                         " MATRIXIDENTITY(MODELVIEW_PROJECTION);",
                         "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1", kIdentity, 0},
        BeforeWindowCase{"FRUSTUM(-1, 1, -1, 1, 1, 3); TRANSLATE(1, 2, 3); RASONLY();", kIdentity,
                         kIdentity, 0},
        BeforeWindowCase{"TRANSLATE(1, 2, 3); PUSHMATRIX(); SCALE(5, 5, 5); POPMATRIX();",
                         kIdentity, "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1", 0}));

// The planes set before the window cull with the matrices the context took.
TEST_F(DrawingOglTest, AFrustumSetBeforeTheWindowCullsWithTheMatricesGlHas) {
    open(triangleAt("-5") + triangleAt("5", "behind"), "FRUSTUM(-1, 1, -1, 1, 1, 100);");
    EXPECT_EQ(callsNamed(step("RENDEROBJECT(\"o\");"), "DrawElements").size(), 1u);
    EXPECT_TRUE(callsNamed(step("RENDEROBJECT(\"behind\");"), "DrawElements").empty());
}

// ---- Projections that make no picture ----

struct RefusalCase {
    const char* statement;
    const char* line;  // the log line, without its line break
};
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.statement;
}

class ProjectionRefusalTest : public DrawingOglTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

// GL would load the identity and then refuse the call, and the picture would go blank without a
// word. The command is refused with a line instead: nothing reaches GL, the projection and the
// planes of the perspective set before stay (Direct3D 9 refuses FRUSTUMFOV's angles the same).
TEST_P(ProjectionRefusalTest, IsRefusedWithALineAndTheProjectionAndItsPlanesStay) {
    open(triangleAt("5"));
    step("FRUSTUMFOV(90, 90, 1, 100);");
    const RefusalCase& c = GetParam();
    expectCalls(step(c.statement), {});
    EXPECT_EQ(logText(), std::string(c.line) + "\n");
    EXPECT_EQ(backEnd->frustumValid, 1);
    EXPECT_EQ(backEnd->frustum.zFar, 100.0f);
    EXPECT_FALSE(backEnd->projectionIsIdentity);
    // The triangle behind the eye is still culled by the planes kept.
    EXPECT_TRUE(callsNamed(step("RENDEROBJECT(\"o\");"), "DrawElements").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ProjectionRefusalTest,
    ::testing::Values(
        RefusalCase{"FRUSTUMFOV(0, 90, 1, 10);",
                    "FRUSTUMFOV: the angles 0 and 90 give no perspective"},
        RefusalCase{"FRUSTUMFOV(90, 0, 1, 10);",
                    "FRUSTUMFOV: the angles 90 and 0 give no perspective"},
        RefusalCase{"FRUSTUMFOV(90, 90, 0, 10);",
                    "FRUSTUMFOV: the box -0, 0, -0, 0, 0, 10 gives no projection (near and far "
                    "must lie in front of the eye, above 0)"},
        RefusalCase{"FRUSTUMFOV(90, 90, 2, 2);",
                    "FRUSTUMFOV: the box -2, 2, -2, 2, 2, 2 gives no projection (near = far)"},
        RefusalCase{"FRUSTUM(1, 1, -1, 1, 1, 10);",
                    "FRUSTUM: the box 1, 1, -1, 1, 1, 10 gives no projection (left = right)"},
        RefusalCase{"FRUSTUM(-1, 1, 2, 2, 1, 10);",
                    "FRUSTUM: the box -1, 1, 2, 2, 1, 10 gives no projection (bottom = top)"},
        RefusalCase{"FRUSTUM(-1, 1, -1, 1, 5, 5);",
                    "FRUSTUM: the box -1, 1, -1, 1, 5, 5 gives no projection (near = far)"},
        RefusalCase{"FRUSTUM(-1, 1, -1, 1, -1, 10);",
                    "FRUSTUM: the box -1, 1, -1, 1, -1, 10 gives no projection (near and far "
                    "must lie in front of the eye, above 0)"},
        RefusalCase{"FRUSTUM(-1, 1, -1, 1, 1, 0);",
                    "FRUSTUM: the box -1, 1, -1, 1, 1, 0 gives no projection (near and far must "
                    "lie in front of the eye, above 0)"},
        RefusalCase{"ORTHO(0, 0, 0, 480, -1, 1);",
                    "ORTHO: the box 0, 0, 0, 480, -1, 1 gives no projection (left = right)"},
        RefusalCase{"ORTHO(0, 640, 0, 480, 1, 1);",
                    "ORTHO: the box 0, 640, 0, 480, 1, 1 gives no projection (near = far)"},
        RefusalCase{"MATRIXFRUSTUM(PROJECTION, -1, 1, -1, 1, 0, 10);",
                    "MATRIXFRUSTUM: the box -1, 1, -1, 1, 0, 10 gives no projection (near and "
                    "far must lie in front of the eye, above 0)"},
        RefusalCase{"MATRIXORTHO(PROJECTION, -1, 1, 1, 1, -1, 1);",
                    "MATRIXORTHO: the box -1, 1, 1, 1, -1, 1 gives no projection (bottom = top)"},
        RefusalCase{"MATRIXORTHO(TEXTURE0, -1, 1, -1, 1, 2, 2);",
                    "MATRIXORTHO: the box -1, 1, -1, 1, 2, 2 gives no projection (near = far)"}));

// An orthographic box may reach behind the eye; only a perspective may not.
TEST_F(DrawingOglTest, AnOrthographicBoxThroughTheEyeIsAProjection) {
    open("");
    EXPECT_EQ(callsNamed(step("ORTHO(-1, 1, -1, 1, -1, 1);"), "Ortho").size(), 1u);
    EXPECT_EQ(logText(), "");
}

// ---- A BEGIN without its END ----

struct OpenPrimitiveCase {
    const char* statements;
    std::vector<std::string> calls;  // the Begin, Vertex, End and Enable calls
    const char* log;
    uint32_t triangles;
    uint32_t vertices;
};
void PrintTo(const OpenPrimitiveCase& c, std::ostream* out) {
    *out << c.statements;
}

class OpenPrimitiveTest : public DrawingOglTest,
                          public ::testing::WithParamInterface<OpenPrimitiveCase> {};

// Inside glBegin GL takes nothing but the per-vertex calls: a command that is no per-vertex one
// would fail, and every later one with it (every dump black, written as if fine). It ends the
// primitive first, counted as END counts, with a line naming the BEGIN's line; control flow and
// the interpreter's own commands that draw nothing leave it open.
TEST_P(OpenPrimitiveTest, AnyOtherCommandEndsItWithALineAndABeginInsideIsRefused) {
    open("");
    const OpenPrimitiveCase& c = GetParam();
    std::vector<std::string> kept;
    for (const std::string& call : step(c.statements))
        if (call.rfind("Begin", 0) == 0 || call.rfind("Vertex", 0) == 0 ||
            call.rfind("End", 0) == 0 || call.rfind("Enable(", 0) == 0)
            kept.push_back(call);
    expectCalls(kept, c.calls);
    EXPECT_EQ(logText(), c.log);
    EXPECT_EQ(backEnd->frameStats.triangles, c.triangles);
    EXPECT_EQ(backEnd->frameStats.vertices, c.vertices);
    EXPECT_EQ(backEnd->openPrimitive, 0);
}

const std::vector<std::string> kTriangleCalls = {"Begin(GL_TRIANGLES)", "Vertex3f(0, 0, 0)",
                                                 "Vertex3f(1, 0, 0)", "Vertex3f(0, 1, 0)", "End()"};
#define TRIANGLE_VERTICES "VERTEX3F(0, 0, 0); VERTEX3F(1, 0, 0); VERTEX3F(0, 1, 0);"

INSTANTIATE_TEST_SUITE_P(
    Statements, OpenPrimitiveTest,
    ::testing::Values(
        OpenPrimitiveCase{"BEGIN(TRIANGLES);\n" TRIANGLE_VERTICES "\nLIGHTING(1); END();",
                          joined(kTriangleCalls, {"Enable(GL_LIGHTING)"}),
                          "LIGHTING at line 3: the BEGIN of line 1 has no END; its primitive is "
                          "ended there\n",
                          1, 3},
        OpenPrimitiveCase{"BEGIN(TRIANGLES); " TRIANGLE_VERTICES " BEGIN(LINES); END();",
                          kTriangleCalls,
                          "BEGIN at line 1: the BEGIN of line 1 has no END yet; this one is "
                          "refused\n",
                          1, 3},
        // Control flow, counters and the log run inside; the vertices of a loop are the usual
        // case.
        OpenPrimitiveCase{"BEGIN(TRIANGLES); VERTEX3F(0, 0, 0); IF(1) { VERTEX3F(1, 0, 0); }"
                          " STARTCOUNTER(\"c\"); LOG(\"in\\n\"); CALL(\"none\");"
                          " COLOR3F(1, 1, 1); VERTEX3F(0, 1, 0); END();",
                          kTriangleCalls, "in\ncannot find function none\n", 1, 3},
        OpenPrimitiveCase{"BEGIN(TRIANGLES); " TRIANGLE_VERTICES " RENDEROBJECT(\"none\");",
                          kTriangleCalls,
                          "RENDEROBJECT at line 1: the BEGIN of line 1 has no END; its primitive "
                          "is ended there\ncannot find object none\n",
                          1, 3},
        // The present ends it at the latest; its counts went to the counters before.
        OpenPrimitiveCase{"BEGIN(TRIANGLES); " TRIANGLE_VERTICES " PRESENT();", kTriangleCalls,
                          "PRESENT at line 1: the BEGIN of line 1 has no END; its primitive is "
                          "ended there\n",
                          0, 0}));

// RENDERTOOBJECT's BEGIN and END go to the object it records, which GL never sees: the block
// may open its own primitive there after the one the renderer had open is ended.
TEST_F(DrawingOglTest, RenderToObjectEndsTheRenderersPrimitiveAndRecordsItsOwn) {
    open(triangleAt("0"));
    const std::vector<std::string> calls = step(
        "BEGIN(TRIANGLES); VERTEX3F(0, 0, 0);\n"
        "RENDERTOOBJECT(\"o\") { BEGIN(TRIANGLES); " TRIANGLE_VERTICES " END(); }");
    EXPECT_EQ(callsNamed(calls, "Begin").size(), 1u);
    EXPECT_EQ(callsNamed(calls, "End").size(), 1u);
    EXPECT_EQ(logText(),
              "RENDERTOOBJECT at line 2: the BEGIN of line 1 has no END; its primitive is ended "
              "there\n");
    EXPECT_EQ(object("o")->vertexCount, 3);
    EXPECT_EQ(backEnd->openPrimitive, 0);
}

// A MATERIAL block that leaves a primitive open in the middle of an object's draw: the object's
// next group draws after glEnd.
TEST_F(DrawingOglTest, AMaterialBlocksOpenPrimitiveEndsBeforeTheObjectDrawsOn) {
    open(
        "MATERIAL(\"m\") {\n BEGIN(POINTS); VERTEX3F(0, 0, 0); }\n"
        "OBJECT(\"o\") { VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0);"
        " USEMATERIAL(\"m\"); TRIANGLE(0, 1, 2); }");
    std::vector<std::string> kept;
    for (const std::string& call : step("RENDEROBJECT(\"o\");"))
        if (call.rfind("Begin", 0) == 0 || call.rfind("End", 0) == 0 ||
            call.rfind("DrawElements", 0) == 0)
            kept.push_back(call);
    expectCalls(
        kept, {"Begin(GL_POINTS)", "End()", "DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)"});
    EXPECT_EQ(logText(),
              "the end of MATERIAL block m: the BEGIN of line 2 has no END; its primitive is "
              "ended there\n");
}

}  // namespace
