// A bounded fuzz run over the compiler: the sources of the subset, mutated byte by byte and token
// by token with a fixed seed, must each compile into programs the runner's parser accepts or
// give a message, without a crash (the native build runs this under the sanitizers).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "melund/ml_compiler.h"
#include "shadercomp/arb_program_parser.h"
#include "tests/melund/melund_cases.h"

namespace {

// Maps the header's native language code onto the compiler's enum; any code other than RenderMan
// or GLSL falls through to HLSL, so each of the table's three codes lands on its own language.
melund::Language languageOf(int native) {
    return native == kMelundRenderMan ? melund::Language::RenderMan
           : native == kMelundGlsl    ? melund::Language::Glsl
                                      : melund::Language::Hlsl;
}

// Xorshift generator over a 32-bit state, so one seed replays the same mutations on every run; a
// state of zero would stay zero for good, since every shift and xor of zero is zero.
struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Reduces by remainder into [0, n); n of 0 gives 0 instead of dividing by zero.
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

// What an insertion edit may add: punctuation, operators, numbers, a constructor and a texture
// call of each language, keywords, names the languages give meaning to, an unclosed quote and
// comment openers, and two long runs of parentheses and minus signs.
const char* const kFragments[] = {
    "(",
    ")",
    "{",
    "}",
    ";",
    ",",
    ".",
    ".xyzw",
    ".x",
    "[0]",
    "=",
    "+=",
    "/",
    "*",
    "-",
    "0",
    "1e30",
    "0.0",
    "vec4(",
    "float3(",
    "color(",
    "texture2D(",
    "tex2D(",
    "texture(",
    "normalize(",
    "dot(",
    "mix(",
    "lerp(",
    "clamp(",
    "pow(",
    "if",
    "return",
    "uniform",
    "varying",
    "surface",
    "light",
    "main",
    "gl_FragColor",
    "Ci",
    "N",
    "s",
    "\"",
    "/*",
    "//",
    "\n",
    "#version 110\n",
    "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((",
    "--------------------------------------------------------------------1",
};

// Makes one to four edits, each of four kinds picked at random: overwrite one byte with any value,
// erase one to eight bytes, insert a fragment, or copy up to 31 bytes of the text into another
// place. Because `text` is a copy, the table's source stays as it was.
std::string mutate(std::string text, Random& random) {
    int edits = 1 + int(random.below(4));
    for (int e = 0; e < edits; ++e) {
        // On an empty text every edit aims at 0: overwrite and erase do nothing there, while the
        // two insertions can still grow it.
        size_t at = text.empty() ? 0 : random.below(uint32_t(text.size()));
        switch (random.below(4)) {
            case 0:
                if (!text.empty())
                    text[at] = char(random.below(256));
                break;
            case 1:
                if (!text.empty())
                    text.erase(at, 1 + random.below(8));
                break;
            case 2:
                text.insert(at, kFragments[random.below(sizeof kFragments / sizeof *kFragments)]);
                break;
            default: {
                // `from` stays below the size, or is 0 on an empty text, so substr never throws; a
                // length beyond the end just copies what remains.
                size_t from = text.empty() ? 0 : random.below(uint32_t(text.size()));
                text.insert(at, text.substr(from, random.below(32)));
                break;
            }
        }
    }
    return text;
}

// Compiles the mutated source with the formals the table case gives. A refusal must carry a
// nonempty message that ends in a newline. For OpenGL, both the pixel and the vertex program must
// parse as ARB programs (parse returns 0). For Direct3D, the pixel program must open with the
// ps_2_0 header.
void checkOne(const std::string& source, melund::Language language, melund::Target target,
              const ShaderCase& origin) {
    melund::ShaderInstance instance;
    instance.path = "fuzz";
    instance.source = source;
    for (const FormalSetting& formal : origin.formals) {
        melund::FormalValue value;
        value.kind = melund::FormalValue::Kind(formal.kind);
        for (int k = 0; k < 4; ++k) value.values[k] = formal.values[k];
        // A null text becomes an empty string, because a std::string cannot be built from a null
        // pointer.
        value.text = formal.text ? formal.text : "";
        instance.formals[formal.name] = value;
    }
    melund::CompileOptions options;
    options.language = language;
    options.target = target;
    melund::CompileResult result = melund::compileMaterial("m", {instance}, options);
    if (!result.ok) {
        // A failed ASSERT here only returns from this helper, which is why the caller checks
        // HasFatalFailure after each call.
        ASSERT_FALSE(result.error.empty()) << source;
        ASSERT_EQ(result.error.back(), '\n') << result.error;
        return;
    }
    if (target == melund::Target::OpenGL) {
        for (const std::string* text : {&result.pixelProgram, &result.vertexProgram}) {
            ArbProgramParser parser(text->data(), unsigned(text->size()));
            ASSERT_EQ(parser.parse(), 0) << parser.message << "\n" << *text << "\nfrom\n" << source;
        }
    } else {
        ASSERT_EQ(result.pixelProgram.compare(0, 7, "ps_2_0\n"), 0);
    }
}

// Makes 400 mutations of each table case and checks each on both targets. One generator runs
// through the whole table, so a case's mutations depend on every case before it.
TEST(MelundFuzz, MutatedSourcesCompileOrGiveAMessage) {
    Random random{0x5eed1234u};
    for (const ShaderCase& shaderCase : validShaderCases())
        for (int round = 0; round < 400; ++round) {
            std::string source = mutate(shaderCase.source, random);
            for (melund::Target target : {melund::Target::OpenGL, melund::Target::Direct3D}) {
                checkOne(source, languageOf(shaderCase.language), target, shaderCase);
                // The first fatal failure ends the whole run, so one bad source is reported once.
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
}

// Four sources 100000 deep: nested parentheses, a run of unary minus, a sum of 100000 terms and a
// chain of 100000 swizzles. Each must be refused with the nesting message.
TEST(MelundFuzz, DeepNestingIsRefusedWithAMessage) {
    std::string deep = "void main() { gl_FragColor = vec4(" + std::string(100000, '(') + "1.0" +
                       std::string(100000, ')') + "); }";
    std::string negations =
        "void main() { gl_FragColor = vec4(" + std::string(100000, '-') + "1.0); }";
    std::string sum = "void main() { gl_FragColor = vec4(1.0)";
    std::string swizzles = sum;
    for (int k = 0; k < 100000; ++k) {
        sum += " + gl_Color";
        swizzles += ".xyzw";
    }
    sum += "; }";
    swizzles += "; }";
    for (const std::string& source : {deep, negations, sum, swizzles}) {
        melund::ShaderInstance instance;
        instance.source = source;
        melund::CompileOptions options;
        options.language = melund::Language::Glsl;
        melund::CompileResult result = melund::compileMaterial("m", {instance}, options);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("nested too deeply"), std::string::npos) << result.error;
    }
}

// 40000 assignments, each multiplying by a literal built from the loop counter (k = 0 gives "0.5",
// k = 1 gives "1.5"). The compile must stop with the length message instead of producing a
// program.
TEST(MelundFuzz, AnEndlessBodyStopsWithAMessage) {
    std::string body = "void main() { vec4 a = gl_Color;\n";
    for (int k = 0; k < 40000; ++k) body += "a = a * " + std::to_string(k) + ".5;\n";
    melund::ShaderInstance instance;
    instance.source = body + "gl_FragColor = a; }";
    melund::CompileOptions options;
    options.language = melund::Language::Glsl;
    melund::CompileResult result = melund::compileMaterial("m", {instance}, options);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("too long to compile"), std::string::npos) << result.error;
}

}  // namespace
