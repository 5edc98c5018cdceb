// The settings of a LIGHT block that both renderers read: the defaults, each command, a later
// command over an earlier one, and the values OpenGL refuses, which keep the earlier setting
// with one line in the log; the shininess range of MATERIALSHININESS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "script/parser.h"
#include "script/records.h"
#include "targets/light_settings.h"
#include "tests/support/temp_folder.h"

namespace {

class LightSettingsTest : public ::testing::Test {
protected:
    // Each test starts a fresh light.log; closing first ends any log still left open.
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("light.log");
    }
    void TearDown() override {
        DebugLog::close();
        // The fixture owns the parser, which stays nullptr when nothing was parsed.
        delete parser;
    }

    // The settings of a block named "l" with this body.
    LightSettings read(const std::string& body) {
        // The body is wrapped in a LIGHT block named "l", the name that every log line quotes.
        const std::string text = "LIGHT(\"l\") {\n" + body + "\n}\n";
        EXPECT_EQ(vnt_parse(&parser, text.c_str()), 0) << text;
        // When parsing leaves no parser, readLightSettings gets nullptr, which reads as the
        // defaults.
        return readLightSettings(parser ? parser->firstStatement : nullptr);
    }

    std::string log() {
        // The log is closed before its file is read, and carriage returns are dropped so that the
        // expected text needs only \n.
        DebugLog::close();
        std::string text;
        for (char c : folder.read("light.log"))
            if (c != '\r')
                text += c;
        return text;
    }

    TempFolder folder;
    CParser* parser = nullptr;
};

std::vector<float> values(const float* v, int count) {
    return std::vector<float>(v, v + count);
}

