// The stack of PUSHMATRIX and POPMATRIX, the same on both renderers: each keeps its own, of its
// own matrix type (Direct3D 9 has no device stack for its world matrix, and GL's modelview stack
// holds as few as 32 matrices, past which a push is dropped without a word), so a script nests as
// deep on one renderer as on the other. A push on a full stack and a pop of an empty one change
// nothing and say so in one line each.
#pragma once

#include "foundation/debug_log.h"
#include "foundation/grow_array.h"

// PUSHMATRIX without POPMATRIX in a loop must not grow the stack for ever.
constexpr unsigned kMatrixStackLimit = 1024;

template <typename Matrix>
class MatrixStack {
public:
    MatrixStack() { saved.policy = kGrowDouble; }

    // Saves the matrix; false, with the line, when the stack is full (or cannot grow).
    bool Push(const Matrix& matrix) {
        if (saved.count >= kMatrixStackLimit || saved.Append(matrix) != 0) {
            DebugLog::print("PUSHMATRIX: the matrix stack is full (%u matrices)\n", saved.count);
            return false;
        }
        return true;
    }

    // The matrix saved last, taken off the stack; false, with the line, when none is saved (the
    // matrix is then left as it is).
    bool Pop(Matrix& matrix) {
        if (saved.count == 0) {
            DebugLog::print("POPMATRIX: the matrix stack is empty\n");
            return false;
        }
        --saved.count;
        matrix = saved.data[saved.count];
        return true;
    }

    unsigned Depth() const { return saved.count; }

private:
    GrowArray<Matrix> saved;
};
