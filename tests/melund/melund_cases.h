// Shaders of the supported subset in the three languages, with the formal values the scene would
// give them, and the helper that compiles one through IVMelund from a file. The native tests and
// the Direct3D assembler test under Wine walk the same table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "melund/Melund.h"

struct FormalSetting {
    const char* name;
    int kind;  // 0 scalar, 1 vector, 2 string
    float values[4];
    const char* text;
    bool isConst;
};

struct ShaderCase {
    const char* name;
    int language;  // kMelundRenderMan, kMelundGlsl, kMelundHlsl
    const char* source;
    std::vector<FormalSetting> formals;
};

const std::vector<ShaderCase>& validShaderCases();
// The source of the valid case of that name, or "" when there is none.
std::string validShaderSource(const char* name);
// The same as a text that lives as long as the program.
const char* validShaderText(const char* name);

struct CompileOutcome {
    bool ok = false;
    std::string error, pixel, vertex, formals, fx, pixelCount, vertexCount;
    int passes = 0;
    std::map<std::string, std::string> stats;  // every getStats key the compile gave
};

// Writes the source into the current folder and compiles it for code 9 (OpenGL) or 1
// (Direct3D).
CompileOutcome compileCase(const ShaderCase& shaderCase, int targetCode,
                           const char* material = "m");
// The same for a bare source without formals.
CompileOutcome compileSource(int language, const std::string& source, int targetCode);

// Standard RenderMan surfaces and lights as the RenderMan Interface lists them (matteloop is
// matte with its own illuminance loop).
extern const char kConstant[];
extern const char kPlastic[];
extern const char kMatte[];
extern const char kMetal[];
extern const char kPaintedPlastic[];
extern const char kMatteLoop[];
extern const char kAmbientLight[];
extern const char kTextbookAmbientLight[];
extern const char kDistantLight[];
extern const char kPointLight[];
extern const char kSpotLight[];
// The plastic of the shading tutorials (Ka, Kd, Ks and roughness over the scene's lights) and
// their spotlight: a smoothstep across the cone's edge and the inverse square of the distance.
extern const char kTutorialPlastic[];
extern const char kTutorialSpotLight[];

// The standard surfaces; `refusal` is a part of the message for those the compiler refuses.
struct StandardCase {
    const char* name;
    const char* source;
    const char* refusal;
};
const std::vector<StandardCase>& standardCases();

// A RenderMan surface with the lights after it, written into the current folder and compiled.
CompileOutcome compileLit(const char* surface, const std::vector<const char*>& lights,
                          int targetCode);
