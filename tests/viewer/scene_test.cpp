/*
 * Tests the reader that turns a scene's words into a Scene, and the queries and reset that work on
 * what it built. The read helper feeds a string to ReadScene and keeps the boolean result, the
 * message text and the Scene it filled, so each test can look at all three. Reading stops at the
 * first error, but what came before it stays in the Scene. The include tests run on files in a
 * temporary folder, so that paths can be resolved, and they cover cycles, other spellings of one
 * file, device names, nesting depth and a cap on the total number of includes.
 */
#include "viewer/mlScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Result of one read: the Scene lives on the heap and moves with the Reading when read returns it;
// messages holds everything ReadScene wrote, with one line per problem.
struct Reading {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    bool result = false;
    std::string messages;
};

// The language is set on the Scene before reading, because what a word means depends on it: for
// example, imager makes shader records only for RenderMan. folder is the prefix for include names,
// and path names the file being read, so that an include of that same file is recognised.
Reading read(const std::string& text, int language = LANG_RMAN, const std::string& folder = "",
             const std::string& path = "") {
    Reading reading;
    reading.scene->m_nLanguage = language;
    std::istringstream stream(text);
    std::ostringstream messages;
    reading.result = ReadScene(*reading.scene, stream, folder, messages, path);
    reading.messages = messages.str();
    return reading;
}

// Each name is followed by one space, so {"marble", "wood"} becomes "marble wood " and an empty
// list becomes "".
std::string join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

// One of each kind of word, laid out over lines, though the reader takes newlines as ordinary
// spaces. It makes five shader records: one light, one atmosphere, and three under the materials
// marble and wood, one of them a vertex shader from vshader.
const char* const kScene = R"(object teapot
background ramp
rotate y -90
rotate X 400
translate z -5
scale q 2
texture brick.tga nearest linear nearest
light pointlight.sl
float intensity 2
atmosphere
shader fog.sl
material marble
shader marble.sl
const
color Cs 1 0 0
float Kd 0.5
range 0 1
point from 1 2 3
animate circle 0 0 0 0 1 0 2 20
string map marble.tga
common Kd
all
vshader marble_v.sl
material wood
shader wood.sl
normal dir 0 0 1
animate oscillate 0 0 0 1 1 1 5
lightnum 2
matrix mvpIT MODEL_VIEW_PROJECTION INVERSE_TRANSPOSE
disable transform
state transparency true
shadow true)";

