// The compiler library through its interface: every shader of the subset compiles for both
// targets into programs that the runner's own ARB parser (and its pixel shader translator)
// accept and into formals that the viewer's parser reads; constant formals fold away; texts
// outside the subset, broken calls and exceeded limits give a message with its line.
#include <cstring>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "shadercomp/arb_program_parser.h"
#include "shadercomp/arb_shader_translator.h"
#include "tests/melund/melund_cases.h"
#include "tests/shadercomp/ps20_rules.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlParseFormals.h"

namespace {

// The viewer's parser numbers the languages one below the compiler's native ids, so a native id of
// 3 reaches ParseFormals as 2; every call to parseFormals goes through here.
int viewerLanguage(int native) {
    return native - 1;
}

// Holds everything one ParseFormals run fills in, so a test can check the success flag, both entry
// lists, the texture names, the interpolant map and the messages together; ok stays false unless
// the parse reports success.
struct ParsedFormals {
    bool ok = false;
    std::vector<FormalEntry> fragment, vertex;
    TextureNames textures;
    InterpolantMap map;
    std::string errors;
};

// Parses the formals text under the material name "m", the same name the tests compile under.
// Strict parsing is asked for on the Direct3D runs and loose parsing on most OpenGL runs.
ParsedFormals parseFormals(const std::string& text, int native, bool strict) {
    ParsedFormals parsed;
    std::istringstream stream(text);
    std::ostringstream errors;
    // The empty braces pass a default-constructed value; fragment and vertex entries land in
    // separate lists, which lets the tests check that Direct3D formals carry no vertex entries.
    parsed.ok = ParseFormals("m", stream, {}, parsed.fragment, parsed.vertex, parsed.textures,
                             parsed.map, viewerLanguage(native), strict, errors);
    // The messages are kept whether or not the parse succeeded, so a failed expectation can print
    // them next to the text.
    parsed.errors = errors.str();
    return parsed;
}

// 0 and an empty text when the runner's parser reads the program; else its message.
// A fragment program is also put through the runner's pixel shader translator, which is how a
// Direct3D run would load it, unless translate is false.
std::string arbParse(const std::string& text, unsigned wantedKind, bool translate = true) {
    // The length is passed explicitly, so the parser reads exactly the program's bytes.
    ArbProgramParser parser(text.data(), unsigned(text.size()));
    // A nonzero result is a refusal; the parser's message and line are returned so the failing
    // expectation shows where the program broke.
    if (parser.parse() != 0)
        return std::string("ARB parser: ") + parser.message + " at line " +
               std::to_string(parser.errorLine);
    // Callers pass 1 for a vertex program and 2 for a fragment program; a program that parses but
    // has the other kind still fails.
    if (parser.kind != wantedKind)
        return "program kind " + std::to_string(parser.kind);
    // Only fragment programs go on to the translator; vertex programs stop after the kind check.
    if (wantedKind == 2 && translate) {
        ArbShaderTranslator translator(&parser);
        // A null result means the translator refused the program, and its message says why.
        const uint32_t* tokens = translator.translate();
        // An OpenGL program has no pixel shader 2.0 budget: one whose translation only runs
        // over the profile's slots (the translator's SIN and COS take twelve each) is fine.
        if (tokens == nullptr &&
            std::string(translator.message()).find("too large for ps_2_0") == 0)
            return "";
        if (tokens == nullptr)
            return std::string("the pixel shader translator refused it: ") + translator.message();
        // An empty string from checkPs20Rules means every translated token keeps the pixel shader
        // 2.0 rules; otherwise its text names the broken rule.
        std::string rules = checkPs20Rules(tokens, translator.tokenCount());
        if (!rules.empty())
            return "translated tokens: " + rules;
    }
    return "";
}

// A linear scan returns the first entry with that name, or null when none has it; the pointer
// points into the vector and stays valid only while the vector is unchanged.
const FormalEntry* findEntry(const std::vector<FormalEntry>& entries, const std::string& name) {
    for (const FormalEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Each parameterised test owns a TempFolder for its whole run, as the plain tests below declare
// one locally before compiling.
class MelundCompile : public testing::TestWithParam<ShaderCase> {
protected:
    TempFolder folder_;
};

// Every valid case must compile for OpenGL in a single pass, into a fragment and a vertex program
// the runner's parser accepts, with non-empty instruction counts and formals the loose viewer
// parse reads.
TEST_P(MelundCompile, OpenGlProgramsParseWithTheRunnersParser) {
    const ShaderCase& shaderCase = GetParam();
    CompileOutcome outcome = compileCase(shaderCase, kMelundTargetOpenGL);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.error, "");
    // The valid cases fit one pass; only the long shader further down is split.
    EXPECT_EQ(outcome.passes, 1);
    EXPECT_EQ(arbParse(outcome.pixel, 2), "") << outcome.pixel;
    EXPECT_EQ(arbParse(outcome.vertex, 1), "") << outcome.vertex;
    EXPECT_NE(outcome.pixelCount, "");
    EXPECT_NE(outcome.vertexCount, "");
    ParsedFormals formals = parseFormals(outcome.formals, shaderCase.language, false);
    EXPECT_TRUE(formals.ok) << formals.errors << outcome.formals;
    // Every matrix row the vertex program reads is one the viewer can track.
    for (const FormalEntry& entry : formals.vertex) {
        int row;
        std::string base;
        EXPECT_TRUE(isArrayElement(entry.name, row, base)) << entry.name;
        EXPECT_TRUE(base == "WorldViewProjection" || base == "WorldView" || base == "Normal")
            << base;
    }
    // The effect text names its technique after the material, here "m".
    EXPECT_NE(outcome.fx.find("technique m"), std::string::npos) << outcome.fx;
}

// For Direct3D, only a pixel shader is produced. Its text must open with the ps_2_0 header line,
// there is no vertex program or vertex count, the formals pass the strict parse and list no vertex
// entries, and the effect holds the shader as inline assembly.
TEST_P(MelundCompile, Direct3DProgramIsPixelShaderAssemblyWithStrictFormals) {
    const ShaderCase& shaderCase = GetParam();
    CompileOutcome outcome = compileCase(shaderCase, kMelundTargetDirect3D);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // compare over the first seven characters checks that the header, including its newline, is
    // the very first line.
    EXPECT_EQ(outcome.pixel.compare(0, 7, "ps_2_0\n"), 0) << outcome.pixel;
    EXPECT_EQ(outcome.vertex, "");
    EXPECT_EQ(outcome.vertexCount, "");
    EXPECT_NE(outcome.pixelCount, "");
    ParsedFormals formals = parseFormals(outcome.formals, shaderCase.language, true);
    EXPECT_TRUE(formals.ok) << formals.errors << outcome.formals;
    EXPECT_TRUE(formals.vertex.empty());
    EXPECT_NE(outcome.fx.find("PixelShader = asm"), std::string::npos) << outcome.fx;
}

// Each generated test is named after its case, so case names must be unique and made of characters
// gtest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Cases, MelundCompile, testing::ValuesIn(validShaderCases()),
                         [](const testing::TestParamInfo<ShaderCase>& info) {
                             return std::string(info.param.name);
                         });

// Finds a valid case by exact name with strcmp. When no case matches, it returns one
// default-constructed ShaderCase that every miss shares.
const ShaderCase& caseNamed(const char* name) {
    for (const ShaderCase& shaderCase : validShaderCases())
        if (std::strcmp(shaderCase.name, name) == 0)
            return shaderCase;
    static ShaderCase none;
    return none;
}

// The RenderMan plastic case is compiled for Direct3D, and its formals carry the "_0_0" suffix on
// each name. A value set by the scene overrides the default, a missing one keeps the default, and
// scalar and vector formals are told apart.
TEST(MelundFormals, RenderManFormalsCarryTheirValuesIdsAndInterpolants) {
    TempFolder folder;
    CompileOutcome outcome = compileCase(caseNamed("RenderManPlastic"), kMelundTargetDirect3D);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ParsedFormals formals = parseFormals(outcome.formals, kMelundRenderMan, true);
    ASSERT_TRUE(formals.ok) << outcome.formals;
    const FormalEntry* kd = findEntry(formals.fragment, "Kd_0_0");
    const FormalEntry* ka = findEntry(formals.fragment, "Ka_0_0");
    const FormalEntry* base = findEntry(formals.fragment, "base_0_0");
    ASSERT_TRUE(kd && ka && base) << outcome.formals;
    EXPECT_TRUE(isScalar(*kd));
    EXPECT_FLOAT_EQ(kd->values[0], 0.6f);  // the scene's value wins over the default
    EXPECT_FLOAT_EQ(ka->values[0], 0.1f);  // the default where the scene gives none
    EXPECT_TRUE(isVector(*base));
    EXPECT_FLOAT_EQ(base->values[0], 1);
    EXPECT_FLOAT_EQ(base->values[1], 0);
    // The scalar Kd and the vector base must not share a constant register.
    EXPECT_NE(kd->nRegister, base->nRegister);
    EXPECT_EQ(formals.map.slots[0], INTERPOLANT_CS);
    EXPECT_TRUE(formals.map.used[INTERPOLANT_N]);
    EXPECT_TRUE(formals.map.used[INTERPOLANT_I]);
    EXPECT_FALSE(formals.map.used[INTERPOLANT_TEXCOORD]);
}

// In the GLSL case, formals keep their bare names, without the id suffix, both in fragment and
// vertex lists. The first texture is named by its picture, and the fragment program reads a formal
// from the local parameter numbered by its register.
TEST(MelundFormals, GlslNamesLoseTheirIdsInTheViewerAndTexturesAreNamed) {
    TempFolder folder;
    CompileOutcome outcome = compileCase(caseNamed("GlslTextureLighting"), kMelundTargetOpenGL);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ParsedFormals formals = parseFormals(outcome.formals, kMelundGlsl, false);
    ASSERT_TRUE(formals.ok);
    EXPECT_NE(findEntry(formals.fragment, "lightDir"), nullptr) << outcome.formals;
    const FormalEntry* kd = findEntry(formals.fragment, "Kd");
    ASSERT_NE(kd, nullptr) << outcome.formals;
    EXPECT_FLOAT_EQ(kd->values[0], 0.75f);
    // Slot 0 of the texture names holds the picture the case gives its sampler.
    EXPECT_EQ(formals.textures[0], "wood.tga");
    EXPECT_TRUE(formals.map.used[INTERPOLANT_TEXCOORD]);
    EXPECT_TRUE(formals.map.used[INTERPOLANT_N]);
    // The fragment program reads each formal from the local parameter of its register.
    EXPECT_NE(outcome.pixel.find("program.local[" + std::to_string(kd->nRegister) + "]"),
              std::string::npos)
        << outcome.pixel;
    // The vertex formals list matrix rows such as row 2 of Normal, the form the viewer tracks.
    EXPECT_NE(findEntry(formals.vertex, "Normal[2]"), nullptr) << outcome.formals;
}

// A formal whose value is constant is removed from the formals and written into the pixel shader
// as a "def" constant, while a formal that stays variable keeps its entry.
TEST(MelundFormals, ConstantFormalsFoldIntoThePrograms) {
    TempFolder folder;
    CompileOutcome outcome = compileCase(caseNamed("RenderManConstFolded"), kMelundTargetDirect3D);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ParsedFormals formals = parseFormals(outcome.formals, kMelundRenderMan, true);
    EXPECT_EQ(findEntry(formals.fragment, "Ks_0_0"), nullptr) << outcome.formals;
    EXPECT_NE(findEntry(formals.fragment, "Kd_0_0"), nullptr) << outcome.formals;
    EXPECT_NE(outcome.pixel.find("def c"), std::string::npos) << outcome.pixel;
}

// Scalar formals share constant registers four to each, every one in a component of its own:
// thirty-six of them take nine registers on both targets, not thirty-six.
TEST(MelundFormals, ScalarFormalsShareRegistersFourToEach) {
    TempFolder folder;
    std::string source, sum;
    // Builds 36 uniforms f0 to f35 and the sum "f0 + f1 + ... + f35"; k equal to 0 writes no
    // leading plus.
    for (int k = 0; k < 36; ++k) {
        source += "uniform float f" + std::to_string(k) + ";\n";
        sum += (k ? " + f" : "f") + std::to_string(k);
    }
    source += "void main() { float s = " + sum + "; gl_FragColor = vec4(s, s, s, s); }\n";
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        SCOPED_TRACE(target);
        CompileOutcome outcome = compileSource(kMelundGlsl, source, target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        // Strict parsing is used for both targets here, unlike the loose OpenGL parse above.
        ParsedFormals formals = parseFormals(outcome.formals, kMelundGlsl, true);
        ASSERT_EQ(formals.fragment.size(), 36u) << outcome.formals;
        std::set<std::pair<int, int>> places;
        std::set<int> registers;
        for (const FormalEntry& entry : formals.fragment) {
            // A non-negative nComp places each scalar in a single component rather than a whole
            // register.
            EXPECT_GE(entry.nComp, 0) << entry.name;
            // 36 distinct register/component pairs mean no two scalars overlap; 9 distinct
            // registers is 36 divided by 4, so every register is filled.
            places.insert({entry.nRegister, entry.nComp});
            registers.insert(entry.nRegister);
        }
        EXPECT_EQ(places.size(), 36u) << outcome.formals;
        EXPECT_EQ(registers.size(), 9u) << outcome.formals;
        // The compiler's own statistic must agree with the 9 registers counted from the formals.
        EXPECT_EQ(outcome.stats["Pixel Constant Registers"], "9") << outcome.pixel;
    }
}

// A clamp of a value nothing else reads is the clamp modifier of the operation that computes
// it, not a move of its own (what it computes, the semantics tests check).
TEST(MelundFit, AClampRidesOnTheOperationItClamps) {
    TempFolder folder;
    const char* source =
        "float4 main(float4 c : COLOR0) : COLOR { return float4(saturate(c.rgb "
        "* 3), 1); }";
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        SCOPED_TRACE(target);
        CompileOutcome outcome = compileSource(kMelundHlsl, source, target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        const bool gl = target == kMelundTargetOpenGL;
        EXPECT_NE(outcome.pixel.find(gl ? "MUL_SAT" : "mul_sat"), std::string::npos)
            << outcome.pixel;
        EXPECT_EQ(outcome.pixel.find(gl ? "MOV_SAT" : "mov_sat"), std::string::npos)
            << outcome.pixel;
    }
}

// All literals fold at compile time: (0.5, 1, 0, 1) * 2 - 0.5 gives (1, 2, 0, 2) - 0.5 = (0.5,
// 1.5, -0.5, 1.5), so the program holds that constant and counts a single instruction.
TEST(MelundFormals, AnAllLiteralShaderNeedsNoArithmeticBeyondItsOutput) {
    TempFolder folder;
    CompileOutcome outcome = compileSource(
        kMelundGlsl, "void main() { gl_FragColor = vec4(0.5, 1.0, 0.0, 1.0) * 2.0 - 0.5; }",
        kMelundTargetOpenGL);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.pixelCount, "1") << outcome.pixel;
    EXPECT_NE(outcome.pixel.find("{0.5, 1.5, -0.5, 1.5}"), std::string::npos) << outcome.pixel;
}

