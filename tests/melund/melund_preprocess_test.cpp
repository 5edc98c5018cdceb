// The preprocessor of the three languages: a shader written with directives compiles, on both
// targets, into the very programs of the same shader written out by hand; directives it cannot
// follow end in a message with the line (and the included file) they stand on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/melund/melund_cases.h"
#include "tests/support/temp_folder.h"

namespace {

// Gives the files to write beside the shader, the source with directives, and the same shader
// written out by hand.
struct ExpansionCase {
    const char* name;
    int language;
    std::vector<std::pair<const char*, const char*>> files;  // beside the shader
    const char* source;
    const char* written;  // the same shader without directives
};

class MelundPreprocess : public testing::TestWithParam<ExpansionCase> {};

// Both forms are compiled on each target, and their pixel programs and formals must match exactly.
// The written form goes first, so a fault in the expected text is reported against that text.
TEST_P(MelundPreprocess, DirectivesCompileAsTheShaderWrittenOut) {
    TempFolder folder;
    const ExpansionCase& expansion = GetParam();
    // The files go into the temporary current folder, which is where the includes are looked up.
    for (const auto& file : expansion.files) folder.write(file.first, file.second);
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome written = compileSource(expansion.language, expansion.written, target);
        ASSERT_TRUE(written.ok) << written.error;
        CompileOutcome expanded = compileSource(expansion.language, expansion.source, target);
        ASSERT_TRUE(expanded.ok) << expanded.error;
        EXPECT_EQ(expanded.pixel, written.pixel) << "target " << target;
        EXPECT_EQ(expanded.formals, written.formals) << "target " << target;
    }
}

// One case per language. In the GLSL case LEVEL is 2 and SCALE is defined, so the first branch
// holds and TONE becomes vec4(((gl_Color.rgb) * (0.5)), 1.0). In the HLSL case the guard makes the
// second include of tint.h empty. TINT in tinted is expanded where it stands, as float3(1, 0.5,
// 0.25), while the later #undef and #define make the returned alpha 2.
const ExpansionCase kExpansionCases[] = {
    {"RenderManConstantsAndMacrosWithArguments",
     kMelundRenderMan,
     {},
     R"(#define BRICKWIDTH 0.25
#define MORTAR 0.01
#define BMWIDTH (BRICKWIDTH + MORTAR)
#define pulse(a, b, x) (step((a), (x)) - step((b), (x)))
#define frac(x) mod((x), 1)
surface s(color Cbrick = color(0.5, 0.15, 0.14))
{
    float ss = s / BMWIDTH;
    Ci = Cbrick * pulse(MORTAR, 1 - MORTAR, frac(ss)); /* a comment #define X */
    Oi = 1;
}
)",
     R"(surface s(color Cbrick = color(0.5, 0.15, 0.14))
{
    float ss = s / (0.25 + 0.01);
    Ci = Cbrick * (step((0.01), (mod((ss), 1))) - step((1 - 0.01), (mod((ss), 1))));
    Oi = 1;
}
)"},
    {"GlslConditionalsPickTheirBranch",
     kMelundGlsl,
     {},
     R"(#version 110
#define LEVEL 2
#define SCALE(x, k) ((x) * (k))
#ifdef LEVEL
#if LEVEL > 1 && defined(SCALE)
#define TONE vec4(SCALE(gl_Color.rgb, 0.5), 1.0)
#elif LEVEL == 1
#define TONE gl_Color
#else
#define TONE vec4(0.0)
#endif
#else
#define TONE vec4(1.0)
#endif
#ifndef LEVEL
#error not here
#endif
void main()
{
    gl_FragColor = TONE;
}
)",
     R"(void main()
{
    gl_FragColor = vec4(((gl_Color.rgb) * (0.5)), 1.0);
}
)"},
    {"HlslIncludeBesideTheShaderAndLongLines",
     kMelundHlsl,
     {{"tint.h",
       "#ifndef TINT_H\n#define TINT_H\n#include \"more.h\"\nfloat3 tinted(float3 c) { return c "
       "* TINT; }\n#endif\n"},
      {"more.h", "#define TINT \\\n    float3(1, 0.5, 0.25)\n"}},
     R"(#include "tint.h"
#include "tint.h"
#define MIX(a, b, t) \
    lerp(a, b, t)
#undef TINT
#define TINT 2
float4 main(float4 c : COLOR0) : COLOR
{
    return float4(MIX(tinted(c.rgb),
                      c.rgb, 0.25), TINT);
}
)",
     R"(float3 tinted(float3 c) { return c * float3(1, 0.5, 0.25); }
float4 main(float4 c : COLOR0) : COLOR
{
    return float4(lerp(tinted(c.rgb), c.rgb, 0.25), 2);
}
)"},
};

// Each instance is named after its case, so a failure points to that case.
INSTANTIATE_TEST_SUITE_P(Cases, MelundPreprocess, testing::ValuesIn(kExpansionCases),
                         [](const testing::TestParamInfo<ExpansionCase>& info) {
                             return std::string(info.param.name);
                         });

// A source the compiler must refuse, with the files it includes and the part the error text must
// contain.
struct DirectiveError {
    int language;
    std::vector<std::pair<std::string, std::string>> files;
    const char* source;
    const char* message;  // a part of the error text
};

// Files d0.h to d19.h, each including the next.
std::vector<std::pair<std::string, std::string>> includeChain() {
    // Builds d0.h through d20.h, twenty-one files in all, with d20.h holding only a newline.
    // Reading down from d0.h therefore goes deeper than the 16 the message names.
    std::vector<std::pair<std::string, std::string>> files;
    for (int k = 0; k < 20; ++k)
        files.push_back(
            {"d" + std::to_string(k) + ".h", "#include \"d" + std::to_string(k + 1) + ".h\"\n"});
    files.push_back({"d20.h", "\n"});
    return files;
}