TEST(SceneReaderTest, ReadsAWholeScene) {
    Reading reading = read(kScene);
    ASSERT_TRUE(reading.result) << reading.messages;
    EXPECT_EQ(reading.messages, "");
    const Scene& scene = *reading.scene;
    EXPECT_EQ(scene.m_object, "teapot");
    EXPECT_EQ(scene.m_background, "ramp");
    // Only negative angles are wrapped: "rotate X 400" is kept as 400, while "rotate y -90"
    // becomes -90 + 360 = 270.
    EXPECT_EQ(scene.m_rotate[0], 400.0f);
    EXPECT_EQ(scene.m_rotate[1], 270.0f);
    EXPECT_EQ(scene.m_translate[2], -5.0f);
    EXPECT_EQ(scene.m_scale[0], 2.0f);  // an unknown axis word is x
    ASSERT_EQ(scene.m_textures.size(), 1u);
    EXPECT_EQ(scene.m_textures[0].name, "brick.tga");
    EXPECT_EQ(scene.m_textures[0].minFilter1, "nearest");
    EXPECT_EQ(scene.m_textures[0].minFilter2, "linear");
    EXPECT_EQ(scene.m_textures[0].magFilter, "nearest");
    EXPECT_EQ(scene.m_lightCount, 2);
    EXPECT_FALSE(scene.m_transformEnabled);
    EXPECT_TRUE(scene.m_transparency);
    EXPECT_TRUE(scene.m_shadow);
    // The lookup writes the matrix and modifier indexes for the name "mvpIT" into the two ints;
    // the test expects 0 and 3 for the two words that follow it in kScene.
    int matrix = 0, modifier = 0;
    scene.m_trackMatrices.LookupTrackMatrix("mvpIT", matrix, modifier);
    EXPECT_EQ(matrix, 0);
    EXPECT_EQ(modifier, 3);

    ASSERT_EQ(scene.m_nNumShaders, 5);
    const char* const files[] = {"pointlight.sl", "fog.sl", "marble.sl", "marble_v.sl", "wood.sl"};
    // A shader takes the most recent material word. The light comes before any material, so its
    // material is ""; vshader marble_v.sl still belongs to marble, and only that record has vertex
    // set.
    const char* const materials[] = {"", "atmosphere", "marble", "marble", "wood"};
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(scene.m_shaders[index].file, files[index]) << index;
        EXPECT_EQ(scene.m_shaders[index].material, materials[index]) << index;
        EXPECT_EQ(scene.m_shaders[index].vertex, index == 3) << index;
    }
    // Here this is 1, the index of fog.sl, the first record that has a material name. With only
    // lights, as in a later test, it equals the number of records.
    EXPECT_EQ(scene.FirstNamedRecord(), 1);
    EXPECT_TRUE(scene.AtmosphereFirst());
    // The atmosphere word names no material, so only marble and wood are listed, each one once,
    // although marble has two records.
    EXPECT_EQ(join(scene.MaterialNames()), "marble wood ");

    const ShaderRecord& marble = scene.m_shaders[2];
    // The four formals are Cs, Kd, from and map. "all" sets allConst for the whole shader, while
    // "common Kd" adds the name to commonNames.
    ASSERT_EQ(marble.nNumFormals, 4);
    EXPECT_TRUE(marble.allConst);
    EXPECT_EQ(join(marble.commonNames), "Kd ");
    // const marks only the formal that follows it: Cs is constant, but Kd, read next, is not.
    const FormalRecord& cs = marble.formals[0];
    EXPECT_EQ(cs.type, FORMAL_VECTOR);
    EXPECT_EQ(cs.name, "Cs");
    EXPECT_TRUE(cs.isConst);
    EXPECT_EQ(cs.vectorValue[0], 1.0f);
    EXPECT_EQ(cs.vectorValue[3], 0.0f);
    // range applies to the formal read just before it, Kd, which gets 0 and 1.
    const FormalRecord& kd = marble.formals[1];
    EXPECT_EQ(kd.type, FORMAL_FLOAT);
    EXPECT_EQ(kd.floatValue, 0.5f);
    EXPECT_FALSE(kd.isConst);
    EXPECT_EQ(kd.rangeLow, 0.0f);
    EXPECT_EQ(kd.rangeHigh, 1.0f);
    // from has no range word of its own. Its low 1 and high 0 are what a formal keeps when no
    // range is given.
    const FormalRecord& from = marble.formals[2];
    EXPECT_EQ(from.vectorValue[2], 3.0f);
    EXPECT_EQ(from.rangeLow, 1.0f);
    EXPECT_EQ(from.rangeHigh, 0.0f);
    EXPECT_TRUE(from.animated);
    // "animate circle 0 0 0 0 1 0 2 20": the fourth to sixth numbers fill circleVector (0 1 0),
    // the seventh is circleRadius (2) and the last is the period (20).
    EXPECT_EQ(from.animation.kind, ANIMATE_CIRCLE);
    EXPECT_EQ(from.animation.circleVector[1], 1.0f);
    EXPECT_EQ(from.animation.circleVector[0], 0.0f);
    EXPECT_EQ(from.animation.circleRadius, 2.0f);
    EXPECT_EQ(from.animation.period, 20.0f);
    EXPECT_EQ(marble.formals[3].type, FORMAL_STRING);
    EXPECT_EQ(marble.formals[3].stringValue, "marble.tga");

    // "animate oscillate 0 0 0 1 1 1 5" takes two three-component vectors and then the period, so
    // to is (1, 1, 1) and the period is 5.
    const FormalRecord& dir = scene.m_shaders[4].formals[0];
    EXPECT_EQ(dir.type, FORMAL_VECTOR);
    EXPECT_EQ(dir.animation.kind, ANIMATE_OSCILLATE);
    EXPECT_EQ(dir.animation.to[2], 1.0f);
    EXPECT_EQ(dir.animation.period, 5.0f);
}

