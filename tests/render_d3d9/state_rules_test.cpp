// The Direct3D 9 back end's render-state, light and program rules: the maps of CULLING,
// ALPHATEST, ZMODE and BLEND, the mode switches, the light a LIGHT block makes, and the kinds
// of program text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render_d3d9/light_rules_dx9.h"
#include "render_d3d9/program_rules_dx9.h"
#include "render_d3d9/state_rules_dx9.h"
#include "script/commands.h"
#include "script/parser.h"
#include "script/records.h"

namespace {

TEST(StateRulesDX9, CullingSwapsTheWindingAndIgnoresOtherValues) {
    EXPECT_EQ(cullModeDX9(0), kCullNone);
    EXPECT_EQ(cullModeDX9(CONST_CW), kCullCounterClockwise);
    EXPECT_EQ(cullModeDX9(CONST_CCW), kCullClockwise);
    EXPECT_EQ(cullModeDX9(CONST_CCW + 1), kCullUnchanged);  // BACK
}

TEST(StateRulesDX9, CompareFunctionsAndTheAlphaReference) {
    const int script[] = {CONST_NEVER,   CONST_LESS,     CONST_EQUAL,  CONST_LEQUAL,
                          CONST_GREATER, CONST_NOTEQUAL, CONST_GEQUAL, CONST_ALWAYS};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(compareFunctionDX9(script[i]), uint32_t(i + 1));
    EXPECT_EQ(compareFunctionDX9(0), 0u);
    EXPECT_EQ(compareFunctionDX9(CONST_ALWAYS + 1), 0u);
    EXPECT_EQ(alphaReferenceDX9(128), 128u);
    EXPECT_EQ(alphaReferenceDX9(-5), 0u);
    EXPECT_EQ(alphaReferenceDX9(300), 255u);
}

TEST(StateRulesDX9, BlendFactorsAndTheSwitchOff) {
    struct Case {
        int source, destination;
        bool enable;
        uint32_t d3dSource, d3dDestination;
    } cases[] = {
        {CONST_ONE, CONST_ZERO, false, 2, 1},
        {CONST_SRC_ALPHA, CONST_INV_SRC_ALPHA, true, 5, 6},
        {CONST_ZERO, CONST_ONE, true, 1, 2},
        {CONST_DST_COLOR, CONST_INV_DST_COLOR, true, 9, 10},
        {CONST_SRC_COLOR, CONST_INV_SRC_COLOR, true, 3, 4},
        {CONST_DST_ALPHA, CONST_INV_DST_ALPHA, true, 7, 8},
        {12345, 6789, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + ", " + std::to_string(c.destination));
        const BlendChoiceDX9 got = blendChoiceDX9(c.source, c.destination);
        EXPECT_EQ(got.enable, c.enable);
        if (c.enable) {
            EXPECT_EQ(got.source, c.d3dSource);
            EXPECT_EQ(got.destination, c.d3dDestination);
        }
    }
}

TEST(StateRulesDX9, ModesBindOrUnbindTheCurrentProgram) {
    EXPECT_EQ(pixelModeActionDX9(CONST_FIXED), kModeUnbindProgram);
    EXPECT_EQ(pixelModeActionDX9(CONST_COMBINER), kModeUnbindProgram);
    EXPECT_EQ(pixelModeActionDX9(CONST_PROGRAMNV), kModeUnbindProgram);
    EXPECT_EQ(pixelModeActionDX9(CONST_SHADER), kModeBindProgram);
    EXPECT_EQ(pixelModeActionDX9(CONST_PROGRAM), kModeBindProgram);
    EXPECT_EQ(pixelModeActionDX9(99), kModeLeaveProgram);
    EXPECT_EQ(vertexModeActionDX9(CONST_COMBINER), kModeLeaveProgram);
    EXPECT_EQ(vertexModeActionDX9(CONST_FIXED), kModeUnbindProgram);
    EXPECT_EQ(vertexModeActionDX9(CONST_PROGRAM), kModeBindProgram);
    EXPECT_TRUE(modeBindsProgramDX9(CONST_SHADER));
    EXPECT_FALSE(modeBindsProgramDX9(CONST_FIXED));
}

// The first LIGHT statement of a script.
class LightBlock {
public:
    explicit LightBlock(const std::string& body) {
        const std::string text = "LIGHT(\"l\") {\n" + body + "}\n";
        vnt_parse(&parser_, text.c_str());
    }
    ~LightBlock() { delete parser_; }
    LightBlock(const LightBlock&) = delete;
    LightBlock& operator=(const LightBlock&) = delete;
    CStatement* definition() const { return parser_ ? parser_->firstStatement : nullptr; }
    // Its settings as the renderer keeps them, with their spot cone.
    LightSettingsDX9 settings() const { return LightSettingsDX9(readLightSettings(definition())); }

private:
    CParser* parser_ = nullptr;
};

TEST(LightRulesDX9, AnEmptyBlockIsAWhitePointLightThatReachesTheScene) {
    LightRecordDX9 record;
    ASSERT_TRUE(lightRecordDX9(LightSettingsDX9(), record));
    EXPECT_EQ(record.type, kLightPoint);
    EXPECT_EQ(record.diffuse[0], 1.0f);
    EXPECT_EQ(record.specular[0], 0.0f);
    EXPECT_EQ(record.attenuation0, 1.0f);
    EXPECT_EQ(record.attenuation1, 0.0f);
    EXPECT_GE(record.range, 1.0e6f);
    EXPECT_LE(record.range, std::sqrt(3.4e38f));
    const LightRecordDX9 defaults = defaultLightRecordDX9();
    EXPECT_EQ(defaults.range, record.range);
    EXPECT_EQ(defaults.attenuation0, 1.0f);
}

TEST(LightRulesDX9, BlockSettingsReachTheRecord) {
    LightBlock block(
        "LIGHTTYPE(SPOT); LIGHTDIFFUSE3F(1, 0, 0); LIGHTDIFFUSE4F(0, 1, 0, 0.5);\n"
        "LIGHTSPECULAR3F(0.5, 0.5, 0.5); LIGHTAMBIENT4F(0.1, 0.2, 0.3, 0.4);\n"
        "LIGHTPOSITION3F(1, 2, 3); LIGHTDIRECTION3F(0, -1, 0); LIGHTCUTOFF(30);\n"
        "ATTCONSTANT(2); ATTLINEAR(0.5); ATTQUADRATIC(0.25);\n");
    const LightSettingsDX9 settings = block.settings();
    LightRecordDX9 record;
    ASSERT_TRUE(lightRecordDX9(settings, record));
    EXPECT_EQ(record.type, kLightSpot);
    EXPECT_EQ(std::vector<float>(record.diffuse, record.diffuse + 4),
              (std::vector<float>{0, 1, 0, 0.5f}));
    EXPECT_EQ(record.specular[3], 1.0f);
    EXPECT_FLOAT_EQ(record.ambient[3], 0.4f);
    EXPECT_EQ(std::vector<float>(record.position, record.position + 3),
              (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(record.direction[1], -1.0f);  // a spot shines along its direction
    EXPECT_NEAR(record.phi, 60.0 * 3.14159265 / 180.0, 1e-6);
    EXPECT_EQ(record.theta, record.phi);  // no exponent: a hard edge
    EXPECT_EQ(record.attenuation0, 2.0f);
    EXPECT_EQ(record.attenuation1, 0.5f);
    EXPECT_EQ(record.attenuation2, 0.25f);
}

TEST(LightRulesDX9, DirectionalLightsComeFromTheirDirection) {
    LightBlock block("LIGHTTYPE(DIRECTIONAL); LIGHTDIRECTION3F(0, 0, 1);\n");
    LightRecordDX9 record;
    ASSERT_TRUE(lightRecordDX9(block.settings(), record));
    EXPECT_EQ(record.type, kLightDirectional);
    EXPECT_EQ(record.direction[2], -1.0f);
}

TEST(LightRulesDX9, TheWidestSpotIsAHalfSpaceAndOtherTypesAreNoLight) {
    LightBlock spot("LIGHTTYPE(SPOT); LIGHTCUTOFF(90); LIGHTEXPONENT(4);\n");
    LightRecordDX9 record;
    ASSERT_TRUE(lightRecordDX9(spot.settings(), record));
    EXPECT_EQ(record.type, kLightSpot);
    EXPECT_NEAR(record.phi, 3.14159265, 1e-6);
    EXPECT_EQ(record.theta, 0.0f);
    EXPECT_EQ(record.falloff, 4.0f);
    // A cut-off of 180 is no spot on OpenGL: a light in every direction.
    LightBlock whole("LIGHTTYPE(SPOT); LIGHTCUTOFF(180); LIGHTEXPONENT(4);\n");
    ASSERT_TRUE(lightRecordDX9(whole.settings(), record));
    EXPECT_EQ(record.type, kLightPoint);
    LightBlock other("LIGHTTYPE(12345);\n");
    EXPECT_FALSE(lightRecordDX9(other.settings(), record));
}

// A row-vector matrix that turns half a turn about y and then moves by (1, 2, 3).
const float kHalfTurnAndMove[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1};
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::vector<float> three(const float* v) {
    return std::vector<float>(v, v + 3);
}

// The SETLIGHT commands change a slot as OpenGL changes a light, through the matrix in force.
TEST(LightRulesDX9, SlotsTakePositionsAndDirectionsThroughTheMatrixWhenTheyAreSet) {
    LightSlotDX9 slot;
    const float towards[3] = {0, 0, 1};
    // SETLIGHTDIR: a directional light towards (x, y, z), so the light travels the other way.
    setLightSlotPositionDX9(slot, towards, 0.0f, kIdentityMatrix);
    LightRecordDX9 record = lightRecordOfSlotDX9(slot);
    EXPECT_EQ(record.type, kLightDirectional);
    EXPECT_EQ(three(record.direction), (std::vector<float>{0, 0, -1}));
    // A direction is turned, never moved.
    setLightSlotPositionDX9(slot, towards, 0.0f, kHalfTurnAndMove);
    record = lightRecordOfSlotDX9(slot);
    EXPECT_EQ(three(record.direction), (std::vector<float>{0, 0, 1}));
    // SETLIGHTPOS: a point light at the position the matrix makes of it.
    const float at[3] = {1, 0, 0};
    setLightSlotPositionDX9(slot, at, 1.0f, kHalfTurnAndMove);
    record = lightRecordOfSlotDX9(slot);
    EXPECT_EQ(record.type, kLightPoint);
    EXPECT_EQ(three(record.position), (std::vector<float>{0, 2, 3}));
    // SETLIGHTSPOTDIR: the axis of a spot, which a cut-off below 180 makes of the light.
    slot.cutoff = 20.0f;
    setLightSlotSpotDirectionDX9(slot, towards, kHalfTurnAndMove);
    record = lightRecordOfSlotDX9(slot);
    EXPECT_EQ(record.type, kLightSpot);
    EXPECT_EQ(three(record.direction), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(three(record.position), (std::vector<float>{0, 2, 3}));
}

TEST(LightRulesDX9, BindingGoesThroughTheMatrixAndSetsEveryParameterOfTheSlot) {
    LightBlock spot(
        "LIGHTTYPE(SPOT); LIGHTPOSITION3F(1, 0, 0); LIGHTDIRECTION3F(0, 0, -1);\n"
        "LIGHTCUTOFF(25); LIGHTEXPONENT(2); ATTLINEAR(0.5);\n");
    LightSlotDX9 slot;
    ASSERT_TRUE(bindLightSlotDX9(spot.settings(), kHalfTurnAndMove, slot));
    EXPECT_EQ(std::vector<float>(slot.position, slot.position + 4),
              (std::vector<float>{0, 2, 3, 1}));
    EXPECT_EQ(three(slot.spotDirection), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(slot.cutoff, 25.0f);
    EXPECT_EQ(slot.exponent, 2.0f);
    EXPECT_EQ(slot.linearAttenuation, 0.5f);
    LightBlock sun(
        "LIGHTTYPE(DIRECTIONAL); LIGHTDIRECTION3F(0, 0, -1); LIGHTDIFFUSE3F(1, 0, 0);\n");
    ASSERT_TRUE(bindLightSlotDX9(sun.settings(), kHalfTurnAndMove, slot));
    EXPECT_EQ(std::vector<float>(slot.position, slot.position + 4),
              (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(slot.diffuse[1], 0.0f);
    // Nothing of the spot stays: no cone, exponent or attenuation.
    EXPECT_EQ(slot.cutoff, 180.0f);
    EXPECT_EQ(slot.exponent, 0.0f);
    EXPECT_EQ(slot.constantAttenuation, 1.0f);
    EXPECT_EQ(slot.linearAttenuation, 0.0f);
    EXPECT_EQ(three(slot.spotDirection), (std::vector<float>{0, 0, -1}));
    LightRecordDX9 record = lightRecordOfSlotDX9(slot);
    EXPECT_EQ(record.type, kLightDirectional);
    EXPECT_EQ(three(record.direction), (std::vector<float>{0, 0, -1}));
    // SETLIGHTPOS then makes a plain point light.
    const float at[3] = {0, 0, 2};
    setLightSlotPositionDX9(slot, at, 1.0f, kIdentityMatrix);
    record = lightRecordOfSlotDX9(slot);
    EXPECT_EQ(record.type, kLightPoint);
    EXPECT_EQ(record.attenuation0, 1.0f);
    EXPECT_EQ(record.attenuation1, 0.0f);
    // An omni light after the spot keeps no cone or exponent of it: a point light.
    ASSERT_TRUE(bindLightSlotDX9(spot.settings(), kIdentityMatrix, slot));
    LightBlock omni("LIGHTTYPE(OMNI);\n");
    ASSERT_TRUE(bindLightSlotDX9(omni.settings(), kIdentityMatrix, slot));
    EXPECT_EQ(slot.cutoff, 180.0f);
    EXPECT_EQ(slot.exponent, 0.0f);
    EXPECT_EQ(lightRecordOfSlotDX9(slot).type, kLightPoint);
}

// What the device gets: z turned round between the view and the projection, so its eye space is
// left-handed and the clip coordinates are what the script's matrices make.
TEST(LightRulesDX9, TheDevicesEyeSpaceTurnsZRoundAndItsClipSpaceDoesNot) {
    const float view[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 2, 3, 1};
    const float projection[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1.5f, -1, 0, 0, -2.5f, 0};
    float deviceView[16], deviceProjection[16];
    deviceViewDX9(view, deviceView);
    deviceProjectionDX9(projection, deviceProjection);
    // A point 2 in front of the eye lies at z -2 in the script's eye space, at +2 in the device's.
    float identityView[16];
    deviceViewDX9(kIdentityMatrix, identityView);
    const float point[4] = {1, 0, -2, 1};
    float deviceEye[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) deviceEye[c] += point[k] * identityView[4 * k + c];
    EXPECT_EQ(std::vector<float>(deviceEye, deviceEye + 4), (std::vector<float>{1, 0, 2, 1}));
    // view x projection is the same product either way.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float script = 0, device = 0;
            for (int k = 0; k < 4; ++k) {
                script += view[4 * r + k] * projection[4 * k + c];
                device += deviceView[4 * r + k] * deviceProjection[4 * k + c];
            }
            EXPECT_FLOAT_EQ(device, script) << r << "," << c;
        }
}

TEST(StateRulesDX9, OnlyFixedFunctionLightingAddsASpecularColour) {
    EXPECT_TRUE(specularAddedDX9(true, false));
    EXPECT_FALSE(specularAddedDX9(false, false));  // a vertex's own specular colour
    EXPECT_FALSE(specularAddedDX9(true, true));    // a vertex program's secondary colour
    EXPECT_FALSE(specularAddedDX9(false, true));
}

// Stages combine as OpenGL's units with GL_MODULATE: textures multiply colour and alpha, a unit
// without one passes on, nothing after the last texture runs.
TEST(StateRulesDX9, TextureStagesModulateAndPassOnAsOpenGLUnitsDo) {
    const uint32_t M = kStageModulate, P = kStageSelectArg1, D = kStageDisable;
    const uint32_t T = kStageArgTexture, C = kStageArgCurrent;
    const struct {
        bool textured[4];
        uint32_t op[4];
        uint32_t firstArg[4];
    } kCases[] = {
        {{false, false, false, false}, {D, D, D, D}, {T, T, T, T}},
        {{true, false, false, false}, {M, D, D, D}, {T, T, T, T}},
        {{false, true, false, false}, {P, M, D, D}, {C, T, T, T}},
        {{true, false, true, false}, {M, P, M, D}, {T, C, T, T}},
        {{true, true, true, true}, {M, M, M, M}, {T, T, T, T}},
    };
    for (const auto& c : kCases) {
        TextureStageOpsDX9 stages[4];
        textureStageOpsDX9(c.textured, 4, stages);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("stage " + std::to_string(i));
            EXPECT_EQ(stages[i].colorOp, c.op[i]);
            EXPECT_EQ(stages[i].alphaOp, c.op[i]);  // alpha combines as colour does
            EXPECT_EQ(stages[i].colorArg1, c.firstArg[i]);
            EXPECT_EQ(stages[i].alphaArg1, c.firstArg[i]);
            EXPECT_EQ(stages[i].colorArg2, kStageArgCurrent);
            EXPECT_EQ(stages[i].alphaArg2, kStageArgCurrent);
        }
    }
}

TEST(ProgramRulesDX9, TheHeaderChoosesThePath) {
    EXPECT_EQ(programTextKindDX9(nullptr), kProgramTextMissing);
    EXPECT_EQ(programTextKindDX9("!!ARBfp1.0\nEND"), kProgramTextArbFragment);
    EXPECT_EQ(programTextKindDX9("\n!!ARBfp1.0\nEND"), kProgramTextAssembly);
    EXPECT_EQ(programTextKindDX9("!!ARBvp1.0\nEND"), kProgramTextArbVertex);
    EXPECT_EQ(programTextKindDX9("ps_2_0\nmov oC0, c0\n"), kProgramTextAssembly);
    EXPECT_EQ(programTextKindDX9(""), kProgramTextAssembly);
}

// A failure line names the program as the OpenGL renderer's lines do, with the line of its
// text when one is known.
TEST(ProgramRulesDX9, TheProgramsPlaceFollowsTheFailuresWords) {
    EXPECT_EQ(programPlaceDX9("PIXELPROGRAM", "p", 3), " (line 3 of PIXELPROGRAM p)");
    EXPECT_EQ(programPlaceDX9("VERTEXPROGRAM", "v", 0), " (VERTEXPROGRAM v)");
    EXPECT_EQ(programPlaceDX9("VERTEXPROGRAM", "v", 1, "why"), " (line 1 of VERTEXPROGRAM v: why)");
    EXPECT_EQ(programPlaceDX9("PIXELPROGRAM", "p", 0, "why"), " (PIXELPROGRAM p: why)");
}

TEST(ProgramRulesDX9, TheAssemblersWordsGiveTheFirstLineTheyName) {
    struct Case {
        const char* words;
        unsigned line;
    };
    // clang-format off
    const Case cases[] = {
        {"Line 2: Unexpected input q\nLine 4: Error \"syntax error\" from bison\n", 2},
        {"Line 12: Error \"syntax error\" from bison", 12},
        {"(7): error X2000: syntax error : unexpected token 'q'", 7},
        {"memory(3,5): error X5204: Read of uninitialized component", 3},
        {"Line : nothing", 0},
        {"Lines 4: not this form", 0},
        {"(x): nor this", 0},
        {"(0): no line 0", 0},
        {"", 0},
        {nullptr, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(assemblerErrorLineDX9(c.words), c.line) << (c.words ? c.words : "(null)");
}

}  // namespace
