// Benchmark of the ARB fragment program translation (not a test): the parse and translation
// of a fixed set of generated programs, per program. In the Windows build, run under Wine, the
// same run also assembles the equivalent ps_2_0 assembly text of each translation (written
// out from its tokens) with D3DXAssembleShader and reports the ratio. Meant for an optimised
// build (tools/bench.sh).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "shadercomp/arb_shader_translator.h"
#include "shadercomp/ps20_tokens.h"
#include "tests/shadercomp/fragment_interpreters.h"

#ifdef _WIN32
#include <windows.h>

#include <d3dx9.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock's elapsed time as a double count of seconds, so the sub-millisecond rounds of
// perProgram keep their fraction.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ps_2_0 assembly text for a token array: what a shader writer would have typed.
std::string assemblyOf(const uint32_t* tokens, unsigned count) {
    using namespace ps20;
    // The register type is split across the token: bits 28 to 30 give its low three bits and bits
    // 11 and 12 its high two, so type 8 prints "oC" and type 10 "s". The register number is the
    // low 11 bits, so type 2 with number 5 prints "c5"; types 4 to 7 and above 10 print "?".
    auto registerText = [](uint32_t token) {
        uint32_t type = ((token >> 28) & 7) | ((token >> 8) & 0x18);
        const char* names[] = {"r", "v", "c", "t", "?", "?", "?", "?", "oC", "oDepth", "s"};
        return std::string(type <= 10 ? names[type] : "?") + std::to_string(token & 0x7FF);
    };
    auto destinationText = [&](uint32_t token) {
        std::string text = registerText(token);
        // The write mask is bits 16 to 19, bit k for component k; a full mask 0xF is left
        // unwritten, and 0x5 prints ".xz".
        uint32_t mask = (token >> 16) & 0xF;
        if (mask != 0xF) {
            text += ".";
            for (int k = 0; k < 4; ++k)
                if (mask & (1u << k))
                    text += "xyzw"[k];
        }
        return text;
    };
    auto sourceText = [&](uint32_t token) {
        std::string text = (token & kNegate) ? "-" : "";
        text += registerText(token);
        uint32_t swizzle = (token >> 16) & 0xFF;
        // Each 2-bit field of the swizzle, from the low end, names the component read into x, y, z
        // and w. When all four fields are equal (0x55 is four fields of 1), the single letter is
        // enough and ".y" is printed; the identity swizzle prints nothing.
        if (swizzle == 0x00 || swizzle == 0x55 || swizzle == 0xAA || swizzle == 0xFF) {
            text += ".";
            text += "xyzw"[swizzle & 3];
        } else if (swizzle != kIdentitySwizzle) {
            text += ".";
            for (int k = 0; k < 4; ++k) text += "xyzw"[(swizzle >> (2 * k)) & 3];
        }
        return text;
    };
    struct Name {
        uint32_t opcode;
        const char* text;
    };
    static const Name names[] = {
        {kMov, "mov"},         {kAdd, "add"},    {kSub, "sub"}, {kMad, "mad"}, {kMul, "mul"},
        {kRcp, "rcp"},         {kRsq, "rsq"},    {kDp3, "dp3"}, {kDp4, "dp4"}, {kMin, "min"},
        {kMax, "max"},         {kExp, "exp"},    {kLog, "log"}, {kLrp, "lrp"}, {kFrc, "frc"},
        {kPow, "pow"},         {kCrs, "crs"},    {kAbs, "abs"}, {kCmp, "cmp"}, {kSinCos, "sincos"},
        {kTexKill, "texkill"}, {kTexLd, "texld"}};
    std::string text = "ps_2_0\n";
    // The walk starts at 1, past the version token, and stops at kEnd or at count. at moves past
    // the opcode and its length operand tokens before the instruction is written, so the continue
    // statements below need no advance of their own.
    for (unsigned at = 1; at < count && tokens[at] != kEnd;) {
        uint32_t opcode = tokens[at] & 0xFFFF, length = (tokens[at] >> 24) & 0xF;
        uint32_t controls = (tokens[at] >> 16) & 0xFF;
        const uint32_t* p = tokens + at + 1;
        at += 1 + length;
        if (opcode == kDcl) {
            // The texture type is bits 27 to 30 of the first operand and the register is the
            // second operand; any other type writes a bare "dcl".
            uint32_t textureType = (p[0] >> 27) & 0xF;
            const char* kind = textureType == kTextureCube     ? "_cube"
                               : textureType == kTextureVolume ? "_volume"
                               : textureType == kTexture2D     ? "_2d"
                                                               : "";
            text += std::string("dcl") + kind + " " + registerText(p[1]) + "\n";
            continue;
        }
        if (opcode == kDef) {
            float value[4];
            // The four components are the float bits of the tokens after the register. %.9g keeps
            // enough digits for a float to read back to the same value, so the assembler sees the
            // same constants.
            memcpy(value, p + 1, sizeof value);
            char line[160];
            snprintf(line, sizeof line, "def %s, %.9g, %.9g, %.9g, %.9g\n",
                     registerText(p[0]).c_str(), double(value[0]), double(value[1]),
                     double(value[2]), double(value[3]));
            text += line;
            continue;
        }
        const char* name = "?";
        for (const Name& entry : names)
            if (entry.opcode == opcode)
                name = entry.text;
        text += name;
        // The control bits of texld choose between the projected (texldp) and biased (texldb)
        // forms.
        if (opcode == kTexLd && controls == kTexLdProject)
            text += "p";
        if (opcode == kTexLd && controls == kTexLdBias)
            text += "b";
        if (p[0] & kSaturate)
            text += "_sat";
        // texkill's one operand prints without a write mask; every other instruction has its
        // destination first, then length - 1 sources.
        text += " " + (opcode == kTexKill ? registerText(p[0]) : destinationText(p[0]));
        for (unsigned k = 1; k < length; ++k) text += ", " + sourceText(p[k]);
        text += "\n";
    }
    return text;
}

