// The OpenGL vertex stage the library writes itself, since a material gives no vertex shader:
// an ARB vertex program feeding exactly the interpolants the fragment program reads, and the
// matrices it reads, which the formals text names. It reads the fitted operations only for
// their interpolants and changes nothing in them; Direct3D's vertex stage is the viewer's.
#pragma once

#include <string>
#include <vector>

#include "melund/ml_ir.h"

namespace melund {

// The matrices the OpenGL vertex program reads, as the formals text names their rows.
struct MatrixRows {
    const char* name;
    int firstRegister;
    int rows;
};

// The OpenGL vertex stage: the position through WorldViewProjection and every interpolant the
// fragment program reads, computed as the Direct3D vertex programs of the viewer compute them
// (view-space normal, position and eye vector; texture set 0; the two vertex colours).
// matrices gets the matrices it reads, instructions the count of its instructions.
std::string arbVertexProgram(const Program& program, std::vector<MatrixRows>& matrices,
                             int& instructions);

}  // namespace melund
