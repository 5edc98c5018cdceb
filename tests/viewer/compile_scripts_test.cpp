// The scripts of a whole compile written as the compile writes them, then read the way the
// runner's top-level script reads them: through its include statements, from the files.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/viewer/script_check.h"
#include "viewer/mlMaterialWriter.h"
#include "viewer/mlSceneWriters.h"

namespace {

// One compiled material: its name and one formals string per pass. The pass count handed to the
// multi-pass and pass-material writers is the number of strings, so wood gets two passes and the
// others one.
struct CompiledMaterial {
    std::string name;
    std::vector<std::string> formals;
};

// The pass counts here fix what the test expects below: wood_0 and wood_1, but only pass 0 for
// 2tone and imager1.
const std::vector<CompiledMaterial> kMaterials = {
    {"wood",
     {"begin fragment c 0 -1 baseColor 1 0.5 0.25 1 c 1 0 Ks 0.5 s 0 a b brick.tga "
      "t 0 0 Cs t 1 0 N end begin vertex c 0 -1 WorldViewProjection[0] 0 0 0 0 "
      "c 1 -1 WorldViewProjection[1] 0 0 0 0 c 4 -1 dir 0 0 1 0 end",
      "begin fragment c 2 0 Ks 0.5 s 0 a b Pass0_0 v 0 0 Cs end begin vertex end"}},
    // A name may start with a digit: it always follows a prefix in a variable.
    {"2tone", {"begin fragment c 0 0 Kd 0.5 c 1 -1 tint 1 0 0 1 end begin vertex end"}},
    {"imager1", {"begin fragment s 0 a b SCENE t 0 0 s end begin vertex end"}},
};

// Every file the compile writes, into folder, for the target.
void writeCompile(const std::string& folder, int target) {
    const bool d3d = IsD3DTarget(target);
    std::vector<std::string> names;
    // One track table is passed to every material's writer in turn.
    MatrixTrackTable tracks;
    // Holds the largest buffer count any material reports, written once after the loop; if the
    // materials reported 2, 0 and 1 it would write 2.
    int maxBuffers = 0;
    for (const CompiledMaterial& material : kMaterials) {
        names.push_back(material.name);
        MaterialWriter writer(folder);
        writer.SetMaterial(material.name);
        int buffers = 0;
        // ASSERT_TRUE in a void helper returns from this helper only, with the fatal failure
        // recorded. The test body still goes on to read whatever files exist.
        ASSERT_TRUE(writer.WriteMaterialScripts(material.formals, {}, tracks, {}, {}, 1, target,
                                                d3d, &buffers));
        maxBuffers = std::max(maxBuffers, buffers);
        int passes = int(material.formals.size());
        ASSERT_TRUE(WriteMultiPassMaterialScript(folder, passes, material.name, target));
        ASSERT_TRUE(WritePassMaterialsScript(folder, passes, material.name, d3d));
    }
    const float rotate[3] = {0, 45, 0}, scale[3] = {1, 1, 1}, translate[3] = {0, 0, 0};
    ShadowParameters shadow;
    // The test later looks for s_common_2from_X, so the name "2from" set here has to reach the
    // written scripts.
    shadow[1] = {"from", "to"};
    shadow[2] = {"2from", "2to"};
    ASSERT_TRUE(WriteMaxBuffersScript(folder, maxBuffers));
    ASSERT_TRUE(WriteLightsScript(folder, 2, 1, target, shadow));
    ASSERT_TRUE(WriteMultiPassListScript(folder, names, false, target));
    ASSERT_TRUE(WriteSlidersListScript(folder, names));
    ASSERT_TRUE(WriteSetupTexturesListScript(folder, names));
    ASSERT_TRUE(WriteObjectScript(folder, "teapot", "ramp", true));
    ASSERT_TRUE(WriteMaterialsListScript(folder, names, false));
    ASSERT_TRUE(WriteSceneScript(folder, names, "teapot", rotate, scale, translate));
    ASSERT_TRUE(WriteStateScript(folder, true, "ramp", true, 0));
    ASSERT_TRUE(WriteOutputImageScript(folder, ""));
    ASSERT_TRUE(WriteTimeScript(folder, 20));
    ASSERT_TRUE(WriteImagerScript(folder, 1));
    ASSERT_TRUE(WriteDisplayScript(folder, 0));
    ASSERT_TRUE(WriteTrackMatricesScript(folder, d3d));
}

// The top-level script includes exactly these files, in this order. Per-material scripts are not
// included and are read separately below.
const char* const kIncludedScripts[] = {
    "MultiPass.vnti", "Sliders.vnti",      "SetupTextures.vnti", "Materials.vnti",
    "Lights.vnti",    "MaxBuffers.vnti",   "Shadows.vnti",       "Scene.vnti",
    "State.vnti",     "OutputImage.vnti",  "Time.vnti",          "Imager.vnti",
    "Display.vnti",   "TrackMatrices.vnti"};

// Collects capture group 1 of every match; repeated names collapse into one entry, and text with
// no match gives an empty set.
std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.insert((*it)[1]);
    return found;
}

