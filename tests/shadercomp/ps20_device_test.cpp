// Translated fragment programs against the platform's own Direct3D 9 (Windows build, run under
// Wine): the device accepts the tokens, and they are word for word what D3DXAssembleShader makes
// of the equivalent ps_2_0 assembly (declarations compared as a set). Neither checks the profile's
// rules, so each translation is also held against the tests' own rule check.
#include <windows.h>

#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shadercomp/arb_shader_translator.h"
#include "tests/shadercomp/ps20_rules.h"

namespace {

using Tokens = std::vector<uint32_t>;

class Ps20Device : public testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = CreateWindowA("STATIC", "ps20 device test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (window_ == nullptr || direct3d_ == nullptr)
            return;
        D3DPRESENT_PARAMETERS present = {};
        present.Windowed = TRUE;
        present.SwapEffect = D3DSWAPEFFECT_DISCARD;
        present.BackBufferFormat = D3DFMT_UNKNOWN;
        present.hDeviceWindow = window_;
        direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present, &device_);
    }

    static void TearDownTestSuite() {
        if (device_ != nullptr)
            device_->Release();
        if (direct3d_ != nullptr)
            direct3d_->Release();
        if (window_ != nullptr)
            DestroyWindow(window_);
        device_ = nullptr;
        direct3d_ = nullptr;
        window_ = nullptr;
    }

    void SetUp() override { ASSERT_NE(device_, nullptr) << "no Direct3D 9 device"; }

    // The translation of a fragment program body; empty when it cannot be translated.
    static Tokens translate(const std::string& body) {
        std::string text = "!!ARBfp1.0\n" + body + "\nEND\n";
        ArbProgramParser parser(text.data(), unsigned(text.size()));
        EXPECT_EQ(parser.parse(), 0) << parser.message << "\n" << text;
        ArbShaderTranslator translator(&parser);
        const uint32_t* tokens = translator.translate();
        return tokens ? Tokens(tokens, tokens + translator.tokenCount()) : Tokens();
    }

    // The assembler's tokens without its comment blocks.
    static Tokens assemble(const std::string& assembly) {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT result = D3DXAssembleShader(assembly.data(), UINT(assembly.size()), nullptr,
                                            nullptr, 0, &code, &errors);
        if (errors != nullptr) {
            ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        Tokens tokens;
        if (FAILED(result) || code == nullptr) {
            ADD_FAILURE() << "D3DXAssembleShader failed on:\n" << assembly;
            return tokens;
        }
        const uint32_t* words = static_cast<const uint32_t*>(code->GetBufferPointer());
        size_t count = code->GetBufferSize() / sizeof(uint32_t);
        for (size_t i = 0; i < count; ++i) {
            if ((words[i] & 0xFFFF) == 0xFFFE && i > 0) {  // comment: its length in 16..30
                i += (words[i] >> 16) & 0x7FFF;
                continue;
            }
            tokens.push_back(words[i]);
        }
        code->Release();
        return tokens;
    }

    // The tokens with the declarations sorted: the assembler writes input declarations before
    // sampler declarations whatever the order of its text, so only the set of them can match.
    static std::string withSortedDeclarations(const Tokens& tokens) {
        std::vector<Tokens> declarations;
        Tokens rest;
        for (size_t i = 0; i < tokens.size();) {
            bool isDeclaration = i > 0 && tokens[i] == 0x0200001F && i + 2 < tokens.size();
            size_t length = i == 0 || tokens[i] == 0x0000FFFF ? 1 : 1 + ((tokens[i] >> 24) & 0xF);
            Tokens instruction(tokens.begin() + i,
                               tokens.begin() + std::min(tokens.size(), i + length));
            if (isDeclaration)
                declarations.push_back(instruction);
            else
                rest.insert(rest.end(), instruction.begin(), instruction.end());
            i += length;
        }
        std::sort(declarations.begin(), declarations.end());
        std::string text = "declarations: ";
        for (const Tokens& declaration : declarations) text += hexTokens(declaration) + "| ";
        return text + "rest: " + hexTokens(rest);
    }

    static bool creates(const Tokens& tokens) {
        IDirect3DPixelShader9* shader = nullptr;
        HRESULT result =
            device_->CreatePixelShader(reinterpret_cast<const DWORD*>(tokens.data()), &shader);
        if (shader != nullptr)
            shader->Release();
        return SUCCEEDED(result);
    }

    static HWND window_;
    static IDirect3D9* direct3d_;
    static IDirect3DDevice9* device_;
};

HWND Ps20Device::window_ = nullptr;
IDirect3D9* Ps20Device::direct3d_ = nullptr;
IDirect3DDevice9* Ps20Device::device_ = nullptr;

struct Equivalent {
    const char* program;
    const char* assembly;
};

