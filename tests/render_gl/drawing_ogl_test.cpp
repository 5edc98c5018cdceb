// What the OpenGL renderer sends to GL when it draws: matrices and projections with the modelview
// copy and the frustum, immediate mode with its counts, geometry objects through buffer objects
// or client arrays with their material markers, culling and sorting, RENDERTOOBJECT's capture,
// lights and materials. The GL slots record every call (tests/shadercomp/gl_call_recorder.h); a
// window system that opens nothing real stands in for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "glbinding/gl_extensions.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/lights_ogl.h"
#include "render_gl/objects_ogl.h"
#include "render_gl/window_system_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "script/records.h"
#include "tests/render_gl/drawing_ogl_fixture.h"
#include "tests/render_gl/ogl_call_recorder.h"
#include "tests/shadercomp/gl_call_recorder.h"

namespace {

// ---- Immediate mode ----

struct ImmediateCase {
    // The text of one step. It is parsed as the body of a "step" function, so it needs no
    // enclosing block.
    const char* statements;
    // The expected frameStats.triangles. Strips and fans give the vertex count less two, floored
    // at zero (5 vertices give 3, 1 vertex gives 0). Quads give two per four vertices (8 vertices
    // give 4). Lines give none.
    uint32_t triangles;
    // The expected frameStats.vertices. Only vertices sent between an accepted BEGIN and its END
    // are counted, so a vertex after BEGIN(99) or with no BEGIN at all adds nothing.
    uint32_t vertices;
    std::vector<std::string> beginEnd;  // the Begin and End calls
};

// Each parameterised suite mixes WithParamInterface into DrawingOglTest, so every case gets its
// own parser, interpreter and recorded calls.
class ImmediateCountTest : public DrawingOglTest,
                           public ::testing::WithParamInterface<ImmediateCase> {};

// Each case opens an empty window and runs its statements as one step; step resets frameStats
// first, so the counters hold only what this step drew.
TEST_P(ImmediateCountTest, CountsTrianglesAndVerticesOfWhatItDraws) {
    open("");
    const ImmediateCase& c = GetParam();
    const std::vector<std::string> calls = step(c.statements);
    EXPECT_EQ(backEnd->frameStats.triangles, c.triangles) << c.statements;
    EXPECT_EQ(backEnd->frameStats.vertices, c.vertices) << c.statements;
    // Begin calls are gathered first and End calls appended after. The expectation therefore
    // follows call names rather than positions, and an empty list means neither call was sent.
    std::vector<std::string> beginEnd = callsNamed(calls, "Begin");
    for (const std::string& end : callsNamed(calls, "End")) beginEnd.push_back(end);
    EXPECT_EQ(beginEnd, c.beginEnd) << c.statements;
}

// The last two cases are a BEGIN value the renderer does not map and an END with no BEGIN. Both
// must leave GL without a Begin or End and keep the counters at zero.
INSTANTIATE_TEST_SUITE_P(
    Primitives, ImmediateCountTest,
    ::testing::Values(
        ImmediateCase{"BEGIN(TRIANGLES); "
                      "VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0);"
                      "VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0); END();",
                      2,
                      6,
                      {"Begin(GL_TRIANGLES)", "End()"}},
        ImmediateCase{"BEGIN(QUADS); "
                      "VERTEX2F(0,0); VERTEX2F(1,0); VERTEX2F(1,1); VERTEX2F(0,1);"
                      "VERTEX2F(0,0); VERTEX2F(1,0); VERTEX2F(1,1); VERTEX2F(0,1); END();",
                      4,
                      8,
                      {"Begin(GL_QUADS)", "End()"}},
        ImmediateCase{"BEGIN(TRIANGLE_STRIP); VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0);"
                      "VERTEX3F(1,1,0); VERTEX3F(2,1,0); END();",
                      3,
                      5,
                      {"Begin(GL_TRIANGLE_STRIP)", "End()"}},
        // Fewer than three vertices make no triangle, never a negative count.
        ImmediateCase{"BEGIN(TRIANGLE_FAN); VERTEX3F(0,0,0); END();",
                      0,
                      1,
                      {"Begin(GL_TRIANGLE_FAN)", "End()"}},
        ImmediateCase{"BEGIN(TRIANGLE_STRIP); END();", 0, 0, {"Begin(GL_TRIANGLE_STRIP)", "End()"}},
        ImmediateCase{"BEGIN(LINES); VERTEX3F(0,0,0); VERTEX3F(1,0,0); END();",
                      0,
                      2,
                      {"Begin(GL_LINES)", "End()"}},
        // A value outside the table opens nothing and its END closes nothing.
        ImmediateCase{
            "BEGIN(99); VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0); END();", 0, 0, {}},
        ImmediateCase{"VERTEX3F(0,0,0); END();", 0, 0, {}}));

// The secondary-colour flag is set after open, so the renderer reads it when the command runs, not
// when the window is built.
TEST_F(DrawingOglTest, PerVertexCommandsReachGlInOrderWithTheirValues) {
    open("");
    glExtensions.has_GL_EXT_secondary_color = 1;
    // TEXCOORD2F's first argument picks the texture unit, so 3 becomes GL_TEXTURE3 and only the
    // two coordinates follow. The expected calls keep the order of the statements.
    expectCalls(step("NORMAL3F(0, 0, 1); COLOR4F(1, 0.5, 0, 0.25); SPECULAR3F(0.1, 0.2, 0.3);"
                     "TEXCOORD2F(3, 0.5, 1); VERTEX4F(1, 2, 3, 4);"),
                {"Normal3f(0, 0, 1)", "Color4f(1, 0.5, 0, 0.25)", "SecondaryColor3f(0.1, 0.2, 0.3)",
                 "MultiTexCoord2f(GL_TEXTURE3, 0.5, 1)", "Vertex4f(1, 2, 3, 4)"});
    // Without its extension a command is skipped.
    glExtensions.has_GL_EXT_secondary_color = 0;
    // FOGCOORD is skipped as well, because SetUp turns on only the multitexture extension.
    expectCalls(step("SPECULAR3F(1, 1, 1); FOGCOORD(2);"), {});
}

// ---- Matrices and projections ----

TEST_F(DrawingOglTest, FrustumFovGivesTheHalfWidthsOfItsAnglesAndKeepsTheFrustum) {
    open("");
    // Half of the 90 degree angle is 45, and with the near plane at 1 the half width is tan(45°) ×
    // 1. Because pi is taken as 3.14159, the angle is a little under a quarter turn and w comes
    // out just below 1. The expected text therefore matches only a renderer that uses the same
    // conversion.
    const double w = std::tan(45.0 * 3.14159 / 180.0);
    char frustum[200];
    // %.9g keeps enough digits to tell w apart from 1, so a difference in the angle conversion
    // shows in the comparison.
    snprintf(frustum, sizeof frustum, "Frustum(%.9g, %.9g, %.9g, %.9g, 1, 100)", -w, w, -w, w);
    // The projection is reset to identity before the frustum, and the mode returns to the
    // modelview afterwards.
    expectCalls(step("FRUSTUMFOV(90, 90, 1, 100);"), {"MatrixMode(GL_PROJECTION)", "LoadIdentity()",
                                                      frustum, "MatrixMode(GL_MODELVIEW)"});
    EXPECT_LT(w, 1.0);
    // frustumValid and the stored planes are what culling later reads. FRUSTUMFOV fills them from
    // the same w it sends to GL, so right is w and bottom is -w.
    EXPECT_EQ(backEnd->frustumValid, 1);
    EXPECT_FLOAT_EQ(backEnd->frustum.right, float(w));
    EXPECT_FLOAT_EQ(backEnd->frustum.bottom, float(-w));
    EXPECT_FLOAT_EQ(backEnd->frustum.zFar, 100.0f);
    // ORTHO clears frustumValid, and the FRUSTUM after it sets it again with its own top of 2.
    step("ORTHO(-1, 1, -1, 1, -1, 1);");
    EXPECT_EQ(backEnd->frustumValid, 0);
    step("FRUSTUM(-1, 1, -2, 2, 1, 10);");
    EXPECT_EQ(backEnd->frustumValid, 1);
    EXPECT_FLOAT_EQ(backEnd->frustum.top, 2.0f);
}

struct MatrixCase {
    const char* statement;
    // The complete expected call list of the statement, in order.
    std::vector<std::string> calls;
    // Whether the back end reads GL's modelview back into its copy after the statement.
    bool refreshesCopy;
};

class MatrixFormTest : public DrawingOglTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(MatrixFormTest, SelectsItsMatrixAndGoesBackToTheModelview) {
    open("");
    const MatrixCase& c = GetParam();
    // The recorder's answer to GetFloatv(GL_MODELVIEW_MATRIX) is filled with 1 to 16. A copy read
    // back from GL therefore holds 6 at index 5, while the identity the copy holds after open has
    // 1 there. This tells a refresh apart from no refresh.
    float* answer = recordedModelview();
    for (int i = 0; i < 16; ++i) answer[i] = float(i + 1);
    expectCalls(step(c.statement), c.calls);
    EXPECT_EQ(backEnd->modelview.m[5], c.refreshesCopy ? 6.0f : 1.0f) << c.statement;
}

// Only commands that end up on the modelview read it back. TEXTURE3 makes unit 3 active for its
// matrix and returns to unit 0 afterwards, and MATRIX2 maps to GL_MATRIX2_ARB.
INSTANTIATE_TEST_SUITE_P(
    Targets, MatrixFormTest,
    ::testing::Values(
        MatrixCase{"MATRIXTRANSLATE(PROJECTION, 1, 0, 0);",
                   {"MatrixMode(GL_PROJECTION)", "Translatef(1, 0, 0)", "MatrixMode(GL_MODELVIEW)"},
                   false},
        MatrixCase{"MATRIXTRANSLATE(MODELVIEW, 1, 0, 0);",
                   {"MatrixMode(GL_MODELVIEW)", "Translatef(1, 0, 0)",
                    "GetFloatv(GL_MODELVIEW_MATRIX)", "MatrixMode(GL_MODELVIEW)"},
                   true},
        MatrixCase{"MATRIXROTATE(TEXTURE3, 45, 0, 0, 1);",
                   {"ActiveTexture(GL_TEXTURE3)", "MatrixMode(GL_TEXTURE)", "Rotatef(45, 0, 0, 1)",
                    "MatrixMode(GL_MODELVIEW)", "ActiveTexture(GL_TEXTURE0)"},
                   false},
        MatrixCase{"MATRIXSCALE(TEXTURE, 2, 2, 2);",
                   {"MatrixMode(GL_TEXTURE)", "Scalef(2, 2, 2)", "MatrixMode(GL_MODELVIEW)"},
                   false},
        MatrixCase{"MATRIXIDENTITY(MATRIX2);",
                   {"MatrixMode(GL_MATRIX2_ARB)", "LoadIdentity()", "MatrixMode(GL_MODELVIEW)"},
                   false},
        // MODELVIEW_PROJECTION and unknown values fall to the modelview.
        MatrixCase{"MATRIXIDENTITY(MODELVIEW_PROJECTION);",
                   {"MatrixMode(GL_MODELVIEW)", "LoadIdentity()", "GetFloatv(GL_MODELVIEW_MATRIX)",
                    "MatrixMode(GL_MODELVIEW)"},
                   true},
        MatrixCase{
            "TRANSLATE(1, 2, 3);", {"Translatef(1, 2, 3)", "GetFloatv(GL_MODELVIEW_MATRIX)"}, true},
        // The stack is the back end's: GL's is never used (an empty one has nothing to pop).
        MatrixCase{"PUSHMATRIX();", {}, false}, MatrixCase{"POPMATRIX();", {}, false}));

// The view is sent as one column-major MultMatrixf. Its last column {0 0 -5 1} moves the eye at z
// 5 to the origin.
TEST_F(DrawingOglTest, MatrixLookAtMultipliesTheViewOntoTheSelectedMatrix) {
    open("");
    // From (0, 0, 5) towards the origin with y up: a translation by -5 along z.
    expectCalls(
        callsNamed(step("MATRIXLOOKAT(PROJECTION, 0, 0, 5, 0, 0, 0, 0, 1, 0);"), "MultMatrixf"),
        {"MultMatrixf({1 0 0 0}, {0 1 0 0}, {0 0 1 0}, {0 0 -5 1})"});
}

TEST_F(DrawingOglTest, LoadMatrixAndIdentitySetTheCopyWithoutAskingGl) {
    open("");
    // The sixteen values are column-major, so the translation 4, 5, 6 lands in m[12] to m[14].
    // m[13] becomes 5 without any GetFloatv.
    expectCalls(step("LOADMATRIX(1,0,0,0, 0,2,0,0, 0,0,3,0, 4,5,6,1);"),
                {"LoadMatrixf({1 0 0 0}, {0 2 0 0}, {0 0 3 0}, {4 5 6 1})"});
    EXPECT_EQ(backEnd->modelview.m[13], 5.0f);
    // IDENTITY sets the copy directly: m[13] goes to 0 and m[5] goes from 2 back to 1.
    expectCalls(step("IDENTITY();"), {"LoadIdentity()"});
    EXPECT_EQ(backEnd->modelview.m[13], 0.0f);
    EXPECT_EQ(backEnd->modelview.m[5], 1.0f);
}

// ---- Geometry objects ----

const std::vector<std::string> kScriptAttributesAgain = initialAttributes(true, true);

struct GroupCase {
    // The object's body, parsed with the definitions, so its groups are built when the window
    // opens.
    const char* block;
    std::vector<std::string> draws;
    uint32_t triangles;
    // The expected vertex count. It is the object's whole vertex count for each DrawElements: 7
    // vertices × 2 draws = 14 in the second case, 3 × 2 = 6 in the last.
    uint32_t vertices;
};

class GroupDrawTest : public DrawingOglTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupDrawTest, DrawsEachGroupWithItsModeAndCountsIt) {
    const GroupCase& c = GetParam();
    open(std::string("OBJECT(\"o\") { ") + c.block + " }");
    // The step only draws the object; nothing is rebuilt.
    const std::vector<std::string> calls = step("RENDEROBJECT(\"o\");");
    EXPECT_EQ(callsNamed(calls, "DrawElements"), c.draws) << c.block;
    EXPECT_EQ(backEnd->frameStats.triangles, c.triangles) << c.block;
    EXPECT_EQ(backEnd->frameStats.vertices, c.vertices) << c.block;
}

