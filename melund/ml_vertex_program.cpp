// The ARB vertex program of a material (ml_vertex_program.h): its matrices' rows as local
// parameters, the position, then one short run of instructions for each interpolant.
#include "melund/ml_vertex_program.h"

#include "melund/ml_print.h"

namespace melund {
namespace {

// Searches the material's interpolants in order for the first whose name matches. On a match it
// sets slot and returns true; otherwise it returns false and leaves slot as it was, so callers
// that only want the answer can share one slot variable.
bool usesInterpolant(const Program& program, const char* name, int& slot) {
    for (const InterpolantEntry& entry : program.interpolants)
        if (entry.name == name) {
            slot = entry.slot;
            return true;
        }
    return false;
}

// Each matrix has its own block of local parameters: WorldViewProjection in 0 to 3, WorldView in 4
// to 7 and the Normal matrix's three rows in 8 to 10. arbVertexProgram divides firstRegister by 4
// to pick the matrix's short name, so every block must start at a multiple of four, in this order.
constexpr MatrixRows kWorldViewProjection = {"WorldViewProjection", 0, 4};
constexpr MatrixRows kWorldView = {"WorldView", 4, 4};
constexpr MatrixRows kNormalMatrix = {"Normal", 8, 3};

}  // namespace

std::string arbVertexProgram(const Program& program, std::vector<MatrixRows>& matrices,
                             int& instructions) {
    int slot;
    bool normal = usesInterpolant(program, "N", slot);
    bool view = usesInterpolant(program, "P", slot) || usesInterpolant(program, "I", slot);
    matrices.clear();
    matrices.push_back(kWorldViewProjection);
    if (view)
        matrices.push_back(kWorldView);
    if (normal)
        matrices.push_back(kNormalMatrix);
    std::string text = "!!ARBvp1.0\n";
    // Indexed by firstRegister / 4. For example, kNormalMatrix starts at register 8, giving index
    // 2, so "nm", and its rows become nm0 to nm2, read from program.local[8] to program.local[10].
    static const char* const kShort[] = {"mvp", "mv", "nm"};
    for (const MatrixRows& matrix : matrices) {
        int which = matrix.firstRegister / 4;
        for (int row = 0; row < matrix.rows; ++row)
            text += "PARAM " + std::string(kShort[which]) + std::to_string(row) +
                    " = program.local[" + std::to_string(matrix.firstRegister + row) + "];  # " +
                    matrix.name + "[" + std::to_string(row) + "]\n";
    }
    // eye is the view-space origin as a point. Its w of 1 fills the normal's w, and SUB takes the
    // whole of it from the view-space position for I.
    text += "PARAM eye = {0, 0, 0, 1};\n";
    if (usesInterpolant(program, "Pproj", slot))
        text += "PARAM halfFlip = {0.5, -0.5, 0, 0};\n";
    text += "ATTRIB position = vertex.position;\nTEMP r0;\n";
    // Only lines written through line() are counted: the PARAM, ATTRIB and TEMP declarations and
    // END are appended directly and add nothing to instructions.
    instructions = 0;
    auto line = [&](const std::string& instruction) {
        text += instruction + ";\n";
        ++instructions;
    };
    // Each component c of result.position is the dot product of row c of WorldViewProjection with
    // the object position.
    for (int c = 0; c < 4; ++c)
        line(std::string("DP4 result.position.") + kLetters[c] + ", mvp" + std::to_string(c) +
             ", position");
    // Each interpolant, in the material's order, is written to result.texcoord at its slot. The
    // exceptions are Cs and Os, which go to the primary and secondary colour outputs and leave out
    // unused.
    for (const InterpolantEntry& entry : program.interpolants) {
        std::string out = "result.texcoord[" + std::to_string(entry.slot) + "]";
        if (entry.name == "Cs") {
            line("MOV result.color.primary, vertex.color.primary");
        } else if (entry.name == "Os") {
            line("MOV result.color.secondary, vertex.color.secondary");
        } else if (entry.name == "T") {
            line("MOV " + out + ", vertex.texcoord[0]");
        } else if (entry.name == "Pobj") {
            line("MOV " + out + ", position");
        } else if (entry.name == "Pproj") {
            // The pixel's place in the frame before the divide by w, s from 0 at the left and
            // t from 0 at the top, as a render target's texture lays out what was drawn.
            for (int c = 0; c < 4; ++c)
                line(std::string("DP4 r0.") + kLetters[c] + ", mvp" + std::to_string(c) +
                     ", position");
            // Writes only x and y, so r0.z and r0.w keep the clip-space z and w. Here x becomes
            // 0.5x and y becomes -0.5y.
            line("MUL r0.xy, r0, halfFlip");
            // Adds 0.5w to x and y. With clip x, y and w, s = 0.5x + 0.5w and t = 0.5w - 0.5y.
            // After the divide by w, s = 0.5 + 0.5 x/w, which runs from 0 at x/w = -1 to 1 at x/w
            // = 1. Likewise t = 0.5 - 0.5 y/w, which is 0 at the top where y/w = 1.
            line("MAD r0.xy, r0.w, halfFlip.x, r0");
            line("MOV " + out + ", r0");
        } else if (entry.name == "N") {
            // The three Normal rows dotted with the vertex normal give the view-space normal, and
            // w is then set to eye.w, which is 1.
            for (int c = 0; c < 3; ++c)
                line(std::string("DP3 r0.") + kLetters[c] + ", nm" + std::to_string(c) +
                     ", vertex.normal");
            line("MOV r0.w, eye.w");
            line("MOV " + out + ", r0");
        } else {
            for (int c = 0; c < 4; ++c)
                line(std::string("DP4 r0.") + kLetters[c] + ", mv" + std::to_string(c) +
                     ", position");
            line(entry.name == "I" ? "SUB " + out + ", r0, eye" : "MOV " + out + ", r0");
        }
    }
    return text + "END\n";
}

}  // namespace melund
