// The formals text that the compiler library returns for each pass of a material: which
// constant registers the pass's programs read with which formal and start value, which picture
// each texture unit samples, and which interpolated value the vertex stage hands to the pixel
// stage in which output. Also the name tests and the light lookup that the material, slider and
// vertex program writers share.
#pragma once

#include <array>
#include <iostream>
#include <set>
#include <string>
#include <vector>

const int MAX_TEXTURE_UNITS = 16;
const int INTERPOLANT_SLOTS = 10;  // two colour outputs, then texture coordinates 0 to 7
const int INTERPOLANT_CODES = 66;

// Interpolant codes with a name of their own; light samples are PLIGHT_BASE + 4 * light +
// sample (lights 1 to 9, samples 0 to 3: 26 to 61).
enum InterpolantCodeValue {
    INTERPOLANT_NONE = 0,
    INTERPOLANT_CS = 1,
    INTERPOLANT_OS = 2,
    INTERPOLANT_T0 = 3,  // to T7 = 10
    INTERPOLANT_P = 11,
    INTERPOLANT_N = 12,
    INTERPOLANT_TEXCOORD = 13,  // s, t, du, dv and T
    INTERPOLANT_I = 14,
    INTERPOLANT_PPROJ = 15,
    INTERPOLANT_N01 = 16,
    INTERPOLANT_N10 = 17,
    INTERPOLANT_P01 = 18,
    INTERPOLANT_P10 = 19,
    INTERPOLANT_DPDU = 20,
    INTERPOLANT_DPDV = 21,
    INTERPOLANT_PDEV = 22,
    INTERPOLANT_POBJ = 23,
    INTERPOLANT_POBJ10 = 24,
    INTERPOLANT_POBJ01 = 25,
    PLIGHT_BASE = 22,
};

// One constant formal of one pass.
struct FormalEntry {
    std::string name;
    std::string variable;  // "s_common_" + name, or "s_" + material + "_" + name
    int nRegister = 0;
    int nComp = -1;  // -1: the whole register; 0 to 3: component x, y, z or w
    float values[4] = {0, 0, 0, 0};
};

// Which interpolant goes out in which vertex output, and which ones the pass reads.
struct InterpolantMap {
    int slots[INTERPOLANT_SLOTS] = {};
    bool used[INTERPOLANT_CODES] = {};
};

// The picture each texture unit samples, "" for none.
using TextureNames = std::array<std::string, MAX_TEXTURE_UNITS>;

// Reads one pass's formals text. Entries are appended to the fragment or vertex list by the
// section they stand in, texture names and the map are filled in; the caller empties them
// before each pass. `material` names the variables; RenderMan formals with a light suffix are
// entered into the global light-parameter map. Strict (a Direct3D target, whose vertex programs
// the viewer writes itself) fails on an interpolant it does not know. False after
// "formals:Error line %d" on `errors` for a component outside -1 to 3, or a texture unit or
// output outside its range. The names of the textures read as cube maps (kind CUBE) go into
// `cubeMaps` when it is given. The material writer's ParseFormals is this with its material.
bool ParseFormals(const std::string& material, std::istream& text,
                  const std::vector<std::string>& commonNames,
                  std::vector<FormalEntry>& fragmentEntries,
                  std::vector<FormalEntry>& vertexEntries, TextureNames& textureNames,
                  InterpolantMap& interpolants, int language, bool strict,
                  std::ostream& errors = std::cerr, std::set<std::string>* cubeMaps = nullptr);

// The code of an interpolant name, 0 for a name it does not know.
int InterpolantCode(const std::string& name);

// The light number the global light-parameter map gives the name, or -1 when it has none or 0.
int LightOfFormal(const std::string& name);

bool isColor(const FormalEntry& entry);
bool isVector(const FormalEntry& entry);
bool isScalar(const FormalEntry& entry);
bool isCommonVariable(const FormalEntry& entry);
// A matrix row: base[d], a single digit d; row -1 and an empty base for other names.
bool isArrayElement(const std::string& name, int& row, std::string& baseName);

bool isCommonName(const std::string& name, const std::vector<std::string>& commonNames);
// At least two "_".
bool hasLightSuffix(const std::string& name);
// name_first_second or name_first_second[row]; each number is read from at most three
// characters. A name without two "_" gives -1 and -1.
void LightSuffixNumbers(const std::string& name, int& first, int& second);
// The name without its last two "_" parts, keeping a final "[d]" (base_2_0[1] gives base[1]).
// A name without two "_" is given back unchanged.
std::string StripLightSuffix(const std::string& name);
// PassP_S: the output of pass P. False for other names, also for "Pass" names too short to
// hold both digits.
bool PassTextureRef(const std::string& name, int& pass, int& second);
bool isTgaFile(const std::string& name);
// The number after "imager" (imager2 gives 2), -1 for other names.
int ImagerIndex(const std::string& name);
std::string IntToText(int value);
// "%f": six decimals.
std::string FloatText(float value);