// Two adjacent TRIANGLES groups are sent as a single DrawElements of 6 indices, and the unmapped
// mode 77 is drawn as GL_POINTS. "ptr" appears where no buffer object is bound, unlike the offsets
// 0 and 12 in the buffer-object tests.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupDrawTest,
    ::testing::Values(
        GroupCase{"BEGIN(TRIANGLES); VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0); END();"
                  "BEGIN(TRIANGLES); VERTEX3F(0,0,1); VERTEX3F(1,0,1); VERTEX3F(0,1,1); END();",
                  {"DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, ptr)"},
                  2,
                  6},
        // A fan of two vertices makes no triangle, never a negative count.
        GroupCase{"VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0); VERTEX3F(1,1,0);"
                  "VERTEX3F(2,1,0); TRIANGLESTRIP(0, 1, 2, 3, 4);"
                  "BEGIN(TRIANGLE_FAN); VERTEX3F(0,0,2); VERTEX3F(1,0,2); END();",
                  {"DrawElements(GL_TRIANGLE_STRIP, 5, GL_UNSIGNED_INT, ptr)",
                   "DrawElements(GL_TRIANGLE_FAN, 2, GL_UNSIGNED_INT, ptr)"},
                  3,
                  14},
        GroupCase{"BEGIN(QUADS); VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(1,1,0);"
                  "VERTEX3F(0,1,0); END();",
                  {"DrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, ptr)"},
                  2,
                  4},
        GroupCase{"BEGIN(POINTS); VERTEX3F(0,0,0); VERTEX3F(1,0,0); END();"
                  "BEGIN(77); VERTEX3F(0,1,0); END();",
                  {"DrawElements(GL_POINTS, 2, GL_UNSIGNED_INT, ptr)",
                   "DrawElements(GL_POINTS, 1, GL_UNSIGNED_INT, ptr)"},
                  0,
                  6}));

