// A material too long for one pass becomes two: the first draws what the second needs of it into
// an intermediate buffer of four channels, and the second reads that buffer back at the pixel's
// own place on the screen and goes on from there. The buffers hold eight bits a channel from 0
// to 1, so only values known to be in that range cross (saturated results and texture reads);
// any other value the second pass needs it computes again from what the first computed it from.
#pragma once

#include <vector>

#include "melund/ml_ir.h"

namespace melund {

// The two programs of the program cut before instruction cut: the first, pass number pass of
// the material, ends in an Out of the values that cross, the second starts by reading them back
// from the texture the formals text names "Pass<pass>_0". False when no value can cross, or the
// cut is not one the programs can be cut at.
bool splitAt(const Program& whole, size_t cut, int pass, Program& first, Program& second);

// Where a cut may go: after the first instruction and up to the first kill or output.
size_t lastCut(const Program& whole);

}  // namespace melund
