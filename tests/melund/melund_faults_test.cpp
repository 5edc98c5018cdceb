// Faults a first user met: a vector formal's fourth component, texture reads from colour
// interpolants, how deep dependent reads go, the opacity a RenderMan surface reads, and the
// stand-in surface of an imager material.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/melund/melund_cases.h"
#include "tests/support/temp_folder.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The material scripts load a vector formal with w 1, and a scene gives a vector three
// components: the program itself must give back the default's fourth component.
TEST(MelundFaults, AVectorFormalKeepsItsFourthComponent) {
    TempFolder folder;
    ShaderCase fromDefault{"alpha",
                           kMelundGlsl,
                           "uniform vec4 tint = vec4(0.2, 0.4, 0.6, 0.5);\n"
                           "void main() { gl_FragColor = tint; }\n",
                           {}};
    ShaderCase fromScene = fromDefault;
    fromScene.formals = {{"tint", 1, {0.3f, 0.4f, 0.6f, 0}, nullptr, false}};
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome outcome = compileCase(fromDefault, target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_TRUE(contains(outcome.formals, "tint_0_0 0.2 0.4 0.6 0.5")) << outcome.formals;
        EXPECT_TRUE(contains(outcome.pixel, "0.5")) << outcome.pixel;
        outcome = compileCase(fromScene, target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_TRUE(contains(outcome.formals, "tint_0_0 0.3 0.4 0.6 0.5")) << outcome.formals;
        EXPECT_TRUE(contains(outcome.pixel, "0.5")) << outcome.pixel;
    }
}

TEST(MelundFaults, TextureCoordinatesFromAColourAreCopiedForTexld) {
    TempFolder folder;
    for (const char* name : {"HlslTextureFromColour"}) {
        ShaderCase shaderCase{name, kMelundHlsl, "", {}};
        for (const ShaderCase& valid : validShaderCases())
            if (std::string(valid.name) == name)
                shaderCase = valid;
        CompileOutcome outcome = compileCase(shaderCase, kMelundTargetDirect3D);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_FALSE(contains(outcome.pixel, ", v0, s")) << outcome.pixel;
        EXPECT_TRUE(contains(outcome.pixel, "texld r")) << outcome.pixel;
    }
}

// A chain of `reads` texture reads, each through arithmetic on the one before; `direct` makes
// the first read straight from the coordinate set.
std::string chain(int reads, bool direct) {
    std::string body = direct ? "vec4 c = texture2D(m, gl_TexCoord[0].xy);\n"
                              : "vec4 c = texture2D(m, gl_TexCoord[0].xy * 0.5);\n";
    for (int k = 1; k < reads; ++k) body += "c = texture2D(m, c.xy * 0.5 + 0.25);\n";
    return "uniform sampler2D m;\nvoid main() {\n" + body + "gl_FragColor = c;\n}\n";
}

TEST(MelundFaults, DependentReadsThroughArithmeticCountFromTheArithmetic) {
    TempFolder folder;
    struct Row {
        int reads;
        bool direct;
        bool fits;
    };
    // The first read from computed coordinates is already the second level.
    const Row rows[] = {{4, true, true}, {5, true, false}, {3, false, true}, {4, false, false}};
    for (const Row& row : rows) {
        CompileOutcome outcome =
            compileSource(kMelundGlsl, chain(row.reads, row.direct), kMelundTargetDirect3D);
        EXPECT_EQ(outcome.ok, row.fits) << row.reads << " reads, direct " << row.direct << "\n"
                                        << outcome.error << outcome.pixel;
        if (!row.fits) {
            EXPECT_TRUE(contains(outcome.error,
                                 "needs 5 levels of dependent texture reads, "
                                 "more than the 4 one pass can have"))
                << outcome.error;
        }
    }
}

TEST(MelundFaults, RenderManOpacityIsOneWithoutAnInterpolant) {
    TempFolder folder;
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome outcome =
            compileSource(kMelundRenderMan, "surface s() { Oi = Os; Ci = Os * Cs; }", target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_FALSE(contains(outcome.formals, "Os")) << outcome.formals;
        EXPECT_FALSE(contains(outcome.pixel, "secondary")) << outcome.pixel;
        EXPECT_FALSE(contains(outcome.pixel, "v1")) << outcome.pixel;
    }
}

// The scene's imager line puts null.sl first in the material; no such file ships, and the
// imager's own surface follows it.
TEST(MelundFaults, AnImagerMaterialNeedsNoNullShaderFile) {
    TempFolder folder;
    folder.write("tone.sl", "surface tone(float Kd = 0.5) { Ci = Cs * Kd; }");
    for (bool withSurface : {true, false}) {
        IVMelund compiler;
        compiler.init(1, kMelundTargetDirect3D, 2);
        compiler.setNative(kMelundRenderMan);
        compiler.addShaderItem("shaders/null.sl");
        compiler.addShaderInstance(compiler.addShader(2, "main"));
        if (withSurface) {
            compiler.addShaderItem("tone.sl");
            compiler.addShaderInstance(compiler.addShader(2, "main"));
        }
        ASSERT_TRUE(compiler.invoke("imager0")) << compiler.getError();
        std::string formals = compiler.getFormals(0);
        EXPECT_EQ(contains(formals, "Kd_1_0"), withSurface) << formals;
        EXPECT_TRUE(contains(compiler.getPixelShader(0), "v0")) << compiler.getPixelShader(0);
    }
}

}  // namespace

namespace {

// The standard surfaces over a distant and a point light, and over every standard light.
TEST(MelundStandard, SurfacesCompileOverTheStandardLightsOrSayWhyNot) {
    TempFolder folder;
    const std::vector<std::vector<const char*>> lightSets = {
        {kDistantLight, kPointLight},
        {kAmbientLight, kDistantLight, kPointLight},
        {kAmbientLight, kSpotLight},
        {kAmbientLight, kDistantLight, kPointLight, kSpotLight},
    };
    for (const StandardCase& standard : standardCases())
        for (size_t set = 0; set < lightSets.size(); ++set)
            for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
                CompileOutcome outcome = compileLit(standard.source, lightSets[set], target);
                std::string where = std::string(standard.name) + " over light set " +
                                    std::to_string(set) + " on target " + std::to_string(target);
                if (*standard.refusal) {
                    EXPECT_FALSE(outcome.ok) << where;
                    EXPECT_TRUE(contains(outcome.error, standard.refusal))
                        << where << ": " << outcome.error;
                    continue;
                }
                // One pass of pixel shader 2.0 has 64 arithmetic instructions: a surface
                // beyond it is refused with the figure.
                if (!outcome.ok && target == kMelundTargetDirect3D &&
                    contains(outcome.error, "arithmetic instructions, more than the 64 one pass")) {
                    std::printf("%s: %s", where.c_str(), outcome.error.c_str());
                    continue;
                }
                EXPECT_TRUE(outcome.ok) << where << ": " << outcome.error;
            }
}

}  // namespace

namespace {

// The standard spotlight's cone follows its angle parameter, a slider, so its cosines are
// computed in the program; over matte it still fits one pixel shader 2.0 pass.
TEST(MelundStandard, TheSpotlightCompilesForBothTargets) {
    TempFolder folder;
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome outcome = compileLit(kMatte, {kAmbientLight, kSpotLight}, target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.passes, 1);
    }
}

}  // namespace