TEST_F(DrawingOglTest, BufferObjectsHoldTheRecordsAndTheArraysPointIntoThem) {
    // The extension is on before open, so the window builds the object's buffers while it opens.
    glExtensions.has_GL_ARB_vertex_buffer_object = 1;
    open(
        "OBJECT(\"o\") { COLOR3F(1, 0, 0); TEXCOORD2F(1, 0, 0); VERTEX3F(0,0,0);"
        " VERTEX3F(1,0,0); VERTEX3F(0,1,0); TRIANGLE(0, 1, 2); TRIANGLE(2, 1, 0); }");
    CObjectOGL* o = object("o");
    ASSERT_NE(o, nullptr);
    // These are the buffer names that the draw's BindBuffer calls below must use.
    EXPECT_EQ(o->vertexBuffer, 1u);
    EXPECT_EQ(o->indexBuffer, 2u);
    // Every pointer uses the size of one ObjectVertex as its stride, because all attributes share
    // one interleaved record.
    const std::string stride = std::to_string(sizeof(ObjectVertex));
    // The object has colours and texture set 1 of its own.
    std::vector<std::string> wanted = initialAttributes(false, true, {1});
    for (const char* call :
         {"BindBuffer(GL_ARRAY_BUFFER_ARB, 1)", "EnableClientState(GL_VERTEX_ARRAY)"})
        wanted.push_back(call);
    // Normals are switched off because the object has none, and colours are pointed as three
    // floats.
    for (const std::string& call : {"VertexPointer(3, GL_FLOAT, " + stride + ", 0)",
                                    std::string("DisableClientState(GL_NORMAL_ARRAY)"),
                                    std::string("EnableClientState(GL_COLOR_ARRAY)"),
                                    "ColorPointer(3, GL_FLOAT, " + stride + ", 28)"})
        wanted.push_back(call);
    // Every texture set of the driver's eight units: set 1 pointed, the others switched off.
    for (int unit = 0; unit < 8; ++unit) {
        // Each unit is made active before its texture-coordinate array is touched, since that
        // client state is per unit.
        wanted.push_back("ClientActiveTexture(GL_TEXTURE" + std::to_string(unit) + ")");
        if (unit != 1) {
            wanted.push_back("DisableClientState(GL_TEXTURE_COORD_ARRAY)");
            continue;
        }
        wanted.push_back("EnableClientState(GL_TEXTURE_COORD_ARRAY)");
        wanted.push_back("TexCoordPointer(2, GL_FLOAT, " + stride + ", 76)");
    }
    // The 6 indices are the two triangles, read from offset 0 in the bound index buffer.
    // Afterwards each array the draw switched on is switched off, both bindings go back to 0, and
    // unit 0 is left active.
    for (const char* call :
         {"ClientActiveTexture(GL_TEXTURE0)", "BindBuffer(GL_ARRAY_BUFFER_ARB, 0)",
          "BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 2)",
          "DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, 0)",
          "BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0)", "DisableClientState(GL_VERTEX_ARRAY)",
          "DisableClientState(GL_COLOR_ARRAY)", "ClientActiveTexture(GL_TEXTURE1)",
          "DisableClientState(GL_TEXTURE_COORD_ARRAY)", "ClientActiveTexture(GL_TEXTURE0)"})
        wanted.push_back(call);
    // The draw's own calls come first; then every attribute is sent again with the value the
    // script left.
    expectCalls(step("RENDEROBJECT(\"o\");"), joined(wanted, kScriptAttributesAgain));
    // The window going takes the buffers with it.
    recordedCalls().clear();
    // Deletes the vertex buffer and then the index buffer, one name per call, and sets the
    // object's vertexBuffer to 0.
    backEnd->ReleaseGLObjects();
    expectCalls(callTexts(), {"DeleteBuffers(1, 1)", "DeleteBuffers(1, 2)"});
    EXPECT_EQ(o->vertexBuffer, 0u);
}

// With buffer objects, the strip's pointer is a byte offset. The first group has 3 indices of
// 4-byte GL_UNSIGNED_INT, so the second group starts at 3 × 4 = 12.
TEST_F(DrawingOglTest, ASecondGroupStartsAtItsOffsetInTheIndexBuffer) {
    glExtensions.has_GL_ARB_vertex_buffer_object = 1;
    open(
        "OBJECT(\"o\") { VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0);"
        " TRIANGLE(0, 1, 2); TRIANGLESTRIP(0, 1, 2); }");
    EXPECT_EQ(
        callsNamed(step("RENDEROBJECT(\"o\");"), "DrawElements"),
        (std::vector<std::string>{"DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, 0)",
                                  "DrawElements(GL_TRIANGLE_STRIP, 3, GL_UNSIGNED_INT, 12)"}));
}

TEST_F(DrawingOglTest, ImmediateRenderSendsEveryVertexWithItsAttributes) {
    open(
        "OBJECT(\"o\") { COLOR3F(1, 0, 0); VERTEX2F(0, 0); COLOR3F(0, 1, 0); VERTEX2F(1, 0);"
        " VERTEX2F(0, 1); TRIANGLE(0, 1, 2); }");
    // Immediate drawing sends each vertex's colour before the vertex, even when it is unchanged.
    // The third vertex repeats Color3f(0, 1, 0), the colour it took over from the second.
    // Two-component positions stay Vertex2f.
    expectCalls(step("RENDEROBJECTIMMEDIATE(\"o\");"),
                joined(joined(initialAttributes(false, true),
                              {"Begin(GL_TRIANGLES)", "Color3f(1, 0, 0)", "Vertex2f(0, 0)",
                               "Color3f(0, 1, 0)", "Vertex2f(1, 0)", "Color3f(0, 1, 0)",
                               "Vertex2f(0, 1)", "End()"}),
                       kScriptAttributesAgain));
    // One triangle from three vertices, counted just as the array draws count them.
    EXPECT_EQ(backEnd->frameStats.triangles, 1u);
    EXPECT_EQ(backEnd->frameStats.vertices, 3u);
}

struct CullCase {
    // The triangle's z. The frustum spans 1 to 100 looking down -z, so -5 is inside, 5 is behind
    // the eye and -200 is beyond the far plane.
    const char* z;
    bool drawn;
};

class FrustumCullTest : public DrawingOglTest, public ::testing::WithParamInterface<CullCase> {};

