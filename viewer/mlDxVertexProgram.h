// The vertex programs the viewer writes itself for a Direct3D target: per pass one vs_2_0
// program that computes exactly the interpolants the pass's pixel program reads, each into the
// colour or texture-coordinate output the pass's interpolant map names.
#pragma once

#include <iostream>
#include <string>

#include "viewer/mlParseFormals.h"

// The program of one pass. Each call draws the next eight light-sample offsets from the
// process's rand sequence, whether the pass uses them or not.
void WriteDxVertexProgram(std::ostream& out, const std::string& material,
                          const InterpolantMap& interpolants);

// count pairs x, y of offsets (r / 32767 - 0.5) * scale, r the next rand value in 0 to 32767,
// x[s] drawn before y[s].
void RandomSampleOffsets(int count, float scale, float* x, float* y);
