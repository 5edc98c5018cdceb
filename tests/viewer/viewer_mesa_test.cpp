// The example's scene compiled for OpenGL, and every program of every pass it writes loaded into
// Mesa (Wine's opengl32 over llvmpipe) with glProgramStringARB: none may fail to load; compiled
// for Direct3D, every pixel shader assembles and keeps the ps_2_0 rules.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "glbinding/gl_context.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "tests/glbinding/arb_program_load.h"
#include "tests/glbinding/gl_test_window.h"
#include "shadercomp/ps20_rules.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlCompile.h"

namespace {

// Compiles the example's program for the target into the folder; the scene keeps the passes.
bool compileExample(const TempFolder& folder, int target, Scene& scene, std::string& log) {
    ProgramList list;
    list.shaderPath = std::string(VIEWER_EXAMPLE_DIR) + "/shaders/";
    list.vntPath = folder.path() + "\\";
    list.entries = {{ENTRY_PROGRAM, "Example"}, {ENTRY_SCENE, "scene_rman.scn"}};
    if (!CreateCompiler())
        return false;
    CompileChoices choices;
    choices.targetIndex = target;
    std::ostringstream messages;
    const bool compiled = CompileProgram(list, scene, choices, "Example", log, messages);
    log += messages.str();
    DeleteCompiler();
    return compiled;
}

TEST(ViewerMesa, EveryPixelShaderOfTheExampleKeepsThePs20Rules) {
    TempFolder folder;
    Scene scene;
    std::string log;
    ASSERT_TRUE(compileExample(folder, 1, scene, log)) << log;
    int shaders = 0;
    for (const std::string& material : scene.MaterialNames()) {
        for (int pass = 0; pass < NumPasses(scene, material); ++pass) {
            const std::string text =
                folder.read(material + "_program_" + std::to_string(pass) + ".psh");
            LPD3DXBUFFER code = nullptr;
            ASSERT_TRUE(SUCCEEDED(D3DXAssembleShader(text.c_str(), UINT(text.size()), nullptr,
                                                     nullptr, 0, &code, nullptr)))
                << text;
            Ps20Check check = {};
            EXPECT_EQ(checkPs20Tokens(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                      unsigned(code->GetBufferSize() / 4), &check),
                      0)
                << check.message << "\n"
                << text;
            code->Release();
            ++shaders;
        }
    }
    EXPECT_EQ(shaders, 2);
}

TEST(ViewerMesa, EveryProgramOfTheExampleLoads) {
    ASSERT_GE(dglLoad("opengl32.dll"), 0);
    GlTestWindow window;
    HGLRC context = dglCreateContext(window.dc(), 32, 24, 8);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(gl.glProgramStringARB, nullptr);

    TempFolder folder;
    Scene scene;
    std::string log;
    ASSERT_TRUE(compileExample(folder, 0, scene, log)) << log;
    int programs = 0;
    for (const std::string& material : scene.MaterialNames()) {
        for (int pass = 0; pass < NumPasses(scene, material); ++pass) {
            const std::string stem = material + "_program_" + std::to_string(pass);
            EXPECT_EQ(loadArbProgram(GL_VERTEX_PROGRAM_ARB, folder.read(stem + ".vp")), "") << stem;
            EXPECT_EQ(loadArbProgram(GL_FRAGMENT_PROGRAM_ARB, folder.read(stem + ".fp")), "")
                << stem;
            programs += 2;
        }
    }
    EXPECT_EQ(programs, 4);
    dglDeleteContext(context);
    dglUnload();
}

}  // namespace
