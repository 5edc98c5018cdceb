/*
 * Runs MaterialWriter over formals texts and checks what it leaves in a temporary folder: the
 * sliders script, the texture script, the shadows script and, on the Direct3D target, one vertex
 * program per pass. Each pass is a "begin fragment … end begin vertex … end" text whose records (c
 * for constants, s for textures, t and v for interpolants) the writer reads. The fixture's write
 * sets the material, calls WriteMaterialScripts and then collects each pass's draw buffer. Light
 * parameters sit in a global table that both the writer's constructor and the fixture empty.
 * Refused materials must leave no scripts, and accepted ones must pass ScriptParseErrors.
 */
#include "viewer/mlMaterialWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/viewer/script_check.h"
#include "viewer/mlScene.h"

namespace {

// These are the values WriteMaterialScripts takes for the language and the target. In write, a
// strict run also selects TARGET_DX.
const int GLSL = 1;
const int TARGET_GL = 0;
const int TARGET_DX = 1;

// A pass with the given fragment records and an empty vertex section.
std::string fragmentPass(const std::string& records) {
    return "begin fragment " + records + " end begin vertex end";
}

std::string pass(const std::string& fragment, const std::string& vertex) {
    return "begin fragment " + fragment + " end begin vertex " + vertex + " end";
}

class MaterialWriterTest : public ::testing::Test {
protected:
    // The light-parameter table is global, so a test that fills it would otherwise change the
    // order and names that later tests see.
    void SetUp() override { GlobalLightParameters().clear(); }
    void TearDown() override { GlobalLightParameters().clear(); }

    // Writes the material's scripts into the test's folder; the result, its messages and the
    // buffer count.
    bool write(const std::string& material, const std::vector<std::string>& passes,
               bool strict = false, const std::vector<RangeEntry>& ranges = {},
               const std::vector<TextureEntry>& textures = {},
               const std::vector<std::string>& commonNames = {}, int language = GLSL) {
        // Names are built by appending straight onto this folder, so the trailing slash is needed.
        MaterialWriter writer(folder.path() + "/");
        writer.SetMaterial(material);
        std::ostringstream errorStream;
        // No test expects -7, so a count the writer fails to store shows up as -7 in a failure.
        buffers = -7;
        // A strict run also targets Direct3D, which is why strict runs write .vsh files and no
        // track calls.
        bool result = writer.WriteMaterialScripts(passes, commonNames, tracks, ranges, textures,
                                                  language, strict ? TARGET_DX : TARGET_GL, strict,
                                                  &buffers, errorStream);
        errors = errorStream.str();
        // Draw buffers are read only after a success and only for the given passes. Later entries
        // keep the values from an earlier write in the same test.
        for (int p = 0; p < int(passes.size()) && result; ++p)
            drawBuffers[p] = writer.DrawBuffer(p);
        return result;
    }

    std::string file(const std::string& name) {
        // A missing file reads as "(missing)", so a comparison fails with readable text. Carriage
        // returns are dropped so that the expectations hold whatever line endings the writer uses.
        return folder.exists(name) ? WithoutCarriageReturns(folder.read(name)) : "(missing)";
    }

    // Both scripts must parse, the sliders script before the texture script as the runner's
    // scripts include them.
    void expectScriptsParse(const std::string& material) {
        EXPECT_EQ(ScriptParseErrors(file(material + "_Sliders.vnti")), "")
            << file(material + "_Sliders.vnti");
        EXPECT_EQ(ScriptParseErrors(file(material + "_SetupTextures.vnti")), "")
            << file(material + "_SetupTextures.vnti");
        // Not every material writes Shadows.vnti (imagers leave it alone), so it is checked only
        // when it is present.
        if (folder.exists("Shadows.vnti")) {
            EXPECT_EQ(ScriptParseErrors(file("Shadows.vnti")), "");
        }
    }

