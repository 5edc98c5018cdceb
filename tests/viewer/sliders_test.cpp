/*
 * Tests the slider writer: each fixture case writes the controls for material m from formals and
 * ranges, expects the text to parse after the formals' declarations, then compares the whole text
 * or the rows and animate body cut out of it. For each formal component the writer emits a row
 * variable and its rowStart copy, a create function that fills the rows and calls GETCONTROLS, and
 * an animate function that moves rows or animated values into the formals. Run tests load the text
 * into the runner with a fake controls system and read its log.
 */
#include "viewer/mlSliders.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/fake_controls.h"
#include "tests/runner/script_run.h"
#include "tests/viewer/script_check.h"
#include "viewer/mlScene.h"

namespace {

// Language code for GLSL; the tests also pass 0, the language whose labels drop their _n_n shader
// numbers and whose light groups get static rows.
const int GLSL = 1;

// Builds a formal whose script variable is s_<material>_<name>, so formal("Ks", 0) gives s_m_Ks;
// in the expected texts nComp 0 or 1 yields one row and -1 yields three.
FormalEntry formal(const std::string& name, int nComp, const std::string& material = "m") {
    FormalEntry entry;
    entry.name = name;
    entry.variable = "s_" + material + "_" + name;
    entry.nComp = nComp;
    return entry;
}

// The s_common_<name> variable sends the formal's row to the _common create function instead of
// the material's own.
FormalEntry commonFormal(const std::string& name, int nComp) {
    FormalEntry entry = formal(name, nComp);
    entry.variable = "s_common_" + name;
    return entry;
}

// The declarations the material writer puts before the slider functions.
std::string declarations(const std::vector<FormalEntry>& formals) {
    std::string text;
    for (const FormalEntry& entry : formals) {
        int row = -1;
        std::string base;
        // Array rows such as mvp[0] are skipped, because the writer gives them no row.
        if (isArrayElement(entry.name, row, base))
            continue;
        if (isScalar(entry)) {
            text += "float " + entry.variable + ";\n";
            continue;
        }
        // Three components get _R/_G/_B when isColor holds and _X/_Y/_Z otherwise, matching the
        // writer's names: baseColor gives s_m_baseColor_R and dir gives s_m_dir_X.
        const char* suffixes = isColor(entry) ? "RGB" : "XYZ";
        for (int i = 0; i < 3; ++i) text += "float " + entry.variable + "_" + suffixes[i] + ";\n";
    }
    return text;
}

// The parse check is a non-fatal expectation that reports the text, so the calling test still
// compares the text even when it fails to parse.
std::string controls(const std::vector<FormalEntry>& formals, const std::vector<RangeEntry>& ranges,
                     int language = GLSL, const std::string& kind = "") {
    std::ostringstream out;
    WriteSliderControls(out, "m", formals, ranges, kind, language);
    EXPECT_EQ(ScriptParseErrors(declarations(formals) + out.str()), "") << out.str();
    return out.str();
}

// The rows of the first function of a sliders text, without the statements around them.
std::string controlLines(const std::string& text) {
    // The first "}\n" ends the create function, since its own lines end in ";" and the
    // declarations before it hold no brace; of what is left, only lines that start with a tab and
    // Control are kept.
    std::istringstream lines(text.substr(0, text.find("}\n")));
    std::string line, rows;
    while (std::getline(lines, line))
        if (line.compare(0, 8, "\tControl") == 0)
            rows += line + "\n";
    return rows;
}

class SlidersTest : public ::testing::Test {
protected:
    // Every test shares the light parameter table, and the light test fills it; clearing it at
    // both ends keeps those entries out of other tests' rows.
    void SetUp() override { GlobalLightParameters().clear(); }
    void TearDown() override { GlobalLightParameters().clear(); }
};

TEST_F(SlidersTest, ScalarVectorAndColourControls) {
    RangeEntry ksRange;
    ksRange.name = "Ks";
    ksRange.rangeLow = 0.2f;
    ksRange.rangeHigh = 0.8f;
    FormalEntry ks = formal("Ks", 0);
    ks.values[0] = 0.5f;  // inside the scene's range, which stays as it is
    std::string text = controls({ks, formal("dir", -1), formal("baseColor", -1)}, {ksRange});
    // The create function copies each formal into its row, calls GETCONTROLS, then copies the rows
    // into rowStart. The animate function copies a row to its formal only when the row differs
    // from that copy. dir takes the default -1..1, the three colour rows share one ControlColor,
    // and the empty common function and the fAngle, fDir and fPt declarations are written anyway.
    EXPECT_EQ(text,
              "float ml_row_s_m_Ks, ml_rowStart_s_m_Ks;\n"
              "float ml_row_s_m_dir_X, ml_rowStart_s_m_dir_X;\n"
              "float ml_row_s_m_dir_Y, ml_rowStart_s_m_dir_Y;\n"
              "float ml_row_s_m_dir_Z, ml_rowStart_s_m_dir_Z;\n"
              "float ml_row_s_m_baseColor_R, ml_rowStart_s_m_baseColor_R;\n"
              "float ml_row_s_m_baseColor_G, ml_rowStart_s_m_baseColor_G;\n"
              "float ml_row_s_m_baseColor_B, ml_rowStart_s_m_baseColor_B;\n"
              "Function(\"ml_SlidersCreate_m\")\n"
              "{\n"
              "\tml_row_s_m_Ks = s_m_Ks;\n"
              "\tControlSlider(\"Ks\", ml_row_s_m_Ks, 0.200000, 0.800000);\n"
              "\tml_row_s_m_dir_X = s_m_dir_X;\n"
              "\tControlSlider(\"dir_X\", ml_row_s_m_dir_X, -1.000000, 1.000000);\n"
              "\tml_row_s_m_dir_Y = s_m_dir_Y;\n"
              "\tControlSlider(\"dir_Y\", ml_row_s_m_dir_Y, -1.000000, 1.000000);\n"
              "\tml_row_s_m_dir_Z = s_m_dir_Z;\n"
              "\tControlSlider(\"dir_Z\", ml_row_s_m_dir_Z, -1.000000, 1.000000);\n"
              "\tml_row_s_m_baseColor_R = s_m_baseColor_R;\n"
              "\tml_row_s_m_baseColor_G = s_m_baseColor_G;\n"
              "\tml_row_s_m_baseColor_B = s_m_baseColor_B;\n"
              "\tControlColor(\"baseColor\", ml_row_s_m_baseColor_R, ml_row_s_m_baseColor_G, "
              "ml_row_s_m_baseColor_B);\n"
              "\tGETCONTROLS();\n"
              "\tml_rowStart_s_m_Ks = ml_row_s_m_Ks;\n"
              "\tml_rowStart_s_m_dir_X = ml_row_s_m_dir_X;\n"
              "\tml_rowStart_s_m_dir_Y = ml_row_s_m_dir_Y;\n"
              "\tml_rowStart_s_m_dir_Z = ml_row_s_m_dir_Z;\n"
              "\tml_rowStart_s_m_baseColor_R = ml_row_s_m_baseColor_R;\n"
              "\tml_rowStart_s_m_baseColor_G = ml_row_s_m_baseColor_G;\n"
              "\tml_rowStart_s_m_baseColor_B = ml_row_s_m_baseColor_B;\n"
              "}\n"
              "\n"
              "Function(\"ml_SlidersCreate_common\")\n"
              "{\n"
              "}\n"
              "\n"
              "float fAngle, fSin, fCos;\n"
              "float fDir[3];\n"
              "float fPt[3];\n"
              "\n"
              "Function(\"ml_SlidersAnimate_m\")\n"
              "{\n"
              "\tIF(ml_row_s_m_Ks != ml_rowStart_s_m_Ks) {s_m_Ks = ml_row_s_m_Ks; "
              "ml_rowStart_s_m_Ks = ml_row_s_m_Ks;}\n"
              "\tIF(ml_row_s_m_dir_X != ml_rowStart_s_m_dir_X) {s_m_dir_X = ml_row_s_m_dir_X; "
              "ml_rowStart_s_m_dir_X = ml_row_s_m_dir_X;}\n"
              "\tIF(ml_row_s_m_dir_Y != ml_rowStart_s_m_dir_Y) {s_m_dir_Y = ml_row_s_m_dir_Y; "
              "ml_rowStart_s_m_dir_Y = ml_row_s_m_dir_Y;}\n"
              "\tIF(ml_row_s_m_dir_Z != ml_rowStart_s_m_dir_Z) {s_m_dir_Z = ml_row_s_m_dir_Z; "
              "ml_rowStart_s_m_dir_Z = ml_row_s_m_dir_Z;}\n"
              "\tIF(ml_row_s_m_baseColor_R != ml_rowStart_s_m_baseColor_R) {s_m_baseColor_R = "
              "ml_row_s_m_baseColor_R; ml_rowStart_s_m_baseColor_R = ml_row_s_m_baseColor_R;}\n"
              "\tIF(ml_row_s_m_baseColor_G != ml_rowStart_s_m_baseColor_G) {s_m_baseColor_G = "
              "ml_row_s_m_baseColor_G; ml_rowStart_s_m_baseColor_G = ml_row_s_m_baseColor_G;}\n"
              "\tIF(ml_row_s_m_baseColor_B != ml_rowStart_s_m_baseColor_B) {s_m_baseColor_B = "
              "ml_row_s_m_baseColor_B; ml_rowStart_s_m_baseColor_B = ml_row_s_m_baseColor_B;}\n"
              "}\n"
              "\n");
}

TEST_F(SlidersTest, CommonFormalsGoToTheCommonFunctionAndMatrixRowsNowhere) {
    // The kind Vertex goes into every function name. Ka's common variable moves it out of the
    // material's function into the common one, with the default 0..1 range, and the matrix row
    // mvp[0] leaves no text at all.
    std::string text = controls({formal("Kd", 0), commonFormal("Ka", 1), formal("mvp[0]", -1)}, {},
                                GLSL, "Vertex");
    // common starts at the common create function; own ends at the first closing brace, so it
    // holds only the material's create function.
    std::string common = text.substr(text.find("ml_SlidersCreateVertex_common"));
    std::string own = text.substr(0, text.find("}\n"));
    EXPECT_NE(own.find("ml_SlidersCreateVertex_m"), std::string::npos) << text;
    EXPECT_NE(own.find("\"Kd\""), std::string::npos) << text;
    EXPECT_EQ(own.find("Ka"), std::string::npos) << text;
    EXPECT_NE(common.find("ControlSlider(\"Ka\", ml_row_s_common_Ka, 0.000000, 1.000000);"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("mvp"), std::string::npos) << text;
    EXPECT_NE(text.find("ml_SlidersAnimateVertex_m"), std::string::npos) << text;
}

TEST_F(SlidersTest, AStaticRowStandsBeforeTheFirstFormalOfEachLight) {
    // The mapped number groups the formals: b_1_0 opens group 1 and a_2_0 opens group 2, so each
    // gets a blank ControlStatic row before it. c_2_0 follows a formal of its own group and Kd is
    // in no group, so neither gets one. Language 0 also cuts _1_0 and _2_0 from the labels.
    GlobalLightParameters()["b_1_0"] = 1;
    GlobalLightParameters()["a_2_0"] = 2;
    GlobalLightParameters()["c_2_0"] = 2;
    std::string text = controls(
        {formal("Kd", 0), formal("b_1_0", 0), formal("a_2_0", 0), formal("c_2_0", 0)}, {}, 0);
    EXPECT_EQ(controlLines(text),
              "\tControlSlider(\"Kd\", ml_row_s_m_Kd, 0.000000, 1.000000);\n"
              "\tControlStatic(\"\");\n"
              "\tControlSlider(\"b\", ml_row_s_m_b_1_0, 0.000000, 1.000000);\n"
              "\tControlStatic(\"\");\n"
              "\tControlSlider(\"a\", ml_row_s_m_a_2_0, 0.000000, 1.000000);\n"
              "\tControlSlider(\"c\", ml_row_s_m_c_2_0, 0.000000, 1.000000);\n");
}

TEST_F(SlidersTest, RenderManLabelsLoseTheirShaderNumbersOtherLanguagesKeepThem) {
    // Only the label changes: with language 0 the row variable keeps the full name
    // ml_row_s_m_Kd_0_0.
    EXPECT_NE(
        controls({formal("Kd_0_0", 0)}, {}, 0).find("ControlSlider(\"Kd\", ml_row_s_m_Kd_0_0,"),
        std::string::npos);
    EXPECT_NE(controls({formal("Kd_0_0", 0)}, {}, GLSL).find("ControlSlider(\"Kd_0_0\","),
              std::string::npos);
}

// Component i runs from from + i to to + i, so the three components of one formal get distinct
// bounds: linear("baseColor", 0, 2, 2) gives R 0 to 2, G 1 to 3 and B 2 to 4.
RangeEntry linear(const std::string& name, float from, float to, float period) {
    RangeEntry range;
    range.name = name;
    range.animated = true;
    range.animation.kind = ANIMATE_LINEAR;
    range.animation.period = period;
    for (int i = 0; i < 3; ++i) {
        range.animation.from[i] = from + i;
        range.animation.to[i] = to + i;
    }
    return range;
}

// Returns the body of the animate function for the given kind, with each line keeping its newline,
// or "" after a failed expectation when that function is missing.
std::string animateBody(const std::string& text, const std::string& kind = "") {
    std::string head = "Function(\"ml_SlidersAnimate" + kind + "_m\")\n{\n";
    size_t start = text.find(head);
    EXPECT_NE(start, std::string::npos) << text;
    if (start == std::string::npos)
        return "";
    start += head.size();
    // The closing brace stands alone on its line; the line end before it is the body's.
    size_t end = text.find("\n}\n", start - 1);
    return text.substr(start, end + 1 - start);
}

TEST_F(SlidersTest, LinearAnimationsStepAndWrapBothWays) {
    struct Case {
        float from, to, period;
        const char* body;
    };
    // Each call steps by (to - from) / period. 0 to 1 over 10 adds 0.1 and wraps above 1 back to
    // 0; 1 to 0 subtracts 0.1 and wraps below 0 back to 1. Equal ends and a zero period both take
    // the subtracting form with a zero step.
    const Case cases[] = {
        {0, 1, 10,
         "\ts_m_Ks = s_m_Ks + 0.100000;\n"
         "\tif (s_m_Ks > 1.000000) {s_m_Ks = 0.000000;}\n"},
        {1, 0, 10,
         "\ts_m_Ks = s_m_Ks - 0.100000;\n"
         "\tif (s_m_Ks < 0.000000) {s_m_Ks = 1.000000;}\n"},
        {0.5f, 0.5f, 4,
         "\ts_m_Ks = s_m_Ks - 0.000000;\n"
         "\tif (s_m_Ks < 0.500000) {s_m_Ks = 0.500000;}\n"},
        // A period of 0 would write an infinite step, which no script reads.
        {0, 1, 0,
         "\ts_m_Ks = s_m_Ks - 0.000000;\n"
         "\tif (s_m_Ks < 1.000000) {s_m_Ks = 0.000000;}\n"},
    };
    for (const Case& c : cases) {
        std::string text = controls({formal("Ks", 0)}, {linear("Ks", c.from, c.to, c.period)});
        EXPECT_EQ(animateBody(text), c.body) << c.from << " to " << c.to;
        EXPECT_EQ(text.find("ControlSlider"), std::string::npos) << "animated, so no control";
    }
}

TEST_F(SlidersTest, LinearAnimationOfAColourMovesEachComponent) {
    // 0 to 2 over a period of 2 steps by 1.0 per call, and each component's bounds are shifted by
    // its index, as linear builds them.
    std::string text = controls({formal("baseColor", -1)}, {linear("baseColor", 0, 2, 2)});
    EXPECT_EQ(animateBody(text),
              "\ts_m_baseColor_R = s_m_baseColor_R + 1.000000;\n"
              "\tif (s_m_baseColor_R > 2.000000) {s_m_baseColor_R = 0.000000;}\n"
              "\ts_m_baseColor_G = s_m_baseColor_G + 1.000000;\n"
              "\tif (s_m_baseColor_G > 3.000000) {s_m_baseColor_G = 1.000000;}\n"
              "\ts_m_baseColor_B = s_m_baseColor_B + 1.000000;\n"
              "\tif (s_m_baseColor_B > 4.000000) {s_m_baseColor_B = 2.000000;}\n");
}

// A circle with centre (1, -2, 0.5), radius 3 and period 2.5, turning about the given axis vector.
RangeEntry circle(const std::string& name, float axisX, float axisY, float axisZ) {
    RangeEntry range;
    range.name = name;
    range.animated = true;
    range.animation.kind = ANIMATE_CIRCLE;
    range.animation.period = 2.5f;
    range.animation.circleCentre[0] = 1;
    range.animation.circleCentre[1] = -2;
    range.animation.circleCentre[2] = 0.5f;
    range.animation.circleRadius = 3;
    range.animation.circleVector[0] = axisX;
    range.animation.circleVector[1] = axisY;
    range.animation.circleVector[2] = axisZ;
    return range;
}

TEST_F(SlidersTest, CircleAnimationRunsRoundThePlanePerpendicularToItsVector) {
    // (0, 0, 1) x (1, 1, 1) = (-1, 1, 0): u = (-0.707107, 0.707107, 0); (0, 0, 1) x u gives w =
    // (-0.707107, -0.707107, 0).
    std::string text = controls({formal("pos", -1)}, {circle("pos", 0, 0, 1)});
    // Each fDir is u * cos + w * sin, and fPt is that direction times the radius 3 plus the
    // centre; for example fPt[1] is (0.707107 cos - 0.707107 sin) * 3 - 2. The angle divides
    // ml_nTime by the period 2.5.
    EXPECT_EQ(animateBody(text),
              "\tfAngle = 2*3.1415*ml_nTime/2.5;\n"
              "\tfSin = sin(fAngle);\n"
              "\tfCos = cos(fAngle);\n"
              "\tfDir[0] = -0.707107 * fCos + (-0.707107) * fSin;\n"
              "\tfDir[1] = 0.707107 * fCos + (-0.707107) * fSin;\n"
              "\tfDir[2] = 0.000000 * fCos + (0.000000) * fSin;\n"
              "\tfPt[0] = fDir[0] * 3.000000 + (1.000000);\n"
              "\tfPt[1] = fDir[1] * 3.000000 + (-2.000000);\n"
              "\tfPt[2] = fDir[2] * 3.000000 + (0.500000);\n"
              "\ts_m_pos_X = fPt[0];\n"
              "\ts_m_pos_Y = fPt[1];\n"
              "\ts_m_pos_Z = fPt[2];\n");
}

TEST_F(SlidersTest, ACircleAboutTheDefaultVectorStillWritesFiniteNumbers) {
    // Both axes give a zero cross product with (1, 1, 1), the vector crossed in the case above,
    // yet the body must hold no nan or inf text and must still set every component.
    for (const RangeEntry& range : {circle("pos", 1, 1, 1), circle("pos", 0, 0, 0)}) {
        std::string body = animateBody(controls({formal("pos", -1)}, {range}));
        EXPECT_EQ(body.find("nan"), std::string::npos) << body;
        EXPECT_EQ(body.find("inf"), std::string::npos) << body;
        EXPECT_NE(body.find("s_m_pos_Z = fPt[2];"), std::string::npos) << body;
    }
}

// Same per-component bounds and period as linear, with the oscillating kind.
RangeEntry oscillate(const std::string& name, float from, float to, float period) {
    RangeEntry range = linear(name, from, to, period);
    range.animation.kind = ANIMATE_OSCILLATE;
    return range;
}

TEST_F(SlidersTest, OscillationReadsTheTimeAndHasNoControl) {
    struct Case {
        FormalEntry formal;
        RangeEntry range;
        const char* body;
    };
    // The value is from + (to - from) * (0.5 - 0.5 cos(2π t / period)), so it is from at t = 0 and
    // to at half a period. Ks from 0.25 to 1 over 8 writes a span of 0.75; dir from 1 to 0 starts
    // its components at 1, 2 and 3, each with span -1.
    const Case cases[] = {
        {formal("Ks", 0), oscillate("Ks", 0.25f, 1, 8),
         "\tfAngle = 6.283185*ml_nTime/8;\n"
         "\tfCos = cos(fAngle);\n"
         "\ts_m_Ks = 0.250000 + (0.750000) * (0.5 - 0.5 * fCos);\n"},
        {formal("dir", -1), oscillate("dir", 1, 0, 2.5f),
         "\tfAngle = 6.283185*ml_nTime/2.5;\n"
         "\tfCos = cos(fAngle);\n"
         "\ts_m_dir_X = 1.000000 + (-1.000000) * (0.5 - 0.5 * fCos);\n"
         "\ts_m_dir_Y = 2.000000 + (-1.000000) * (0.5 - 0.5 * fCos);\n"
         "\ts_m_dir_Z = 3.000000 + (-1.000000) * (0.5 - 0.5 * fCos);\n"},
        {formal("baseColor", -1), oscillate("baseColor", 0, 1, 4),
         "\tfAngle = 6.283185*ml_nTime/4;\n"
         "\tfCos = cos(fAngle);\n"
         "\ts_m_baseColor_R = 0.000000 + (1.000000) * (0.5 - 0.5 * fCos);\n"
         "\ts_m_baseColor_G = 1.000000 + (1.000000) * (0.5 - 0.5 * fCos);\n"
         "\ts_m_baseColor_B = 2.000000 + (1.000000) * (0.5 - 0.5 * fCos);\n"},
        // A period of 0 would divide by zero in the script: the formal stands at its start.
        {formal("Ks", 0), oscillate("Ks", 0.5f, 1, 0), "\ts_m_Ks = 0.500000;\n"},
    };
    for (const Case& c : cases) {
        std::string text = controls({c.formal}, {c.range});
        EXPECT_EQ(animateBody(text), c.body) << c.formal.name;
        EXPECT_EQ(text.find("ControlSlider"), std::string::npos) << "animated, so no control";
        EXPECT_EQ(text.find("ControlColor"), std::string::npos) << "animated, so no control";
    }
}

// The runner itself runs the written statements: at the start of the period the formal stands
// at `from`, half a period later at `to`, and after a whole period at `from` again.
class OscillationRunTest : public ScriptRunTest {};

TEST_F(OscillationRunTest, TheRunnerMovesTheValueThereAndBackOncePerPeriod) {
    std::ostringstream generated;
    WriteSliderControls(generated, "m", {formal("dir", -1)}, {oscillate("dir", -1, 1, 8)}, "",
                        GLSL);
    // The loop samples ml_nTime at 0, 2, 4, 6 and 8, the quarters of the period 8, calling the
    // animate function and logging X and Z at each step.
    const std::string script = "INT ml_nTime;\n" + declarations({formal("dir", -1)}) +
                               generated.str() +
                               "FUNCTION(\"main\") {\n"
                               "    FOR(ml_nTime = 0; ml_nTime <= 8; ml_nTime = ml_nTime + 2) {\n"
                               "        CALL(\"ml_SlidersAnimate_m\");\n"
                               "        LOG(str(s_m_dir_X) + \" \" + str(s_m_dir_Z) + \"\\n\");\n"
                               "    }\n"
                               "}\n";
    std::istringstream lines(run(script.c_str()));
    // X runs from -1 to 1, Z (from and to one more per component in the fixture) from 1 to 3.
    const float expected[][2] = {{-1, 1}, {0, 2}, {1, 3}, {0, 2}, {-1, 1}};
    // At t = 2, fAngle is π/2, cos is 0 and the factor is 0.5, so X = -1 + 2 * 0.5 = 0 and Z = 1 +
    // 2 * 0.5 = 2.
    for (const auto& want : expected) {
        float x = 0, z = 0;
        // A missing pair stops the test here instead of comparing values that were never read.
        ASSERT_TRUE(lines >> x >> z) << readLog();
        EXPECT_NEAR(x, want[0], 1e-3f) << readLog();
        EXPECT_NEAR(z, want[1], 1e-3f) << readLog();
    }
}

TEST_F(SlidersTest, AQuoteInALabelIsEscaped) {
    // The material writer refuses such a formal, whose variable no script can hold; the label
    // on its own still stays a well-formed literal.
    FormalEntry entry = formal("a\"b", 0);
    entry.variable = "s_m_ab";
    std::ostringstream out;
    WriteSliderControls(out, "m", {entry}, {}, "", GLSL);
    std::string text = out.str();
    EXPECT_EQ(ScriptParseErrors("float s_m_ab;\n" + text), "");
    // The quote is written with a backslash, so the label a"b reads as "a\"b" inside the script
    // and the literal stays closed.
    EXPECT_NE(text.find("ControlSlider(\"a\\\"b\""), std::string::npos) << text;
}

TEST_F(SlidersTest, WriteSliderFunctionsWritesFragmentThenVertexFunctions) {
    // The fragment formal Ks comes first, together with its animate function, and only then the
    // vertex formal Kv; the combined text must still parse.
    std::ostringstream out;
    WriteSliderFunctions(out, "m", {formal("Ks", 0)}, {formal("Kv", 0)}, {}, GLSL);
    std::string text = out.str();
    size_t fragment = text.find("ml_SlidersCreate_m");
    size_t vertex = text.find("ml_SlidersCreateVertex_m");
    ASSERT_NE(fragment, std::string::npos);
    ASSERT_NE(vertex, std::string::npos);
    EXPECT_LT(fragment, vertex);
    EXPECT_LT(text.find("ml_SlidersAnimate_m"), vertex);
    EXPECT_EQ(ScriptParseErrors(declarations({formal("Ks", 0), formal("Kv", 0)}) + text), "");
}

// A formal with start values; y and z matter only for three-component formals.
FormalEntry valued(const std::string& name, int nComp, float x, float y = 0, float z = 0) {
    FormalEntry entry = formal(name, nComp);
    entry.values[0] = x, entry.values[1] = y, entry.values[2] = z;
    return entry;
}

RangeEntry ranged(const std::string& name, float low, float high) {
    RangeEntry range;
    range.name = name;
    range.rangeLow = low;
    range.rangeHigh = high;
    return range;
}

// A slider's range always holds the value the formal starts with, whether the range is the
// default or the scene's: a range that did not would clamp it at the first GETCONTROLS.
TEST_F(SlidersTest, TheRangeGrowsToHoldTheStartValue) {
    // Default ranges are 0..1 for a scalar and -1..1 per component, and a bound that the start
    // value passes moves to that value. So 4 raises high to 4, -2.5 lowers low to -2.5, and 0.25
    // changes nothing. The scene's 0.5..2 grows to 0.5..3, and from (2, 0.5, -3) gives -1..2,
    // -1..1 and -3..1.
    const struct {
        FormalEntry formal;
        std::vector<RangeEntry> ranges;
        const char* rows;
    } cases[] = {
        {valued("intensity", 0, 4),
         {},
         "\tControlSlider(\"intensity\", ml_row_s_m_intensity, 0.000000, 4.000000);\n"},
        {valued("gain", 0, -2.5f),
         {},
         "\tControlSlider(\"gain\", ml_row_s_m_gain, -2.500000, 1.000000);\n"},
        {valued("Ks", 0, 0.25f),
         {},
         "\tControlSlider(\"Ks\", ml_row_s_m_Ks, 0.000000, 1.000000);\n"},
        {valued("levels", 0, 3),
         {ranged("levels", 0.5f, 2)},
         "\tControlSlider(\"levels\", ml_row_s_m_levels, 0.500000, 3.000000);\n"},
        {valued("from", -1, 2, 0.5f, -3),
         {},
         "\tControlSlider(\"from_X\", ml_row_s_m_from_X, -1.000000, 2.000000);\n"
         "\tControlSlider(\"from_Y\", ml_row_s_m_from_Y, -1.000000, 1.000000);\n"
         "\tControlSlider(\"from_Z\", ml_row_s_m_from_Z, -3.000000, 1.000000);\n"},
    };
    for (const auto& c : cases) {
        const std::string text = controls({c.formal}, c.ranges);
        EXPECT_EQ(controlLines(text), c.rows) << c.formal.name;
    }
}

// The runner's own Controls window, through GETCONTROLS, gives back the values the formals
// started with.
class SliderValuesRunTest : public ScriptRunTest {
protected:
    FakeControlsSystem windows;  // outlives the interpreter, which TearDown deletes
};

TEST_F(SliderValuesRunTest, GetControlsKeepsTheStartValuesOfFormalsWithoutARange) {
    const std::vector<FormalEntry> formals = {valued("intensity", 0, 4),
                                              valued("from", -1, 2, 2, 2), valued("gain", 0, -7)};
    std::ostringstream generated;
    WriteSliderControls(generated, "m", formals, {}, "", GLSL);
    // main sets the start values itself, runs the create function, which calls GETCONTROLS, then
    // calls GETCONTROLS once more and logs; the grown ranges 0..4 and -7..1 hold 4 and -7.
    const std::string script =
        declarations(formals) + generated.str() +
        "FUNCTION(\"main\") {\n"
        "    s_m_intensity = 4; s_m_from_X = 2; s_m_from_Y = 2; s_m_from_Z = 2;\n"
        "    s_m_gain = -7;\n"
        "    CALL(\"ml_SlidersCreate_m\");\n"
        "    GETCONTROLS();\n"
        "    LOG(str(s_m_intensity) + \" \" + str(s_m_from_X) + \" \" +\n"
        "        str(s_m_from_Z) + \" \" + str(s_m_gain) + \"\\n\");\n"
        "}\n";
    load(script.c_str());
    ASSERT_NE(interpreter, nullptr);
    // The fake windows are attached between load and Run, after the interpreter exists and before
    // any of its statements run.
    interpreter->SetControlsSystem(&windows);
    // Only the log text written after this point is compared, which leaves out anything load
    // wrote.
    logSeen = readLog().size();
    interpreter->Run();
    EXPECT_EQ(readLog().substr(logSeen), "4.000000 2.000000 2.000000 -7.000000\n");
}

// A row's value lies on its grid (1000 steps of a slider, 255 of a colour): the values the
// scene gave must still draw after GETCONTROLS, until the user moves a row; a moved row's value
// then reaches the formal, and so does its move back to where it started.
TEST_F(SliderValuesRunTest, TheScenesValuesDrawUntilARowIsMoved) {
    // Kd's scene range 0..100 has steps of 0.1, and 0.75 falls between two of them; the colour's
    // 0.7 is 178.5 steps of 255, also between two.
    const std::vector<FormalEntry> formals = {valued("Kd", 0, 0.75f), valued("Ks", 0, 0.7f),
                                              valued("baseColor", -1, 0.7f)};
    const std::vector<RangeEntry> ranges = {ranged("Kd", 0, 100)};
    std::ostringstream generated;
    WriteSliderControls(generated, "m", formals, ranges, "", GLSL);
    const std::string show =
        "    LOG(str(s_m_Kd) + \" \" + str(s_m_Ks) + \" \" + str(s_m_baseColor_R) + \"\\n\");\n";
    const std::string script =
        declarations(formals) + generated.str() +
        "FUNCTION(\"main\") {\n"
        "    s_m_Kd = 0.75; s_m_Ks = 0.7; s_m_baseColor_R = 0.7;\n"
        "    s_m_baseColor_G = 0; s_m_baseColor_B = 0;\n"
        "    CALL(\"ml_SlidersCreate_m\");\n"
        "    GETCONTROLS(); CALL(\"ml_SlidersAnimate_m\");\n" +
        show + "    GETCONTROLS(); CALL(\"ml_SlidersAnimate_m\");\n" + show +
        // What the slider's row writes when the user drags it, and then drags it back.
        "    ml_row_s_m_Kd = 30; CALL(\"ml_SlidersAnimate_m\");\n" + show +
        "    ml_row_s_m_Kd = 0.7; CALL(\"ml_SlidersAnimate_m\");\n" + show + "}\n";
    load(script.c_str());
    ASSERT_NE(interpreter, nullptr) << readLog();
    interpreter->SetControlsSystem(&windows);
    logSeen = readLog().size();
    interpreter->Run();
    // Line three: the row moved to 30 differs from rowStart and reaches the formal. Line four: 0.7
    // differs from rowStart, which is now 30, so it reaches Kd even though Kd started at 0.75.
    EXPECT_EQ(readLog().substr(logSeen),
              "0.750000 0.700000 0.700000\n0.750000 0.700000 0.700000\n"
              "30.000000 0.700000 0.700000\n0.700000 0.700000 0.700000\n");
}

TEST(SliderRange, DefaultsAndTheFirstEntryOfTheName) {
    // Seeded with values that the call must overwrite.
    float low = 5, high = 5;
    bool animated = true;
    // With no entry for the name, the call returns false and sets the three-component default
    // -1..1 and animated false.
    EXPECT_FALSE(GetSliderRange(formal("v", -1), low, high, {}, animated));
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 1.0f);
    EXPECT_FALSE(animated);
    RangeEntry first, second;
    first.name = second.name = "s";
    first.rangeLow = 2, first.rangeHigh = 3;
    second.rangeLow = 7, second.rangeHigh = 8;
    // Two entries are named s, and the first one's range 2..3 is returned.
    EXPECT_TRUE(GetSliderRange(formal("s", 0), low, high, {first, second}, animated));
    EXPECT_EQ(low, 2.0f);
    EXPECT_EQ(high, 3.0f);
}

}  // namespace