// No modelview command runs: the copy is the identity, as GL's own matrix is.
TEST_P(FrustumCullTest, AnObjectOutsideTheFrustumIsNeitherDrawnNorCounted) {
    open(triangleAt(GetParam().z));
    // Three draws run. When the object is kept, RENDEROBJECT gives one DrawElements and the sorted
    // and immediate draws give one Begin each. Each draw counts 1 triangle and 3 vertices, hence 3
    // and 9.
    const std::vector<std::string> calls = step(
        "FRUSTUM(-1, 1, -1, 1, 1, 100); RENDEROBJECT(\"o\"); RENDERSORTEDOBJECT(\"o\");"
        " RENDEROBJECTIMMEDIATE(\"o\");");
    const bool drawn = GetParam().drawn;
    EXPECT_EQ(callsNamed(calls, "DrawElements").size(), drawn ? 1u : 0u);
    EXPECT_EQ(callsNamed(calls, "Begin").size(), drawn ? 2u : 0u);
    EXPECT_EQ(backEnd->frameStats.triangles, drawn ? 3u : 0u);
    EXPECT_EQ(backEnd->frameStats.vertices, drawn ? 9u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, FrustumCullTest,
                         ::testing::Values(CullCase{"-5", true}, CullCase{"5", false},
                                           CullCase{"-200", false}));

TEST_F(DrawingOglTest, OrthoTurnsCullingOff) {
    // At z 5 the frustum alone would cull the triangle; the ORTHO that follows ends culling, so
    // the draw goes out.
    open(triangleAt("5"));
    step("FRUSTUM(-1, 1, -1, 1, 1, 100); ORTHO(-1, 1, -1, 1, -10, 10);");
    EXPECT_EQ(callsNamed(step("RENDEROBJECT(\"o\");"), "DrawElements").size(), 1u);
}

struct ProjectionCase {
    const char* statement;
    // Matched against frustumValid and against whether the triangle at z 5 is dropped.
    bool culls;  // the frustum's planes still cull afterwards
};
// gtest calls this to print a failing case as its statement rather than as raw bytes.
void PrintTo(const ProjectionCase& c, std::ostream* out) {
    *out << c.statement;
}

class ProjectionChangeTest : public DrawingOglTest,
                             public ::testing::WithParamInterface<ProjectionCase> {};

// A triangle behind the eye is culled by the planes of a perspective; every other command that
// replaces or changes the projection ends that culling, so a clip-space overlay drawn after it
// shows (as on Direct3D 9).
TEST_P(ProjectionChangeTest, OnlyANewPerspectiveKeepsCullingByItsPlanes) {
    open(triangleAt("5"));
    const ProjectionCase& c = GetParam();
    // The same step first makes a perspective whose planes cull the triangle, then runs the case's
    // command.
    step(std::string("FRUSTUMFOV(90, 90, 1, 100); ") + c.statement);
    EXPECT_EQ(backEnd->frustumValid, c.culls ? 1 : 0) << c.statement;
    EXPECT_EQ(callsNamed(step("RENDEROBJECT(\"o\");"), "DrawElements").size(), c.culls ? 0u : 1u)
        << c.statement;
}

// Loading the identity and then a frustum gives a projection whose planes are that frustum's, so
// culling resumes. Any other change to the projection in between, even a scale by 1, leaves
// culling off.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProjectionChangeTest,
    ::testing::Values(
        ProjectionCase{"RASONLY();", false}, ProjectionCase{"ORTHO(-1, 1, -1, 1, -1, 1);", false},
        ProjectionCase{"MATRIXIDENTITY(PROJECTION);", false},
        ProjectionCase{"MATRIXLOAD(PROJECTION, 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1);", false},
        ProjectionCase{"MATRIXTRANSLATE(PROJECTION, 0, 0, 1);", false},
        ProjectionCase{"MATRIXROTATE(PROJECTION, 90, 0, 1, 0);", false},
        ProjectionCase{"MATRIXSCALE(PROJECTION, 1, 1, -1);", false},
        ProjectionCase{"MATRIXMULTIPLY(PROJECTION, 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1);", false},
        ProjectionCase{"MATRIXLOOKAT(PROJECTION, 0, 0, 0, 0, 0, 1, 0, 1, 0);", false},
        ProjectionCase{"MATRIXORTHO(PROJECTION, -1, 1, -1, 1, -1, 1);", false},
        ProjectionCase{"PRINTXY(0, 0, \"\");", false},
        // The modelview and other matrices leave the projection's planes as they are, and the
        // pixel rectangles put the script's projection back.
        ProjectionCase{"DRAWIMAGE(0, 0, \"none.tga\");", true},
        ProjectionCase{"COPYPIXELS(BACK, 0, 0, 1, 1, 2, 2);", true},
        ProjectionCase{"MATRIXIDENTITY(MODELVIEW);", true},
        ProjectionCase{"MATRIXSCALE(TEXTURE2, 2, 2, 2);", true},
        ProjectionCase{"IDENTITY();", true},
        ProjectionCase{"MATRIXIDENTITY(PROJECTION); MATRIXFRUSTUM(PROJECTION, -1, 1, -1, 1, 1, 9);",
                       true},
        ProjectionCase{"RASONLY(); MATRIXFRUSTUM(PROJECTION, -1, 1, -1, 1, 1, 9);", true},
        // Multiplied onto the perspective, the frustum's planes are not those of the result.
        ProjectionCase{"MATRIXFRUSTUM(PROJECTION, -1, 1, -1, 1, 1, 9);", false},
        ProjectionCase{"MATRIXIDENTITY(PROJECTION); MATRIXSCALE(PROJECTION, 1, 1, 1);"
                       " MATRIXFRUSTUM(PROJECTION, -1, 1, -1, 1, 1, 9);",
                       false}));

// Material m is marked before the triangle group and n before the strip. Each case's extra
// definitions may or may not give n a block.
const char* const kMarkedObject =
    "MATERIAL(\"m\") { COLOR3F(1, 0, 0); }\n"
    "OBJECT(\"o\") { VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0);\n"
    "  USEMATERIAL(\"m\"); TRIANGLE(0, 1, 2); USEMATERIAL(\"n\"); TRIANGLESTRIP(0, 1, 2); }\n";

struct MaterialCase {
    // Appended after kMarkedObject; it may be empty, leaving n without a block.
    const char* extraDefinitions;
    const char* statement;
    std::vector<std::string> calls;  // the Color3f and DrawElements calls
};

class MaterialWalkTest : public DrawingOglTest,
                         public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialWalkTest, MarkersRunTheirBlocksAndTheFilterPicksTheGroups) {
    const MaterialCase& c = GetParam();
    open(std::string(kMarkedObject) + c.extraDefinitions);
    std::vector<std::string> kept;
    // Only Color3f and DrawElements calls are kept: the colour shows which material block ran, and
    // the draw shows which group followed it.
    for (const std::string& call : step(c.statement))
        if (call.rfind("Color3f", 0) == 0 || call.rfind("DrawElements", 0) == 0)
            kept.push_back(call);
    expectCalls(kept, c.calls);
}

// The first group of kMarkedObject; kDrawStrip is the second.
const std::string kDrawTriangles = "DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)";
const std::string kDrawStrip = "DrawElements(GL_TRIANGLE_STRIP, 3, GL_UNSIGNED_INT, ptr)";

// A filter matches names regardless of case ("N" picks n) and draws only the groups after that
// marker. A name with no marker draws nothing and runs no block.
INSTANTIATE_TEST_SUITE_P(
    Filters, MaterialWalkTest,
    ::testing::Values(MaterialCase{"MATERIAL(\"n\") { COLOR3F(0, 1, 0); }",
                                   "RENDEROBJECTMATERIAL(\"o\", \"m\");",
                                   {"Color3f(1, 0, 0)", kDrawTriangles}},
                      MaterialCase{"MATERIAL(\"n\") { COLOR3F(0, 1, 0); }",
                                   "RENDEROBJECTMATERIAL(\"o\", \"N\");",
                                   {"Color3f(0, 1, 0)", kDrawStrip}},
                      MaterialCase{
                          "MATERIAL(\"n\") { COLOR3F(0, 1, 0); }",
                          "RENDEROBJECT(\"o\");",
                          {"Color3f(1, 0, 0)", kDrawTriangles, "Color3f(0, 1, 0)", kDrawStrip}},
                      // Without a block n, m stays the current material.
                      MaterialCase{"",
                                   "RENDEROBJECTMATERIAL(\"o\", \"m\");",
                                   {"Color3f(1, 0, 0)", kDrawTriangles, kDrawStrip}},
                      MaterialCase{"", "RENDEROBJECTMATERIAL(\"o\", \"other\");", {}}));

TEST_F(DrawingOglTest, AnObjectWithoutMarkersDrawsNothingUnderAFilter) {
    // Without a USEMATERIAL the object has no marker for the filter to match.
    open(triangleAt("0"));
    EXPECT_TRUE(callsNamed(step("RENDEROBJECTMATERIAL(\"o\", \"m\");"), "DrawElements").empty());
    // Nothing drawn means nothing counted.
    EXPECT_EQ(backEnd->frameStats.triangles, 0u);
}

TEST_F(DrawingOglTest, UnknownObjectsAreLoggedAndTessellateOfOneIsIgnored) {
    open("");
    step(
        "RENDEROBJECT(\"gone\"); RENDERSORTEDOBJECT(\"gone\"); RENDEROBJECTIMMEDIATE(\"gone\");"
        " TESSELATE(\"gone\", \"copy\");");
    // Each of the three draws on the unknown name logs one line. TESSELATE of an unknown name adds
    // nothing to the log.
    EXPECT_EQ(logText(),
              "cannot find object gone\ncannot find object gone\ncannot find object gone\n");
    // TESSELATE adds no object when its source is missing.
    EXPECT_EQ(backEnd->objects.count, 0);
}