// The parameter is the compile target, passed straight to the writers and to IsD3DTarget.
class CompileScriptsTest : public ::testing::TestWithParam<int> {};

TEST_P(CompileScriptsTest, AllScriptsParseTogetherAndEveryCallFindsItsFunction) {
    TempFolder folder;
    // The writers get the folder with a trailing separator. Reads and the include check use
    // folder.path() as it is.
    const std::string path = folder.path() + "/";
    writeCompile(path, GetParam());
    std::string top;
    std::string everything;
    // Builds the include chain and, separately, one text of every script, so a definition in one
    // file can satisfy a call in another.
    for (const char* name : kIncludedScripts) {
        top += std::string("include \"") + name + "\"\n";
        everything += WithoutCarriageReturns(folder.read(name));
    }
    // Only the include chain is parsed here; an empty string means no parse errors.
    EXPECT_EQ(ScriptParseErrorsWithIncludes(top, folder.path()), "");
    for (const CompiledMaterial& material : kMaterials) {
        everything += WithoutCarriageReturns(folder.read(material.name + "_Material.vnti"));
        everything += WithoutCarriageReturns(folder.read(material.name + "_Sliders.vnti"));
        everything += WithoutCarriageReturns(folder.read(material.name + "_SetupTextures.vnti"));
        everything += WithoutCarriageReturns(folder.read(material.name + "_MultiPass.vnti"));
    }
    // Every name passed to Call must appear in some Function definition across all the read files.
    std::set<std::string> functions = matches(everything, std::regex("Function\\(\"([^\"]*)\"\\)"));
    for (const std::string& called : matches(everything, std::regex("Call\\(\"([^\"]*)\"\\)")))
        EXPECT_TRUE(functions.count(called)) << called << " is called but never defined";
    std::set<std::string> materials = matches(everything, std::regex("Material\\(\"([^\"]*)\"\\)"));
    // Each UseMaterial adds ml_nPass to the name at run time. For "wood" both wood_0 and wood_1
    // must be defined, while "2tone" needs only 2tone_0.
    for (const std::string& used :
         matches(everything, std::regex("UseMaterial\\(\"([^\"]*)_\"\\+ ml_nPass\\)")))
        for (int pass = 0; pass < 2; ++pass)
            if (used == "wood" || pass == 0) {
                EXPECT_TRUE(materials.count(used + "_" + std::to_string(pass))) << used << pass;
            }
    // The programs the pass materials bind are the ones the multi-pass scripts define.
    std::set<std::string> programs =
        matches(everything, std::regex("(?:Pixel|Vertex)Program\\(\"([^\"]*)\"\\)"));
    // Every program bound by a pass material must be defined as a pixel or vertex program
    // somewhere in the text.
    for (const std::string& bound :
         matches(everything, std::regex("Bind(?:Pixel|Vertex)Program\\(\"([^\"]*)\"\\)")))
        EXPECT_TRUE(programs.count(bound)) << bound;
    // Shows that a name starting with a digit is usable once it follows a prefix.
    EXPECT_NE(everything.find("s_2tone_Kd"), std::string::npos);
    EXPECT_NE(everything.find("s_common_2from_X"), std::string::npos);
    // Vertex shader files are checked only for targets that IsD3DTarget accepts; wood's has index
    // 1, its second pass.
    if (IsD3DTarget(GetParam())) {
        EXPECT_TRUE(folder.exists("wood_program_1.vsh"));
        EXPECT_TRUE(folder.exists("2tone_program_0.vsh"));
        EXPECT_TRUE(folder.exists("imager1_program_0.vsh"));
    }
}

// Runs the whole test once for target 0 and once for target 1.
INSTANTIATE_TEST_SUITE_P(Targets, CompileScriptsTest, ::testing::Values(0, 1));

}  // namespace