// Pairs a language and a source text with a part of the message the compile must give; the
// source's lines are counted from 1 at each newline.
struct ErrorCase {
    int language;
    const char* source;
    const char* message;  // a part of the error text
};

class MelundErrors : public testing::TestWithParam<ErrorCase> {};

// Every error case is compiled for both targets. A refused compile gives no pixel shader, no
// formals and no passes, and its message ends with a newline.
TEST_P(MelundErrors, GiveTheirLineAndReason) {
    TempFolder folder;
    const ErrorCase& errorCase = GetParam();
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome outcome = compileSource(errorCase.language, errorCase.source, target);
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(errorCase.message), std::string::npos)
            << "got: " << outcome.error << "wanted: " << errorCase.message;
        EXPECT_EQ(outcome.error.back(), '\n');
        EXPECT_EQ(outcome.pixel, "");
        EXPECT_EQ(outcome.formals, "");
        EXPECT_EQ(outcome.passes, 0);
    }
}

const ErrorCase kErrorCases[] = {
    {kMelundGlsl, "const float k;\nvoid main() { gl_FragColor = vec4(k); }",
     "line 1: a const takes a value"},
    {kMelundHlsl, "const float k = k;\nfloat4 main() : COLOR { return k; }",
     "line 1: the value of 'k' depends on itself"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = transform(\"world\", P);\n}",
     "line 3: transform from \"current\" to \"world\" is outside the supported subset: the "
     "compiler is given no matrices of the scene"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = vtransform(I);\n}",
     "line 3: vtransform takes one or two space names and a value"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = ctransform(\"hsv\", Cs);\n}",
     "line 3: ctransform from \"rgb\" to \"hsv\" is outside the supported subset: colours go "
     "to \"rgb\""},
    {kMelundRenderMan, "surface s()\n{\n  do { } while (0);\n}\n",
     "line 3: 'do' is outside the supported subset: write the loop with for or while"},
    {kMelundGlsl,
     "void main()\n{\n  vec4 c = gl_Color;\n  do c *= 0.5; while (c.r > 0.1);\n  "
     "gl_FragColor = c;\n}\n",
     "line 4: the condition of a loop must be known when compiling"},
    {kMelundHlsl,
     "float4 main(float4 c : COLOR0) : COLOR\n{\n  switch (c.r) {\n  case 1:\n    if (c.g > 0)"
     " break;\n    c = 0;\n  }\n  return c;\n}\n",
     "line 5: break in a case only as the last statement of its case"},
    {kMelundGlsl,
     "void main()\n{\n  switch (1) {\n  case gl_Color.r: gl_FragColor = vec4(1.0);\n  }\n}\n",
     "line 4: a case label is a number known when compiling"},
    {kMelundGlsl, "void main()\n{\n  case 1: gl_FragColor = vec4(1.0);\n}\n",
     "line 3: 'case' is outside the supported subset: case belongs in a switch"},
    {kMelundGlsl,
     "void main()\n{\n  float a = 0.0;\n  for (float i = 0.0; i < gl_Color.r; i += 1.0) a += 1.0;\n"
     "  gl_FragColor = vec4(a);\n}\n",
     "line 4: the condition of a loop must be known when compiling"},
    {kMelundGlsl,
     "void main()\n{\n  float a = 0.0;\n  for (int i = 0; i >= 0; i++) a += 1.0;\n"
     "  gl_FragColor = vec4(a);\n}\n",
     "line 4: the loop runs more than 256 times"},
    {kMelundGlsl,
     "void main()\n{\n  vec4 a = gl_Color;\n  for (int i = 0; i < 4; i++) {\n"
     "    if (a.r > 0.5) break;\n    a *= 2.0;\n  }\n  gl_FragColor = a;\n}\n",
     "line 5: break under a condition known only when shading"},
    {kMelundGlsl,
     "void main()\n{\n  float a;\n  if (gl_Color.r > 0.5) a = 1.0;\n  gl_FragColor = vec4(a);\n}\n",
     "line 4: 'a' is given a value on one side of the if only"},
    {kMelundGlsl, "void main() {\n  gl_FragColor = vec4(gl_Color.r < gl_Color.rg);\n}",
     "line 2: comparisons and logical operators take single values"},
    {kMelundHlsl,
     "float f(float x) { return x > 0 ? f(x - 1) : 0; }\n"
     "float4 main(float4 c : COLOR0) : COLOR { return f(c.r); }",
     "line 1: function 'f' calls itself: recursion is outside the supported subset"},
    {kMelundHlsl,
     "float4 main(float4 c : COLOR0) : COLOR\n{\n  if (c.r > 0.5) return 1;\n  return c;\n}",
     "line 3: return under a condition known only when shading"},
    {kMelundGlsl, "float f(float x) { x = x; }\nvoid main() { gl_FragColor = vec4(f(1.0)); }",
     "line 2: function 'f' ends without returning a value"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = Du(s) + Dv(t);\n}",
     "line 3: 'Du' is not a built-in the compiler takes: the targets give no derivatives"},
    {kMelundRenderMan, "surface s()\n{\n  float a = area(P);\n  Ci = a;\n}",
     "line 3: 'area' is not a built-in the compiler takes: the targets give no derivatives"},
    {kMelundGlsl, "void main()\n{\n  gl_FragColor = dFdx(gl_Color);\n}",
     "line 3: 'dFdx' is not a built-in the compiler takes"},
    {kMelundHlsl, "float4 main(float4 c : COLOR0) : COLOR\n{\n  return ddy(c);\n}",
     "line 3: 'ddy' is not a built-in the compiler takes"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = random();\n}",
     "line 3: 'random' is not a built-in the compiler takes: the targets have no random"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = spline(\"bezier\", s, 0, 1, 1, 0);\n}",
     "line 3: the spline basis \"bezier\" is not one the compiler takes"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = spline(s, 0, 1, 1);\n}",
     "line 3: spline takes the value and at least 4 knots"},
    {kMelundRenderMan, "surface s()\n{\n  float a;\n  fresnel(I, N, 0.7, a, 1);\n  Ci = a;\n}",
     "line 4: fresnel gives Kt into a float variable"},
    {kMelundRenderMan, "void f(output float x) { x = 1; }\nsurface s()\n{\n  f(0.5);\n  Ci = 0;\n}",
     "line 4: an output parameter takes a variable of the caller"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = transform(\"object\", N);\n}",
     "line 3: transform from \"current\" to \"object\" is outside the supported subset: the "
     "compiler is given no matrices of the scene; it takes transform(\"object\", P)"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = pnoise(P, point(4, 4, 4));\n}",
     "line 3: pnoise is outside the supported subset"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = noise(P, P);\n}",
     "line 3: noise takes a float, two floats or a point"},
    {kMelundRenderMan, "surface s()\n{\n  Ci = color \"xyz\" (0, 1, 1);\n}",
     "line 3: the space \"xyz\" of a color is outside the supported subset: give the colour in "
     "\"rgb\", \"hsv\" or \"hsl\""},
    {kMelundRenderMan, "surface s()\n{\n  Ci = (1, 0, 0);\n}",
     "line 3: a list of values in ( ) needs its type before it"},
    {kMelundGlsl, "void main() { gl_FragColor = vec3(1.0); }", "line 1: cannot store a 3-vector"},
    {kMelundGlsl, "void main() {\n gl_FragColor = foo(1.0);\n}", "line 2: unknown function 'foo'"},
    {kMelundGlsl, "void main() {\n vec4 a = undefinedName; gl_FragColor = a; }",
     "line 2: unknown name 'undefinedName'"},
    {kMelundGlsl, "varying vec2 uv;\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); }",
     "line 1: varying 'uv' is not one the compiler can feed"},
    {kMelundGlsl, "void main() { vec4 a; gl_FragColor = a; }", "is read before it is given"},
    {kMelundGlsl, "void main() { gl_FragColor = vec4(1.0).xq; }", "'.xq' is not a swizzle"},
    {kMelundGlsl, "void main() { gl_FragColor.yx = vec2(1.0); }", "is not a write mask"},
    {kMelundGlsl, "void main() { }", "never assigns gl_FragColor"},
    {kMelundGlsl, "uniform vec4 a;\nvoid main() { a = vec4(1.0); gl_FragColor = a; }",
     "line 2: 'a' is read-only"},
    {kMelundGlsl, "void main() {\n gl_FragColor = vec4(1.0, 2.0);\n}",
     "line 2: vec4 needs 4 components, got 2"},
    {kMelundGlsl, "void main() { gl_FragColor = vec4(1.0) / 0.0; }", "division by zero"},
    {kMelundGlsl, "void main() { gl_FragColor = vec4(1.0) /* open", "comment not closed"},
    {kMelundGlsl, "void main() { gl_FragColor = vec4(1e40); }", "number out of range"},
    {kMelundGlsl, "void main() { gl_FragColor = vec4(1.0) @ 2; }", "unexpected character"},
    {kMelundGlsl, "void main() { gl_FragColor = vec4(1.0)", "expected ';'"},
    {kMelundGlsl, "uniform sampler2D t;\nvoid main() { gl_FragColor = t * 2.0; }",
     "line 2: a texture cannot take part in arithmetic"},
    {kMelundRenderMan, "surface s() { }", "never assigns Ci"},
    {kMelundRenderMan, "displacement d() { }", "'displacement' shaders are outside"},
    {kMelundRenderMan, "surface s() {\n  illuminate(P) { Ci = 1; }\n}",
     "line 2: illuminate belongs to a light shader"},
    {kMelundRenderMan, "surface s() {\n  Ci = 0;\n  illuminance(P, N) { Ci += Cl; }\n}",
     "line 3: illuminance takes a position, or a position, an axis and an angle"},
    {kMelundRenderMan, "surface s(float Kd = Ks) { Ci = Kd; }", "unknown name 'Ks'"},
    // Defaults that name themselves, directly or through another parameter.
    {kMelundRenderMan, "surface s(float Kd = Kd) { Ci = Kd; }",
     "the default of 'Kd' depends on itself"},
    {kMelundRenderMan, "surface s(float a = b; float b = a) { Ci = a; }",
     "the default of 'a' depends on itself"},
    {kMelundGlsl, "uniform float a = a;\nvoid main() { gl_FragColor = vec4(a); }",
     "line 1: the default of 'a' depends on itself"},
    {kMelundGlsl,
     "uniform float a = b;\nuniform float b = a;\nvoid main() { gl_FragColor = vec4(a); }",
     "the default of 'a' depends on itself"},
    {kMelundHlsl, "float a = a;\nfloat4 main() : COLOR { return a; }",
     "line 1: the default of 'a' depends on itself"},
    {kMelundHlsl, "float a = b;\nfloat b = a;\nfloat4 main() : COLOR { return a; }",
     "the default of 'a' depends on itself"},
    {kMelundHlsl, "float4 main(float2 uv : TEXCOORD5) : COLOR { return 1; }",
     "semantic TEXCOORD5 is not one"},
    // The object's second texture set is refused by name, with the reason.
    {kMelundHlsl, "float4 main(\n  float2 uv : texcoord1) : COLOR { return float4(uv, 0, 1); }",
     "line 2: semantic TEXCOORD1 is not one the compiler can feed: the vertex programs hand on "
     "the object's texture coordinate set 0 only (TEXCOORD0)"},
    {kMelundGlsl, "void main()\n{\n  gl_FragColor = gl_TexCoord[1];\n}",
     "line 3: gl_TexCoord[1] is not one the compiler can feed: the vertex programs hand on the "
     "object's texture coordinate set 0 only (gl_TexCoord[0])"},
    {kMelundHlsl, "float4 main() : COLOR { float4 a = 1; }", "never returns its colour"},
    {kMelundHlsl, "float4 main() : COLOR { return 1; float a = 2; }", "after return"},
    {kMelundHlsl, "float4 main() : DEPTH { return 1; }", "main must return COLOR"},
    // A word that would be a type the compiler does not take is named as such.
    {kMelundGlsl, "void main()\n{\n  bvec3 dummy = bvec3(true);\n  gl_FragColor = vec4(1.0);\n}",
     "line 3: 'bvec3' is not a type the compiler takes"},
    {kMelundGlsl, "uniform float k;\nuniform ivec2 size;\nvoid main() { gl_FragColor = vec4(k); }",
     "line 2: 'ivec2' is not a type the compiler takes"},
    {kMelundGlsl, "float f(uvec2 p) { return 1.0; }\nvoid main() { gl_FragColor = vec4(f(1.0)); }",
     "line 1: 'uvec2' is not a type the compiler takes"},
    {kMelundHlsl, "float4 main(\n  int3 p : TEXCOORD0) : COLOR { return 1; }",
     "line 2: 'int3' is not a type the compiler takes"},
    {kMelundRenderMan, "surface s()\n{\n  uniform mystery x = 1;\n  Ci = 1;\n}",
     "line 3: 'mystery' is not a type the compiler takes"},
    {kMelundGlsl,
     "uniform sampler2D t;\nvoid main()\n{\n  gl_FragColor = texture2D(t[0], vec2(0.5));\n}",
     "line 4: a texture is read with texture2D, not indexed"},
    {kMelundRenderMan, "surface s(string pic = \"a.tga\")\n{\n  Ci = texture(pic[4], s, t);\n}",
     "line 3: a texture's channels are 0 to 3, not 4"},
    {kMelundHlsl, "void main(out float4 a : COLOR, out float4 b : COLOR1) { a = 1; b = 1; }",
     "line 1: main gives one colour"},
    {kMelundHlsl, "float4 main(out float4 a : COLOR) : COLOR { a = 1; return a; }",
     "line 1: main gives one colour"},
    {kMelundHlsl, "void main(float4 c : COLOR0) { }", "line 1: main must return the colour"},
    {kMelundHlsl, "struct S { float4 c; };\nfloat4 main(S s) : COLOR { return s.c; }",
     "line 1: field 'c' of an input of main needs a semantic"},
    {kMelundHlsl,
     "struct S { float4 c : COLOR0; };\nfloat4 main() : COLOR\n{\n  S s;\n  return 1;\n}",
     "line 4: a structure is taken only as an input of main"},
    {kMelundHlsl,
     "float4 main() : COLOR\n{\n  float a = 0;\n  [fastopt] for (int i = 0; i < 2; i++) a += 1;\n"
     "  return a;\n}",
     "line 4: '[fastopt]' is not an attribute the compiler takes"},
    // Matrices: the formals carry no matrix, and each product takes the sizes and forms of
    // its language.
    {kMelundHlsl, "float4x4 m;\nfloat4 main() : COLOR { return 1; }",
     "line 1: a uniform float4x4 ('m') is not one the compiler takes: a formal carries a float, "
     "a vector or a texture; make the matrix in the shader from vector uniforms, as "
     "float4x4(a, b, c, d)"},
    {kMelundGlsl, "uniform mat3 m;\nvoid main() { gl_FragColor = vec4(1.0); }",
     "line 1: a uniform mat3 ('m') is not one the compiler takes"},
    {kMelundGlsl, "void main()\n{\n  mat3 m = mat3(1.0);\n  gl_FragColor = m * gl_Color;\n}",
     "line 4: a mat3 is multiplied with a 4-vector, not a vector of its size"},
    {kMelundGlsl, "void main()\n{\n  mat3 m = mat3(1.0);\n  gl_FragColor = vec4(m.x, 1.0);\n}",
     "line 4: a mat3 is indexed, not swizzled"},
    {kMelundGlsl, "void main()\n{\n  mat3 m = mat3(1.0, 2.0);\n  gl_FragColor = vec4(1.0);\n}",
     "line 3: mat3 needs 9 components, got 2"},
    {kMelundGlsl, "void main()\n{\n  mat4 m = mat4(1.0);\n  gl_FragColor = vec4(m[4].x);\n}",
     "line 4: index 4 is past the end of a mat4"},
    {kMelundGlsl, "void main()\n{\n  mat4 m = mat4(1.0);\n  gl_FragColor = m;\n}",
     "line 4: cannot store a mat4 in a 4-vector"},
    {kMelundGlsl,
     "void main()\n{\n  mat3 m = mat3(1.0);\n  gl_FragColor = vec4(normalize(m), 1.0);\n}",
     "line 4: a mat3 is not an argument normalize takes"},
    {kMelundGlsl,
     "void main()\n{\n  mat3 m = mat3(1.0);\n  m.x = vec3(1.0);\n"
     "  gl_FragColor = vec4(1.0);\n}",
     "line 4: a mat3 has no write mask"},
    {kMelundHlsl,
     "float4 main(float4 c : COLOR0) : COLOR\n{\n  float3x3 m = float3x3(1, 0, 0, 0, 1, 0, 0, 0, "
     "1);\n  return float4(m * c.rgb, 1);\n}",
     "line 4: cannot combine a float3x3 with a 3-vector element by element"},
    {kMelundHlsl,
     "float4 main(float4 c : COLOR0) : COLOR\n{\n  float4x4 m = (float4x4)1;\n"
     "  return mul(m, c.rgb).x;\n}",
     "line 4: a float4x4 is multiplied with a 3-vector, not a vector of its size"},
    {kMelundHlsl, "float4 main(float4x4 m : TEXCOORD0) : COLOR\n{\n  return 1;\n}",
     "line 1: an input of type float4x4 is not one the compiler can feed"},
    {kMelundHlsl,
     "float4 main(float4 c : COLOR0) : COLOR\n{\n  float3x3 m = (float3x3)1;\n"
     "  return float4(float4x4(m)[0]);\n}",
     "line 4: a float3x3 cannot make a larger float4x4"},
};

