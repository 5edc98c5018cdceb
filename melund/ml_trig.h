// sin and cos in the form the target takes. ARB fragment programs have SIN and COS, exact
// only within half a turn either side of zero, so the angle is brought there first. Pixel
// shader 2.0's sincos needs its two constant registers, a form the platform's assembler
// refuses, so there the angle becomes z, a quarter turn at most either side of zero with
// cos x = sin 2 pi z, and sin 2 pi z is an odd polynomial of degree 7 fitted to make its
// largest error the least (off by less than 1e-6 there);
// sin x is cos of a quarter turn less. Scalar angles are worked on side by side, up to four in
// one register, when none of their results is read before the last of them is asked for: a
// light's two cone cosines, or the sin and cos of a tan, then cost one reduction and one series.
// The pass replaces Sin and Cos only, adding temporaries and literal constants: it gives no
// registers and prints nothing.
#pragma once

#include "melund/ml_ir.h"

namespace melund {

void expandTrig(Program& program, bool direct3d);

}  // namespace melund
