// Random ARB fragment programs that both renderers run alike: every temporary written whole
// before it is read, every component of the colour written, values kept where both pipelines
// compute them the same (no reciprocals, logarithms or powers of values that may be zero or
// negative), and each program checked against the pixel shader translator here, so that
// Direct3D 9 refuses none of them.
#pragma once

#include <string>

#include "tests/differential/plan.h"
#include "tests/differential/random.h"

namespace differential {

struct ProgramChoices {
    bool highUnits = true;  // samplers on units 8 to 15 as well as 0 to 7
    bool cubeAndVolume = true;
};

// A program named `name`, with what it reads listed.
ProgramDef generateProgram(Random& random, const std::string& name, const ProgramChoices& choices);

// A program block that neither renderer runs: no text, a file that is not there, an empty or a
// blank text, or a text whose header is misspelt.
ProgramDef badProgram(Random& random, const std::string& name);

// "" when the pixel shader translator takes the program, else its reason.
std::string translatorRefusal(const std::string& text);

}  // namespace differential