// No name generator is given, so these tests are numbered by their place in the table; a new entry
// goes anywhere in it.
INSTANTIATE_TEST_SUITE_P(Table, MelundErrors, testing::ValuesIn(kErrorCases));

// A shader within the default limits compiles, and the same source is refused once the resources
// set for each target are exceeded. The message names the need: two levels of dependent reads for
// Direct3D, and more arithmetic instructions than allowed for OpenGL.
TEST(MelundLimits, ExceededLimitsAreReportedNotCompiled) {
    TempFolder folder;
    const ShaderCase& dependent = caseNamed("GlslDependentRead");
    // Two levels of dependent reads: within 4, beyond 1.
    EXPECT_TRUE(compileCase(dependent, kMelundTargetDirect3D).ok);
    // The compiler is driven directly, since compileCase gives no way to set the resources.
    IVMelund compiler;
    folder.write("d.glsl", dependent.source);
    compiler.init(1, kMelundTargetDirect3D, 2);
    compiler.setNative(kMelundGlsl);
    // These resources make the Direct3D compile refuse the shader's two levels of dependent reads.
    compiler.setResource(2, 10, 1);
    compiler.addShaderItem("d.glsl");
    compiler.addShaderInstance(compiler.addShader(2, "main"));
    // invoke returns false for the refusal, and getError holds the reason.
    EXPECT_FALSE(compiler.invoke("m"));
    EXPECT_NE(std::string(compiler.getError()).find("needs 2 levels of dependent texture reads"),
              std::string::npos)
        << compiler.getError();

    // The same object is initialised again and set up anew for the OpenGL target, with the shader
    // item and instance added once more.
    compiler.init(1, kMelundTargetOpenGL, 2);
    compiler.setNative(kMelundGlsl);
    compiler.setResource(2, 1, 2);
    compiler.addShaderItem("d.glsl");
    compiler.addShaderInstance(compiler.addShader(2, "main"));
    EXPECT_FALSE(compiler.invoke("m"));
    // With these resources the OpenGL compile allows only 2 arithmetic instructions, which the
    // shader exceeds.
    EXPECT_NE(std::string(compiler.getError()).find("arithmetic instructions, more than the 2"),
              std::string::npos)
        << compiler.getError();
}