// For a float formal, linear takes from, to and period as single numbers: "0.25 0.75 4" fills
// from[0], to[0] and period. The other components keep the values they had, and to[1] is 1 in this
// new Scene.
TEST(SceneReaderTest, AFloatAnimationFillsTheFirstComponents) {
    Reading reading = read("shader a.sl float Kd 0.5 animate linear 0.25 0.75 4");
    ASSERT_TRUE(reading.result) << reading.messages;
    const FormalRecord& kd = reading.scene->m_shaders[0].formals[0];
    EXPECT_TRUE(kd.animated);
    EXPECT_EQ(kd.animation.kind, ANIMATE_LINEAR);
    EXPECT_EQ(kd.animation.from[0], 0.25f);
    EXPECT_EQ(kd.animation.to[0], 0.75f);
    EXPECT_EQ(kd.animation.to[1], 1.0f);
    EXPECT_EQ(kd.animation.period, 4.0f);
}

// Negative angles are brought into [0, 360): -90 becomes 270, -361 becomes 359, and -720 becomes
// 0. 400 and 360 are not negative and stay as they are. The -1e30 case has stored -1, so it skips
// the exact check and only has to land in range.
TEST(SceneReaderTest, NegativeAnglesComeIntoAFullTurn) {
    struct Case {
        const char* degrees;
        float stored;
    };
    const Case cases[] = {
        {"-90", 270.0f}, {"-720", 0.0f},   {"-361", 359.0f}, {"400", 400.0f},
        {"360", 360.0f}, {"-1e30", -1.0f},  // only checked to end and to land in the turn
    };
    for (const Case& c : cases) {
        Reading reading = read(std::string("rotate z ") + c.degrees);
        ASSERT_TRUE(reading.result) << c.degrees;
        float stored = reading.scene->m_rotate[2];
        if (c.stored >= 0.0f) {
            EXPECT_EQ(stored, c.stored) << c.degrees;
        }
        EXPECT_GE(stored, 0.0f) << c.degrees;
        if (c.degrees[0] == '-') {
            EXPECT_LT(stored, 360.0f) << c.degrees;
        }
        // A wrapped -720 must be stored as +0, not -0: EXPECT_GE would accept -0.0f, but signbit
        // would not.
        EXPECT_FALSE(std::signbit(stored)) << c.degrees;
    }
}

TEST(SceneReaderTest, StateShadowAndDisableWords) {
    struct Case {
        const char* text;
        bool transparency;
        bool shadow;
        bool transform;
    };
    // A later "state transparency false" clears the flag. For shadow, a word other than true
    // leaves the flag as it was, so "shadow no" after "shadow true" keeps it set. Only "disable
    // transform" clears m_transformEnabled.
    const Case cases[] = {
        {"state transparency true", true, false, true},
        {"state transparency true state transparency false", false, false, true},
        {"shadow true shadow no", false, true, true},
        {"shadow maybe", false, false, true},
        {"disable lighting", false, false, true},
        {"disable transform", false, false, false},
    };
    for (const Case& c : cases) {
        Reading reading = read(c.text);
        ASSERT_TRUE(reading.result) << c.text << ": " << reading.messages;
        EXPECT_EQ(reading.scene->m_transparency, c.transparency) << c.text;
        EXPECT_EQ(reading.scene->m_shadow, c.shadow) << c.text;
        EXPECT_EQ(reading.scene->m_transformEnabled, c.transform) << c.text;
    }
    // "state" consumes exactly one word after it when that word is not "transparency".
    EXPECT_TRUE(read("state lighting object cube").result);
    EXPECT_EQ(read("state lighting object cube").scene->m_object, "cube");
}

