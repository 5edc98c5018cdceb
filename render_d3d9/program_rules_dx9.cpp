#include "render_d3d9/program_rules_dx9.h"

#include <cstring>

ProgramTextKindDX9 programTextKindDX9(const char* text) {
    if (text == nullptr)
        return kProgramTextMissing;
    if (strncmp(text, "!!ARBfp1.0", 10) == 0)
        return kProgramTextArbFragment;
    if (strncmp(text, "!!ARBvp1.0", 10) == 0)
        return kProgramTextArbVertex;
    return kProgramTextAssembly;
}