    TempFolder folder;
    // Starts empty; tests add matrices to it before calling write.
    MatrixTrackTable tracks;
    std::string errors;
    int buffers = 0;
    // Holds -1 for a pass that draws to the back buffer and an intermediate buffer index
    // otherwise.
    int drawBuffers[MAX_PASSES] = {};
};

TEST_F(MaterialWriterTest, OnePassWritesTheWholeSlidersScript) {
    // A colour in fragment register 3 and a scalar in vertex register 5. The colour becomes three
    // _R/_G/_B floats with a ControlColor row, and the scalar becomes a ControlSlider from 0 to 1.
    // Each is loaded by its pass's Set function. With no textures, every texture function is empty
    // and the single pass draws to BACK, so the count is 0 and the draw buffer is -1.
    ASSERT_TRUE(write("m", {pass("c 3 -1 diffuseColor 1 0.5 0.25 1", "c 5 0 Ks 0.7")})) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(buffers, 0);
    EXPECT_EQ(drawBuffers[0], -1);
    EXPECT_EQ(
        file("m_Sliders.vnti"),
        "float s_m_diffuseColor_R;\n"
        "float s_m_diffuseColor_G;\n"
        "float s_m_diffuseColor_B;\n"
        "\n"
        "float s_m_Ks;\n"
        "\n"
        "Function(\"ml_SlidersInit_m\")\n"
        "{\n"
        "\ts_m_diffuseColor_R = 1.000000;\n"
        "\ts_m_diffuseColor_G = 0.500000;\n"
        "\ts_m_diffuseColor_B = 0.250000;\n"
        "\n"
        "\ts_m_Ks = 0.700000;\n"
        "\n"
        "}\n"
        "float ml_row_s_m_diffuseColor_R, ml_rowStart_s_m_diffuseColor_R;\n"
        "float ml_row_s_m_diffuseColor_G, ml_rowStart_s_m_diffuseColor_G;\n"
        "float ml_row_s_m_diffuseColor_B, ml_rowStart_s_m_diffuseColor_B;\n"
        "Function(\"ml_SlidersCreate_m\")\n"
        "{\n"
        "\tml_row_s_m_diffuseColor_R = s_m_diffuseColor_R;\n"
        "\tml_row_s_m_diffuseColor_G = s_m_diffuseColor_G;\n"
        "\tml_row_s_m_diffuseColor_B = s_m_diffuseColor_B;\n"
        "\tControlColor(\"diffuseColor\", ml_row_s_m_diffuseColor_R, ml_row_s_m_diffuseColor_G, "
        "ml_row_s_m_diffuseColor_B);\n"
        "\tGETCONTROLS();\n"
        "\tml_rowStart_s_m_diffuseColor_R = ml_row_s_m_diffuseColor_R;\n"
        "\tml_rowStart_s_m_diffuseColor_G = ml_row_s_m_diffuseColor_G;\n"
        "\tml_rowStart_s_m_diffuseColor_B = ml_row_s_m_diffuseColor_B;\n"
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
        "\tIF(ml_row_s_m_diffuseColor_R != ml_rowStart_s_m_diffuseColor_R) {s_m_diffuseColor_R = "
        "ml_row_s_m_diffuseColor_R; ml_rowStart_s_m_diffuseColor_R = ml_row_s_m_diffuseColor_R;}\n"
        "\tIF(ml_row_s_m_diffuseColor_G != ml_rowStart_s_m_diffuseColor_G) {s_m_diffuseColor_G = "
        "ml_row_s_m_diffuseColor_G; ml_rowStart_s_m_diffuseColor_G = ml_row_s_m_diffuseColor_G;}\n"
        "\tIF(ml_row_s_m_diffuseColor_B != ml_rowStart_s_m_diffuseColor_B) {s_m_diffuseColor_B = "
        "ml_row_s_m_diffuseColor_B; ml_rowStart_s_m_diffuseColor_B = ml_row_s_m_diffuseColor_B;}\n"
        "}\n"
        "\n"
        "float ml_row_s_m_Ks, ml_rowStart_s_m_Ks;\n"
        "Function(\"ml_SlidersCreateVertex_m\")\n"
        "{\n"
        "\tml_row_s_m_Ks = s_m_Ks;\n"
        "\tControlSlider(\"Ks\", ml_row_s_m_Ks, 0.000000, 1.000000);\n"
        "\tGETCONTROLS();\n"
        "\tml_rowStart_s_m_Ks = ml_row_s_m_Ks;\n"
        "}\n"
        "\n"
        "Function(\"ml_SlidersCreateVertex_common\")\n"
        "{\n"
        "}\n"
        "\n"
        "float fAngle, fSin, fCos;\n"
        "float fDir[3];\n"
        "float fPt[3];\n"
        "\n"
        "Function(\"ml_SlidersAnimateVertex_m\")\n"
        "{\n"
        "\tIF(ml_row_s_m_Ks != ml_rowStart_s_m_Ks) {s_m_Ks = ml_row_s_m_Ks; ml_rowStart_s_m_Ks = "
        "ml_row_s_m_Ks;}\n"
        "}\n"
        "\n"
        "Function(\"ml_SlidersSet_0_m\")\n"
        "{\n"
        "\tPixelConstant(3, s_m_diffuseColor_R, s_m_diffuseColor_G, s_m_diffuseColor_B, 1);\n"
        "}\n"
        "Function(\"ml_SlidersSetVertex_0_m\")\n"
        "{\n"
        "\tVertexConstant(5, s_m_Ks, 0, 0, 0);\n"
        "}\n"
        "\n"
        "Function(\"ml_VertexTrackMatrix_0_m\")\n"
        "{\n"
        "}\n");
    EXPECT_EQ(file("m_SetupTextures.vnti"),
              "Function(\"ml_SetupTextures_0_m\")\n"
              "{\n"
              "}\n"
              "\n"
              "Function(\"ml_UnsetTextures_0_m\")\n"
              "{\n"
              "}\n"
              "\n"
              "Function(\"ml_SetupDrawBuffers_0_m\")\n"
              "{\n"
              "\tDrawBuffer(\"\", BACK);\n"
              "}\n"
              "\n");
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, TexturesGetBlocksBindingsAndTheSceneFilters) {
    TextureEntry brick;
    brick.name = "brick.tga";
    brick.minFilter1 = "nearest";
    brick.minFilter2 = "linear";
    brick.magFilter = "nearest";
    // brick.tga takes the filters from its entry, while wood.tga has no entry and gets linear
    // throughout. Sampler 2's "none" binds nothing. Pass 1 reads Pass0_0, so pass 0 draws into
    // buffer 0 and pass 1 binds it by pass index, which makes the count 1.
    ASSERT_TRUE(write("m",
                      {fragmentPass("s 0 a b brick.tga s 2 a b none s 3 a b wood.tga"),
                       fragmentPass("s 1 a b Pass0_0")},
                      false, {}, {brick}))
        << errors;
    EXPECT_EQ(file("m_SetupTextures.vnti"),
              "Texture(\"brick.tga\")\n"
              "{\n"
              "\tformat(RGBA8888);\n"
              "\tTexFile(\"../textures/brick.tga\");\n"
              "\tminfilter(nearest, linear);\n"
              "\tmagfilter(nearest); \n"
              "\tTexUpload(TEXTURE_2D, 0, MIPMAPS); \n"
              "}\n"
              "\n"
              "Texture(\"wood.tga\")\n"
              "{\n"
              "\tformat(RGBA8888);\n"
              "\tTexFile(\"../textures/wood.tga\");\n"
              "\tminfilter(linear, linear);\n"
              "\tmagfilter(linear); \n"
              "\tTexUpload(TEXTURE_2D, 0, MIPMAPS); \n"
              "}\n"
              "\n"
              "Function(\"ml_SetupTextures_0_m\")\n"
              "{\n"
              "\tBindTexture(0, \"brick.tga\");\n"
              "\tBindTexture(3, \"wood.tga\");\n"
              "}\n"
              "Function(\"ml_SetupTextures_1_m\")\n"
              "{\n"
              "\tBindTexture(1, ml_strTexPassNames[0]);\n"
              "}\n"
              "\n"
              "Function(\"ml_UnsetTextures_0_m\")\n"
              "{\n"
              "\tUnbindTexture(0);\n"
              "\tUnbindTexture(3);\n"
              "}\n"
              "Function(\"ml_UnsetTextures_1_m\")\n"
              "{\n"
              "\tUnbindTexture(1);\n"
              "}\n"
              "\n"
              "Function(\"ml_SetupDrawBuffers_0_m\")\n"
              "{\n"
              "\tDrawBuffer(ml_strBufPassNames[0], BACK); \n"
              "}\n"
              "\n"
              "Function(\"ml_SetupDrawBuffers_1_m\")\n"
              "{\n"
              "\tDrawBuffer(\"\", BACK);\n"
              "}\n"
              "\n");
    EXPECT_EQ(buffers, 1);
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, PassesShareIntermediateBuffersOnceTheirReadersAreDone) {
    struct Case {
        std::vector<std::string> passes;
        std::vector<int> drawBuffers;
        int count;
    };
    // A pass's buffer can be reused once its last reader has run, and the final pass always draws
    // to the screen (-1). In the last case, pass 2 is the last reader of pass 0's buffer 0, so
    // pass 3 draws into it again, and three buffers serve five passes.
    const Case cases[] = {
        {{fragmentPass("")}, {-1}, 0},
        {{fragmentPass(""), fragmentPass("s 0 a b Pass0_0"), fragmentPass("s 0 a b Pass1_0")},
         {0, 1, -1},
         2},
        {{fragmentPass(""), fragmentPass(""), fragmentPass("s 0 a b Pass0_0 s 1 a b Pass1_0")},
         {0, 1, -1},
         2},
        // Pass 2 frees buffer 0 of pass 0, which pass 3 then draws into again.
        {{fragmentPass(""), fragmentPass(""), fragmentPass("s 0 a b Pass0_0"),
          fragmentPass("s 0 a b Pass1_0 s 1 a b Pass2_0"), fragmentPass("s 0 a b Pass3_0")},
         {0, 1, 2, 0, -1},
         3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write("m", c.passes)) << errors;
        EXPECT_EQ(buffers, c.count) << c.passes.size() << " passes";
        for (size_t p = 0; p < c.drawBuffers.size(); ++p)
            EXPECT_EQ(drawBuffers[p], c.drawBuffers[p]) << "pass " << p;
    }
    // The file left is the one from the last, five-pass case. Pass 3's samplers read passes 1 and
    // 2 by pass number, not by the buffers those passes drew into.
    std::string textures = file("m_SetupTextures.vnti");
    EXPECT_NE(textures.find("Function(\"ml_SetupTextures_3_m\")\n{\n"
                            "\tBindTexture(0, ml_strTexPassNames[1]);\n"
                            "\tBindTexture(1, ml_strTexPassNames[2]);\n}\n"),
              std::string::npos)
        << textures;
}

TEST_F(MaterialWriterTest, AFormalOfTwoPassesIsDeclaredOnceButSetInEachPass) {
    // Ks sits at register 2 in pass 0 and register 6 in pass 1. It gets one variable, initialised
    // from the first pass's 0.25, and the 0.75 is dropped, yet each pass's Set function loads its
    // own register.
    ASSERT_TRUE(write("m", {fragmentPass("c 2 0 Ks 0.25"), fragmentPass("c 6 0 Ks 0.75")}))
        << errors;
    std::string sliders = file("m_Sliders.vnti");
    EXPECT_EQ(sliders.find("float s_m_Ks;"), sliders.rfind("float s_m_Ks;")) << sliders;
    EXPECT_NE(sliders.find("\ts_m_Ks = 0.250000;\n"), std::string::npos) << sliders;
    EXPECT_EQ(sliders.find("0.750000"), std::string::npos) << sliders;
    EXPECT_NE(sliders.find("Function(\"ml_SlidersSet_0_m\")\n{\n\tPixelConstant(2, s_m_Ks, 0, 0, "
                           "0);\n}\n"),
              std::string::npos)
        << sliders;
    EXPECT_NE(sliders.find("Function(\"ml_SlidersSet_1_m\")\n{\n\tPixelConstant(6, s_m_Ks, 0, 0, "
                           "0);\n}\n"),
              std::string::npos)
        << sliders;
    expectScriptsParse("m");
}

// An OpenGL program's locals go past the 32 registers of a Direct3D pixel shader: a formal in
// register 40 is loaded like one in register 2, not left at its default.
TEST_F(MaterialWriterTest, FormalsInRegistersAbove31AreLoadedToo) {
    ASSERT_TRUE(write("m", {fragmentPass("c 2 0 Ka 0.5 c 40 0 Kd 0.25")})) << errors;
    std::string sliders = file("m_Sliders.vnti");
    EXPECT_NE(
        sliders.find("\tPixelConstant(2, s_m_Ka, 0, 0, 0);\n\tPixelConstant(40, s_m_Kd, 0, 0, "
                     "0);\n"),
        std::string::npos)
        << sliders;
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, ComponentsOfARegisterShareOneConstantStatement) {
    // Kx and Kz share register 4 at components 0 and 2. They are given out of order but come out
    // in component order in one statement, with 0 for component 1 and 3.
    ASSERT_TRUE(write("m", {fragmentPass("c 4 2 Kz 0.5 c 4 0 Kx 0.5 c 7 1 Ky 1")})) << errors;
    std::string sliders = file("m_Sliders.vnti");
    EXPECT_NE(sliders.find("\tPixelConstant(4, s_m_Kx, 0, s_m_Kz, 0);\n"), std::string::npos)
        << sliders;
    // No x component: the line still names the register with 0 where components are missing.
    EXPECT_NE(sliders.find("\tPixelConstant(7, 0, s_m_Ky, 0, 0);\n"), std::string::npos) << sliders;
    expectScriptsParse("m");
}

// A vector's fourth component has no variable: its value from the formals goes into the
// constant statement itself, a colour's and a vector's alike.
TEST_F(MaterialWriterTest, AVectorsFourthComponentIsLoadedAsTheFormalGivesIt) {
    ASSERT_TRUE(write("m", {fragmentPass("c 0 -1 toneColor 1 0.5 0.25 0.5 c 1 -1 dir 0 0 1 0 "
                                         "c 2 -1 up 0 1 0 1")}))
        << errors;
    std::string sliders = file("m_Sliders.vnti");
    // The fourth values are printed with six decimals (0.500000, 0.000000), except for up, whose 1
    // comes out as a bare 1.
    for (const char* line :
         {"\tPixelConstant(0, s_m_toneColor_R, s_m_toneColor_G, s_m_toneColor_B, 0.500000);\n",
          "\tPixelConstant(1, s_m_dir_X, s_m_dir_Y, s_m_dir_Z, 0.000000);\n",
          "\tPixelConstant(2, s_m_up_X, s_m_up_Y, s_m_up_Z, 1);\n"})
        EXPECT_NE(sliders.find(line), std::string::npos) << line << sliders;
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, DistinctFormalsSortByLightThenColoursLastThenName) {
    // These entries make b_1_0 and a_2_0 light parameters. The expected order is plain formals by
    // name (x, then y), then colours by name, then the light parameters, with b_1_0 before a_2_0
    // even though a sorts first by name. Language 0 is passed instead of GLSL.
    GlobalLightParameters()["b_1_0"] = 1;
    GlobalLightParameters()["a_2_0"] = 2;
    ASSERT_TRUE(write("m",
                      {fragmentPass("c 0 -1 zColor 1 1 1 1 c 1 0 b_1_0 1 c 2 0 y 1 c 3 -1 "
                                    "aColor 1 1 1 1 c 4 0 a_2_0 1 c 5 -1 x 1 1 1 1")},
                      false, {}, {}, {}, 0))
        << errors;
    std::string sliders = file("m_Sliders.vnti");
    const char* order[] = {"float s_m_x_X;",      "float s_m_y;",     "float s_m_aColor_R;",
                           "float s_m_zColor_R;", "float s_m_b_1_0;", "float s_m_a_2_0;"};
    size_t previous = 0;
    for (const char* declaration : order) {
        size_t at = sliders.find(declaration);
        ASSERT_NE(at, std::string::npos) << declaration << "\n" << sliders;
        // Greater-or-equal against the previous position checks only the order of the
        // declarations, not that they are adjacent.
        EXPECT_GE(at, previous) << declaration << "\n" << sliders;
        previous = at;
    }
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, TheNoiseVolumeIsMadeByTheTextureScript) {
    // A sampler naming NOISE3D gets a generated LUM8 3D noise volume instead of a file. find
    // returning 0 means its block opens the script.
    ASSERT_TRUE(write("m", {fragmentPass("s 0 3D ml_noise NOISE3D")})) << errors;
    std::string script = file("m_SetupTextures.vnti");
    EXPECT_EQ(script.find("Texture(\"NOISE3D\")\n"
                          "{\n"
                          "\tformat(LUM8);\n"
                          "\tTexNoise3D(32, 0, 8, 32, 0, 8, 32, 0, 8);\n"
                          "\tminfilter(0, linear);\n"
                          "\tmagfilter(linear); \n"
                          "\tTexUpload(TEXTURE_3D, 0); \n"
                          "}\n"),
              0u)
        << script;
    EXPECT_NE(script.find("\tBindTexture(0, \"NOISE3D\");\n"), std::string::npos) << script;
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, SceneTexturesBindTheImagersPicture) {
    // SCENE is accepted only for an imager material, and imager1 binds texScene_1.
    ASSERT_TRUE(write("imager1", {fragmentPass("s 0 a b SCENE")})) << errors;
    EXPECT_NE(file("imager1_SetupTextures.vnti").find("\tBindTexture(0, \"texScene_1\");\n"),
              std::string::npos);
    EXPECT_FALSE(folder.exists("Shadows.vnti")) << "imagers leave the shadows script alone";
    expectScriptsParse("imager1");
}

TEST_F(MaterialWriterTest, MatrixRowsAreTrackedOnOpenGLOnly) {
    // On the OpenGL target, the rows of mvp (added to tracks) and of Normal become
    // VertexTrackMatrix calls with the register first and the row last. Normal is tracked as
    // MODELVIEW with INVERSE_TRANSPOSE. dir is not a matrix and still loads through
    // VertexConstant, keeping its fourth value, 4.
    tracks.AddTrackMatrix("mvp", MATRIX_MODEL_VIEW_PROJECTION, MODIFIER_NONE);
    std::string vertex =
        "c 0 -1 mvp[0] 0 0 0 0 c 1 -1 mvp[1] 0 0 0 0 c 2 -1 mvp[2] 0 0 0 0 "
        "c 3 -1 mvp[3] 0 0 0 0 c 4 -1 Normal[1] 0 0 0 0 c 8 -1 dir 1 2 3 4";
    ASSERT_TRUE(write("m", {pass("", vertex)})) << errors;
    std::string sliders = file("m_Sliders.vnti");
    EXPECT_NE(sliders.find("Function(\"ml_VertexTrackMatrix_0_m\")\n"
                           "{\n"
                           "\tVertexTrackMatrix(0, MODELVIEW_PROJECTION, NONE, 0);\n"
                           "\tVertexTrackMatrix(1, MODELVIEW_PROJECTION, NONE, 1);\n"
                           "\tVertexTrackMatrix(2, MODELVIEW_PROJECTION, NONE, 2);\n"
                           "\tVertexTrackMatrix(3, MODELVIEW_PROJECTION, NONE, 3);\n"
                           "\tVertexTrackMatrix(4, MODELVIEW, INVERSE_TRANSPOSE, 1);\n"
                           "}\n"),
              std::string::npos)
        << sliders;
    EXPECT_NE(sliders.find("Function(\"ml_SlidersSetVertex_0_m\")\n{\n"
                           "\tVertexConstant(8, s_m_dir_X, s_m_dir_Y, s_m_dir_Z, 4.000000);\n}\n"),
              std::string::npos)
        << sliders;
    EXPECT_EQ(sliders.find("mvp_"), std::string::npos) << "rows get no variables";
    expectScriptsParse("m");
    EXPECT_FALSE(folder.exists("m_program_0.vsh"));

    // The strict run targets Direct3D: the sliders script has no track calls, and each pass, even
    // the empty second one, gets its own .vsh file. Pass 0's Cs gives the same mov into oD0 as in
    // the vertex program tests.
    ASSERT_TRUE(write("m", {pass("v 0 0 Cs", vertex), pass("", "")}, true)) << errors;
    EXPECT_EQ(file("m_Sliders.vnti").find("VertexTrackMatrix"), std::string::npos);
    EXPECT_TRUE(folder.exists("m_program_0.vsh"));
    EXPECT_TRUE(folder.exists("m_program_1.vsh"));
    EXPECT_NE(file("m_program_0.vsh").find("// Cs\nmov oD0, v1;\n"), std::string::npos);
}

TEST_F(MaterialWriterTest, AnUnknownMatrixLeavesItsRegisterUnsetWithAMessage) {
    // nowhere is not in tracks. The write still succeeds, but it reports the name and leaves the
    // pass's track function empty.
    ASSERT_TRUE(write("m", {pass("", "c 0 -1 nowhere[0] 0 0 0 0")})) << errors;
    EXPECT_EQ(errors, "Unknown matrix nowhere in material m\n");
    EXPECT_NE(file("m_Sliders.vnti").find("Function(\"ml_VertexTrackMatrix_0_m\")\n{\n}\n"),
              std::string::npos);
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, ShadowingLightsAreThoseWhoseSamplesAPassReads) {
    // Plight2_1 and Plight9_3 set entries 1 and 8 of the ten-entry table, so the entry is the
    // light number minus one and the sample number plays no part.
    ASSERT_TRUE(write("m", {fragmentPass("t 0 0 Plight2_1"), fragmentPass("t 1 0 Plight9_3")}))
        << errors;
    EXPECT_EQ(file("Shadows.vnti"),
              "Function(\"ml_InitIsShadowingVar\")\n"
              "{\n"
              "\tml_nIsShadowingLight[0] = 0;\n"
              "\tml_nIsShadowingLight[1] = 1;\n"
              "\tml_nIsShadowingLight[2] = 0;\n"
              "\tml_nIsShadowingLight[3] = 0;\n"
              "\tml_nIsShadowingLight[4] = 0;\n"
              "\tml_nIsShadowingLight[5] = 0;\n"
              "\tml_nIsShadowingLight[6] = 0;\n"
              "\tml_nIsShadowingLight[7] = 0;\n"
              "\tml_nIsShadowingLight[8] = 1;\n"
              "\tml_nIsShadowingLight[9] = 0;\n"
              "}\n");
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, CommonFormalsUseTheCommonVariable) {
    // Ka is named as common, so it loads from s_common_Ka and its slider goes into
    // ml_SlidersCreate_common rather than the material's create function.
    ASSERT_TRUE(write("m", {fragmentPass("c 0 0 Ka 0.5 c 1 0 Kd 0.5")}, false, {}, {}, {"Ka"}))
        << errors;
    std::string sliders = file("m_Sliders.vnti");
    EXPECT_NE(sliders.find("\tPixelConstant(0, s_common_Ka, 0, 0, 0);\n"), std::string::npos);
    EXPECT_NE(sliders.find("Function(\"ml_SlidersCreate_common\")\n{\n\tml_row_s_common_Ka = "
                           "s_common_Ka;\n\tControlSlider(\"Ka\", ml_row_s_common_Ka, 0.000000, "
                           "1.000000);\n"),
              std::string::npos)
        << sliders;
    expectScriptsParse("m");
}

TEST_F(MaterialWriterTest, RefusedMaterialsWriteNothing) {
    struct Case {
        std::string material;
        std::vector<std::string> passes;
        bool strict;
        const char* message;
    };
    // Each case must fail with exactly its message and leave no sliders or shadows script. In
    // order, the refusals are: component 7, the uv interpolant under strict reading, a quote or a
    // dot in the material name, a dot in a formal name, a pass reading its own output, SCENE in a
    // material that is not an imager, and 11 passes.
    const Case cases[] = {
        {"m",
         {fragmentPass("c 0 7 Ks 1")},
         false,
         "formals:Error line 3\nError in reading formals \n"},
        {"m", {fragmentPass("t 0 0 uv")}, true, "Error in reading formals \n"},
        {"a\"b",
         {fragmentPass("")},
         false,
         "Material name a\"b cannot be used in a script: it holds the character '\"'\n"},
        {"../evil",
         {fragmentPass("")},
         false,
         "Material name ../evil cannot be used in a script: it holds the character '.'\n"},
        {"m",
         {fragmentPass("c 0 0 K.s 1")},
         false,
         "Formal name K.s cannot be used in a script: it holds the character '.'\n"},
        {"m",
         {fragmentPass("s 0 a b Pass0_0")},
         false,
         "Pass 0 of material m reads the output of pass 0, which is not an earlier pass\n"},
        {"m",
         {fragmentPass("s 0 a b SCENE")},
         false,
         "Texture SCENE needs an imager material, not m\n"},
        {"m", std::vector<std::string>(11, fragmentPass("")), false,
         "Material m has 11 passes, more than 10\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(write(c.material, c.passes, c.strict)) << c.material;
        EXPECT_EQ(errors, c.message);
        EXPECT_FALSE(folder.exists(c.material + "_Sliders.vnti")) << c.material;
        EXPECT_FALSE(folder.exists("Shadows.vnti"));
    }
}

TEST_F(MaterialWriterTest, AFolderThatCannotBeWrittenIsReported) {
    // Nothing creates the missing folder, so the first file the writer opens, the sliders script,
    // fails. The buffer count may be passed as nullptr.
    MaterialWriter writer(folder.path() + "/missing/");
    writer.SetMaterial("m");
    std::ostringstream errorStream;
    EXPECT_FALSE(writer.WriteMaterialScripts({fragmentPass("")}, {}, tracks, {}, {}, GLSL,
                                             TARGET_GL, false, nullptr, errorStream));
    EXPECT_EQ(errorStream.str(),
              "Could not open output file " + folder.path() + "/missing/m_Sliders.vnti\n");
}

TEST(MaterialWriterNames, FileNamesComeFromTheFolderAndTheMaterial) {
    // Names are the folder, then the material, then a fixed suffix, with no separator added.
    // Before SetMaterial the material reads as "mat", and the shadows script's name has no
    // material in it.
    MaterialWriter writer("C:\\scripts\\");
    EXPECT_EQ(writer.SlidersScriptName(), "C:\\scripts\\mat_Sliders.vnti");
    writer.SetMaterial("glass");
    EXPECT_EQ(writer.VertexProgramFileName(1), "C:\\scripts\\glass_program_1.vsh");
    EXPECT_EQ(writer.TextureScriptName(), "C:\\scripts\\glass_SetupTextures.vnti");
    EXPECT_EQ(writer.ShadowsScriptName(), "C:\\scripts\\Shadows.vnti");
}

TEST(MaterialWriterNames, CreatingAWriterEmptiesTheLightParameters) {
    // Constructing a writer empties the global table, so entries made before it are lost.
    GlobalLightParameters()["Kd_1_0"] = 1;
    MaterialWriter writer("x/");
    EXPECT_TRUE(GlobalLightParameters().empty());
}

}  // namespace

namespace {

// Formals texts put together from pieces a compiler might write, some of them wrong: whatever
// the writer accepts must parse, and nothing it refuses may crash it.
TEST_F(MaterialWriterTest, ArbitraryFormalsEitherGiveParsableScriptsOrAreRefused) {
    // The pieces mix good records with faulty ones: a negative register, component 9, quotes in
    // names, sampler 17, reads of passes that may not exist, a record missing its values, and
    // records lettered a and o.
    const char* const pieces[] = {
        "c 0 -1 baseColor 1 1 1 1",
        "c 3 2 Ks 0.5",
        "c 40 0 far 1",
        "c -2 1 neg 1",
        "c 4 9 bad 1",
        "c 5 -1 mvp[2] 0 0 0 0",
        "c 6 -1 Normal[0] 0 0 0 0",
        "c 7 0 K\"q 1",
        "c 8 1 Kd_1_0 0.25",
        "s 0 a b brick.tga",
        "s 1 a b Pass0_0",
        "s 2 a b Pass3_1",
        "s 3 a b SCENE",
        "s 17 a b x.tga",
        "s 4 a b wo\"od.tga",
        "t 0 0 Plight1_0",
        "t 7 0 Pproj",
        "t 9 0 N",
        "v 0 0 Cs",
        "v 2 0 Os",
        "t 1 0 uv",
        "a 1 2 x",
        "o 1 2 y",
        "c 9 -1",
    };
    const int pieceCount = int(sizeof pieces / sizeof pieces[0]);
    unsigned seed = 12345;
    // The fixed seed and linear congruential step make every run draw the same texts, so a failure
    // repeats. Bits from 16 up feed the modulo.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(range));
    };
    int accepted = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> passes;
        // Each round has one to four passes, each with zero to four fragment pieces and zero to
        // two vertex pieces.
        int passCount = 1 + next(4);
        for (int p = 0; p < passCount; ++p) {
            std::string fragment, vertex;
            for (int i = next(5); i > 0; --i)
                fragment += std::string(pieces[next(pieceCount)]) + " ";
            for (int i = next(3); i > 0; --i) vertex += std::string(pieces[next(pieceCount)]) + " ";
            passes.push_back(pass(fragment, vertex));
        }
        // About a quarter of the rounds use imager2, so SCENE pieces can be accepted. Strictness
        // and the language (0 or GLSL) are drawn too.
        const std::string material = next(4) == 0 ? "imager2" : "m";
        bool strict = next(2) == 1;
        // Refusals are allowed, and only accepted texts are checked. The folder is shared across
        // rounds, so a Shadows.vnti from an earlier round may still be there and get checked.
        if (!write(material, passes, strict, {}, {}, {}, next(2)))
            continue;
        ++accepted;
        expectScriptsParse(material);
        // At the first failing round its pass texts are printed and the test stops, so one bad
        // text does not bury the output.
        if (HasFailure()) {
            for (const std::string& text : passes) ADD_FAILURE() << "pass: " << text;
            return;
        }
    }
    // Fewer than eleven accepted texts would leave the parse checks with too little to test.
    EXPECT_GT(accepted, 10) << "the pieces should give a fair share of good texts";
}

}  // namespace
