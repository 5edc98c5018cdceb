// The texts that tell the viewer about a compiled material besides its programs: the formals
// text (each formal's constant register and value, each sampler's unit and picture, each
// interpolant's register, and the rows of the vertex matrices) and the effect text, which
// holds the formals' declarations and the programs in one technique. They read the program
// after its registers are given and print only: they change nothing in it.
#pragma once

#include <string>
#include <vector>

#include "melund/ml_compiler.h"
#include "melund/ml_ir.h"
#include "melund/ml_vertex_program.h"

namespace melund {

// matrices: those the vertex program reads (none on Direct3D).
std::string formalsText(const Program& program, const std::vector<MatrixRows>& matrices);

// pixel and vertex: the printed programs (vertex empty on Direct3D).
std::string fxText(const std::string& material, const Program& program, Target target,
                   const std::string& pixel, const std::string& vertex);

}  // namespace melund
