// Two interpreters of one fragment, for the differential test of the pixel shader translator:
// one of the ARB fragment semantics over the parser's records, one of pixel shader 2.0 token
// arrays; and a generator of random programs in the dialect the parser accepts.
//
// Values the ARB semantics leave undefined, or that sit so close to a discontinuity (a floor,
// a comparison, a kill) that a correct translation may land on either side, are NaN in the
// reference; the comparison skips them.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "shadercomp/arb_shader_translator.h"

struct FragmentInputs {
    static constexpr unsigned kParameters = 64;
    float color[2][4];
    float texcoord[8][4];
    float local[kParameters][4];
    float env[kParameters][4];
    unsigned textureTarget[16];  // the ARB target of the texture bound to each unit
};

struct FragmentOutputs {
    float color[4][4];
    bool killed;
    bool killUndefined;  // the reference cannot say whether the fragment dies
};

// What the texture bound to a unit holds: a smooth function of the coordinates the target
// uses, the same for both interpreters.
void sampleTexture(unsigned unit, unsigned target, const float coordinate[4], float texel[4]);

// The ARB fragment semantics of a parsed program. 0, or 1 for a construct it does not know.
int interpretArb(const ArbProgramParser& parser, const FragmentInputs& inputs,
                 FragmentOutputs* outputs);

// The constants a renderer sets for a translated program: program.local[n] in c n and each
// env parameter in the register the translator placed it in.
void applicationConstants(const ArbShaderTranslator& translator, const ArbProgramParser& parser,
                          const FragmentInputs& inputs, float constants[32][4]);

// A pixel shader 2.0 token array run on one fragment. 0, or 1 for a token it does not know.
int interpretPs20(const uint32_t* tokens, unsigned count, const float constants[32][4],
                  const FragmentInputs& inputs, FragmentOutputs* outputs);

// Random inputs, and a random fragment program text whose texture units match the targets
// of inputs.textureTarget.
void randomInputs(std::mt19937& random, FragmentInputs* inputs);
std::string randomProgram(std::mt19937& random, const FragmentInputs& inputs);
