// The example's scenes (one per shading language) compiled for OpenGL, and every program of every
// pass they write loaded into Mesa (Wine's opengl32 over llvmpipe) with glProgramStringARB: none
// may fail to load; compiled for Direct3D, every pixel shader assembles and keeps the ps_2_0 rules.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <functional>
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

struct ExampleScene {
    const char* scene;
    int language;
};

// The example's scenes, as its program lists name them (languages 0 RenderMan, 1 GLSL, 2 HLSL):
// two materials each; the RenderMan list's second scene has a material and an imager.
const ExampleScene kExampleScenes[] = {{"scene_rman.scn", LANG_RMAN},
                                       {"scene_effects.scn", LANG_RMAN},
                                       {"scene_glsl.scn", 1},
                                       {"scene_hlsl.scn", 2}};

// Compiles one of the example's scenes for the target into the folder; the scene keeps the passes.
bool compileExample(const TempFolder& folder, const ExampleScene& example, int target, Scene& scene,
                    std::string& log) {
    ProgramList list;
    list.shaderPath = std::string(VIEWER_EXAMPLE_DIR) + "/shaders/";
    list.vntPath = folder.path() + "\\";
    list.language = example.language;
    list.entries = {{ENTRY_PROGRAM, "Example"}, {ENTRY_SCENE, example.scene}};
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

// Compiles each of the example's scenes for the target and hands every pass's file stem
// (material_program_N) to the check, with the folder that holds the files; returns the number of
// passes met.
int forEachExamplePass(int target,
                       const std::function<void(const TempFolder&, const std::string&)>& check) {
    int passes = 0;
    for (const ExampleScene& example : kExampleScenes) {
        SCOPED_TRACE(example.scene);
        TempFolder folder;
        Scene scene;
        std::string log;
        EXPECT_TRUE(compileExample(folder, example, target, scene, log)) << log;
        for (const std::string& material : scene.MaterialNames()) {
            for (int pass = 0; pass < NumPasses(scene, material); ++pass) {
                check(folder, material + "_program_" + std::to_string(pass));
                ++passes;
            }
        }
    }
    return passes;
}

// Two one-pass materials in each of the four scenes.
const int kExamplePasses = 8;

TEST(ViewerMesa, EveryPixelShaderOfTheExampleKeepsThePs20Rules) {
    auto check = [](const TempFolder& folder, const std::string& stem) {
        const std::string text = folder.read(stem + ".psh");
        LPD3DXBUFFER code = nullptr;
        ASSERT_TRUE(SUCCEEDED(D3DXAssembleShader(text.c_str(), UINT(text.size()), nullptr, nullptr,
                                                 0, &code, nullptr)))
            << text;
        Ps20Check rules = {};
        EXPECT_EQ(checkPs20Tokens(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                  unsigned(code->GetBufferSize() / 4), &rules),
                  0)
            << rules.message << "\n"
            << text;
        code->Release();
    };
    EXPECT_EQ(forEachExamplePass(1, check), kExamplePasses);
}

TEST(ViewerMesa, EveryProgramOfTheExampleLoads) {
    ASSERT_GE(dglLoad("opengl32.dll"), 0);
    GlTestWindow window;
    HGLRC context = dglCreateContext(window.dc(), 32, 24, 8);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(gl.glProgramStringARB, nullptr);

    auto check = [](const TempFolder& folder, const std::string& stem) {
        EXPECT_EQ(loadArbProgram(GL_VERTEX_PROGRAM_ARB, folder.read(stem + ".vp")), "") << stem;
        EXPECT_EQ(loadArbProgram(GL_FRAGMENT_PROGRAM_ARB, folder.read(stem + ".fp")), "") << stem;
    };
    EXPECT_EQ(forEachExamplePass(0, check), kExamplePasses);
    dglDeleteContext(context);
    dglUnload();
}

}  // namespace