// lightparams reads words until end. A one-digit word sets the light number, starting at 1, and
// each other word maps its name to the current number. Here from→1, from2→2 and to2→2, and the
// later "1 from" keeps from at 1. shadowparams reads an index and then a pair of words, again
// until end.
TEST(SceneReaderTest, LightAndShadowParameters) {
    Reading reading = read(
        "lightparams from 2 from2 to2 1 from end "
        "shadowparams 1 from to 9 a b end object o");
    ASSERT_TRUE(reading.result) << reading.messages;
    const Scene& scene = *reading.scene;
    EXPECT_EQ(scene.m_lightParameters.size(), 3u);
    EXPECT_EQ(scene.m_lightParameters.at("from"), 1);
    EXPECT_EQ(scene.m_lightParameters.at("from2"), 2);
    EXPECT_EQ(scene.m_lightParameters.at("to2"), 2);
    EXPECT_EQ(scene.m_shadowParameters[1].first, "from");
    EXPECT_EQ(scene.m_shadowParameters[1].second, "to");
    EXPECT_EQ(scene.m_shadowParameters[9].first, "a");
    // Slots that no shadowparams entry names stay as empty pairs.
    EXPECT_EQ(scene.m_shadowParameters[0].first, "");
    EXPECT_EQ(scene.m_object, "o");
}

// MINFILTER takes 0 (the value of NONE) as "no mip-mapping", so a scene may write it so too.
TEST(SceneReaderTest, TextureFilterWordsIncludeZero) {
    struct Case {
        const char* text;
        const char* filters[3];
    };
    // Filter words are kept exactly as written, case included. 0 may stand in any of the three
    // places, and NONE is accepted in the first.
    const Case cases[] = {
        {"texture a.tga 0 linear linear", {"0", "linear", "linear"}},
        {"texture a.tga 0 nearest nearest", {"0", "nearest", "nearest"}},
        {"texture a.tga NONE Linear NEAREST", {"NONE", "Linear", "NEAREST"}},
        {"texture a.tga linear 0 0", {"linear", "0", "0"}},
    };
    for (const Case& c : cases) {
        Reading reading = read(c.text);
        ASSERT_TRUE(reading.result) << c.text << ": " << reading.messages;
        ASSERT_EQ(reading.scene->m_textures.size(), 1u) << c.text;
        const TextureEntry& entry = reading.scene->m_textures[0];
        EXPECT_EQ(entry.name, "a.tga");
        EXPECT_EQ(entry.minFilter1, c.filters[0]) << c.text;
        EXPECT_EQ(entry.minFilter2, c.filters[1]) << c.text;
        EXPECT_EQ(entry.magFilter, c.filters[2]) << c.text;
    }
}

// One digit sets the light number; every other word is a parameter name, one letter included.
TEST(SceneReaderTest, LightParameterNamesOfOneLetter) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, int>> parameters;
    };
    // The list is compared in the map's iteration order, sorted by key: "L 2 N" gives L under
    // light 1 and N under light 2. "10" has two digits, so it is a name, not a light number.
    const Case cases[] = {
        {"lightparams L 2 N end", {{"L", 1}, {"N", 2}}},
        {"lightparams x from end", {{"from", 1}, {"x", 1}}},
        {"lightparams 3 _ 0 a end", {{"_", 3}, {"a", 0}}},
        {"lightparams 3 10 to end", {{"10", 3}, {"to", 3}}},
    };
    for (const Case& c : cases) {
        Reading reading = read(std::string(c.text) + " object o");
        ASSERT_TRUE(reading.result) << c.text << ": " << reading.messages;
        EXPECT_EQ(reading.scene->m_object, "o") << c.text;
        std::vector<std::pair<std::string, int>> parameters(
            reading.scene->m_lightParameters.begin(), reading.scene->m_lightParameters.end());
        EXPECT_EQ(parameters, c.parameters) << c.text;
    }
}

