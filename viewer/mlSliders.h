// The functions of a material's sliders script that put its formals on the runner's Controls
// window (a slider per scalar or vector component, a swatch per colour) and that animate the
// formals the scene marks as animated. The hand-written scripts call them by name.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "viewer/mlParseFormals.h"
#include "viewer/mlScene.h"

// The most characters the sliders scripts add to a formal's variable name: the prefix of a row's
// start variable and a component suffix.
const size_t kSliderVariableReserve = sizeof("ml_rowStart_") - 1 + sizeof("_R") - 1;

// The create functions of the material's and of the common formals, then the animation
// function: for the fragment formals with kind word "", then for the vertex formals with
// "Vertex".
void WriteSliderFunctions(std::ostream& out, const std::string& material,
                          const std::vector<FormalEntry>& fragmentFormals,
                          const std::vector<FormalEntry>& vertexFormals,
                          const std::vector<RangeEntry>& ranges, int language);

void WriteSliderControls(std::ostream& out, const std::string& material,
                         const std::vector<FormalEntry>& formals,
                         const std::vector<RangeEntry>& ranges, const std::string& kindWord,
                         int language);

// The slider range of the entry: -1 to 1 for a vector, 0 to 1 otherwise, unless the first range
// entry of its name gives range and animation. True when there is such an entry.
bool GetSliderRange(const FormalEntry& entry, float& low, float& high,
                    const std::vector<RangeEntry>& ranges, bool& animated);

// The animation of the first animated range entry of the entry's name; false when there is
// none.
bool FindAnimation(const FormalEntry& entry, const std::vector<RangeEntry>& ranges,
                   FormalAnimation& animation);

// The suffixes of a colour's variables ("_R", "_G", "_B") or else a vector's ("_X", "_Y", "_Z").
const char* const* ComponentSuffixes(const FormalEntry& entry);
// Whether the formal is a row of a matrix (base[d]), which is tracked and has no variable.
bool isMatrixRow(const FormalEntry& entry);

void Cross3(const float a[3], const float b[3], float out[3]);
// Divides v by its length; a vector of length 0 stays as it is.
void Normalize3(float v[3]);
