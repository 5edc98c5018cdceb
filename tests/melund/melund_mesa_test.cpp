// The OpenGL programs the compiler writes, loaded into Mesa (Wine's opengl32 over llvmpipe)
// with glProgramStringARB: every shader of the tests' table and the standard RenderMan surfaces
// over the standard lights must load without an error.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glbinding/gl_context.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "tests/glbinding/arb_program_load.h"
#include "tests/glbinding/gl_test_window.h"
#include "tests/melund/melund_cases.h"
#include "tests/support/temp_folder.h"

namespace {

class MelundMesa : public testing::Test {
protected:
    // The library is loaded first and the window second, because the context is created on the
    // window's device context. glProgramStringARB must resolve, or none of the programs could be
    // loaded at all.
    void SetUp() override {
        ASSERT_GE(dglLoad("opengl32.dll"), 0);
        window_ = new GlTestWindow;
        context_ = dglCreateContext(window_->dc(), 32, 24, 8);
        ASSERT_NE(context_, nullptr);
        ASSERT_NE(gl.glProgramStringARB, nullptr);
    }
    void TearDown() override {
        // Google Test runs TearDown even when an ASSERT ended SetUp early, so the context may
        // still be null here.
        if (context_)
            dglDeleteContext(context_);
        delete window_;
        dglUnload();
    }
    GlTestWindow* window_ = nullptr;
    HGLRC context_ = nullptr;
};

// Each case of the table is compiled for OpenGL, and both of its programs must load. An empty
// string from loadArbProgram counts as a load without error.
TEST_F(MelundMesa, EveryProgramOfTheTableLoads) {
    TempFolder folder;
    for (const ShaderCase& shaderCase : validShaderCases()) {
        CompileOutcome outcome = compileCase(shaderCase, kMelundTargetOpenGL);
        ASSERT_TRUE(outcome.ok) << shaderCase.name << ": " << outcome.error;
        EXPECT_EQ(loadArbProgram(GL_FRAGMENT_PROGRAM_ARB, outcome.pixel), "") << shaderCase.name;
        EXPECT_EQ(loadArbProgram(GL_VERTEX_PROGRAM_ARB, outcome.vertex), "") << shaderCase.name;
    }
}

// Surfaces the compiler refuses are skipped. Every other surface must compile on OpenGL over all
// four standard lights together, and its two programs must load.
TEST_F(MelundMesa, StandardSurfacesOverStandardLightsLoad) {
    TempFolder folder;
    for (const StandardCase& standard : standardCases()) {
        if (*standard.refusal)
            continue;
        CompileOutcome outcome =
            compileLit(standard.source, {kAmbientLight, kDistantLight, kPointLight, kSpotLight},
                       kMelundTargetOpenGL);
        ASSERT_TRUE(outcome.ok) << standard.name << ": " << outcome.error;
        EXPECT_EQ(loadArbProgram(GL_FRAGMENT_PROGRAM_ARB, outcome.pixel), "") << standard.name;
        EXPECT_EQ(loadArbProgram(GL_VERTEX_PROGRAM_ARB, outcome.vertex), "") << standard.name;
    }
}

}  // namespace