TEST_F(DrawingOglTest, TessellateAppendsASplitCopyThatDraws) {
    open(triangleAt("0"));
    // The split copy is appended under the new name, and o stays as it was.
    step("TESSELATE(\"o\", \"fine\");");
    CObjectOGL* fine = object("fine");
    ASSERT_NE(fine, nullptr);
    // One vertex is added for each of the triangle's three edges, giving 6 vertices, and its four
    // triangles of 3 indices give 12.
    EXPECT_EQ(fine->vertexCount, 6);
    EXPECT_EQ(callsNamed(step("RENDEROBJECT(\"fine\");"), "DrawElements"),
              (std::vector<std::string>{"DrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_INT, ptr)"}));
    EXPECT_EQ(backEnd->frameStats.triangles, 4u);
    EXPECT_EQ(backEnd->frameStats.vertices, 6u);
}

TEST_F(DrawingOglTest, TessellateIntoANameThatExistsReplacesThatObject) {
    glExtensions.has_GL_ARB_vertex_buffer_object = 1;
    open(triangleAt("0"));
    // The second TESSELATE into "fine" replaces the first copy, and tessellating fine into itself
    // splits that copy again.
    step("TESSELATE(\"o\", \"fine\"); TESSELATE(\"o\", \"fine\"); TESSELATE(\"fine\", \"fine\");");
    // Replacing never adds an object, so only o and fine exist.
    EXPECT_EQ(backEnd->objects.count, 2);
    EXPECT_EQ(object("fine")->vertexCount, 15);  // split twice: 6 vertices, then 6 + 9 edges
}

TEST_F(DrawingOglTest, TessellateDoesNotReplaceAnObjectWhileItIsDrawn) {
    open(std::string(kMarkedObject) + "MATERIAL(\"n\") { TESSELATE(\"o\", \"o\"); }");
    // n's block asks to tessellate o into o while o is being drawn.
    const std::vector<std::string> calls = step("RENDEROBJECT(\"o\");");
    // The refusal leaves the draw intact: both groups still go out, and no object is added.
    EXPECT_EQ(callsNamed(calls, "DrawElements").size(), 2u);
    EXPECT_EQ(logText(), "TESSELATE: object o is being drawn and is not replaced\n");
    EXPECT_EQ(backEnd->objects.count, 1);
}

// Two triangles of one group at eye depths -2 and -10, and a third whose depth is no number.
const char* const kTwoDepths =
    "OBJECT(\"o\") { VERTEX3F(0,0,-2); VERTEX3F(1,0,-2); VERTEX3F(0,1,-2);"
    " VERTEX3F(0,0,-10); VERTEX3F(1,0,-10); VERTEX3F(0,1,-10);"
    " VERTEX3F(0,0,-5); VERTEX3F(1,0,-5); VERTEX3F(0,1,-5);"
    " TRIANGLELIST(6, 7, 8, 0, 1, 2, 3, 4, 5); TRIANGLESTRIP(0, 1, 2); }";

// The list's triangles are at -5, -2 and -10 in that order. The sorted draw sends -10 first, then
// -2, and the triangle holding the NaN vertex goes last.
TEST_F(DrawingOglTest, SortedRenderDrawsTheFarthestTriangleFirstAndNaNLast) {
    open(kTwoDepths);
    // This changes the vertex in the back end's object after it was built; the script is
    // untouched.
    object("o")->vertices[7].position[2] = std::nanf("");
    const std::vector<std::string> calls =
        callsNamed(step("RENDERSORTEDOBJECT(\"o\");"), "ArrayElement");
    // Sorted triangles go out as single ArrayElement calls, three per triangle.
    expectCalls(calls, {"ArrayElement(3)", "ArrayElement(4)", "ArrayElement(5)", "ArrayElement(0)",
                        "ArrayElement(1)", "ArrayElement(2)", "ArrayElement(6)", "ArrayElement(7)",
                        "ArrayElement(8)"});
    // Only the TRIANGLES group is drawn and counted.
    EXPECT_EQ(backEnd->frameStats.triangles, 3u);
    EXPECT_EQ(backEnd->frameStats.vertices, 9u);
}

TEST_F(DrawingOglTest, SortedRenderOfStripsOnlyDrawsAndCountsNothing) {
    open(
        "OBJECT(\"o\") { VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0);"
        " TRIANGLESTRIP(0, 1, 2); }");
    // The sorted draw handles only TRIANGLES groups, so a strip-only object sends no Begin.
    EXPECT_TRUE(callsNamed(step("RENDERSORTEDOBJECT(\"o\");"), "Begin").empty());
    EXPECT_EQ(backEnd->frameStats.triangles, 0u);
    EXPECT_EQ(backEnd->frameStats.vertices, 0u);
}

// ---- RENDERTOOBJECT ----

TEST_F(DrawingOglTest, CaptureRecordsTheBlocksVerticesIntoTheObjectForLaterDraws) {
    // With buffer objects, the capture replaces the object's two old buffers with two new ones.
    glExtensions.has_GL_ARB_vertex_buffer_object = 1;
    open(triangleAt("0"));
    // The block's BEGIN, COLOR3F and VERTEX2F go into the object, not to GL.
    const std::vector<std::string> calls = step(
        "RENDERTOOBJECT(\"o\") { BEGIN(TRIANGLE_STRIP); COLOR3F(0, 0, 1);"
        " VERTEX2F(0, 0); VERTEX2F(1, 0); VERTEX2F(0, 1); VERTEX2F(1, 1); END(); }");
    // Nothing of the block reached GL; the old buffers went and new ones hold the capture.
    EXPECT_TRUE(callsNamed(calls, "Begin").empty());
    EXPECT_TRUE(callsNamed(calls, "Vertex").empty());
    EXPECT_EQ(callsNamed(calls, "DeleteBuffers").size(), 2u);
    EXPECT_EQ(callsNamed(calls, "BufferData").size(), 2u);
    CObjectOGL* o = object("o");
    EXPECT_TRUE(o->IsFrozen());
    EXPECT_EQ(o->vertexCount, 4);
    // positionSize 2 comes from VERTEX2F. The four strip vertices later draw as 4 − 2 = 2
    // triangles, from offset 0 of the new index buffer.
    EXPECT_EQ(o->positionSize, 2);
    // recordingObject is cleared when the block ends, so later commands reach GL again.
    EXPECT_EQ(backEnd->recordingObject, nullptr);
    EXPECT_EQ(callsNamed(step("RENDEROBJECT(\"o\");"), "DrawElements"),
              (std::vector<std::string>{"DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT, 0)"}));
    EXPECT_EQ(backEnd->frameStats.triangles, 2u);
}

TEST_F(DrawingOglTest, ACaptureWithoutVerticesEndsAndDrawsNothing) {
    open(triangleAt("0"));
    // An empty capture still ends: recordingObject is cleared and the object is left with nothing
    // to draw.
    step("RENDERTOOBJECT(\"o\") { BEGIN(TRIANGLES); END(); }");
    EXPECT_EQ(backEnd->recordingObject, nullptr);
    EXPECT_TRUE(callsNamed(step("RENDEROBJECT(\"o\");"), "DrawElements").empty());
    // Drawing works on the renderer again.
    EXPECT_EQ(callsNamed(step("BEGIN(TRIANGLES); END();"), "Begin").size(), 1u);
}

// ---- What a MATERIAL block may do in the middle of a draw ----

// The teardown waits for the destructor, so the object being drawn is not released under its
// draw; the run ends at the next statement.
TEST_F(DrawingOglTest, CloseInAMaterialBlockStopsTheDraw) {
    // CLOSE in n's block runs after the triangle group has drawn. The strip after n's marker is
    // not drawn, the context stays alive, and the interpreter reports the quit.
    open(std::string(kMarkedObject) + "MATERIAL(\"n\") { CLOSE(); }");
    const std::vector<std::string> calls = step("RENDEROBJECT(\"o\");");
    EXPECT_EQ(callsNamed(calls, "DrawElements"), (std::vector<std::string>{kDrawTriangles}));
    EXPECT_NE(backEnd->context, nullptr);
    EXPECT_TRUE(interpreter->QuitRequested());
}