// A final word with no newline after it is still read. A second line beginning with an unknown
// word fails the read, even after a complete first line.
TEST(SceneReaderTest, TheLastWordNeedsNoLineEnd) {
    EXPECT_EQ(read("object cube").scene->m_object, "cube");
    EXPECT_FALSE(read("object cube\nbogus").result);
}

// In language 1 the imager word makes no record, so glass.glsl is the only shader and gets the
// material glass.
TEST(SceneReaderTest, ImagersAreShadersOnlyForRenderMan) {
    Reading glsl = read("imager material glass shader glass.glsl", 1);
    ASSERT_TRUE(glsl.result);
    ASSERT_EQ(glsl.scene->m_nNumShaders, 1);
    EXPECT_EQ(glsl.scene->m_shaders[0].material, "glass");

    // In RenderMan, each imager adds a null.sl record whose material is "imager" plus a count from
    // 0. The second imager adds record 2 as imager1, and blur.sl, read after it, shares imager1.
    Reading rman = read("material glass shader glass.sl imager imager shader blur.sl");
    ASSERT_TRUE(rman.result);
    ASSERT_EQ(rman.scene->m_nNumShaders, 4);
    EXPECT_EQ(rman.scene->m_shaders[1].file, "null.sl");
    EXPECT_EQ(rman.scene->m_shaders[1].material, "imager0");
    EXPECT_EQ(rman.scene->m_shaders[2].material, "imager1");
    EXPECT_EQ(rman.scene->m_shaders[3].material, "imager1");
    EXPECT_EQ(join(rman.scene->MaterialNames()), "glass imager0 imager1 ");
}

// With only lights there is no atmosphere and no material, so MaterialNames is empty.
TEST(SceneReaderTest, LightsOnlyAndCommonNamesByLanguage) {
    Reading lights = read("light a.sl light b.sl");
    ASSERT_TRUE(lights.result);
    EXPECT_EQ(lights.scene->FirstNamedRecord(), 2);
    EXPECT_FALSE(lights.scene->AtmosphereFirst());
    EXPECT_TRUE(lights.scene->MaterialNames().empty());

    // "common" before any material belongs to the light l.sl. The ids are set by hand because the
    // reader leaves them unset.
    Reading rman = read("light l.sl common from common to material m shader m.sl common Kd");
    ASSERT_TRUE(rman.result);
    Scene& scene = *rman.scene;
    scene.m_shaders[0].shaderId = 3;
    scene.m_shaders[0].instanceId = 0;
    scene.m_shaders[1].shaderId = 4;
    scene.m_shaders[1].instanceId = 1;
    // In the reading language, each common name gets "_shaderId_instanceId" after it: from on
    // shader 3, instance 0, becomes from_3_0. Language 2 keeps the bare names.
    EXPECT_EQ(join(scene.CommonNames()), "from_3_0 to_3_0 Kd_4_1 ");
    scene.m_nLanguage = 2;
    EXPECT_EQ(join(scene.CommonNames()), "from to Kd ");
}

