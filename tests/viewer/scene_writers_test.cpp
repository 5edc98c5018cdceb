/*
 * Tests the writers that produce the runner's script files for a scene. Each ...Text function
 * returns one script as a string, and the matching Write... function writes that string under a
 * fixed file name in the given folder, reporting on a stream any name it refuses or any file it
 * cannot open. Material names and shadow parameter words go into literals, variables and file
 * names, so CheckMaterialName and the lights writer refuse characters or lengths that would break
 * any of these. Every exact text passes through parsed, which checks it with the same script
 * parser the runner uses.
 */
#include "viewer/mlSceneWriters.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/viewer/script_check.h"

namespace {

// Target and language indexes as the writers take them. The last test shows that target 0 gets the
// fp/vp program extensions and target 1 gets psh/vsh.
const int TARGET_GL = 0;
const int TARGET_DX = 1;
const int GLSL = 1;

// Every generated text must parse as the runner reads it.
std::string parsed(const std::string& text) {
    // A parse error is reported without stopping the test, and the text is passed through, so a
    // call can wrap the expected value directly.
    EXPECT_EQ(ScriptParseErrors(text), "") << text;
    return text;
}

TEST(SceneWriters, OnePassOnOpenGLNamesTheFragmentAndVertexPrograms) {
    // One pass: the init function sets ml_nPasses and the bind names for pass 0, and then declares
    // each program, loaded from a file of the same name. The name is material, "_program_", pass
    // number and extension.
    EXPECT_EQ(parsed(MultiPassMaterialText(1, "m", TARGET_GL)),
              "Function(\"ml_InitMultiPass_m\")\n"
              "{\n"
              "\tml_nPasses = 1;\n"
              "\tml_strBindnameVP[0] = \"m_program_0.vp\";\n"
              "\tml_strBindnameFP[0] = \"m_program_0.fp\";\n"
              "}\n"
              "PixelProgram(\"m_program_0.fp\")\n"
              "{\n"
              "\tPixelProgramFromFile(\"m_program_0.fp\");\n"
              "}\n"
              "\n"
              "VertexProgram(\"m_program_0.vp\")\n"
              "{\n"
              "\tVertexProgramFromFile(\"m_program_0.vp\");\n"
              "}\n"
              "\n");
    // With the flag false, each pass material m_<pass> also calls
    // ml_VertexTrackMatrix_<pass>_<name>, besides the texture and slider functions for that pass.
    EXPECT_EQ(parsed(PassMaterialsText(1, "m", false)),
              "Material(\"m_0\")\n"
              "{\n"
              "\tVertexMode(PROGRAM);\n"
              "\tPixelMode(PROGRAM);\n"
              "\tBindVertexProgram(\"m_program_0.vp\");\n"
              "\tBindPixelProgram(\"m_program_0.fp\");\n"
              "\tCall(\"ml_SetupTextures_0_m\");\n"
              "\tCall(\"ml_SlidersSet_0_m\");\n"
              "\tCall(\"ml_VertexTrackMatrix_0_m\");\n"
              "\tCall(\"ml_SlidersSetVertex_0_m\");\n"
              "}\n"
              "\n");
}

// Two passes with the Direct3D target give m_program_1.vsh and .psh. With the flag true, no pass
// material calls VertexTrackMatrix.
TEST(SceneWriters, Direct3DPassesUseShaderFilesAndTrackNoMatricesOfTheirOwn) {
    std::string multiPass = parsed(MultiPassMaterialText(2, "m", TARGET_DX));
    EXPECT_NE(multiPass.find("\tml_strBindnameVP[1] = \"m_program_1.vsh\";\n"), std::string::npos);
    EXPECT_NE(multiPass.find("PixelProgram(\"m_program_1.psh\")\n"), std::string::npos);
    std::string materials = parsed(PassMaterialsText(2, "m", true));
    EXPECT_NE(materials.find("Material(\"m_1\")\n"), std::string::npos);
    EXPECT_NE(materials.find("\tBindPixelProgram(\"m_program_1.psh\");\n"), std::string::npos);
    EXPECT_EQ(materials.find("VertexTrackMatrix"), std::string::npos) << materials;
}

// An empty background adds only the object's include. The name "ramp" adds the ramp plane, and the
// true flag adds the imager plane after it.
TEST(SceneWriters, ObjectAndBackgroundIncludes) {
    EXPECT_EQ(parsed(ObjectScriptText("teapot", "", false)),
              "include \"../objects/teapot.vnto\"\n");
    EXPECT_EQ(parsed(ObjectScriptText("teapot", "ramp", true)),
              "include \"../objects/teapot.vnto\"\n"
              "include \"../objects/backgroundplaneramp.vnto\"\n"
              "include \"../objects/imagerplane.vnto\"\n");
    // Any other background name is loaded as a texture from ../textures, with linear filters and
    // mipmaps, and is drawn on the plain background plane.
    EXPECT_EQ(parsed(ObjectScriptText("teapot", "picture.tga", false)),
              "include \"../objects/teapot.vnto\"\n"
              "include \"../objects/backgroundplane.vnto\"\n"
              "Texture (\"picture.tga\")\n"
              "{\n"
              "\tformat(RGBA8888);\n"
              "\tTexFile(\"../textures/picture.tga\");\n"
              "\tminfilter(linear, linear);\n"
              "\tmagfilter(linear); \n"
              "\tTexUpload(TEXTURE_2D, 0, MIPMAPS); \n"
              "}\n");
}

// In language 0, light n gets from and to variables named s_common_<word>_<n>_0_<axis>.
// UpdateCurrentLightParams copies light n's values when ml_nLightPass is n - 1, so pass 0 uses
// light 1.
TEST(SceneWriters, TwoRenderManLightsOnOpenGL) {
    ShadowParameters none;
    EXPECT_EQ(parsed(LightsScriptText(2, 0, TARGET_GL, none)),
              "float s_common_from_1_0_X; \n"
              "float s_common_from_1_0_Y; \n"
              "float s_common_from_1_0_Z; \n"
              "float s_common_to_1_0_X; \n"
              "float s_common_to_1_0_Y; \n"
              "float s_common_to_1_0_Z; \n"
              "float s_common_from_2_0_X; \n"
              "float s_common_from_2_0_Y; \n"
              "float s_common_from_2_0_Z; \n"
              "float s_common_to_2_0_X; \n"
              "float s_common_to_2_0_Y; \n"
              "float s_common_to_2_0_Z; \n"
              "\n"
              "Function(\"ml_InitMaxLightsVar\")\n"
              "{\n"
              "\tml_nMaxLights = 2;\n"
              "}\n"
              "\n"
              "Function(\"UpdateCurrentLightParams\")\n"
              "{\n"
              "\tif (ml_nLightPass == 0) \n"
              "\t{\n"
              "\t\tml_fLight_from_X = s_common_from_1_0_X; \n"
              "\t\tml_fLight_from_Y = s_common_from_1_0_Y; \n"
              "\t\tml_fLight_from_Z = s_common_from_1_0_Z; \n"
              "\t\tml_fLight_to_X = s_common_to_1_0_X; \n"
              "\t\tml_fLight_to_Y = s_common_to_1_0_Y; \n"
              "\t\tml_fLight_to_Z = s_common_to_1_0_Z; \n"
              "\t}\n"
              "\tif (ml_nLightPass == 1) \n"
              "\t{\n"
              "\t\tml_fLight_from_X = s_common_from_2_0_X; \n"
              "\t\tml_fLight_from_Y = s_common_from_2_0_Y; \n"
              "\t\tml_fLight_from_Z = s_common_from_2_0_Z; \n"
              "\t\tml_fLight_to_X = s_common_to_2_0_X; \n"
              "\t\tml_fLight_to_Y = s_common_to_2_0_Y; \n"
              "\t\tml_fLight_to_Z = s_common_to_2_0_Z; \n"
              "\t}\n"
              "}\n");
}

// In language GLSL, light n takes shadow pair n for its variable names, so light 1 uses lightFrom
// and lightTo. On Direct3D the from Z value is written with "-1" after it, while to Z is not.
TEST(SceneWriters, NamedLightsTakeTheShadowParameterPairAfterTheirIndex) {
    ShadowParameters pairs;
    pairs[1] = {"lightFrom", "lightTo"};
    std::string text = parsed(LightsScriptText(1, GLSL, TARGET_DX, pairs));
    EXPECT_NE(text.find("float s_common_lightFrom_X; \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tml_fLight_from_Z = s_common_lightFrom_Z-1; \n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\tml_fLight_to_Z = s_common_lightTo_Z; \n"), std::string::npos) << text;
}

// All ten pairs are filled. Language 0 takes 12 lights down to 10. Named lights stop at 9 because
// light n uses pair n and pair 0 is never used, so s_common_f9_X is the last variable. A negative
// count gives 0.
TEST(SceneWriters, LightCountsAreHeldToTheStemsThereAre) {
    ShadowParameters pairs;
    for (int i = 0; i < MAX_SHADOW_PARAMETERS; ++i)
        pairs[i] = {"f" + std::to_string(i), "t" + std::to_string(i)};
    EXPECT_NE(parsed(LightsScriptText(12, 0, TARGET_GL, pairs)).find("ml_nMaxLights = 10;"),
              std::string::npos);
    std::string named = parsed(LightsScriptText(12, GLSL, TARGET_GL, pairs));
    EXPECT_NE(named.find("ml_nMaxLights = 9;"), std::string::npos);
    EXPECT_NE(named.find("s_common_f9_X"), std::string::npos);
    EXPECT_NE(parsed(LightsScriptText(-3, GLSL, TARGET_GL, pairs)).find("ml_nMaxLights = 0;"),
              std::string::npos);
}

// A quote cannot go into a variable name, so the script is refused and Lights.vnti is never
// created.
TEST(SceneWriters, AShadowParameterThatCannotBeAVariableIsRefused) {
    ShadowParameters pairs;
    pairs[1] = {"from\"x", "to"};
    TempFolder folder;
    std::ostringstream messages;
    EXPECT_FALSE(WriteLightsScript(folder.path() + "/", 1, GLSL, TARGET_GL, pairs, messages));
    EXPECT_EQ(messages.str(),
              "Shadow parameter from\"x cannot be used in a script: it holds the character "
              "'\"'\n");
    EXPECT_FALSE(folder.exists("Lights.vnti"));
}

// Material names go into string literals, into variables after a prefix ("s_2tone_Kd") and
// into file names ("2tone_Sliders.vnti"): a leading digit breaks none of them, and a refusal
// names the character that would break a variable or a file name.
TEST(SceneWriters, AMaterialNameIsRefusedOnlyForACharacterThatBreaksAFileOrAScript) {
    // Letters, digits and underscores pass, whether a digit comes first or not, up to 236
    // characters.
    for (const std::string& name : {std::string("2tone"), std::string("007"), std::string("_x"),
                                    std::string("Wood_2"), std::string(236, 'a')}) {
        std::ostringstream messages;
        EXPECT_TRUE(CheckMaterialName(name, messages)) << name;
        EXPECT_EQ(messages.str(), "") << name;
    }
    struct Case {
        std::string name;
        const char* reason;
    };
    // A printable character is named in quotes. A space, a control character or a byte above 0x7F
    // is named by its hex value, as 0x20, 0x09 and 0xC3 show. "_SetupTextures.vnti" is 19
    // characters, so 236 + 19 = 255 fits, while 237 + 19 = 256 does not.
    const Case cases[] = {
        {"a\"b", "it holds the character '\"'"},
        {"a\\b", "it holds the character '\\'"},
        {"a/b", "it holds the character '/'"},
        {"C:b", "it holds the character ':'"},
        {"a*", "it holds the character '*'"},
        {"a?", "it holds the character '?'"},
        {"a<b", "it holds the character '<'"},
        {"a>b", "it holds the character '>'"},
        {"a|b", "it holds the character '|'"},
        {"a.b", "it holds the character '.'"},
        {"a b", "it holds the character 0x20"},
        {"a\tb", "it holds the character 0x09"},
        {"a\x01", "it holds the character 0x01"},
        {"caf\xC3\xA9", "it holds the character 0xC3"},
        {"a-b", "it holds the character '-'"},
        {"a+b", "it holds the character '+'"},
        {"a(b)", "it holds the character '('"},
        {"a;b", "it holds the character ';'"},
        {"a,b", "it holds the character ','"},
        {"2tone$", "it holds the character '$'"},
        {"", "it is empty"},
        // With "_SetupTextures.vnti" after it, the file name would pass 255 characters.
        {std::string(237, 'a'), "it is longer than 236 characters"},
    };
    for (const Case& c : cases) {
        std::ostringstream messages;
        EXPECT_FALSE(CheckMaterialName(c.name, messages)) << c.name;
        EXPECT_EQ(messages.str(),
                  "Material name " + c.name + " cannot be used in a script: " + c.reason + "\n");
    }
}

TEST(SceneWriters, AShadowParameterMayStartWithADigit) {
    ShadowParameters pairs;
    pairs[1] = {"from", "to"};
    pairs[2] = {"2from", "2to"};
    std::ostringstream messages;
    const std::string text = parsed(LightsScriptText(2, GLSL, TARGET_GL, pairs, messages));
    EXPECT_EQ(messages.str(), "");
    EXPECT_NE(text.find("float s_common_2from_X; \n"), std::string::npos) << text;
    EXPECT_NE(text.find("ml_fLight_to_Z = s_common_2to_Z; \n"), std::string::npos) << text;
    // The variable "s_common_" + word + "_X" must still fit an identifier.
    pairs[2].second = std::string(245, 't');
    // "s_common_" is 9 characters and "_X" is 2, so a 244-character word gives 9 + 244 + 2 = 255.
    // At 245 the whole text is refused and comes back as "".
    EXPECT_EQ(LightsScriptText(2, GLSL, TARGET_GL, pairs, messages), "");
    EXPECT_EQ(messages.str(),
              "Shadow parameter " + pairs[2].second +
                  " cannot be used in a script: it is longer than 244 characters\n");
}

// RenderMan's colour comes multiplied by its opacity, a GLSL or HLSL one does not: with
// transparency those languages' blend multiplies by the alpha itself.
TEST(SceneWriters, TransparencyBlendsGlslAndHlslColoursByTheirAlpha) {
    // Languages 1 and 2 blend with SRC_ALPHA, and language 0 blends with ONE, as the comment above
    // gives the reason.
    for (int language : {1, 2}) {
        const std::string state = StateScriptText(true, "", true, language);
        EXPECT_NE(state.find("\tBlend(SRC_ALPHA, INV_SRC_ALPHA); \n"), std::string::npos) << state;
        EXPECT_EQ(state.find("Blend(ONE, INV_SRC_ALPHA)"), std::string::npos) << state;
    }
    EXPECT_NE(StateScriptText(true, "", true, 0).find("\tBlend(ONE, INV_SRC_ALPHA); \n"),
              std::string::npos);
}

// The four arguments are transparency, background, the transform flag and the language. Without
// transparency, PreRender only sets depth testing. An empty background leaves DrawBackground
// empty, and the transform flag becomes ml_nEnableTransformObject.
TEST(SceneWriters, StateWithAndWithoutTransparencyAndBackground) {
    EXPECT_EQ(parsed(StateScriptText(false, "", true, 0)),
              "Function(\"PreRender\")\n"
              "{\n"
              "\tZMode(LEQUAL, TRUE);\n"
              "}\n"
              "Function(\"DrawBackground\")\n"
              "{\n"
              "}\n"
              "Function(\"ml_InitEnableTransformObject\")\n"
              "{\n"
              "\t ml_nEnableTransformObject = 1;\n"
              "}\n");
    // With transparency, only the last pass (ml_nPass == ml_nPasses-1) turns depth testing off and
    // blends; earlier passes keep LEQUAL. The ramp is drawn flat with fixed modes and no blending
    // before the object.
    EXPECT_EQ(parsed(StateScriptText(true, "ramp", false, 0)),
              "Function(\"PreRender\")\n"
              "{\n"
              "\tif (ml_nPass == ml_nPasses-1) \n"
              "\t{ \n"
              "\tZMode(NONE, FALSE); \n"
              "\tBlend(ONE, INV_SRC_ALPHA); \n"
              "\t}\n"
              "\tif (ml_nPass != ml_nPasses-1) \n"
              "\t{ \n"
              "\tZMode(LEQUAL, TRUE); \n"
              "\t} \n"
              "}\n"
              "Function(\"DrawBackground\")\n"
              "{\n"
              "Ortho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0); \n"
              "ZMode(NONE, FALSE); \n"
              "Blend(ONE, ZERO); \n"
              "VertexMode(FIXED);\n"
              "PixelMode(FIXED); \n"
              "Shading(SMOOTH);\n"
              "Identity(); \n"
              "renderobject(\"backgroundplaneramp\"); \n"
              "}\n"
              "Function(\"ml_InitEnableTransformObject\")\n"
              "{\n"
              "\t ml_nEnableTransformObject = 0;\n"
              "}\n");
    // A picture background binds its texture to unit 0 in DECAL mode for the plane and unbinds it
    // afterwards.
    std::string picture = parsed(StateScriptText(false, "picture.tga", false, 0));
    EXPECT_NE(picture.find("PixelMode(FIXED); \n"
                           "BindTexture(0, \"picture.tga\");\n"
                           "TexEnv(0, DECAL);\n"
                           "Identity(); \n"
                           "renderobject(\"backgroundplane\"); \n"
                           "UnbindTexture(0); \n"
                           "}\n"),
              std::string::npos)
        << picture;
}

TEST(SceneWriters, SmallFunctions) {
    EXPECT_EQ(parsed(MaxBuffersText(2)),
              "Function(\"ml_InitMaxBuffersVar\")\n{\n\tml_nMaxIntBuffers = 2;\n}\n");
    EXPECT_EQ(parsed(TimeText(30)), "Function(\"SetMaxTime\")\n{\n\tml_nMaxTime = 30;\n}\n");
    EXPECT_EQ(parsed(ImagerText(1)),
              "Function(\"ml_InitMaxImagerVar\")\n{\n\tml_nMaxImager = 1;\n}\n");
    // An empty image name leaves OutputImage empty. A name makes it draw to the back buffer and
    // dump that buffer to the named file.
    EXPECT_EQ(parsed(OutputImageText("")), "Function(\"OutputImage\")\n{\n}\n");
    EXPECT_EQ(
        parsed(OutputImageText("out.tga")),
        "Function(\"OutputImage\")\n{\nDrawBuffer(\"\", BACK);\nDumpImage(\"out.tga\");\n}\n");
}

// Index 0 is a 512 by 512 window and the only mode with sliders. Indexes 1 to 3 are full-screen
// sizes. Any other index, 4 or -1 included, falls back to a 512 by 512 full screen.
TEST(SceneWriters, DisplayModes) {
    struct Case {
        int index;
        const char* call;
        int sliders;
    };
    const Case cases[] = {
        {0, "Window(512, 512)", 1},      {1, "FullScreen(1024, 768)", 0},
        {2, "FullScreen(1152, 864)", 0}, {3, "FullScreen(1280, 1024)", 0},
        {4, "FullScreen(512, 512)", 0},  {-1, "FullScreen(512, 512)", 0},
    };
    for (const Case& c : cases) {
        std::string text = parsed(DisplayText(c.index));
        EXPECT_NE(text.find(std::string("\t") + c.call +
                            ";\n\tml_nDisplaySliders = " + std::to_string(c.sliders) + ";\n"),
                  std::string::npos)
            << text;
    }
    // The full text also declares ml_nDisplaySliders and sets ml_fWidth and ml_fHeight to the
    // chosen size.
    EXPECT_EQ(DisplayText(1),
              "int ml_nDisplaySliders;\n"
              "Function(\"ChooseDisplay\")\n"
              "{\n"
              "\tFullScreen(1024, 768);\n"
              "\tml_nDisplaySliders = 0;\n"
              "\tml_fWidth = 1024;\n"
              "\tml_fHeight = 768;\n"
              "}\n");
}

// Without the flag the function is empty. With it, the matrices are tracked only when the backend
// is not GL, each at a register four above the last: MATRIX0 at 12, so MATRIX7 at 12 + 7 × 4 = 40.
TEST(SceneWriters, TrackMatricesOnDirect3DOnly) {
    EXPECT_EQ(parsed(TrackMatricesText(false)), "Function(\"ml_TrackMatrices\")\n{\n}\n");
    std::string text = parsed(TrackMatricesText(true));
    EXPECT_NE(text.find("\tif(vntBACKEND!=GL)\n"
                        "\t{\n"
                        "\t\tVertexTrackMatrix(0, MODELVIEW_PROJECTION, NONE);\n"
                        "\t\tVertexTrackMatrix(4, MODELVIEW_PROJECTION, INVERSE_TRANSPOSE);\n"
                        "\t\tVertexTrackMatrix(8, MODELVIEW, NONE);\n"
                        "\t\tVertexTrackMatrix(12, MATRIX0, NONE);\n"),
              std::string::npos)
        << text;
    // The normal matrix, for the normals of the vertex programs, after the generic matrices.
    EXPECT_NE(text.find("\t\tVertexTrackMatrix(40, MATRIX7, NONE);\n"
                        "\t\tVertexTrackMatrix(64, MODELVIEW, INVERSE_TRANSPOSE);\n\t}\n}\n"),
              std::string::npos)
        << text;
}

TEST(SceneWriters, MaterialListsWithShadowOnDirect3D) {
    const std::vector<std::string> names = {"wood", "glass"};
    EXPECT_EQ(parsed(MultiPassListText(names, true, TARGET_DX)),
              "include \"wood_MultiPass.vnti\"\n"
              "include \"glass_MultiPass.vnti\"\n"
              "include \"ml_light_Pass_DX9.vnti\"\n");
    EXPECT_EQ(MultiPassListText({"wood"}, true, TARGET_GL),
              "include \"wood_MultiPass.vnti\"\ninclude \"ml_light_Pass.vnti\"\n");
    EXPECT_EQ(MultiPassListText({"wood"}, false, TARGET_GL), "include \"wood_MultiPass.vnti\"\n");
    EXPECT_EQ(parsed(SlidersListText(names)),
              "include \"wood_Sliders.vnti\"\ninclude \"glass_Sliders.vnti\"\n");
    EXPECT_EQ(parsed(SetupTexturesListText(names)),
              "include \"wood_SetupTextures.vnti\"\ninclude \"glass_SetupTextures.vnti\"\n");
    // With shadow, the material uses ml_light during a light pass (ml_nLightPass >= 0) and "wood_"
    // plus the pass number when ml_nLightPass is -1.
    EXPECT_EQ(parsed(MaterialsListText({"wood"}, true)),
              "include \"wood_Material.vnti\"\n"
              "include \"ml_light_Mat.vnti\"\n"
              "\n"
              "Material(\"wood\")\n"
              "{\n"
              "\tif (ml_nLightPass >= 0) {\n"
              "\t\tUseMaterial(\"ml_light\"); \n"
              "\t}\n"
              "\tif (ml_nLightPass == -1) { \n"
              "\t\tUseMaterial(\"wood_\"+ ml_nPass);\n"
              "\t}\n"
              "}\n"
              "\n");
    // Without shadow, there is no light material and no condition: each pass always uses
    // wood_<pass>.
    EXPECT_EQ(parsed(MaterialsListText({"wood"}, false)),
              "include \"wood_Material.vnti\"\n"
              "\n"
              "Material(\"wood\")\n"
              "{\n"
              "\tUseMaterial(\"wood_\"+ ml_nPass);\n"
              "}\n"
              "\n");
}

// The list stops at the first imager material. "late" after imager1 is dropped as well, so
// ml_nMaxMatCount is 2. Transform values are written with six decimals.
TEST(SceneWriters, TheSceneListsMaterialsUpToTheFirstImager) {
    const float rotate[3] = {0, 45, 0};
    const float scale[3] = {1, 1, 1};
    const float translate[3] = {0, -0.5f, 2};
    EXPECT_EQ(parsed(SceneScriptText({"wood", "glass", "imager1", "late"}, "teapot", rotate, scale,
                                     translate)),
              "Function(\"InitScene\")\n"
              "{\n"
              "\tml_strMatList[0] = \"wood\";\n"
              "\tml_strMatList[1] = \"glass\";\n"
              "\tml_nMaxMatCount = 2;\n"
              "\n"
              "\tml_strObjName = \"teapot\";\n"
              "}\n"
              "Function(\"InitTransform\")\n"
              "{\n"
              "\n"
              "\ts_test_rotate_X = 0.000000;\n"
              "\ts_test_rotate_Y = 45.000000;\n"
              "\ts_test_rotate_Z = 0.000000;\n"
              "\ts_test_scale_X = 1.000000;\n"
              "\ts_test_scale_Y = 1.000000;\n"
              "\ts_test_scale_Z = 1.000000;\n"
              "\ts_test_translate_X = 0.000000;\n"
              "\ts_test_translate_Y = -0.500000;\n"
              "\ts_test_translate_Z = 2.000000;\n"
              "}\n");
}

// Every writer that puts a scene name into a literal must still give text that parses, backslashes
// included. A quote is escaped with a backslash: odd"name becomes odd\"name.
TEST(SceneWriters, QuotesInSceneNamesStayInsideTheirLiterals) {
    const float zero[3] = {0, 0, 0};
    for (const std::string& text :
         {ObjectScriptText("odd\"name", "back\\\"ground.tga", false),
          StateScriptText(false, "back\"ground.tga", false, 0), OutputImageText("a\"b.tga"),
          SceneScriptText({"a\"b"}, "o\"bj", zero, zero, zero), MaterialsListText({"a\"b"}, true),
          MultiPassListText({"a\"b"}, true, TARGET_GL), SlidersListText({"a\\b"})})
        parsed(text);
    EXPECT_EQ(ObjectScriptText("odd\"name", "", false),
              "include \"../objects/odd\\\"name.vnto\"\n");
}

// A name that could leave the folder or break a literal is refused before anything is opened, so
// no m_MultiPass.vnti appears, and each refusal adds its own message line.
TEST(SceneWriters, PerMaterialFilesStayInTheFolder) {
    TempFolder folder;
    std::ostringstream messages;
    EXPECT_FALSE(
        WriteMultiPassMaterialScript(folder.path() + "/sub/", 1, "../m", TARGET_GL, messages));
    EXPECT_FALSE(WritePassMaterialsScript(folder.path() + "/", 1, "a\"b", false, messages));
    EXPECT_EQ(messages.str(),
              "Material name ../m cannot be used in a script: it holds the character '.'\n"
              "Material name a\"b cannot be used in a script: it holds the character '\"'\n");
    EXPECT_FALSE(folder.exists("m_MultiPass.vnti"));
}

// Each writer returns true and adds no message. The file is compared to its text after carriage
// returns are taken out, since the file may have them before each newline.
TEST(SceneWriters, WritersPutTheirFilesIntoTheFolderAndReportThoseThatCannotBeOpened) {
    TempFolder folder;
    const std::string path = folder.path() + "/";
    std::ostringstream messages;
    const float zero[3] = {0, 0, 0};
    ShadowParameters none;
    EXPECT_TRUE(WriteMultiPassMaterialScript(path, 1, "m", TARGET_GL, messages));
    EXPECT_TRUE(WritePassMaterialsScript(path, 1, "m", false, messages));
    EXPECT_TRUE(WriteMaxBuffersScript(path, 0, messages));
    EXPECT_TRUE(WriteLightsScript(path, 1, 0, TARGET_GL, none, messages));
    EXPECT_TRUE(WriteMultiPassListScript(path, {"m"}, false, TARGET_GL, messages));
    EXPECT_TRUE(WriteSlidersListScript(path, {"m"}, messages));
    EXPECT_TRUE(WriteSetupTexturesListScript(path, {"m"}, messages));
    EXPECT_TRUE(WriteObjectScript(path, "teapot", "", false, messages));
    EXPECT_TRUE(WriteMaterialsListScript(path, {"m"}, false, messages));
    EXPECT_TRUE(WriteSceneScript(path, {"m"}, "teapot", zero, zero, zero, messages));
    EXPECT_TRUE(WriteStateScript(path, false, "", false, 0, messages));
    EXPECT_TRUE(WriteOutputImageScript(path, "", messages));
    EXPECT_TRUE(WriteTimeScript(path, 10, messages));
    EXPECT_TRUE(WriteImagerScript(path, 0, messages));
    EXPECT_TRUE(WriteDisplayScript(path, 0, messages));
    EXPECT_TRUE(WriteTrackMatricesScript(path, false, messages));
    EXPECT_EQ(messages.str(), "");
    for (const char* name :
         {"m_MultiPass.vnti", "m_Material.vnti", "MaxBuffers.vnti", "Lights.vnti", "MultiPass.vnti",
          "Sliders.vnti", "SetupTextures.vnti", "Object.vnti", "Materials.vnti", "Scene.vnti",
          "State.vnti", "OutputImage.vnti", "Time.vnti", "Imager.vnti", "Display.vnti",
          "TrackMatrices.vnti"})
        EXPECT_TRUE(folder.exists(name)) << name;
    EXPECT_EQ(WithoutCarriageReturns(folder.read("Time.vnti")), TimeText(10));

    // A folder that does not exist is not created. The message gives the full path of the file
    // that could not be opened.
    EXPECT_FALSE(WriteTimeScript(path + "missing/", 10, messages));
    EXPECT_EQ(messages.str(), "Could not open output file " + path + "missing/Time.vnti\n");
}

// The name is refused when the part before its first dot is con, nul, aux, prn or com/lpt with one
// digit, in any case. com10, cone, xcon and con_Material do not match, so they are written.
TEST(SceneWriters, ANameThatWindowsOpensAsADeviceIsNotWritten) {
    // The effect file of a material called "con" is fx\con.fx, which Windows sends to the
    // console: nothing would reach the disk. Only the part before the first dot counts.
    TempFolder folder;
    const std::string path = folder.path() + "/";
    for (const char* name :
         {"con.fx", "CON.fx", "nul", "Aux.fx", "prn.a.b", "com1.fx", "LPT9.fx", "com0.fx"}) {
        std::ostringstream messages;
        EXPECT_FALSE(WriteTextFile("text", path + name, messages)) << name;
        EXPECT_EQ(messages.str(), "Could not open output file " + path + name +
                                      ": the name is a device on Windows\n");
        EXPECT_FALSE(folder.exists(name)) << name;
    }
    for (const char* name : {"cone.fx", "con_Material.vnti", "com10.fx", "xcon.fx"}) {
        std::ostringstream messages;
        EXPECT_TRUE(WriteTextFile("text", path + name, messages)) << name;
        EXPECT_EQ(messages.str(), "");
        EXPECT_EQ(folder.read(name), "text") << name;
    }
}

// Targets 0 and 4 to 5 differ from the rest: 0 gets the OpenGL extensions, 4 and 5 get none, and
// every other index shown gets psh/vsh.
TEST(SceneWriters, TargetsAndTheirProgramExtensions) {
    const struct {
        int index;
        const char* pixel;
        const char* vertex;
    } cases[] = {{0, "fp", "vp"}, {1, "psh", "vsh"}, {2, "psh", "vsh"}, {3, "psh", "vsh"},
                 {4, "", ""},     {5, "", ""},       {6, "psh", "vsh"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PixelProgramExt(c.index), c.pixel) << c.index;
        EXPECT_EQ(VertexProgramExt(c.index), c.vertex) << c.index;
    }
    for (const char* name : {"imager2", "imager10"}) EXPECT_TRUE(IsImagerMaterial(name)) << name;
    for (const char* name : {"image", "imager", "imagery", "imager2x", "Imager2"})
        EXPECT_FALSE(IsImagerMaterial(name)) << name;
}

}  // namespace
