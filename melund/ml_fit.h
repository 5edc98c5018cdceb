// The rules the register operations must keep before registers are given: what nothing reads
// is dropped, and on Direct3D every operation is brought within pixel shader 2.0's rules
// (swizzles only as identity or replicate, two constants and one interpolant an instruction,
// plain coordinates for a texture read) by copies into new temporaries. The passes only rewrite
// the operations: they give no registers and print nothing, and what an operation computes
// stays the same.
#pragma once

#include "melund/ml_ir.h"

namespace melund {

// Whether the operand reads every component in mask from the same component.
bool identityOn(const Operand& operand, unsigned mask);
// Whether the operand reads one component, given in component, for all of mask.
bool replicateOn(const Operand& operand, unsigned mask, int& component);
Operand tempOperand(int temp);

// Drops what nothing reads: a product folded into a mad, a length whose inverse was all that
// was wanted.
void dropUnread(Program& program);

// The square of a length, rcp(rsq(s)) times itself, is s; and a copy of a value written once
// is read from the value itself where the copy would have been read (swizzles composed), when
// both are written once and the copy keeps the swizzle rules (identity or replicate). The
// copies, and what they read alone, are dropped.
void simplifyCopies(Program& program);

// Gives the clamp of a saturated move to the operation whose result it alone reads, when each
// of the two values is written once: both targets clamp any arithmetic result for free.
void foldSaturates(Program& program);

// Fits operations to the pixel shader 2.0 rules, adding copies into new temporaries.
void fitPs20(Program& program);

}  // namespace melund