// Each case must fail with exactly one message line. Ten shaders are accepted and the eleventh,
// k.sl, is refused. Forty formals fit in one shader and the forty-first, extra, is refused.
TEST(SceneReaderTest, MalformedScenesStopWithAMessage) {
    std::string tooManyShaders;
    for (int index = 0; index < 10; ++index)
        tooManyShaders += "shader s" + std::to_string(index) + ".sl ";
    tooManyShaders += "shader k.sl";
    std::string tooManyFormals = "shader big.sl ";
    for (int index = 0; index < 40; ++index)
        tooManyFormals += "float f" + std::to_string(index) + " 1 ";
    tooManyFormals += "float extra 2";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"object o bogus shader a.sl", "Unknown word bogus\n"},
        {"Object o", "Unknown word Object\n"},
        {"shader a.sl float Kd 0.5 animate spin 1", "Unknown Animate type: spin\n"},
        {"shader a.sl float Kd 0.5 animate circle 0 0 0 1 1 1 1 10",
         "Circle not supported with float\n"},
        {"shader a.sl string s x animate linear 0 1 10", "Unknown word linear\n"},
        {"shader a.sl string s x animate circle 0 0 0 1 1 1 1 10", "Unknown word circle\n"},
        {"object", "Unexpected end of file after object\n"},
        {"texture a.tga linear", "Unexpected end of file after texture\n"},
        // Filter words go into the material's scripts as they stand: a quote or a parenthesis
        // would end the command there and leave a script that does not parse.
        {"texture brick.tga linear\"); linear linear",
         "Bad texture filter linear\"); after texture brick.tga\n"},
        {"texture a.tga linear linear bilinear",
         "Bad texture filter bilinear after texture a.tga\n"},
        {"texture a.tga none linear(x) linear",
         "Bad texture filter linear(x) after texture a.tga\n"},
        {"texture a.tga 1 linear linear", "Bad texture filter 1 after texture a.tga\n"},
        {"rotate y abc", "Bad number abc after rotate\n"},
        {"rotate y 1e999", "Bad number 1e999 after rotate\n"},
        {"rotate y nan", "Bad number nan after rotate\n"},
        {"lightnum 2.5", "Bad number 2.5 after lightnum\n"},
        {"shader a.sl vector v 1 2", "Unexpected end of file after vector\n"},
        {"shader a.sl float Kd 0.5 animate linear 0 1", "Unexpected end of file after linear\n"},
        {"float Kd 0.5", "No shader for float Kd\n"},
        {"common Kd", "No shader for common Kd\n"},
        {"all", "No shader for all\n"},
        {"shader a.sl range 0 1", "No formal for range\n"},
        {"shader a.sl animate linear 0 1 10", "No formal for animate\n"},
        {tooManyShaders, "Too many shaders (at most 10): k.sl\n"},
        {tooManyFormals, "Too many formals in big.sl (at most 40): extra\n"},
        {"shadowparams 10 a b end", "Shadow parameter index out of range: 10\n"},
        {"shadowparams -1 a b end", "Shadow parameter index out of range: -1\n"},
        {"shadowparams one a b end", "Bad number one after shadowparams\n"},
        {"shadowparams 1 a", "Unexpected end of file after shadowparams\n"},
        {"lightparams from to", "Unexpected end of file after lightparams\n"},
        {"matrix m FOO NONE", "Unknown word FOO\n"},
        {"matrix m MODEL inverse", "Unknown word inverse\n"},
    };
    for (const Case& c : cases) {
        Reading reading = read(c.text);
        EXPECT_FALSE(reading.result) << c.text;
        EXPECT_EQ(reading.messages, c.message) << c.text;
    }
}

// The read stops at the bad animate type: the Kd formal read before it stays, and b.sl after it is
// never read.
TEST(SceneReaderTest, WhatWasReadBeforeAnErrorStays) {
    Reading reading = read("object cube shader a.sl float Kd 0.5 animate spin shader b.sl");
    EXPECT_FALSE(reading.result);
    EXPECT_EQ(reading.scene->m_object, "cube");
    EXPECT_EQ(reading.scene->m_nNumShaders, 1);
    EXPECT_EQ(reading.scene->m_shaders[0].nNumFormals, 1);
}

