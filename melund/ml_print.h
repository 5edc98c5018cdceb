// The printers of the pixel programs of both targets: an ARB fragment program for OpenGL and
// pixel shader 2.0 assembly for Direct3D, from operations already fitted to the target and
// given their registers; and the way every text of the compiler writes a number. The printers
// write the operations as they are: they add, drop or reorder none.
#pragma once

#include <string>
#include <vector>

#include "melund/ml_ir.h"

namespace melund {

constexpr char kLetters[] = "xyzw";

// A number as the program texts write it: at most six decimals, no trailing zeros, no "-0".
std::string number(float value);
// Four numbers with ", " between them.
std::string fourValues(const float* values);
// The registers of the formals, each once, in the order they are given; and the formals one
// register holds, ", " between them, a scalar's component after it ("Kd_0_0 (y)").
std::vector<int> formalRegisters(const Program& program);
std::string formalNames(const Program& program, int reg);

// `registers` gives the register of each temporary; `temporaries` is how many there are.
std::string printArbFragment(const Program& program, const std::vector<int>& registers,
                             int temporaries, const std::string& material);
std::string printPs20(const Program& program, const std::vector<int>& registers,
                      const std::string& material);

}  // namespace melund