TEST_F(DrawingOglTest, CapturingIntoTheObjectBeingDrawnStopsItsDraw) {
    open(std::string(kMarkedObject) +
         "MATERIAL(\"n\") { RENDERTOOBJECT(\"o\") { VERTEX3F(0, 0, 0); } }");
    // Both the sorted draw and the plain draw of o run n's block, which captures a single vertex
    // into o.
    const std::vector<std::string> calls = step("RENDERSORTEDOBJECT(\"o\"); RENDEROBJECT(\"o\");");
    // After the captures, o holds only the one captured vertex, and no quit is requested.
    EXPECT_EQ(object("o")->vertexCount, 1);
    EXPECT_FALSE(interpreter->QuitRequested());
}

TEST_F(DrawingOglTest, ADrawInAMaterialBlockLeavesTheOuterObjectsArraysPointedAgain) {
    // replace(8, 1, "p") changes the name at index 8 of "OBJECT(\"o\")" from o to p, defining a
    // second triangle object p. n's block draws p in the middle of o's draw.
    open(std::string(kMarkedObject) + triangleAt("0").replace(8, 1, "p") +
         "MATERIAL(\"n\") { RENDEROBJECT(\"p\"); }");
    const std::vector<std::string> calls =
        callsNamed(step("RENDEROBJECT(\"o\");"), "VertexPointer");
    // o, then p inside n's block, then o again for its strip.
    EXPECT_EQ(calls.size(), 3u);
}

// ---- The pixel rectangles of DRAWIMAGE and COPYPIXELS ----

class PlainPixelsTest : public DrawingOglTest, public ::testing::WithParamInterface<const char*> {};

// Whatever the script left on, the picture reaches the buffer with its own colours at the
// raster position asked for: every texture target of every unit, the vertex and fragment
// programs, the secondary colour and fog are off around the rectangle, and the attribute stack
// puts them back. The script's projection and modelview are loaded again afterwards, and the
// modelview copy keeps the script's.
TEST_P(PlainPixelsTest, DrawsWithEveryColouringStageOffAndPutsThemBack) {
    // DRAWIMAGE needs a picture to read, so a 1 by 1 TGA is written to the working directory and
    // removed at the end.
    const bool draws = std::string(GetParam()).rfind("DRAWIMAGE", 0) == 0;
    if (draws) {
        Picture pixel(1, 1);
        ASSERT_TRUE(savePictureTga(pixel, "plain_pixels.tga"));
    }
    // Each extension whose stage the rectangle must switch off is enabled, so every one of its
    // Disable calls is sent.
    glExtensions.has_GL_ARB_vertex_program = 1;
    glExtensions.has_GL_ARB_fragment_program = 1;
    glExtensions.has_GL_EXT_secondary_color = 1;
    glExtensions.has_GL_EXT_texture3D = 1;
    glExtensions.has_GL_ARB_texture_cube_map = 1;
    open("");
    // The modelview gets a scale of 2 and a translation of 1, 2, 3, so the copy can be compared
    // after the rectangle.
    step("LOADMATRIX(2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1);");
    const Matrix4 before = backEnd->modelview;
    const std::vector<std::string> calls = step(GetParam());
    const auto push = std::find(calls.begin(), calls.end(), "PushAttrib(GL_ENABLE_BIT)");
    const auto pop = std::find(calls.begin(), calls.end(), "PopAttrib()");
    ASSERT_NE(push, calls.end()) << GetParam();
    ASSERT_NE(pop, calls.end()) << GetParam();
    // The calls between PushAttrib and PopAttrib set up and draw the rectangle.
    const std::vector<std::string> inside(push + 1, pop);
    std::vector<std::string> wanted;
    // Units are visited from 7 down to 0, so unit 0 is active when the loop ends, with four
    // targets disabled on each.
    for (int unit = 7; unit >= 0; --unit) {
        wanted.push_back("ActiveTexture(GL_TEXTURE" + std::to_string(unit) + ")");
        for (const char* target :
             {"GL_TEXTURE_1D", "GL_TEXTURE_2D", "GL_TEXTURE_3D", "GL_TEXTURE_CUBE_MAP"})
            wanted.push_back(std::string("Disable(") + target + ")");
    }
    for (const char* call : {"Disable(GL_VERTEX_PROGRAM_ARB)", "Disable(GL_FRAGMENT_PROGRAM_ARB)",
                             "Disable(GL_COLOR_SUM_EXT)", "Disable(GL_FOG)"})
        wanted.push_back(call);
    // COPYPIXELS' four numbers after BACK become CopyPixels' first four, and GL_COLOR copies
    // colours.
    const std::string draw =
        draws ? "DrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE)" : "CopyPixels(1, 2, 3, 4, GL_COLOR)";
    wanted.push_back(draw);
    // RasterPos calls are dropped; only the stages and the draw are compared.
    std::vector<std::string> kept;
    for (const std::string& call : inside)
        if (call.rfind("RasterPos", 0) != 0)
            kept.push_back(call);
    expectCalls(kept, wanted);
    // Exactly four calls follow PopAttrib: the projection and then the modelview are each selected
    // and loaded.
    ASSERT_EQ(calls.end() - pop, 5) << GetParam();
    EXPECT_EQ(pop[1], "MatrixMode(GL_PROJECTION)");
    EXPECT_EQ(pop[2].rfind("LoadMatrixf(", 0), 0u) << pop[2];
    EXPECT_EQ(pop[3], "MatrixMode(GL_MODELVIEW)");
    EXPECT_EQ(pop[4].rfind("LoadMatrixf(", 0), 0u) << pop[4];
    // The copy keeps m[0] = 2 and m[12] = 1 from the loaded matrix.
    EXPECT_EQ(backEnd->modelview.m[0], before.m[0]);
    EXPECT_EQ(backEnd->modelview.m[12], before.m[12]);
    if (draws)
        std::remove("plain_pixels.tga");
}

INSTANTIATE_TEST_SUITE_P(Commands, PlainPixelsTest,
                         ::testing::Values("DRAWIMAGE(10, 20, \"plain_pixels.tga\");",
                                           "COPYPIXELS(BACK, 1, 2, 3, 4, 5, 6);"));

// ---- Which client arrays each draw finds enabled ----

// Follows the client-array calls: the arrays enabled now, a texture set's as "array@unit".
class ClientArrays {
public:
    // Walks the calls; at every array draw (DrawElements, ArrayElement) notes what is enabled.
    void follow(const std::vector<std::string>& calls) {
        // Calls are matched by name prefix; pointers, attributes and every other call are ignored.
        for (const std::string& call : calls) {
            if (call.rfind("ClientActiveTexture(", 0) == 0)
                unit_ = inside(call);
            else if (call.rfind("EnableClientState(", 0) == 0)
                enabled_.insert(key(inside(call)));
            else if (call.rfind("DisableClientState(", 0) == 0)
                enabled_.erase(key(inside(call)));
            else if (call.rfind("DrawElements(", 0) == 0 || call.rfind("ArrayElement(", 0) == 0)
                atDraws.push_back(text());
        }
    }
    // The enabled arrays, in order, joined with blanks.
    std::string text() const {
        std::string joined;
        // enabled_ is a std::set, so the arrays come in alphabetical order, the order the expected
        // strings such as kArraysOfA follow.
        for (const std::string& array : enabled_) joined += (joined.empty() ? "" : " ") + array;
        return joined;
    }
    // One text per array draw, in call order.
    std::vector<std::string> atDraws;

private:
    static std::string inside(const std::string& call) {
        // For "EnableClientState(GL_VERTEX_ARRAY)" open is 17, so the text runs from index 18 to
        // just before the last character, GL_VERTEX_ARRAY. The call text must end with ')'.
        const size_t open = call.find('(');
        return call.substr(open + 1, call.size() - open - 2);
    }
    std::string key(const std::string& array) const {
        // Texture-coordinate arrays are per unit, so they are keyed by the unit last made active;
        // the other arrays are not keyed.
        return array == "GL_TEXTURE_COORD_ARRAY" ? array + "@" + unit_ : array;
    }
    std::set<std::string> enabled_;
    // Starts at GL's initial client active unit.
    std::string unit_ = "GL_TEXTURE0";
};