// The Scene returns to its defaults: translate z -3, scale 1, time limit 1000000, shaderId -1 and
// no shaders, textures or matrices. Inside a formal, the name, the vector value and the animated
// flag are cleared, while the range and the animation's fields keep what was read.
TEST(SceneReaderTest, ResetEmptiesTheSceneButKeepsAnimationValues) {
    Reading reading = read(kScene);
    Scene& scene = *reading.scene;
    scene.m_shaders[2].shaderId = 5;
    ResetScene(scene);
    EXPECT_EQ(scene.m_object, "");
    EXPECT_EQ(scene.m_background, "");
    EXPECT_EQ(scene.m_rotate[1], 0.0f);
    EXPECT_EQ(scene.m_translate[2], -3.0f);
    EXPECT_EQ(scene.m_scale[1], 1.0f);
    EXPECT_TRUE(scene.m_transformEnabled);
    EXPECT_FALSE(scene.m_transparency);
    EXPECT_EQ(scene.m_nNumShaders, 0);
    EXPECT_EQ(scene.m_timeLimit, 1000000);
    EXPECT_TRUE(scene.m_textures.empty());
    EXPECT_EQ(scene.m_trackMatrices.Count(), 0);
    const ShaderRecord& record = scene.m_shaders[2];
    EXPECT_EQ(record.file, "");
    EXPECT_EQ(record.nNumFormals, 0);
    EXPECT_EQ(record.shaderId, -1);
    EXPECT_TRUE(record.commonNames.empty());
    // Formal 2 of record 2 is from. Its rangeLow 1, animation kind and radius 2 remain after the
    // reset.
    const FormalRecord& formal = record.formals[2];
    EXPECT_EQ(formal.name, "");
    EXPECT_FALSE(formal.animated);
    EXPECT_EQ(formal.rangeLow, 1.0f);
    EXPECT_EQ(formal.vectorValue[2], 0.0f);
    EXPECT_EQ(formal.animation.kind, ANIMATE_CIRCLE);
    EXPECT_EQ(formal.animation.circleRadius, 2.0f);
}

// Reads a named file from the temporary folder. Its folder, with a trailing slash, is the base for
// include names, and its full path marks it as being read.
class SceneIncludeTest : public ::testing::Test {
protected:
    Reading readFile(const std::string& name) {
        return read(folder.read(name), LANG_RMAN, folder.path() + "/", folder.path() + "/" + name);
    }
    TempFolder folder;
};

// A file included by another starts without the includer's material: spot.sl gets "". The included
// file's own "material inner" does not come back out: a.sl, read after the include, is under
// outer.
TEST_F(SceneIncludeTest, IncludedFilesReadIntoTheSameSceneWithValuesOfTheirOwn) {
    folder.write("lights.scn", "light spot.sl const float intensity 3 material inner");
    folder.write("main.scn", "material outer const include lights.scn shader a.sl float Kd 1");
    Reading reading = readFile("main.scn");
    ASSERT_TRUE(reading.result) << reading.messages;
    const Scene& scene = *reading.scene;
    ASSERT_EQ(scene.m_nNumShaders, 2);
    EXPECT_EQ(scene.m_shaders[0].material, "");
    EXPECT_TRUE(scene.m_shaders[0].formals[0].isConst);
    EXPECT_EQ(scene.m_shaders[1].material, "outer");
    // The const flag of the including file was set before the include and is still pending.
    EXPECT_TRUE(scene.m_shaders[1].formals[0].isConst);
}

// A missing include file is passed over with no message. An error inside an included file ends
// only that file: object stays "half", the word after bogus is never read, and the including file
// goes on to read its background. The overall result stays true.
TEST_F(SceneIncludeTest, MissingFilesAndErrorsInsideEndOnlyTheIncludedReading) {
    folder.write("broken.scn", "object half bogus object never");
    folder.write("main.scn", "include nosuch.scn include broken.scn background sky.tga");
    Reading reading = readFile("main.scn");
    EXPECT_TRUE(reading.result);
    EXPECT_EQ(reading.messages, "Unknown word bogus\n");
    EXPECT_EQ(reading.scene->m_object, "half");
    EXPECT_EQ(reading.scene->m_background, "sky.tga");
}

