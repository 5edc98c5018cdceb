// The Direct3D programs against the platform's own assembler (Windows build, run under Wine):
// every pixel shader of the subset assembles with D3DXAssembleShader, and since the assembler
// does not hold the profile's rules, the tokens are also held against the tests' rule check.
#include <windows.h>

#include <d3dx9.h>

#include <gtest/gtest.h>

#include "tests/melund/melund_cases.h"
#include "tests/shadercomp/ps20_rules.h"
#include "tests/support/temp_folder.h"

namespace {

class MelundAssemble : public testing::TestWithParam<ShaderCase> {};

// "" when the pixel shader assembles and keeps the profile's rules, else why not.
std::string assembled(const CompileOutcome& outcome) {
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT result = D3DXAssembleShader(outcome.pixel.data(), UINT(outcome.pixel.size()), nullptr,
                                        nullptr, 0, &shader, &errors);
    std::string errorText =
        errors ? static_cast<const char*>(errors->GetBufferPointer()) : std::string();
    if (errors)
        errors->Release();
    if (!SUCCEEDED(result) || shader == nullptr)
        return "hr " + std::to_string(result) + ": " + errorText + "\n" + outcome.pixel;
    const uint32_t* tokens = static_cast<const uint32_t*>(shader->GetBufferPointer());
    unsigned count = unsigned(shader->GetBufferSize() / sizeof(uint32_t));
    std::string rules = checkPs20Rules(tokens, count);
    shader->Release();
    return rules.empty() ? "" : rules + "\n" + outcome.pixel;
}

TEST_P(MelundAssemble, PixelShaderAssemblesAndKeepsTheProfileRules) {
    TempFolder folder;
    CompileOutcome outcome = compileCase(GetParam(), kMelundTargetDirect3D);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(assembled(outcome), "");
}

// The standard surfaces that fit one pass over the standard lights: a distant and a point
// light, all three of ambient, distant and point, and an ambient light and the spotlight.
TEST(MelundAssembleStandard, LitSurfacesAssembleAndKeepTheProfileRules) {
    TempFolder folder;
    const std::vector<std::vector<const char*>> lightSets = {
        {kDistantLight, kPointLight},
        {kAmbientLight, kDistantLight, kPointLight},
        {kAmbientLight, kSpotLight},
    };
    // At least constant, matte and plastic; under the spotlight constant and matte.
    const int leastFitted[] = {3, 3, 2};
    for (size_t set = 0; set < lightSets.size(); ++set) {
        int fitted = 0;
        for (const StandardCase& standard : standardCases()) {
            if (*standard.refusal)
                continue;
            CompileOutcome outcome =
                compileLit(standard.source, lightSets[set], kMelundTargetDirect3D);
            if (!outcome.ok)
                continue;  // over one pass: the native tests check the refusal's figure
            ++fitted;
            EXPECT_EQ(assembled(outcome), "") << standard.name << " over light set " << set;
        }
        EXPECT_GE(fitted, leastFitted[set]) << "light set " << set;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MelundAssemble, testing::ValuesIn(validShaderCases()),
                         [](const testing::TestParamInfo<ShaderCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