// Object a has colours and two texture sets, a material marker in the middle and a MATERIAL
// block that may draw object b, which has positions only.
const char* const kTwoObjects =
    "OBJECT(\"a\") { COLOR3F(1, 0, 0); TEXCOORD2F(0, 0, 0); TEXCOORD2F(1, 1, 1);\n"
    "  VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0); TRIANGLE(0, 1, 2);\n"
    "  USEMATERIAL(\"m\"); TRIANGLE(2, 1, 0); }\n"
    "OBJECT(\"b\") { VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0); TRIANGLE(0, 1, 2); }\n";

// a points colours, texture sets 0 and 1 and positions, but no normals.
const std::string kArraysOfA =
    "GL_COLOR_ARRAY GL_TEXTURE_COORD_ARRAY@GL_TEXTURE0 GL_TEXTURE_COORD_ARRAY@GL_TEXTURE1 "
    "GL_VERTEX_ARRAY";
const std::string kArraysOfB = "GL_VERTEX_ARRAY";

struct ArraysCase {
    // Inserted as the body of MATERIAL("m"), which runs at a's marker between its two triangles.
    const char* material;    // the block of m
    const char* statements;  // the draws
    // The expected texts of ClientArrays.atDraws, one per DrawElements or ArrayElement.
    std::vector<std::string> atDraws;
};
// Lets gtest print a failing case as its block and statements.
void PrintTo(const ArraysCase& c, std::ostream* out) {
    *out << c.material << " / " << c.statements;
}

class ArraysAtDrawTest : public DrawingOglTest, public ::testing::WithParamInterface<ArraysCase> {};

TEST_P(ArraysAtDrawTest, EachDrawHasItsObjectsArraysAndNoneStaysEnabledAfter) {
    const ArraysCase& c = GetParam();
    open(std::string(kTwoObjects) + "MATERIAL(\"m\") { " + c.material + " }");
    ClientArrays arrays;
    // The opening's calls were cleared by open, so tracking starts from GL's initial client state.
    arrays.follow(step(c.statements));
    EXPECT_EQ(arrays.atDraws, c.atDraws) << c.material << " / " << c.statements;
    // After the last draw, no array is left enabled.
    EXPECT_EQ(arrays.text(), "") << c.material << " / " << c.statements;
}

// In the sorted draw of a, each triangle sends three ArrayElement calls and m's marker between
// them runs b's draw: 3 + 1 + 3 = 7 entries. In the plain draw of a, b is drawn between a's two
// groups.
INSTANTIATE_TEST_SUITE_P(
    Draws, ArraysAtDrawTest,
    ::testing::Values(
        // The immediate draw has no arrays: after its material block it must not point any.
        ArraysCase{"COLOR3F(0, 1, 0);",
                   "RENDEROBJECTIMMEDIATE(\"a\"); RENDEROBJECT(\"b\");",
                   {kArraysOfB}},
        ArraysCase{"RENDEROBJECT(\"b\");", "RENDEROBJECTIMMEDIATE(\"a\");", {kArraysOfB}},
        // A draw inside a's block finds none of a's arrays; a's next group has them again.
        ArraysCase{
            "RENDEROBJECT(\"b\");", "RENDEROBJECT(\"a\");", {kArraysOfA, kArraysOfB, kArraysOfA}},
        ArraysCase{
            "RENDEROBJECT(\"b\");",
            "RENDERSORTEDOBJECT(\"a\");",
            {kArraysOfA, kArraysOfA, kArraysOfA, kArraysOfB, kArraysOfA, kArraysOfA, kArraysOfA}},
        ArraysCase{"",
                   "RENDEROBJECT(\"a\"); RENDEROBJECT(\"b\");",
                   {kArraysOfA, kArraysOfA, kArraysOfB}}));

// Bind itself switches off what it does not point, whoever left it on.
TEST_F(DrawingOglTest, BindSwitchesOffTheArraysItsObjectLacks) {
    // Secondary colour and fog are turned on so that their arrays are among those the bind
    // switches off.
    glExtensions.has_GL_EXT_secondary_color = 1;
    glExtensions.has_GL_EXT_fog_coord = 1;
    open(kTwoObjects + std::string("MATERIAL(\"m\") { }"));
    ClientArrays arrays;
    recordedCalls().clear();
    // The texture arrays of units 0, 3 and 7 and four other arrays are enabled directly on GL,
    // outside any renderer command, leaving unit 7 active.
    for (const GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE3_ARB, GL_TEXTURE7_ARB}) {
        gl.glClientActiveTextureARB(unit);
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    for (const GLenum array : {GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY_EXT,
                               GL_FOG_COORDINATE_ARRAY_EXT})
        gl.glEnableClientState(array);
    // These calls are followed first, so the tracker knows what GL holds before b's draw.
    arrays.follow(callTexts());
    arrays.follow(step("RENDEROBJECT(\"b\");"));
    // b's one draw must find only its vertex array.
    EXPECT_EQ(arrays.atDraws, std::vector<std::string>{kArraysOfB});
}

// ---- Lights and materials ----

struct LightCase {
    const char* block;
    std::vector<std::string> calls;
};

class LightBlockTest : public DrawingOglTest, public ::testing::WithParamInterface<LightCase> {};

// BINDLIGHT(2, "L") finds light l regardless of case and sends every setting to GL_LIGHT2,
// defaults included.
TEST_P(LightBlockTest, BindLightCopiesTheBlocksSettingsOrItsDefaults) {
    open(std::string("LIGHT(\"l\") { ") + GetParam().block + " }");
    expectCalls(step("BINDLIGHT(2, \"L\");"), GetParam().calls);
}