// Each program beside the ps_2_0 assembly the translation must equal. r n is the result
// temporary for n TEMPs, r n+1 and up the scratch temporaries; components read before anything
// writes them are set to 0 from the x of the helper constant first.
const Equivalent kEquivalents[] = {
    {"", "ps_2_0\ndef c0, 0, 1, 128, -128\nmov r0, c0.x\nmov oC0, r0\n"},
    {"TEMP a, b; MOV result.color, fragment.color;", "ps_2_0\ndcl v0\nmov r2, v0\nmov oC0, r2\n"},
    {"TEMP r0; TEX r0, fragment.texcoord[1], texture[3], CUBE; MOV result.color, r0;",
     "ps_2_0\ndcl_cube s3\ndcl t1\ntexld r0, t1, s3\nmov r1, r0\nmov oC0, r1\n"},
    {"TEMP r0; TXP r0, fragment.texcoord[0], texture[0], 2D;"
     "TXB r0, fragment.texcoord[0], texture[1], 3D;",
     "ps_2_0\ndcl_2d s0\ndcl_volume s1\ndcl t0\ndef c0, 0, 1, 128, -128\nmov r1, c0.x\n"
     "texldp r0, t0, s0\ntexldb r0, t0, s1\nmov oC0, r1\n"},
    {"PARAM k = {1, 2, 0.5, -4}; TEMP r0; MUL_SAT r0.xyw, -k.wzyx, fragment.color.secondary.x;",
     "ps_2_0\ndcl v1\ndef c0, 1, 2, 0.5, -4\ndef c1, 0, 1, 128, -128\nmov r1, c1.x\n"
     "mul_sat r0.xyw, -c0.wzyx, v1.x\nmov oC0, r1\n"},
    {"PARAM p = 1; PARAM q = 2; TEMP r0; MAD r0, p, q, program.local[5];",
     "ps_2_0\ndef c0, 1, 1, 1, 1\ndef c1, 2, 2, 2, 2\ndef c2, 0, 1, 128, -128\nmov r1, c2.x\n"
     "mov r2, c5\n"
     "mad r0, c0, c1, r2\nmov oC0, r1\n"},
    {"PARAM e[2] = {program.env[0..1]}; TEMP r0; MUL result.color.xy, e, program.local[1];",
     "ps_2_0\ndef c0, 0, 1, 128, -128\nmov r1.zw, c0.x\nmul r1.xy, c2, c1\n"
     "mov oC0, r1\n"},
    {"TEMP r0; ADD r0, fragment.texcoord[0], fragment.texcoord[1];",
     "ps_2_0\ndcl t0\ndcl t1\ndef c0, 0, 1, 128, -128\nmov r1, c0.x\nmov r2, t1\n"
     "add r0, t0, r2\nmov oC0, r1\n"},
    {"TEMP r0, r1; CMP result.color, r0, r1, -r0.y;",
     "ps_2_0\ndef c0, 0, 1, 128, -128\nmov r0, c0.x\nmov r1, c0.x\ncmp r2, r0, -r0.y, r1\n"
     "mov oC0, r2\n"},
    {"TEMP r0, r1; XPD r0.xyz, r1, r0;",
     "ps_2_0\ndef c0, 0, 1, 128, -128\nmov r0.xyz, c0.x\nmov r1.xyz, c0.x\nmov r2, c0.x\n"
     "crs r3.xyz, r1, r0\nmov r0.xyz, r3\nmov oC0, r2\n"},
    {"TEMP r0, r1; FLR r0, r1; POW r1.x, r0.x, r1.y;",
     "ps_2_0\ndef c0, 0, 1, 128, -128\nmov r1, c0.x\nmov r2, c0.x\n"
     "frc r3, r1\nsub r0, r1, r3\nlog r3.w, r0.x\nmul r3.w, r3, r1.y\n"
     "exp r3.w, r3.w\nmul r3.x, r1.y, r1.y\ncmp r1.x, -r3.x, c0.y, r3.w\nmov oC0, r2\n"},
    {"TEMP r0; KIL r0; ABS r0, r0; RCP r0.x, r0.y; RSQ r0.y, r0.z; EX2 r0, r0.w;"
     "LG2 r0, r0.x; FRC r0, r0; MIN r0, r0, r0; MAX r0, r0, r0; SUB r0, r0, r0;"
     "DP3 r0, r0, r0; DP4 r0, r0, r0; LRP r0, r0, r0, r0; MOV result.color[1], r0;",
     "ps_2_0\ndef c0, 0, 1, 128, -128\nmov r0, c0.x\nmov r1, c0.x\ntexkill r0\nabs r0, r0\nrcp "
     "r0.x, r0.y\nrsq r0.y, r0.z\nexp r0, r0.w\n"
     "log r0, r0.x\nfrc r0, r0\nmin r0, r0, r0\nmax r0, r0, r0\nsub r0, r0, r0\n"
     "dp3 r0, r0, r0\ndp4 r0, r0, r0\nlrp r0, r0, r0, r0\nmov oC1, r0\nmov oC0, r1\n"},
};

TEST_F(Ps20Device, TranslationsEqualTheAssemblersTokensAndCreate) {
    for (const Equivalent& equivalent : kEquivalents) {
        SCOPED_TRACE(equivalent.program);
        Tokens translated = translate(equivalent.program);
        ASSERT_FALSE(translated.empty());
        EXPECT_EQ(withSortedDeclarations(translated),
                  withSortedDeclarations(assemble(equivalent.assembly)));
        EXPECT_EQ(checkPs20Rules(translated.data(), unsigned(translated.size())), "");
        EXPECT_TRUE(creates(translated));
    }
}

TEST_F(Ps20Device, SinCosExpansionsCreate) {
    // The assembler refuses the ps_2_0 form of sincos, so these are held to the device and the
    // rule check only.
    const char* programs[] = {
        "PARAM a = 0.25; TEMP r0; SIN r0.x, a.x; COS_SAT r0.y, -r0.x;",
        "TEMP r0; SCS r0.xy, fragment.texcoord[0].z; MOV result.color, r0;",
    };
    for (const char* program : programs) {
        Tokens translated = translate(program);
        ASSERT_FALSE(translated.empty()) << program;
        EXPECT_EQ(checkPs20Rules(translated.data(), unsigned(translated.size())), "") << program;
        EXPECT_TRUE(creates(translated)) << program;
    }
}

}  // namespace
