// The program decisions of the Direct3D 9 back end that need no device: what kind of text a
// program block holds, and whether a pixel shader 2.0 token array stays within the profile's
// register and instruction limits. Neither Wine's assembler nor its CreatePixelShader checks
// those limits, so a translated program is checked here before it reaches the device.
#pragma once

#include <cstdint>

enum ProgramTextKindDX9 {
    kProgramTextMissing = 0,  // no text was loaded (a missing file, or no text command)
    kProgramTextArbFragment,  // begins with "!!ARBfp1.0": the program's own translator
    kProgramTextArbVertex,    // begins with "!!ARBvp1.0": nothing on this renderer takes it
    kProgramTextAssembly,     // anything else: Direct3D shader assembly
};
ProgramTextKindDX9 programTextKindDX9(const char* text);

// Null when the tokens are a pixel shader 2.0 within its limits (temporaries r0 to r11,
// constants c0 to c31, texture coordinates t0 to t7, colours v0 and v1, samplers s0 to s15,
// colour outputs oC0 to oC3, 64 arithmetic and 32 texture instruction slots); otherwise the
// first limit broken, as a sentence for the log.
const char* ps20LimitProblemDX9(const uint32_t* tokens, unsigned count);
