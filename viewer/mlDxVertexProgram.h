// The vertex programs the viewer writes itself for a Direct3D target: per pass one vs_2_0
// program that computes exactly the interpolants the pass's pixel program reads, each into the
// colour or texture-coordinate output the pass's interpolant map names.
#pragma once

#include <iostream>
#include <string>

#include "viewer/mlParseFormals.h"

// The four registers the scene-wide track function fills on a Direct3D target with the inverse
// transpose of the world-view matrix, the rows the normal blocks (N, N01, N10) go through: a
// normal moved by the world-view itself leans the wrong way under an uneven scale. They come
// after every register a program reads otherwise: the matrices up to the light matrices of
// light numbers 1 to 9 (c12 to c47; c48 to c51 would be a tenth light's) and the program's own
// definitions, c52 to at most c60.
const int DX_NORMAL_MATRIX_REGISTER = 64;

// The program of one pass. Each call draws the next eight light-sample offsets from the
// process's rand sequence, whether the pass uses them or not.
void WriteDxVertexProgram(std::ostream& out, const std::string& material,
                          const InterpolantMap& interpolants);

// count pairs x, y of offsets (r / 32767 - 0.5) * scale, r the next rand value in 0 to 32767,
// x[s] drawn before y[s].
void RandomSampleOffsets(int count, float scale, float* x, float* y);
