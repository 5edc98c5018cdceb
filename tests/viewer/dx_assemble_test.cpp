// The generated vertex programs go through the same assembler the runner's Direct3D programs
// use, so a line the assembler refuses shows here and not as a silent missing shader at run time.
#include <windows.h>

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "viewer/mlDxVertexProgram.h"

namespace {

std::string assembleErrors(const std::string& program) {
    LPD3DXBUFFER code = nullptr;
    LPD3DXBUFFER errors = nullptr;
    HRESULT result = D3DXAssembleShader(program.c_str(), UINT(program.size()), nullptr, nullptr, 0,
                                        &code, &errors);
    std::string text;
    if (errors != nullptr) {
        text.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        errors->Release();
    }
    if (code != nullptr)
        code->Release();
    if (FAILED(result) && text.empty())
        text = "assembly failed without a message";
    return FAILED(result) ? text : "";
}

std::string program(const InterpolantMap& map, const char* material = "m") {
    std::ostringstream out;
    WriteDxVertexProgram(out, material, map);
    return out.str();
}

TEST(DxVertexProgramAssembly, EveryInterpolantAssemblesInEveryOutput) {
    // Ten codes at a time, one per output, so every code meets every output once.
    const int codes[] = {1,  2,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                         25, 26, 27, 28, 29, 30, 35, 40, 45, 50, 55, 58, 59, 60, 61};
    const int count = int(sizeof codes / sizeof codes[0]);
    for (int shift = 0; shift < count; ++shift) {
        InterpolantMap map;
        for (int slot = 0; slot < INTERPOLANT_SLOTS; ++slot) {
            int code = codes[(shift + slot) % count];
            map.slots[slot] = code;
            map.used[code] = true;
        }
        std::string text = program(map);
        EXPECT_EQ(assembleErrors(text), "") << text;
    }
}

TEST(DxVertexProgramAssembly, TangentsAndTheMaterialMine) {
    InterpolantMap map;
    map.slots[2] = INTERPOLANT_DPDU;
    map.slots[3] = INTERPOLANT_DPDV;
    map.slots[0] = INTERPOLANT_CS;
    map.used[INTERPOLANT_DPDU] = map.used[INTERPOLANT_DPDV] = map.used[INTERPOLANT_CS] = true;
    EXPECT_EQ(assembleErrors(program(map)), "") << program(map);
    EXPECT_EQ(assembleErrors(program(map, "mine")), "") << program(map, "mine");
}

TEST(DxVertexProgramAssembly, APassWithoutInterpolants) {
    EXPECT_EQ(assembleErrors(program(InterpolantMap())), "");
}

TEST(DxVertexProgramAssembly, TheAssemblerRefusesAProgramWithABadLine) {
    EXPECT_NE(assembleErrors("vs_2_0\ndcl_position0 v0;\nfoo oPos, v0;\n"), "");
}

}  // namespace