// Eighty chained multiply-adds exceed the 64 arithmetic instruction slots of ps_2_0, so the
// Direct3D compile fails, and the message names that limit.
TEST(MelundLimits, ALongShaderStopsAtThePixelShaderProfile) {
    TempFolder folder;
    std::string body = "vec4 a = gl_Color;\n";
    for (int k = 0; k < 80; ++k) body += "a = a * gl_Color + vec4(0.01);\n";
    CompileOutcome outcome = compileSource(
        kMelundGlsl, "void main() {\n" + body + "gl_FragColor = a; }", kMelundTargetDirect3D);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("more than the 64"), std::string::npos) << outcome.error;
}

// A shader longer than a pass is cut into two where a value from 0 to 1 crosses: the first pass
// draws it into the intermediate buffer, the second reads it back at the pixel's place (the
// projected position) from the texture the viewer binds to the first pass's buffer.
TEST(MelundPasses, ALongShaderSplitsWhereAClampedValueCrosses) {
    TempFolder folder;
    // Two chains of 30 multiply-adds each sit on either side of a clamp. With a pass budget of 40
    // they cannot share one pass, but with 200 they can, which gives the 2 and 1 passes expected
    // below.
    std::string body = "vec4 a = gl_Color;\n";
    for (int k = 0; k < 30; ++k) body += "a = a * gl_Color + vec4(0.01);\n";
    body += "a = clamp(a, 0.0, 1.0);\nvec4 b = gl_Color;\n";
    for (int k = 0; k < 30; ++k) body += "b = b * gl_Color + vec4(0.02);\n";
    folder.write("long.glsl", "void main() {\n" + body + "gl_FragColor = a * b; }\n");
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        SCOPED_TRACE(target);
        for (int limit : {40, 200}) {
            IVMelund compiler;
            compiler.init(1, target, 2);
            compiler.setNative(kMelundGlsl);
            // The third resource here is the pass budget that each pass's counted instructions are
            // held to further down.
            compiler.setResource(2, 1, limit);
            compiler.addShaderItem(folder.file("long.glsl").c_str());
            compiler.addShaderInstance(compiler.addShader(2, "main"));
            ASSERT_TRUE(compiler.invoke("m")) << compiler.getError();
            // getNumSegments reports the passes, and each pass has its own formals and programs
            // indexed from 0.
            const int passes = compiler.getNumSegments();
            EXPECT_EQ(passes, limit == 40 ? 2 : 1);
            int arithmetic = 0;
            for (int pass = 0; pass < passes; ++pass) {
                // Strict parsing is used only for the Direct3D formals, as in the single-pass
                // tests.
                ParsedFormals formals = parseFormals(compiler.getFormals(pass), kMelundGlsl,
                                                     target == kMelundTargetDirect3D);
                ASSERT_TRUE(formals.ok) << formals.errors;
                // Only the second pass reads the first one's buffer, where it is drawn.
                EXPECT_EQ(formals.textures[0] == "Pass0_0", pass == 1);
                // The projected position interpolant, which locates the pixel in the first pass's
                // buffer, is used only by the second pass.
                EXPECT_EQ(formals.map.used[INTERPOLANT_PPROJ], pass == 1);
                if (target == kMelundTargetOpenGL) {
                    EXPECT_EQ(arbParse(compiler.getPixelShader(pass), 2), "");
                    EXPECT_EQ(arbParse(compiler.getVertexShader(pass), 1), "");
                    // Counts the pass's instruction lines: a line ends with ';' and does not begin
                    // with a declaration or TEX, so "MAD r0, ...;" counts while "TEMP r0;" and
                    // texture reads do not.
                    std::istringstream lines(compiler.getPixelShader(pass));
                    std::string line;
                    int count = 0;
                    while (std::getline(lines, line)) {
                        bool instruction = !line.empty() && line.back() == ';';
                        for (const char* word : {"PARAM", "TEMP", "ATTRIB", "OUTPUT", "TEX"})
                            instruction = instruction && line.rfind(word, 0) != 0;
                        count += instruction;
                    }
                    // Each pass must stay within the budget set for it.
                    EXPECT_LE(count, limit);
                    arithmetic += count;
                }
            }
            // The counts summed over all passes must equal the compiler's arithmetic statistic, so
            // the statistic covers the whole shader rather than one pass.
            if (target == kMelundTargetOpenGL) {
                EXPECT_EQ(std::to_string(arithmetic),
                          compiler.getStats("Pixel Arithmetic Instructions"));
            }
        }
    }
}