// The scene read first is on the chain of files being read: neither it nor a file it includes
// reads it again, so no record is read twice.
TEST_F(SceneIncludeTest, AnIncludeCycleReadsEveryFileOnce) {
    // a.scn reads b.scn, whose include of a.scn is skipped, so there are two lights. In self.scn,
    // "./SELF.scn" is recognised as the file being read, despite the ./ and the different case.
    folder.write("a.scn", "light a.sl include b.scn");
    folder.write("b.scn", "light b.sl include a.scn");
    folder.write("self.scn", "light s.sl include ./SELF.scn");
    const struct {
        const char* file;
        int shaders;
        const char* skipped;
    } cases[] = {{"a.scn", 2, "/a.scn"}, {"self.scn", 1, "/./SELF.scn"}};
    for (const auto& c : cases) {
        Reading reading = readFile(c.file);
        EXPECT_TRUE(reading.result) << c.file;
        EXPECT_EQ(reading.scene->m_nNumShaders, c.shaders) << c.file;
        EXPECT_EQ(reading.messages, "Include of a file that is already being read skipped: " +
                                        folder.path() + c.skipped + "\n")
            << c.file;
    }
}

// Reading that would never end: one file under several spellings, and a chain in which every
// file includes the next one twice (the work doubles at each level, the depth stays small).
TEST_F(SceneIncludeTest, SpellingsOfOneFileAndFanOutsEnd) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* wanted;  // in the messages
        int maxShaders;
    };
    // Files d0 to d29 each include the next file twice, and d30 holds one light. Read in full,
    // that would be 2^30 reads of d30. The total cap of 1024 includes stops it, so at most 1024
    // lights are read.
    std::vector<std::pair<std::string, std::string>> doubling;
    for (int index = 0; index < 30; ++index) {
        const std::string next = "d" + std::to_string(index + 1) + ".scn";
        doubling.push_back(
            {"d" + std::to_string(index) + ".scn", "include " + next + " include " + next});
    }
    doubling.push_back({"d30.scn", "light l.sl"});
    const Case cases[] = {
        {"spellings",
         {{"scene.scn",
           "light l.sl include scene.scn include ./scene.scn include ././scene.scn "
           "include sub/../scene.scn include SCENE.scn"}},
         // Every spelling names the file being read: none reads it again.
         "Include of a file that is already being read skipped: ",
         1},
        {"doubling", doubling, "Too many include files (at most 1024), skipped: ", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& file : c.files) folder.write(file.first, file.second);
        Reading reading = readFile(c.files.front().first);
        EXPECT_TRUE(reading.result);
        EXPECT_NE(reading.messages.find(c.wanted), std::string::npos)
            << reading.messages.substr(0, 300);
        EXPECT_LE(reading.scene->m_nNumShaders, c.maxShaders);
    }
}

// Names whose part before the dot is a device name, such as COM1 and lpt1.scn, are skipped with a
// message, in either case. The light that follows them is still read.
TEST_F(SceneIncludeTest, ADeviceNameIsNotOpened) {
    folder.write("main.scn", "include COM1 include lpt1.scn light l.sl");
    Reading reading = readFile("main.scn");
    EXPECT_TRUE(reading.result);
    EXPECT_EQ(reading.messages, "Include of a device skipped: " + folder.path() + "/COM1\n" +
                                    "Include of a device skipped: " + folder.path() +
                                    "/lpt1.scn\n");
    EXPECT_EQ(reading.scene->m_nNumShaders, 1);
}

// s0.scn to s39.scn each include the next file. The chain is cut when s33.scn would be opened, so
// s0 and 32 nested files are read.
TEST_F(SceneIncludeTest, ADeepChainOfIncludesIsCutOff) {
    for (int index = 0; index < 40; ++index)
        folder.write("s" + std::to_string(index) + ".scn",
                     "include s" + std::to_string(index + 1) + ".scn");
    Reading reading = readFile("s0.scn");
    EXPECT_TRUE(reading.result);
    EXPECT_EQ(reading.messages,
              "Includes nested too deeply, skipped: " + folder.path() + "/s33.scn\n");
}

}  // namespace
