// The program decision of the Direct3D 9 back end that needs no device: what kind of text a
// program block holds, which decides the path it takes to a shader.
#pragma once

#include <cstdint>

enum ProgramTextKindDX9 {
    kProgramTextMissing = 0,  // no text was loaded (a missing file, or no text command)
    kProgramTextArbFragment,  // begins with "!!ARBfp1.0": the program's own translator
    kProgramTextArbVertex,    // begins with "!!ARBvp1.0": nothing on this renderer takes it
    kProgramTextAssembly,     // anything else: Direct3D shader assembly
};
ProgramTextKindDX9 programTextKindDX9(const char* text);
