// The library's output through the viewer's own writers: the material script writer takes every
// formals text and writes its scripts (on OpenGL with a track-matrix statement for each matrix
// row the vertex program reads), and on Direct3D the vertex program the viewer writes from the
// formals feeds every input the pixel shader declares.
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/melund/melund_cases.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlDxVertexProgram.h"
#include "viewer/mlMaterialWriter.h"
#include "viewer/mlMatrix.h"

namespace {

class MelundViewer : public testing::TestWithParam<ShaderCase> {
protected:
    TempFolder folder_;
    // An imager reads the scene's picture, which only an imager material binds.
    std::string material() const {
        return std::string(GetParam().name).find("Imager") != std::string::npos ? "imager1" : "m";
    }
};

TEST_P(MelundViewer, MaterialWriterTakesTheFormalsOfBothTargets) {
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome outcome = compileCase(GetParam(), target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        bool strict = target != kMelundTargetOpenGL;
        MaterialWriter writer(folder_.path() + "/");
        writer.SetMaterial(material());
        std::ostringstream errors;
        int buffers = -1;
        ASSERT_TRUE(writer.WriteMaterialScripts({outcome.formals}, {}, MatrixTrackTable(), {}, {},
                                                GetParam().language - 1, strict ? 1 : 0, strict,
                                                &buffers, errors))
            << errors.str() << outcome.formals;
        EXPECT_EQ(buffers, 0);
        std::string sliders = folder_.read(material() + "_Sliders.vnti");
        if (!strict)
            EXPECT_NE(sliders.find("\tVertexTrackMatrix(0, MODELVIEW_PROJECTION, NONE, 0);"),
                      std::string::npos)
                << sliders;
        else
            EXPECT_EQ(sliders.find("VertexTrackMatrix"), std::string::npos) << sliders;
    }
}

TEST_P(MelundViewer, ViewersVertexProgramFeedsEveryPixelShaderInput) {
    CompileOutcome outcome = compileCase(GetParam(), kMelundTargetDirect3D);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    MaterialWriter writer(folder_.path() + "/");
    writer.SetMaterial(material());
    std::istringstream formals(outcome.formals);
    std::vector<FormalEntry> fragment, vertex;
    TextureNames textures;
    InterpolantMap map;
    ASSERT_TRUE(writer.ParseFormals(formals, {}, fragment, vertex, textures, map,
                                    GetParam().language - 1, true));
    std::ostringstream program;
    WriteDxVertexProgram(program, material(), map);
    std::istringstream lines(outcome.pixel);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 4, "dcl ") != 0)
            continue;
        std::string input = line.substr(4);
        std::string output = (input[0] == 't' ? "oT" : "oD") + input.substr(1);
        EXPECT_NE(program.str().find(" " + output), std::string::npos)
            << "the pixel shader reads " << input << ", the vertex program writes no " << output
            << "\n"
            << program.str() << outcome.pixel;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MelundViewer, testing::ValuesIn(validShaderCases()),
                         [](const testing::TestParamInfo<ShaderCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
