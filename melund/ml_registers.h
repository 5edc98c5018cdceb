// Registers for what the operations name: a register for each temporary, reused once its value
// is read for the last time, and the constant registers, formals first. The functions give
// registers and drop the copies the registers make pointless; they fit nothing to a target's
// rules and print nothing.
#pragma once

#include <vector>

#include "melund/ml_ir.h"

namespace melund {

// Registers for the temporaries, reused once a value is read for the last time. Returns how many
// registers were used; the caller holds that against the profile's limit.
int allocateRegisters(const Program& program, std::vector<int>& registerOf);

// Drops a copy into the register it came from (a value changed in place): it is no instruction.
void dropSelfMoves(Program& program, const std::vector<int>& registers);

// Gives constants their registers: formals from 0 in order, scalar formals four to a register
// (each in a component of its own), then the literals.
int assignConstantRegisters(Program& program);

}  // namespace melund