// Each macro twice the one before: thirty of them would spell out a thousand million words.
std::string doublingMacros() {
    // M0 spells out two M1s and each M1 two M2s, so M0 would reach 2^30 = 1073741824 copies of
    // M30, a name that is never defined.
    std::string text;
    for (int k = 0; k < 30; ++k)
        text += "#define M" + std::to_string(k) + " M" + std::to_string(k + 1) + " M" +
                std::to_string(k + 1) + "\n";
    return text + "void main() { float a = M0; gl_FragColor = vec4(a); }\n";
}

TEST(MelundPreprocess, DirectivesItCannotFollowAreNamedWithTheirLine) {
    // The table below holds only a pointer into this text, so the text must live for the whole
    // test; a temporary would leave that pointer dangling.
    const std::string doubling = doublingMacros();
    const DirectiveError kCases[] = {
        {kMelundGlsl,
         {},
         "#include \"shader.src\"\nvoid main() { gl_FragColor = vec4(1.0); }",
         "line 1: 'shader.src' includes itself"},
        {kMelundGlsl,
         {{"a.h", "\n#include \"b.h\"\n"}, {"b.h", "#include \"a.h\"\n"}},
         "\n#include \"a.h\"\nvoid main() { gl_FragColor = vec4(1.0); }",
         "line 1 of b.h: 'a.h' includes itself"},
        {kMelundHlsl, includeChain(), "#include \"d0.h\"\nfloat4 main() : COLOR { return 1; }",
         "includes nest more than 16 deep"},
        {kMelundRenderMan,
         {},
         "surface s()\n{\n#include \"none.h\"\n}",
         "line 3: cannot read the included file 'none.h'"},
        {kMelundRenderMan,
         {},
         "#include <none.h>\nsurface s() { Ci = 1; }",
         "line 1: #include takes a file name in double quotes"},
        {kMelundGlsl,
         {{"inc.h", "float f(float x)\n{\n    return x +;\n}\n"}},
         "#include \"inc.h\"\nvoid main() { gl_FragColor = vec4(f(1.0)); }",
         "line 3 of inc.h: "},
        {kMelundHlsl,
         {{"inc.h", "float f(float x)\n{\n    return y;\n}\n"}},
         "#include \"inc.h\"\nfloat4 main() : COLOR\n{\n  return f(1);\n}",
         "line 3 of inc.h: unknown name 'y'"},
        {kMelundGlsl,
         {{"inc.h", "float f(float x)\n{\n    return x;\n}\n"}},
         "#include \"inc.h\"\nvoid main()\n{\n  gl_FragColor = vec4(z);\n}",
         "line 4: unknown name 'z'"},
        {kMelundGlsl,
         {},
         "void main() { gl_FragColor = vec4(1.0); }\n#endif\n",
         "line 2: #endif without #if"},
        {kMelundGlsl, {}, "#if 1\n#else\n#else\n#endif\n", "line 3: #else after #else"},
        {kMelundRenderMan,
         {},
         "\n#ifdef X\nsurface s() { Ci = 1; }\n",
         "line 2: #if has no #endif"},
        {kMelundHlsl,
         {},
         "#define F(a, b) a\nfloat4 main() : COLOR { return F(1); }",
         "line 2: macro 'F' takes 2 arguments, not 1"},
        {kMelundHlsl,
         {},
         "#define F(a) a\nfloat4 main() : COLOR { return F(1; }",
         "line 2: the arguments of a macro are not closed"},
        {kMelundGlsl,
         {},
         "#pragma optimize(on)\nvoid main() { gl_FragColor = vec4(1.0); }",
         "line 1: '#pragma' is not a directive the compiler takes"},
        {kMelundGlsl,
         {},
         "#define S(x) #x\nvoid main() { gl_FragColor = vec4(1.0); }",
         "line 1: the # and ## operators of macros are not ones the compiler takes"},
        {kMelundRenderMan,
         {},
         "#if 1 / 0\n#endif\nsurface s() { Ci = 1; }",
         "line 1: division by zero in #if"},
        {kMelundRenderMan,
         {},
         "#if 0.5\n#endif\nsurface s() { Ci = 1; }",
         "line 1: #if takes whole numbers"},
        {kMelundRenderMan,
         {},
         "\n#error the brick needs a newer viewer\nsurface s() { Ci = 1; }",
         "line 2: #error the brick needs a newer viewer"},
        {kMelundRenderMan,
         {},
         "#version 110\nsurface s() { Ci = 1; }",
         "line 1: '#version' is not a directive the compiler takes"},
        {kMelundGlsl,
         {},
         "void main() { gl_FragColor = vec4(1.0) # 2; }",
         "line 1: '#' stands only at the start of a directive's line"},
        // A macro named in its own body is left as a name, as C leaves it.
        {kMelundGlsl,
         {},
         "#define A A\nvoid main() { gl_FragColor = vec4(A); }",
         "line 2: unknown name 'A'"},
        {kMelundGlsl, {}, doubling.c_str(), "macros expand to more than"},
    };
    for (const DirectiveError& error : kCases) {
        // Each case gets a fresh folder, so the headers of one case cannot answer another case's
        // includes.
        TempFolder folder;
        for (const auto& file : error.files) folder.write(file.first, file.second);
        for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
            CompileOutcome outcome = compileSource(error.language, error.source, target);
            EXPECT_FALSE(outcome.ok) << error.source;
            EXPECT_NE(outcome.error.find(error.message), std::string::npos)
                << "got: " << outcome.error << "wanted: " << error.message;
            // A refused compile must also leave no pixel program behind.
            EXPECT_EQ(outcome.pixel, "");
        }
    }
}

}  // namespace