// The defaults are GL's own: black ambient and specular, white diffuse, cutoff 180, constant
// attenuation 1. A later LIGHTDIFFUSE4F replaces the earlier 3F value, positions get w 1, and
// directional lights send their direction as the position with w 0. A type the renderer does not
// map sends only the colours and then disables the slot.
INSTANTIATE_TEST_SUITE_P(
    Blocks, LightBlockTest,
    ::testing::Values(
        LightCase{
            "LIGHTTYPE(SPOT);",
            {"Enable(GL_LIGHT2)", "Lightfv(GL_LIGHT2, GL_AMBIENT, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_DIFFUSE, {1 1 1 1})",
             "Lightfv(GL_LIGHT2, GL_SPECULAR, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_POSITION, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_SPOT_DIRECTION, {0 0 -1 0})",
             "Lightf(GL_LIGHT2, GL_SPOT_EXPONENT, 0)", "Lightf(GL_LIGHT2, GL_SPOT_CUTOFF, 180)",
             "Lightf(GL_LIGHT2, GL_CONSTANT_ATTENUATION, 1)",
             "Lightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0)",
             "Lightf(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0)"}},
        LightCase{
            "LIGHTDIFFUSE3F(1, 0, 0); LIGHTDIFFUSE4F(0, 1, 0, 0.5); LIGHTPOSITION3F(1, 2, 3);"
            " ATTCONSTANT(0.5); ATTLINEAR(0.25); ATTQUADRATIC(2); LIGHTEXPONENT(8);"
            " LIGHTCUTOFF(30);",
            {"Enable(GL_LIGHT2)", "Lightfv(GL_LIGHT2, GL_AMBIENT, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_DIFFUSE, {0 1 0 0.5})",
             "Lightfv(GL_LIGHT2, GL_SPECULAR, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_POSITION, {1 2 3 1})",
             // an omni light is no spot, whatever the block says of one
             "Lightfv(GL_LIGHT2, GL_SPOT_DIRECTION, {0 0 -1 0})",
             "Lightf(GL_LIGHT2, GL_SPOT_EXPONENT, 0)", "Lightf(GL_LIGHT2, GL_SPOT_CUTOFF, 180)",
             "Lightf(GL_LIGHT2, GL_CONSTANT_ATTENUATION, 0.5)",
             "Lightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0.25)",
             "Lightf(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 2)"}},
        LightCase{
            "LIGHTTYPE(SPOT); LIGHTEXPONENT(8); LIGHTCUTOFF(30); LIGHTDIRECTION3F(1, 0, 0);"
            " LIGHTSPECULAR3F(0.5, 0.5, 0.5); LIGHTAMBIENT4F(0.1, 0.2, 0.3, 0.4);",
            {"Enable(GL_LIGHT2)", "Lightfv(GL_LIGHT2, GL_AMBIENT, {0.1 0.2 0.3 0.4})",
             "Lightfv(GL_LIGHT2, GL_DIFFUSE, {1 1 1 1})",
             "Lightfv(GL_LIGHT2, GL_SPECULAR, {0.5 0.5 0.5 1})",
             "Lightfv(GL_LIGHT2, GL_POSITION, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_SPOT_DIRECTION, {1 0 0 0})",
             "Lightf(GL_LIGHT2, GL_SPOT_EXPONENT, 8)", "Lightf(GL_LIGHT2, GL_SPOT_CUTOFF, 30)",
             "Lightf(GL_LIGHT2, GL_CONSTANT_ATTENUATION, 1)",
             "Lightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0)",
             "Lightf(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0)"}},
        // Nothing of a light bound to the slot before stays: a later SETLIGHTPOS makes a point
        // light without a cone or an attenuation the block never gave.
        LightCase{
            "LIGHTTYPE(DIRECTIONAL); LIGHTDIRECTION3F(0, 0, 1); LIGHTCUTOFF(20);"
            " LIGHTEXPONENT(3); ATTLINEAR(2);",
            {"Enable(GL_LIGHT2)", "Lightfv(GL_LIGHT2, GL_AMBIENT, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_DIFFUSE, {1 1 1 1})",
             "Lightfv(GL_LIGHT2, GL_SPECULAR, {0 0 0 1})",
             "Lightfv(GL_LIGHT2, GL_POSITION, {0 0 1 0})",
             "Lightfv(GL_LIGHT2, GL_SPOT_DIRECTION, {0 0 -1 0})",
             "Lightf(GL_LIGHT2, GL_SPOT_EXPONENT, 0)", "Lightf(GL_LIGHT2, GL_SPOT_CUTOFF, 180)",
             "Lightf(GL_LIGHT2, GL_CONSTANT_ATTENUATION, 1)",
             "Lightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0)",
             "Lightf(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0)"}},
        LightCase{"LIGHTTYPE(5);",
                  {"Enable(GL_LIGHT2)", "Lightfv(GL_LIGHT2, GL_AMBIENT, {0 0 0 1})",
                   "Lightfv(GL_LIGHT2, GL_DIFFUSE, {1 1 1 1})",
                   "Lightfv(GL_LIGHT2, GL_SPECULAR, {0 0 0 1})", "Disable(GL_LIGHT2)"}}));

TEST_F(DrawingOglTest, LightBlockTakesItsVariablesWhenTheResourcesAreMade) {
    ASSERT_EQ(vnt_parse(&parser,
                        "FLOAT x;\n"
                        "LIGHT(\"l\") { LIGHTPOSITION3F(x + 3, 0, 0); }\n"
                        "FUNCTION(\"main\") { x = 7; WINDOW(64, 64); }\n"),
              0);
    interpreter = std::make_unique<CInterpreter>(parser);
    backEnd = new CBackEndOGL(&windows);
    recordFixedFunctionCalls();
    interpreter->SetBackEnd(backEnd);
    interpreter->Run();
    ASSERT_NE(backEnd->FindLight("l"), nullptr);
    EXPECT_EQ(backEnd->FindLight("l")->position[0], 3.0f);
}

// The window's context adds the lit specular colour after texturing, as Direct3D 9 does.
TEST_F(DrawingOglTest, TheWindowsContextAddsTheSpecularAfterTexturing) {
    // open is not used here because it clears the calls made while the window opens, which this
    // test reads.
    ASSERT_EQ(vnt_parse(&parser, "FUNCTION(\"main\") { WINDOW(64, 64); }\n"), 0);
    interpreter = std::make_unique<CInterpreter>(parser);
    backEnd = new CBackEndOGL(&windows);
    recordFixedFunctionCalls();
    interpreter->SetBackEnd(backEnd);
    interpreter->Run();
    // The window's opening makes exactly one LightModel call.
    const std::vector<std::string> models = callsNamed(callTexts(), "LightModel");
    EXPECT_EQ(models,
              (std::vector<std::string>{
                  "LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR)"}));
}

TEST_F(DrawingOglTest, LightIndicesOutsideGlsEightAreRefusedWithOneLineEach) {
    open("LIGHT(\"l\") { }");
    // The slot is checked against 0 to 7 before anything reaches GL, so none of the five commands
    // sends a call and each logs one line.
    expectCalls(step("BINDLIGHT(8, \"l\"); UNBINDLIGHT(-1); SETLIGHTPOS(100000, 1, 2, 3);"
                     " SETLIGHTDIR(8, 0, 0, 1); SETLIGHTSPOTDIR(9, 0, 0, 1);"),
                {});
    EXPECT_EQ(logText(),
              "BINDLIGHT: light 8 is not one of 0 to 7\n"
              "UNBINDLIGHT: light -1 is not one of 0 to 7\n"
              "SETLIGHTPOS: light 100000 is not one of 0 to 7\n"
              "SETLIGHTDIR: light 8 is not one of 0 to 7\n"
              "SETLIGHTSPOTDIR: light 9 is not one of 0 to 7\n");
    // A light name with no block disables its slot. SETLIGHTPOS sends w 1, SETLIGHTDIR sends its
    // direction as the position with w 0, and SETLIGHTSPOTDIR sends w 0.
    expectCalls(
        step("BINDLIGHT(0, \"none\"); UNBINDLIGHT(7); SETLIGHTPOS(1, 1, 2, 3);"
             " SETLIGHTDIR(1, 0, 0, 1); SETLIGHTSPOTDIR(1, 0, 1, 0); LIGHTING(1);"),
        {"Disable(GL_LIGHT0)", "Disable(GL_LIGHT7)", "Lightfv(GL_LIGHT1, GL_POSITION, {1 2 3 1})",
         "Lightfv(GL_LIGHT1, GL_POSITION, {0 0 1 0})",
         "Lightfv(GL_LIGHT1, GL_SPOT_DIRECTION, {0 1 0 0})", "Enable(GL_LIGHTING)"});
}

TEST_F(DrawingOglTest, MaterialCommandsSetTheFrontFaceAndDiffuseTheColour) {
    open("");
    // MATERIALDIFFUSE also sends its first three values as the current colour. Every material
    // command addresses only the front face.
    expectCalls(
        step("MATERIALDIFFUSE(1, 0, 0, 1); MATERIALAMBIENT(0, 0, 0, 1);"
             " MATERIALSHININESS(20);"),
        {"Materialfv(GL_FRONT, GL_DIFFUSE, {1 0 0 1})", "Color3fv(1, 0, 0)",
         "Materialfv(GL_FRONT, GL_AMBIENT, {0 0 0 1})", "Materialfv(GL_FRONT, GL_SHININESS, 20)"});
    // GL would drop a shininess beyond 128 without a word: it is said and not sent.
    expectCalls(step("MATERIALSHININESS(500); MATERIALSHININESS(128);"),
                {"Materialfv(GL_FRONT, GL_SHININESS, 128)"});
    // 500 is refused with this line while 128, the upper bound, is accepted and sent.
    EXPECT_EQ(logText(),
              "MATERIALSHININESS: 500 is not within 0 to 128: the shininess stays as it was\n");
}

TEST_F(DrawingOglTest, UseMaterialRunsAMaterialBlockOrElseTheFunctionOfThatName) {
    open(
        "MATERIAL(\"m\") { COLOR3F(1, 0, 0); }\n"
        "FUNCTION(\"f\") { COLOR3F(0, 1, 0); }\n");
    // "M" finds m regardless of case. f has no material block, so the function of that name runs,
    // and a name that is neither is logged as a missing function.
    expectCalls(step("USEMATERIAL(\"M\"); USEMATERIAL(\"f\"); USEMATERIAL(\"neither\");"),
                {"Color3f(1, 0, 0)", "Color3f(0, 1, 0)"});
    EXPECT_EQ(logText(), "cannot find function neither\n");
}

}  // namespace