TEST_F(LightSettingsTest, AnEmptyBlockIsAWhiteOmniLightAtTheOrigin) {
    const LightSettings s = read("");
    EXPECT_EQ(s.type, 79);
    EXPECT_EQ(values(s.position, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(values(s.direction, 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(values(s.diffuse, 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(values(s.specular, 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(values(s.ambient, 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(s.cutoff, 180.0f);
    EXPECT_EQ(s.exponent, 0.0f);
    EXPECT_EQ(s.constantAttenuation, 1.0f);
    EXPECT_EQ(s.linearAttenuation, 0.0f);
    EXPECT_EQ(s.quadraticAttenuation, 0.0f);
    // With no statements at all, the defaults come back, for example a cutoff of 180.
    EXPECT_EQ(readLightSettings(nullptr).cutoff, 180.0f);
    EXPECT_EQ(log(), "");
}

TEST_F(LightSettingsTest, EachCommandSetsItsValueAndALaterOneWins) {
    const LightSettings s = read(
        "LIGHTTYPE(SPOT); LIGHTDIFFUSE3F(1, 0, 0); LIGHTDIFFUSE4F(0, 1, 0, 0.5);\n"
        "LIGHTSPECULAR4F(0.5, 0.5, 0.5, 0.25); LIGHTSPECULAR3F(0.5, 0.5, 0.5);\n"
        "LIGHTAMBIENT4F(0.1, 0.2, 0.3, 0.4); LIGHTPOSITION3F(1, 2, 3);\n"
        "LIGHTDIRECTION3F(0, -1, 0); LIGHTCUTOFF(90); LIGHTEXPONENT(128);\n"
        "ATTCONSTANT(2); ATTLINEAR(0.5); ATTQUADRATIC(0); COLOR3F(1, 1, 1);");
    EXPECT_EQ(s.type, 81);
    EXPECT_EQ(values(s.diffuse, 4), (std::vector<float>{0, 1, 0, 0.5f}));
    EXPECT_EQ(values(s.specular, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(values(s.ambient, 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(values(s.position, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(values(s.direction, 3), (std::vector<float>{0, -1, 0}));
    EXPECT_EQ(s.cutoff, 90.0f);
    EXPECT_EQ(s.exponent, 128.0f);
    EXPECT_EQ(s.constantAttenuation, 2.0f);
    EXPECT_EQ(s.linearAttenuation, 0.5f);
    EXPECT_EQ(s.quadraticAttenuation, 0.0f);
    EXPECT_EQ(log(), "");
}

struct RefusedCase {
    const char* body;
    // This points at the float member each case checks, so one table covers every setting.
    float LightSettings::*setting;
    float kept;
    const char* line;
};

// OpenGL's ranges: a cut-off of 0 to 90 or 180, an exponent of 0 to 128, no attenuation below 0,
// and not every attenuation 0.
const RefusedCase kRefused[] = {
    {"LIGHTCUTOFF(30); LIGHTCUTOFF(120);", &LightSettings::cutoff, 30,
     "LIGHTCUTOFF: 120 is neither 180 nor within 0 to 90: light \"l\" keeps 30\n"},
    {"LIGHTCUTOFF(-1);", &LightSettings::cutoff, 180,
     "LIGHTCUTOFF: -1 is neither 180 nor within 0 to 90: light \"l\" keeps 180\n"},
    {"LIGHTCUTOFF(90.5);", &LightSettings::cutoff, 180,
     "LIGHTCUTOFF: 90.5 is neither 180 nor within 0 to 90: light \"l\" keeps 180\n"},
    {"LIGHTCUTOFF(20); LIGHTCUTOFF(180);", &LightSettings::cutoff, 180, ""},
    {"LIGHTCUTOFF(0);", &LightSettings::cutoff, 0, ""},
    {"LIGHTEXPONENT(4); LIGHTEXPONENT(128.5);", &LightSettings::exponent, 4,
     "LIGHTEXPONENT: 128.5 is not within 0 to 128: light \"l\" keeps 4\n"},
    {"LIGHTEXPONENT(-2);", &LightSettings::exponent, 0,
     "LIGHTEXPONENT: -2 is not within 0 to 128: light \"l\" keeps 0\n"},
    {"ATTCONSTANT(-1);", &LightSettings::constantAttenuation, 1,
     "ATTCONSTANT: -1 is below 0: light \"l\" keeps 1\n"},
    {"ATTLINEAR(0.5); ATTLINEAR(-0.25);", &LightSettings::linearAttenuation, 0.5f,
     "ATTLINEAR: -0.25 is below 0: light \"l\" keeps 0.5\n"},
    {"ATTQUADRATIC(-3);", &LightSettings::quadraticAttenuation, 0,
     "ATTQUADRATIC: -3 is below 0: light \"l\" keeps 0\n"},
    // All three 0 together divide by nothing: the block's attenuations give way to 1, 0, 0.
    {"ATTCONSTANT(0);", &LightSettings::constantAttenuation, 1,
     "LIGHT: light \"l\" has all three attenuations 0: it keeps 1 0 0\n"},
    {"ATTLINEAR(2); ATTCONSTANT(0); ATTLINEAR(0);", &LightSettings::linearAttenuation, 0,
     "LIGHT: light \"l\" has all three attenuations 0: it keeps 1 0 0\n"},
    {"ATTCONSTANT(0); ATTQUADRATIC(0.5);", &LightSettings::quadraticAttenuation, 0.5f, ""},
    {"ATTCONSTANT(0); ATTLINEAR(0.25);", &LightSettings::constantAttenuation, 0, ""},
};

// Each case must keep the earlier or default value and log exactly its line, or no line when the
// value is accepted. ATTCONSTANT(0) alone leaves all three attenuations at 0, so the block falls
// back to 1, 0, 0; a non-zero linear or quadratic term lets a constant of 0 stand.
TEST_F(LightSettingsTest, ValuesOpenGLRefusesKeepTheEarlierSettingWithALine) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.body);
        DebugLog::close();
        DebugLog::open("light.log");
        // Each case parses with a new parser; the old one is deleted and nulled so that read
        // starts clean.
        delete parser;
        parser = nullptr;
        const LightSettings s = read(c.body);
        EXPECT_EQ(s.*c.setting, c.kept);
        // Nothing else moves.
        EXPECT_EQ(s.type, 79);
        // The whole log is compared, so an accepted value must add no line.
        EXPECT_EQ(log(), c.line);
    }
}

// Both ends, 0 and 128, are accepted; each refusal returns false and writes one line to the log.
TEST_F(LightSettingsTest, ShininessIsTakenFromZeroTo128) {
    EXPECT_TRUE(shininessAccepted(0));
    EXPECT_TRUE(shininessAccepted(128));
    EXPECT_FALSE(shininessAccepted(128.5));
    EXPECT_FALSE(shininessAccepted(-1));
    EXPECT_EQ(log(),
              "MATERIALSHININESS: 128.5 is not within 0 to 128: the shininess stays as it was\n"
              "MATERIALSHININESS: -1 is not within 0 to 128: the shininess stays as it was\n");
}

}  // namespace
