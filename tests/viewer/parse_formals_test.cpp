/*
 * Drives ParseFormals over text streams and checks the entry lists, texture names and interpolant
 * map it fills, then the helpers that take formal names apart. The text is whitespace-separated
 * words: section words steer records into the fragment or vertex list, and records carry a
 * register, a component and a name. Errors go to the given stream as an item count, so records and
 * section words are counted, not text lines. RenderMan parsing stores light numbers in
 * GlobalLightParameters, which LightOfFormal reads back.
 */
#include "viewer/mlParseFormals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/mlScene.h"

namespace {

const int GLSL = 1;

struct Parsed {
    bool result = false;
    std::string errors;
    std::vector<FormalEntry> fragment;
    std::vector<FormalEntry> vertex;
    TextureNames textures;
    InterpolantMap map;
};

class ParseFormalsTest : public ::testing::Test {
protected:
    // ParseFormals with LANG_RMAN writes into this process-wide map, so clearing it before and
    // after keeps one test's lights out of another's LightOfFormal answers.
    void SetUp() override { GlobalLightParameters().clear(); }
    void TearDown() override { GlobalLightParameters().clear(); }

    Parsed parse(const std::string& text, int language = GLSL, bool strict = false,
                 const std::vector<std::string>& commonNames = {}) {
        Parsed parsed;
        std::istringstream stream(text);
        std::ostringstream errors;
        // The first argument is the material name, which sits in the middle of each variable name,
        // as in s_m_diffuseColor.
        parsed.result = ParseFormals("m", stream, commonNames, parsed.fragment, parsed.vertex,
                                     parsed.textures, parsed.map, language, strict, errors);
        parsed.errors = errors.str();
        return parsed;
    }
};

TEST_F(ParseFormalsTest, FragmentAndVertexSectionsGiveTheirEntries) {
    // Records with no section word land in the fragment list, as the common-formal test shows, yet
    // the c record after the last end reaches neither list.
    Parsed parsed = parse(R"(begin
fragment
c 3 -1 diffuseColor 1 0.5 0.25 1
end
begin
vertex
c 4 -1 lightDir 0 0 1 0
end
c 9 -1 never 1 1 1 1
)");
    ASSERT_TRUE(parsed.result);
    EXPECT_EQ(parsed.errors, "");
    ASSERT_EQ(parsed.fragment.size(), 1u);
    ASSERT_EQ(parsed.vertex.size(), 1u);
    const FormalEntry& colour = parsed.fragment[0];
    EXPECT_EQ(colour.name, "diffuseColor");
    EXPECT_EQ(colour.variable, "s_m_diffuseColor");
    EXPECT_EQ(colour.nRegister, 3);
    // A component of -1 reads four values into the entry; a component number reads one, as the
    // next test shows.
    EXPECT_EQ(colour.nComp, -1);
    EXPECT_EQ(colour.values[1], 0.5f);
    EXPECT_EQ(colour.values[3], 1.0f);
    EXPECT_TRUE(isColor(colour));
    EXPECT_FALSE(isVector(colour));
    const FormalEntry& direction = parsed.vertex[0];
    EXPECT_EQ(direction.variable, "s_m_lightDir");
    EXPECT_EQ(direction.nRegister, 4);
    EXPECT_EQ(direction.values[2], 1.0f);
    EXPECT_TRUE(isVector(direction));
    EXPECT_FALSE(isScalar(direction));
}

TEST_F(ParseFormalsTest, AComponentFormalIsAScalarWithOneValue) {
    Parsed parsed = parse("fragment c 5 2 Ks 0.7 c 6 0 Kd 0.1");
    ASSERT_TRUE(parsed.result);
    ASSERT_EQ(parsed.fragment.size(), 2u);
    EXPECT_EQ(parsed.fragment[0].nRegister, 5);
    EXPECT_EQ(parsed.fragment[0].nComp, 2);
    EXPECT_EQ(parsed.fragment[0].values[0], 0.7f);
    EXPECT_EQ(parsed.fragment[0].values[1], 0.0f);
    EXPECT_TRUE(isScalar(parsed.fragment[0]));
    EXPECT_FALSE(isColor(parsed.fragment[0]));
    EXPECT_EQ(parsed.fragment[1].name, "Kd");
}

TEST_F(ParseFormalsTest, CommonFormalsGetTheCommonVariable) {
    // Ka is in the common-name list, so its variable uses s_common_ instead of the material name;
    // isCommonName below matches case-sensitively.
    Parsed parsed = parse("c 0 0 Ka 1 c 1 0 Kd 1", GLSL, false, {"Ka"});
    ASSERT_EQ(parsed.fragment.size(), 2u);
    EXPECT_EQ(parsed.fragment[0].variable, "s_common_Ka");
    EXPECT_TRUE(isCommonVariable(parsed.fragment[0]));
    EXPECT_EQ(parsed.fragment[1].variable, "s_m_Kd");
    EXPECT_FALSE(isCommonVariable(parsed.fragment[1]));
}

TEST_F(ParseFormalsTest, BadRecordsReportTheItemCount) {
    struct Case {
        const char* text;
        const char* errors;
    };
    // Items count section words too: in the third case begin is 1, the a and o records 2 and 3,
    // and the c record with component 4 is item 4. Components 7, -2 and 4, units 16 and -1, t
    // registers 8 and -1 and v register 2 are each rejected.
    const Case cases[] = {
        {"begin fragment c 5 7 Ks 0.7 end", "formals:Error line 3\n"},
        {"c 5 -2 Ks 0.7", "formals:Error line 1\n"},
        {"begin a 0 1 x o 1 2 y c 0 4 K 1", "formals:Error line 4\n"},
        {"s 16 a b brick.tga", "formals:Error line 1\n"},
        {"s -1 a b brick.tga", "formals:Error line 1\n"},
        {"fragment t 8 0 Cs", "formals:Error line 2\n"},
        {"fragment v 2 0 Cs", "formals:Error line 2\n"},
        {"fragment t -1 0 Cs", "formals:Error line 2\n"},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(c.text);
        EXPECT_FALSE(parsed.result) << c.text;
        EXPECT_EQ(parsed.errors, c.errors) << c.text;
    }
}

TEST_F(ParseFormalsTest, ATextThatEndsOrBreaksOffEndsTheReadingWithTrue) {
    // Running out of words mid-record, a non-number where a number belongs, or an unknown record
    // letter ends the reading quietly: true, no error text, and the half-read record dropped.
    const char* const texts[] = {
        "",
        "begin fragment c 3 -1 col 1 0.5",
        "c x -1 col 1 1 1 1",
        "c 3 -1 col 1 x 1 1",
        "c 3 2",
        "s 3 a b",
        "t 1 0",
        "fragment end end",
        "q 5 anything c",
    };
    for (const char* text : texts) {
        Parsed parsed = parse(text);
        EXPECT_TRUE(parsed.result) << text;
        EXPECT_EQ(parsed.errors, "") << text;
        EXPECT_TRUE(parsed.fragment.empty()) << text;
    }
}

TEST_F(ParseFormalsTest, LightSuffixesByLanguage) {
    // In GLSL the light suffix is cut from name and variable ahead of any array index, and
    // GlobalLightParameters stays empty.
    Parsed glsl = parse("vertex c 0 -1 mvp_1_0[2] 1 0 0 0 c 4 0 Kd_2_0 1", GLSL);
    ASSERT_EQ(glsl.vertex.size(), 2u);
    EXPECT_EQ(glsl.vertex[0].name, "mvp[2]");
    EXPECT_EQ(glsl.vertex[0].variable, "s_m_mvp[2]");
    EXPECT_EQ(glsl.vertex[1].name, "Kd");
    int row = 0;
    std::string base;
    EXPECT_TRUE(isArrayElement(glsl.vertex[0].name, row, base));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(base, "mvp");
    EXPECT_TRUE(GlobalLightParameters().empty());

    // For RenderMan the names keep their suffix, and the light numbers go into
    // GlobalLightParameters, where LightOfFormal finds them.
    Parsed rman = parse("c 0 0 Kd_1_0 1 c 1 0 from_3_0 1 c 2 0 plain 1", LANG_RMAN);
    ASSERT_EQ(rman.fragment.size(), 3u);
    EXPECT_EQ(rman.fragment[0].name, "Kd_1_0");
    EXPECT_EQ(rman.fragment[0].variable, "s_m_Kd_1_0");
    EXPECT_EQ(LightOfFormal("Kd_1_0"), 1);
    EXPECT_EQ(LightOfFormal("from_3_0"), 3);
    EXPECT_EQ(LightOfFormal("plain"), -1);
}

TEST_F(ParseFormalsTest, LightOfFormalTreatsZeroAsNoLight) {
    // A stored light number of 0 gives the same -1 as a name never stored.
    GlobalLightParameters()["Ka"] = 0;
    GlobalLightParameters()["Kd"] = 2;
    EXPECT_EQ(LightOfFormal("Ka"), -1);
    EXPECT_EQ(LightOfFormal("Kd"), 2);
    EXPECT_EQ(LightOfFormal("Ks"), -1);
}

TEST_F(ParseFormalsTest, TextureRecordsNameTheirUnit) {
    // The word none leaves its unit's name empty; other names, pass references such as Pass0_0
    // included, are kept as written.
    Parsed parsed = parse("s 3 2d 0 brick.tga s 4 2d 0 none s 15 2d 0 Pass0_0");
    ASSERT_TRUE(parsed.result);
    EXPECT_EQ(parsed.textures[3], "brick.tga");
    EXPECT_EQ(parsed.textures[4], "");
    EXPECT_EQ(parsed.textures[15], "Pass0_0");
}

TEST_F(ParseFormalsTest, InterpolantsAreMappedInTheFragmentSectionOnly) {
    // A t register n fills slot n + 2 and a v register n fills slot n with the name's
    // InterpolantCode, also marking used at that code: t 1 Plight2_1 gives slots[3] = 31, v 0 Cs
    // gives slots[0] = 1. Vertex records leave slots 2 and 1 at 0.
    Parsed parsed = parse("fragment t 1 0 Plight2_1 v 0 0 Cs t 7 0 T7 vertex t 0 0 P v 1 0 Os");
    ASSERT_TRUE(parsed.result);
    EXPECT_EQ(parsed.map.slots[3], 31);
    EXPECT_TRUE(parsed.map.used[31]);
    EXPECT_EQ(parsed.map.slots[0], 1);
    EXPECT_TRUE(parsed.map.used[1]);
    EXPECT_EQ(parsed.map.slots[9], 10);
    EXPECT_EQ(parsed.map.slots[2], 0);
    EXPECT_EQ(parsed.map.slots[1], 0);
    EXPECT_FALSE(parsed.map.used[11]);
    EXPECT_FALSE(parsed.map.used[2]);
}

TEST_F(ParseFormalsTest, AnUnknownInterpolantFailsOnlyAStrictPass) {
    // The unknown name uv leaves slot 2 at 0 in a lenient pass, and the later Cs record is still
    // mapped.
    Parsed lenient = parse("fragment t 0 0 uv v 0 0 Cs", GLSL, false);
    EXPECT_TRUE(lenient.result);
    EXPECT_EQ(lenient.map.slots[2], 0);
    EXPECT_EQ(lenient.map.slots[0], 1);
    // A strict pass fails on uv without writing to errors; vertex records are never looked up, so
    // there strict still passes.
    Parsed strict = parse("fragment t 0 0 uv v 0 0 Cs", GLSL, true);
    EXPECT_FALSE(strict.result);
    EXPECT_EQ(strict.errors, "");
    EXPECT_TRUE(parse("vertex t 0 0 uv end", GLSL, true).result);
}

TEST(InterpolantCodeTest, NamesAndLightSamples) {
    struct Row {
        const char* name;
        int code;
    };
    // T0 to T7 take 3 to 10 and names match case-sensitively. Plight takes a light 1 to 9 and an
    // index 0 to 3, and the rows fit 26 + 4 × (light − 1) + index: Plight2_1 is 26 + 4 + 1 = 31.
    // Anything else gives 0.
    const Row rows[] = {
        {"Cs", 1},         {"Os", 2},         {"T0", 3},         {"T7", 10},       {"T8", 0},
        {"P", 11},         {"N", 12},         {"s", 13},         {"t", 13},        {"du", 13},
        {"dv", 13},        {"T", 13},         {"I", 14},         {"Pproj", 15},    {"N01", 16},
        {"N10", 17},       {"P01", 18},       {"P10", 19},       {"dPdu", 20},     {"dPdv", 21},
        {"Pdev", 22},      {"Pobj", 23},      {"Pobj10", 24},    {"Pobj01", 25},   {"cs", 0},
        {"Plight1_0", 26}, {"Plight2_1", 31}, {"Plight9_3", 61}, {"Plight0_0", 0}, {"Plight1_4", 0},
        {"Plight10_0", 0}, {"Plight", 0},     {"Plight1", 0},    {"Plight1_", 0},  {"Plight1-0", 0},
        {"Plight1_0x", 0}, {"", 0},
    };
    for (const Row& row : rows) EXPECT_EQ(InterpolantCode(row.name), row.code) << row.name;
}

TEST(FormalNamesTest, ArrayElements) {
    struct Row {
        const char* name;
        bool element;
        int row;
        const char* base;
    };
    // Only a non-empty base with one digit in brackets counts; mvp[12] and mvp[a] are refused.
    const Row rows[] = {
        {"mvp[2]", true, 2, "mvp"}, {"m[0]", true, 0, "m"}, {"[2]", false, -1, ""},
        {"x]", false, -1, ""},      {"]", false, -1, ""},   {"mvp[a]", false, -1, ""},
        {"mvp[12]", false, -1, ""}, {"mvp", false, -1, ""},
    };
    for (const Row& row : rows) {
        // The outputs start at 99 and stale, so each row shows that a failed match resets them to
        // -1 and an empty base.
        int index = 99;
        std::string base = "stale";
        EXPECT_EQ(isArrayElement(row.name, index, base), row.element) << row.name;
        EXPECT_EQ(index, row.row) << row.name;
        EXPECT_EQ(base, row.base) << row.name;
    }
}

TEST(FormalNamesTest, LightSuffixes) {
    struct Row {
        const char* name;
        bool suffix;
        const char* stripped;
        int first;
        int second;
    };
    // A suffix is two underscore-led numbers at the end of the name, ahead of any array index,
    // which is kept: base_2_0[1] strips to base[1]. Without one the name comes back unchanged and
    // both numbers are -1.
    const Row rows[] = {
        {"Kd_1_0", true, "Kd", 1, 0},
        {"base_2_0[1]", true, "base[1]", 2, 0},
        {"a_b_c_12_3", true, "a_b_c", 12, 3},
        {"x_1234_5", true, "x", 123, 5},
        {"_1_2", true, "", 1, 2},
        {"Kd_1", false, "Kd_1", -1, -1},
        {"Kd", false, "Kd", -1, -1},
        {"__", true, "", 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hasLightSuffix(row.name), row.suffix) << row.name;
        EXPECT_EQ(StripLightSuffix(row.name), row.stripped) << row.name;
        int first = 99, second = 99;
        LightSuffixNumbers(row.name, first, second);
        EXPECT_EQ(first, row.first) << row.name;
        EXPECT_EQ(second, row.second) << row.name;
    }
}

TEST(FormalNamesTest, PassReferencesPicturesAndImagers) {
    int pass = -1, second = -1;
    EXPECT_TRUE(PassTextureRef("Pass1_0", pass, second));
    EXPECT_EQ(pass, 1);
    EXPECT_EQ(second, 0);
    for (const char* name : {"Pass1", "Pass1_", "Passx_0", "pass1_0", "Pas", ""})
        EXPECT_FALSE(PassTextureRef(name, pass, second)) << name;

    struct Row {
        const char* name;
        bool tga;
        int imager;
    };
    // A TGA name needs a non-empty stem, and the extension must end the name; imager needs digits
    // after it.
    const Row rows[] = {
        // Windows takes an extension in any case: Brick.TGA is a TGA file.
        {"a.tga", true, -1},     {".tga", false, -1},     {"a.TGA", true, -1},
        {"Brick.Tga", true, -1}, {".TGA", false, -1},     {"a.tga.x", false, -1},
        {"imager2", false, 2},   {"imager12", false, 12}, {"imager", false, -1},
        {"imagerx", false, -1},  {"image2", false, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isTgaFile(row.name), row.tga) << row.name;
        EXPECT_EQ(ImagerIndex(row.name), row.imager) << row.name;
    }
}

TEST(FormalNamesTest, CommonNamesAndNumberTexts) {
    EXPECT_TRUE(isCommonName("Kd", {"Ka", "Kd"}));
    EXPECT_FALSE(isCommonName("kd", {"Ka", "Kd"}));
    EXPECT_FALSE(isCommonName("Kd", {}));
    EXPECT_EQ(IntToText(-31), "-31");
    EXPECT_EQ(FloatText(0.5f), "0.500000");
    EXPECT_EQ(FloatText(1.0f / 1024), "0.000977");
    char expected[64];
    // FloatText matches printf's %f, six decimals as 0.500000 shows, and a large value prints its
    // whole integer part, so the expected text is built with snprintf.
    std::snprintf(expected, sizeof expected, "%f", 3.0e38f);
    EXPECT_EQ(FloatText(3.0e38f), expected);
}

}  // namespace