// Each broken setup must let invoke fail with a message that names the fault, leave no passes and
// no statistics, and keep the getters from failing on bad indices.
TEST(MelundInterface, BrokenCallsAreReportedByInvoke) {
    TempFolder folder;
    folder.write("ok.glsl", "void main() { gl_FragColor = vec4(1.0); }");
    folder.write("includes_device.glsl",
                 "#include \"nul.h\"\nvoid main() { gl_FragColor = "
                 "vec4(1.0); }");
#ifndef _WIN32
    // Here they are plain files; on Windows their names open a device (a serial port blocks).
    folder.write("com1.glsl", "void main() { gl_FragColor = vec4(1.0); }");
    // Even with these files present, the device-named steps below still expect a refusal, so the
    // name is refused on every platform.
    folder.write("nul.h", "");
#endif
    // Labels one broken setup, the function that builds it on a fresh compiler, and a part of the
    // message invoke must give.
    struct Step {
        const char* what;
        void (*setup)(IVMelund&);
        const char* message;
    };
    // The captureless lambdas convert to the plain function pointer that Step holds.
    const Step steps[] = {
        {"missing file", [](IVMelund& c) { c.addShaderInstance(c.addShader(2, "main")); },
         "no shader item"},
        {"unreadable file",
         [](IVMelund& c) {
             c.addShaderItem("absent.glsl");
             c.addShaderInstance(c.addShader(2, "main"));
         },
         "absent.glsl: cannot read the shader file"},
        {"shader file named like a device",
         [](IVMelund& c) {
             c.addShaderItem("com1.glsl");
             c.addShaderInstance(c.addShader(2, "main"));
         },
         "com1.glsl: cannot read the shader file"},
        {"include named like a device",
         [](IVMelund& c) {
             c.addShaderItem("includes_device.glsl");
             c.addShaderInstance(c.addShader(2, "main"));
         },
         "cannot read the included file 'nul.h'"},
        {"vertex shader",
         [](IVMelund& c) {
             c.addShaderItem("ok.glsl");
             c.addShaderInstance(c.addShader(1, "main"));
         },
         "vertex shaders are outside the supported subset"},
        {"unknown ids",
         [](IVMelund& c) {
             c.addShaderItem("ok.glsl");
             c.addShaderInstance(c.addShader(2, "main"));
             // Shader 3 and instance 7 were never created; only shader 0 with its instance 0
             // exists.
             c.setScalarFormalValue(3, 7, "Kd", 1);
         },
         "no instance 7 of shader 3"},
        {"unknown formal",
         [](IVMelund& c) {
             c.addShaderItem("ok.glsl");
             // addShader returns the new shader's id and addShaderInstance its instance id, which
             // together address a formal.
             int shader = c.addShader(2, "main");
             c.setScalarFormalValue(shader, c.addShaderInstance(shader), "Kd", 1);
         },
         "the shader has no parameter 'Kd'"},
        {"no shader", [](IVMelund&) {}, "has no shader"},
    };
    // Each step runs on a new compiler, so no setup carries into the next one.
    for (const Step& step : steps) {
        IVMelund compiler;
        compiler.init(1, kMelundTargetOpenGL, 2);
        compiler.setNative(kMelundGlsl);
        step.setup(compiler);
        EXPECT_FALSE(compiler.invoke("m")) << step.what;
        EXPECT_NE(std::string(compiler.getError()).find(step.message), std::string::npos)
            << step.what << ": got " << compiler.getError();
        // A refused invoke leaves no passes and an empty statistic.
        EXPECT_EQ(compiler.getNumSegments(), 0);
        EXPECT_STREQ(compiler.getStats("Total Pixel Instructions"), "");
    }
    IVMelund compiler;
    // Target 42 is neither known target: init returns false, and a later invoke fails with the
    // same reason.
    EXPECT_FALSE(compiler.init(1, 42, 2));
    EXPECT_FALSE(compiler.invoke("m"));
    EXPECT_NE(std::string(compiler.getError()).find("unknown target 42"), std::string::npos);
    // Out-of-range pass indices, past the end or negative, give empty strings.
    EXPECT_STREQ(compiler.getPixelShader(5), "");
    EXPECT_STREQ(compiler.getFormals(-1), "");
}

