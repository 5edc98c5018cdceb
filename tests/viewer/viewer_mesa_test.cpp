// The example's scene compiled for OpenGL, and every program of every pass it writes loaded into
// Mesa (Wine's opengl32 over llvmpipe) with glProgramStringARB: none may fail to load.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "glbinding/gl_context.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "tests/glbinding/arb_program_load.h"
#include "tests/glbinding/gl_test_window.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlCompile.h"

namespace {

TEST(ViewerMesa, EveryProgramOfTheExampleLoads) {
    ASSERT_GE(dglLoad("opengl32.dll"), 0);
    GlTestWindow window;
    HGLRC context = dglCreateContext(window.dc(), 32, 24, 8);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(gl.glProgramStringARB, nullptr);

    TempFolder folder;
    ProgramList list;
    list.shaderPath = std::string(VIEWER_EXAMPLE_DIR) + "/shaders/";
    list.vntPath = folder.path() + "\\";
    list.entries = {{ENTRY_PROGRAM, "Example"}, {ENTRY_SCENE, "scene_rman.scn"}};
    ASSERT_TRUE(CreateCompiler());
    Scene scene;
    std::string log;
    std::ostringstream messages;
    const bool compiled = CompileProgram(list, scene, CompileChoices(), "Example", log, messages);
    DeleteCompiler();
    ASSERT_TRUE(compiled) << log << messages.str();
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
