// What a geometry object draws with on OpenGL whatever the script set before it: its own vertex
// attributes, GL's initial values for those it lacks, and afterwards the script's current values
// again for immediate mode and the text. Also which objects the frustum may cull.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/render_gl/drawing_ogl_fixture.h"

namespace {

// The calls of the step that start with prefix, and the place of the draw among them.
struct AttributeCalls {
    std::vector<std::string> beforeDraw;  // with the prefix, before the first draw call
    std::string last;                     // the step's last call with the prefix
};

bool isDraw(const std::string& call) {
    return call.rfind("DrawElements", 0) == 0 || call.rfind("ArrayElement", 0) == 0 ||
           call.rfind("Begin(", 0) == 0;
}

AttributeCalls attributeCalls(const std::vector<std::string>& calls, const std::string& prefix) {
    AttributeCalls found;
    bool drawn = false;
    for (const std::string& call : calls) {
        drawn = drawn || isDraw(call);
        if (call.rfind(prefix, 0) != 0)
            continue;
        if (!drawn)
            found.beforeDraw.push_back(call);
        found.last = call;
    }
    return found;
}

struct AttributeCase {
    const char* statement;  // sets the script's current value
    const char* prefix;     // the calls that send this attribute
    const char* initial;    // GL's initial value, which the object draws with
    const char* script;     // the script's value, GL's again after the draw
};
void PrintTo(const AttributeCase& c, std::ostream* out) {
    *out << c.statement;
}

const char* const kDraws[] = {"RENDEROBJECT(\"plain\");", "RENDERSORTEDOBJECT(\"plain\");",
                              "RENDEROBJECTIMMEDIATE(\"plain\");"};

class CurrentAttributeTest : public DrawingOglTest,
                             public ::testing::WithParamInterface<AttributeCase> {};

// An object without colours drawn after COLOR3F(1, 0, 0) is white, as on Direct3D 9 and as it is
// when drawn first; the text and immediate mode after it still have the script's red.
TEST_P(CurrentAttributeTest, AnObjectThatLacksItDrawsWithGlsInitialValueAndTheScriptsComesBack) {
    glExtensions.has_GL_EXT_secondary_color = 1;
    glExtensions.has_GL_EXT_fog_coord = 1;
    open(triangleAt("0", "plain"));
    const AttributeCase& c = GetParam();
    step(c.statement);
    for (const char* draw : kDraws) {
        const AttributeCalls calls = attributeCalls(step(draw), c.prefix);
        EXPECT_EQ(calls.beforeDraw, std::vector<std::string>{c.initial}) << c.statement << draw;
        EXPECT_EQ(calls.last, c.script) << c.statement << draw;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, CurrentAttributeTest,
    ::testing::Values(
        AttributeCase{"COLOR3F(1, 0, 0);", "Color4f", "Color4f(1, 1, 1, 1)", "Color4f(1, 0, 0, 1)"},
        AttributeCase{"COLOR4F(0, 1, 0, 0.5);", "Color4f", "Color4f(1, 1, 1, 1)",
                      "Color4f(0, 1, 0, 0.5)"},
        // MATERIALDIFFUSE colours unlit immediate drawing, not an object without colours.
        AttributeCase{"MATERIALDIFFUSE(0.5, 0.25, 0, 0.5);", "Color4f", "Color4f(1, 1, 1, 1)",
                      "Color4f(0.5, 0.25, 0, 1)"},
        AttributeCase{"NORMAL3F(1, 0, 0);", "Normal3f", "Normal3f(0, 0, 1)", "Normal3f(1, 0, 0)"},
        AttributeCase{"SPECULAR3F(0, 0, 1);", "SecondaryColor3f", "SecondaryColor3f(0, 0, 0)",
                      "SecondaryColor3f(0, 0, 1)"},
        AttributeCase{"FOGCOORD(3);", "FogCoordf", "FogCoordf(0)", "FogCoordf(3)"},
        AttributeCase{"TEXCOORD2F(2, 0.5, 0.25);", "MultiTexCoord4f(GL_TEXTURE2",
                      "MultiTexCoord4f(GL_TEXTURE2, 0, 0, 0, 1)",
                      "MultiTexCoord4f(GL_TEXTURE2, 0.5, 0.25, 0, 1)"},
        AttributeCase{"TEXCOORD4F(7, 1, 2, 3, 4);", "MultiTexCoord4f(GL_TEXTURE7",
                      "MultiTexCoord4f(GL_TEXTURE7, 0, 0, 0, 1)",
                      "MultiTexCoord4f(GL_TEXTURE7, 1, 2, 3, 4)"}));

const char* const kColoured =
    "OBJECT(\"coloured\") { BEGIN(TRIANGLES); COLOR3F(0, 1, 0); VERTEX3F(-1, -1, 0);"
    " VERTEX3F(1, -1, 0); COLOR3F(0, 0, 1); VERTEX3F(0, 1, 0); END(); }";

// A colour array leaves GL's current colour undefined, an immediate draw leaves its last
// vertex's: the script's colour comes back after either, and nothing is sent before it.
TEST_F(DrawingOglTest, AnObjectsOwnColoursLeaveTheScriptsCurrentColourAfterIt) {
    open(kColoured);
    step("COLOR4F(1, 0, 0, 0.5);");
    for (const char* draw : {"RENDEROBJECT(\"coloured\");", "RENDEROBJECTIMMEDIATE(\"coloured\");",
                             "RENDERSORTEDOBJECT(\"coloured\");"}) {
        const std::vector<std::string> calls = step(draw);
        EXPECT_TRUE(attributeCalls(calls, "Color4f").beforeDraw.empty()) << draw;
        EXPECT_EQ(attributeCalls(calls, "Color").last, "Color4f(1, 0, 0, 0.5)") << draw;
    }
}

// A MATERIAL block run between two groups may set attributes (or draw another object, which
// puts the script's back): the groups after it draw with the object's own again.
TEST_F(DrawingOglTest, TheGroupsAfterAMaterialBlockDrawWithTheObjectsOwnAttributesAgain) {
    open(triangleAt("0", "plain") +
         "MATERIAL(\"m\") { COLOR3F(0, 1, 0); RENDEROBJECT(\"plain\"); NORMAL3F(1, 0, 0); }\n"
         "OBJECT(\"o\") { VERTEX3F(0,0,0); VERTEX3F(1,0,0); VERTEX3F(0,1,0);"
         " TRIANGLE(0, 1, 2); USEMATERIAL(\"m\"); TRIANGLE(2, 1, 0); }");
    const std::vector<std::string> calls = step("RENDEROBJECT(\"o\");");
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        if (call.rfind("Color", 0) == 0 || call.rfind("Normal", 0) == 0 ||
            call.rfind("DrawElements", 0) == 0)
            kept.push_back(call);
    const std::string draw = "DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)";
    expectCalls(kept, {"Color4f(1, 1, 1, 1)", "Normal3f(0, 0, 1)", draw,  // o's first group
                       "Color3f(0, 1, 0)",                                // the block
                       "Color4f(1, 1, 1, 1)", "Normal3f(0, 0, 1)", draw,  // plain
                       "Color4f(0, 1, 0, 1)", "Normal3f(0, 0, 1)",        // the script's again
                       "Normal3f(1, 0, 0)",                               // the block
                       "Color4f(1, 1, 1, 1)", "Normal3f(0, 0, 1)", draw,  // o's second group
                       "Color4f(0, 1, 0, 1)", "Normal3f(1, 0, 0)"});      // the script's
}

// ---- Which objects the frustum may cull ----

struct CullCase {
    const char* vertices;  // of one TRIANGLES group, behind FRUSTUM(-1, 1, -1, 1, 1, 100)
    bool drawn;
};
void PrintTo(const CullCase& c, std::ostream* out) {
    *out << c.vertices;
}

class HomogeneousCullTest : public DrawingOglTest,
                            public ::testing::WithParamInterface<CullCase> {};

// GL draws four components as the point x/w, y/w, z/w: the box the frustum tests holds those
// points, and an object with a point at or behind w = 0 has no box and is always drawn.
TEST_P(HomogeneousCullTest, TheBoxOfFourComponentsIsThatOfTheDividedPoints) {
    open(std::string("OBJECT(\"o\") { BEGIN(TRIANGLES); ") + GetParam().vertices + " END(); }");
    const std::vector<std::string> calls =
        step("FRUSTUM(-1, 1, -1, 1, 1, 100); RENDEROBJECT(\"o\");");
    EXPECT_EQ(callsNamed(calls, "DrawElements").size(), GetParam().drawn ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Points, HomogeneousCullTest,
    ::testing::Values(
        // At z = -4 once divided; stored in front of the near plane.
        CullCase{"VERTEX4F(-0.1, -0.1, -0.4, 0.1); VERTEX4F(0.1, -0.1, -0.4, 0.1);"
                 " VERTEX4F(0, 0.1, -0.4, 0.1);",
                 true},
        // At z = -400 once divided, beyond the far plane; stored inside the frustum.
        CullCase{"VERTEX4F(-1, -1, -4, 0.01); VERTEX4F(1, -1, -4, 0.01); VERTEX4F(0, 1, -4, 0.01);",
                 false},
        CullCase{"VERTEX4F(-1, -1, 5, 1); VERTEX4F(1, -1, 5, 1); VERTEX4F(0, 1, 5, 0);", true},
        CullCase{"VERTEX4F(-1, -1, 5, 1); VERTEX4F(1, -1, 5, 1); VERTEX4F(0, 1, 5, -1);", true},
        CullCase{"VERTEX4F(-1, -1, 5, 1); VERTEX4F(1, -1, 5, 1); VERTEX4F(0, 1, 5, 1);", false}));

}  // namespace