// A light shader loaded next to the surface has its formals checked, with its file named on a
// refusal, while the material's formals come from the surface.
TEST(MelundInterface, LightShadersOfAMaterialAreReadAndTheSurfaceCompiled) {
    TempFolder folder;
    folder.write("plastic.sl", "surface plastic(float Kd = 1) { Ci = Cs * Kd; }");
    folder.write("point.sl",
                 "light pointlight(float intensity = 1; color lightcolor = 1)\n"
                 "{ illuminate(from) { Cl = intensity * lightcolor / (L . L); } }");
    IVMelund compiler;
    compiler.init(1, kMelundTargetOpenGL, 2);
    compiler.setNative(kMelundRenderMan);
    compiler.addShaderItem("plastic.sl");
    int surface = compiler.addShader(2, "main");
    // Shader and instance ids count from 0 in the order they are added, so the light added second
    // gets id 1.
    EXPECT_EQ(surface, 0);
    EXPECT_EQ(compiler.addShaderInstance(surface), 0);
    compiler.addShaderItem("point.sl");
    int light = compiler.addShader(2, "main");
    EXPECT_EQ(light, 1);
    // Setting a formal the light has returns true.
    EXPECT_EQ(
        compiler.setScalarFormalValue(light, compiler.addShaderInstance(light), "intensity", 2),
        true);
    ASSERT_TRUE(compiler.invoke("m")) << compiler.getError();
    EXPECT_STREQ(compiler.getError(), "");
    // Pass 0's formals carry the surface's Kd with its id suffix.
    EXPECT_NE(std::string(compiler.getFormals(0)).find("Kd_0_0"), std::string::npos);

    // A light given a formal it does not have is refused like a surface.
    compiler.init(1, kMelundTargetOpenGL, 2);
    compiler.setNative(kMelundRenderMan);
    compiler.addShaderItem("plastic.sl");
    compiler.addShaderInstance(compiler.addShader(2, "main"));
    compiler.addShaderItem("point.sl");
    light = compiler.addShader(2, "main");
    // The light has no formal "shadow", so invoke must fail and name the light's file.
    compiler.setScalarFormalValue(light, compiler.addShaderInstance(light), "shadow", 2);
    EXPECT_FALSE(compiler.invoke("m"));
    EXPECT_NE(std::string(compiler.getError()).find("point.sl: the shader has no parameter"),
              std::string::npos)
        << compiler.getError();
}

}  // namespace