// The ARB text is kept so that each timed round parses it again, and the assembly is kept for
// D3DXAssembleShader.
struct Program {
    std::string text;
    std::string assembly;
};

// Translated programs without sincos, whose ps_2_0 form the assembler refuses.
std::vector<Program> programs(unsigned count) {
    std::vector<Program> result;
    // The fixed seed gives the same 400 programs on each run, so figures from different builds
    // compare. A program that fails any check below is dropped and another one is drawn.
    std::mt19937 random(7);
    while (result.size() < count) {
        FragmentInputs inputs;
        randomInputs(random, &inputs);
        std::string text = randomProgram(random, inputs);
        if (text.find("SIN") != std::string::npos || text.find("COS") != std::string::npos ||
            text.find("SCS") != std::string::npos)
            continue;
        ArbProgramParser parser(text.data(), unsigned(text.size()));
        if (parser.parse() != 0)
            continue;
        ArbShaderTranslator translator(&parser);
        const uint32_t* tokens = translator.translate();
        if (tokens == nullptr)
            continue;
        result.push_back({text, assemblyOf(tokens, translator.tokenCount())});
    }
    return result;
}

// Seconds per program, best of five runs over the whole set.
template <typename Run>
double perProgram(const std::vector<Program>& set, Run run) {
    // The fastest of five rounds is kept, which leaves out rounds slowed by anything else running,
    // and it is divided over the programs.
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        Clock::time_point start = Clock::now();
        for (const Program& program : set) run(program);
        double seconds = secondsSince(start);
        if (seconds < best)
            best = seconds;
    }
    return best / double(set.size());
}

}  // namespace

int main() {
    const std::vector<Program> set = programs(400);
    size_t bytes = 0, assemblyBytes = 0;
    for (const Program& program : set) {
        bytes += program.text.size();
        assemblyBytes += program.assembly.size();
    }
    // Both timed lambdas add to this count, once per failure per round, so a program that always
    // fails counts five times.
    unsigned failures = 0;
    double translation = perProgram(set, [&](const Program& program) {
        ArbProgramParser parser(program.text.data(), unsigned(program.text.size()));
        if (parser.parse() != 0) {
            ++failures;
            return;
        }
        ArbShaderTranslator translator(&parser);
        if (translator.translate() == nullptr)
            ++failures;
    });
    printf("arb: %zu programs, %.0f bytes of ARB text and %.0f of ps_2_0 assembly each\n",
           set.size(), double(bytes) / double(set.size()),
           double(assemblyBytes) / double(set.size()));
    printf("arb: parse and translate: %.2f us per program (best of 5)\n", translation * 1e6);
#ifdef _WIN32
    double assembly = perProgram(set, [&](const Program& program) {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT result = D3DXAssembleShader(program.assembly.data(), UINT(program.assembly.size()),
                                            nullptr, nullptr, 0, &code, &errors);
        if (FAILED(result)) {
            // Only the first failure prints the assembler's message together with the text it
            // refused.
            if (++failures == 1 && errors != nullptr)
                fprintf(stderr, "%s\n%s\n", static_cast<const char*>(errors->GetBufferPointer()),
                        program.assembly.c_str());
        }
        // Both buffers are released on every call, whether the assembly worked or not.
        if (code != nullptr)
            code->Release();
        if (errors != nullptr)
            errors->Release();
    });
    printf("arb: D3DXAssembleShader on the equivalent assembly: %.2f us per program\n",
           assembly * 1e6);
    // A ratio above 1 means the assembler is the slower of the two.
    printf("arb: the assembler takes %.2f times as long as the translation\n",
           assembly / translation);
#endif
    if (failures != 0)
        fprintf(stderr, "arb: %u runs failed\n", failures);
    // Any failed parse, translation or assembly makes the exit status 1.
    return failures == 0 ? 0 : 1;
}