namespace {

// A material name with newlines, the word END and a blank must still give a program the ARB parser
// reads. Characters that cannot appear in the technique name become underscores: "a\nEND\nb c"
// gives "a_END_b_c".
TEST(MelundInterface, HostileMaterialAndPictureNamesCannotBreakTheTexts) {
    TempFolder folder;
    // A copy is taken, so changing its formals leaves the shared case untouched for other tests.
    ShaderCase glsl = caseNamed("GlslTextureLighting");
    CompileOutcome outcome = compileCase(glsl, kMelundTargetOpenGL, "a\nEND\nb c");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(arbParse(outcome.pixel, 2), "") << outcome.pixel;
    EXPECT_NE(outcome.fx.find("technique a_END_b_c"), std::string::npos) << outcome.fx;

    // A picture name holding a blank is refused, and the message names the formal it belongs to.
    glsl.formals[0].text = "two words.tga";
    outcome = compileCase(glsl, kMelundTargetOpenGL);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("the picture name of 'diffuseMap' holds a blank"),
              std::string::npos)
        << outcome.error;
}

}  // namespace

namespace {

// Fourteen values must stay live until the final sum, which the OpenGL program can hold. The
// Direct3D compile is refused, since ps_2_0 has 12 temporary registers.
TEST(MelundLimits, ValuesLiveAtOnceNeedTemporariesThatPixelShader20Lacks) {
    TempFolder folder;
    std::string body, sum = "gl_Color";
    for (int k = 0; k < 14; ++k) {
        // Not plain products, which the sum would take into its own instructions.
        body +=
            "vec4 a" + std::to_string(k) + " = gl_Color * " + std::to_string(k + 2) + ".0 + 0.5;\n";
        sum += " + a" + std::to_string(k);
    }
    // The output is gl_Color + a0 + ... + a13, so none of the fourteen values can be dropped
    // before the sum reaches it.
    std::string source = "void main() {\n" + body + "gl_FragColor = " + sum + ";\n}\n";
    CompileOutcome gl = compileSource(kMelundGlsl, source, kMelundTargetOpenGL);
    ASSERT_TRUE(gl.ok) << gl.error;
    // The OpenGL program is only parsed, not translated, because an OpenGL program has no ps_2_0
    // temporary budget to keep.
    EXPECT_EQ(arbParse(gl.pixel, 2, false), "");
    CompileOutcome d3d = compileSource(kMelundGlsl, source, kMelundTargetDirect3D);
    EXPECT_FALSE(d3d.ok);
    // The message gives both the need, 14, and the ps_2_0 limit, 12.
    EXPECT_NE(d3d.error.find("needs 14 temporary registers, more than the 12"), std::string::npos)
        << d3d.error;
}

}  // namespace
