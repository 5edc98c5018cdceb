#include "viewer/mlSliders.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "viewer/mlScriptText.h"

namespace {

// A float as the stream writes it by default (10, 2.5), or with "%f" when that form would need
// an exponent, which the script language cannot read.
std::string shortFloatText(float value) {
    std::ostringstream text;
    text << value;
    std::string written = text.str();
    if (written.find_first_of("eE") != std::string::npos)
        return FloatText(value);
    return written;
}

// A step that is not a finite number (a period of 0) would write "inf" or "nan", which no script
// can read; such a formal stands still instead.
float linearStep(float from, float to, float period) {
    float step = (to - from) / period;
    return std::isfinite(step) ? step : 0.0f;
}

void writeLinearComponent(std::ostream& out, const std::string& variable, float from, float to,
                          float period) {
    float step = linearStep(from, to, period);
    const char* sign = step > 0 ? "+" : "-";
    const char* comparison = step > 0 ? ">" : "<";
    out << "\t" << variable << " = " << variable << " " << sign << " " << FloatText(std::fabs(step))
        << ";\n";
    out << "\tif (" << variable << " " << comparison << " " << FloatText(to) << ") {" << variable
        << " = " << FloatText(from) << ";}\n";
}

void writeLinear(std::ostream& out, const FormalEntry& entry, const FormalAnimation& animation) {
    if (isScalar(entry)) {
        writeLinearComponent(out, entry.variable, animation.from[0], animation.to[0],
                             animation.period);
        return;
    }
    const char* const* suffixes = ComponentSuffixes(entry);
    for (int i = 0; i < 3; ++i)
        writeLinearComponent(out, entry.variable + suffixes[i], animation.from[i], animation.to[i],
                             animation.period);
}

float length3(const float v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Two unit vectors perpendicular to the circle vector and to each other. The circle vector's
// default (1, 1, 1) is parallel to the first helper axis, so further axes are tried; a zero
// vector gets the x-y plane.
void circlePlane(const float axis[3], float u[3], float w[3]) {
    const float helpers[3][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    const float tiny = 1e-6f * (length3(axis) > 0 ? length3(axis) : 1.0f);
    for (const float* helper : helpers) {
        Cross3(axis, helper, u);
        if (length3(u) > tiny) {
            Normalize3(u);
            Cross3(axis, u, w);
            Normalize3(w);
            return;
        }
    }
    u[0] = 1, u[1] = 0, u[2] = 0;
    w[0] = 0, w[1] = 1, w[2] = 0;
}

void writeCircle(std::ostream& out, const FormalEntry& entry, const FormalAnimation& animation) {
    float u[3], w[3];
    circlePlane(animation.circleVector, u, w);
    out << "\tfAngle = 2*3.1415*ml_nTime/" << shortFloatText(animation.period) << ";\n";
    out << "\tfSin = sin(fAngle);\n";
    out << "\tfCos = cos(fAngle);\n";
    for (int i = 0; i < 3; ++i)
        out << "\tfDir[" << i << "] = " << FloatText(u[i]) << " * fCos + (" << FloatText(w[i])
            << ") * fSin;\n";
    for (int i = 0; i < 3; ++i)
        out << "\tfPt[" << i << "] = fDir[" << i << "] * " << FloatText(animation.circleRadius)
            << " + (" << FloatText(animation.circleCentre[i]) << ");\n";
    // A colour runs through its own three components; a vector's are X, Y and Z.
    const char* const* suffixes = ComponentSuffixes(entry);
    for (int i = 0; i < 3; ++i)
        out << "\t" << entry.variable << suffixes[i] << " = fPt[" << i << "];\n";
}

// An oscillating formal runs from `from` to `to` and back once per period of ml_nTime, on a
// cosine so that it slows at both ends instead of jumping. It reads the time rather than
// stepping its own value, so a slider pass or a skipped frame cannot make it drift. A period of
// 0 would divide by zero in the script: such a formal stands at `from`.
void writeOscillate(std::ostream& out, const FormalEntry& entry, const FormalAnimation& animation) {
    const char* const* suffixes = ComponentSuffixes(entry);
    const int components = isScalar(entry) ? 1 : 3;
    const bool moves = animation.period != 0 && std::isfinite(animation.period);
    if (moves) {
        out << "\tfAngle = 6.283185*ml_nTime/" << shortFloatText(animation.period) << ";\n";
        out << "\tfCos = cos(fAngle);\n";
    }
    for (int i = 0; i < components; ++i) {
        const std::string variable = entry.variable + (isScalar(entry) ? "" : suffixes[i]);
        out << "\t" << variable << " = " << FloatText(animation.from[i]);
        if (moves)
            out << " + (" << FloatText(animation.to[i] - animation.from[i])
                << ") * (0.5 - 0.5 * fCos)";
        out << ";\n";
    }
}

void writeAnimation(std::ostream& out, const FormalEntry& entry,
                    const std::vector<RangeEntry>& ranges) {
    FormalAnimation animation;
    if (!FindAnimation(entry, ranges, animation))
        return;
    if (animation.kind == ANIMATE_LINEAR)
        writeLinear(out, entry, animation);
    else if (animation.kind == ANIMATE_CIRCLE && !isScalar(entry))
        writeCircle(out, entry, animation);
    else if (animation.kind == ANIMATE_OSCILLATE)
        writeOscillate(out, entry, animation);
}

// The range a slider gets for a start value: the first GETCONTROLS writes the slider's value
// into the variable, so a range that did not hold the start value would clamp what the scene or
// shader gave (an intensity of 4 drawn as 1) in a window but not full screen, which has no
// sliders. The range grows to the start value instead.
void rangeHolding(float value, float& low, float& high) {
    if (!std::isfinite(value))
        return;
    low = std::min(low, value);
    high = std::max(high, value);
}

// A row does not hold the formal's own variable but one of its own that starts at the formal's
// value: the row's value lies on its grid (1000 steps of a slider, 255 of a colour), and the
// first GETCONTROLS would put that step in place of the value the scene gave (0.75 in 0 to 100
// drawn as 0.7), in a window but not full screen, which has no rows. The formal takes the row's
// value only once it differs from where the row started (see writeRowTakeOver). The names begin
// with "ml_", which no material's variable (s_...) does.
std::string rowVariable(const std::string& variable) {
    return "ml_row_" + variable;
}
std::string rowStartVariable(const std::string& variable) {
    return "ml_rowStart_" + variable;
}

void writeRowVariable(std::ostream& out, const std::string& variable,
                      std::vector<std::string>& rowVariables) {
    out << "\t" << rowVariable(variable) << " = " << variable << ";\n";
    rowVariables.push_back(variable);
}

void writeSlider(std::ostream& out, const std::string& label, const std::string& variable,
                 float value, float low, float high, std::vector<std::string>& rowVariables) {
    rangeHolding(value, low, high);
    writeRowVariable(out, variable, rowVariables);
    out << "\tControlSlider(" << ScriptString(label) << ", " << rowVariable(variable) << ", "
        << FloatText(low) << ", " << FloatText(high) << ");\n";
}

void writeControl(std::ostream& out, const FormalEntry& entry, const std::string& label, float low,
                  float high, std::vector<std::string>& rowVariables) {
    if (isColor(entry)) {
        for (const char* suffix : {"_R", "_G", "_B"})
            writeRowVariable(out, entry.variable + suffix, rowVariables);
        out << "\tControlColor(" << ScriptString(label) << ", " << rowVariable(entry.variable)
            << "_R, " << rowVariable(entry.variable) << "_G, " << rowVariable(entry.variable)
            << "_B);\n";
    } else if (isVector(entry)) {
        for (int i = 0; i < 3; ++i) {
            const char* suffix = ComponentSuffixes(entry)[i];
            writeSlider(out, label + suffix, entry.variable + suffix, entry.values[i], low, high,
                        rowVariables);
        }
    } else {
        writeSlider(out, label, entry.variable, entry.values[0], low, high, rowVariables);
    }
}

// The rows' variables are declared before the function that makes the rows; a common one again
// in every material's script, which the runner takes as a further variable it never reaches.
void writeRowDeclarations(std::ostream& out, const std::vector<std::string>& rowVariables) {
    for (const std::string& variable : rowVariables)
        out << "float " << rowVariable(variable) << ", " << rowStartVariable(variable) << ";\n";
}

// Called after each GETCONTROLS: a row that moved from where it last stood gives the formal its
// value, so the scene's value draws until the user moves the row, and the row's every later move
// (back to its start too) reaches the formal. Without rows (full screen) both variables stay 0.
void writeRowTakeOver(std::ostream& out, const std::vector<std::string>& rowVariables) {
    for (const std::string& variable : rowVariables)
        out << "\tIF(" << rowVariable(variable) << " != " << rowStartVariable(variable) << ") {"
            << variable << " = " << rowVariable(variable) << "; " << rowStartVariable(variable)
            << " = " << rowVariable(variable) << ";}\n";
}

}  // namespace

const char* const* ComponentSuffixes(const FormalEntry& entry) {
    static const char* const colorSuffixes[3] = {"_R", "_G", "_B"};
    static const char* const vectorSuffixes[3] = {"_X", "_Y", "_Z"};
    return isColor(entry) ? colorSuffixes : vectorSuffixes;
}

bool isMatrixRow(const FormalEntry& entry) {
    int row = -1;
    std::string base;
    return isArrayElement(entry.name, row, base);
}

void Cross3(const float a[3], const float b[3], float out[3]) {
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

void Normalize3(float v[3]) {
    float length = length3(v);
    if (length > 0)
        v[0] /= length, v[1] /= length, v[2] /= length;
}

bool GetSliderRange(const FormalEntry& entry, float& low, float& high,
                    const std::vector<RangeEntry>& ranges, bool& animated) {
    low = isVector(entry) ? -1.0f : 0.0f;
    high = 1.0f;
    animated = false;
    for (const RangeEntry& range : ranges) {
        if (range.name == entry.name) {
            low = range.rangeLow;
            high = range.rangeHigh;
            animated = range.animated;
            return true;
        }
    }
    return false;
}

bool FindAnimation(const FormalEntry& entry, const std::vector<RangeEntry>& ranges,
                   FormalAnimation& animation) {
    for (const RangeEntry& range : ranges) {
        if (range.name == entry.name) {
            if (!range.animated)
                return false;
            animation = range.animation;
            return true;
        }
    }
    return false;
}

void WriteSliderControls(std::ostream& out, const std::string& material,
                         const std::vector<FormalEntry>& formals,
                         const std::vector<RangeEntry>& ranges, const std::string& kindWord,
                         int language) {
    int previousLight = -1;
    std::vector<const FormalEntry*> animatedEntries;
    std::vector<std::string> allRowVariables;
    for (int common = 0; common < 2; ++common) {
        const std::string owner = common ? "common" : material;
        std::ostringstream body;
        std::vector<std::string> rowVariables;
        for (const FormalEntry& entry : formals) {
            if (isMatrixRow(entry) || isCommonVariable(entry) != (common == 1))
                continue;
            int light = LightOfFormal(entry.name);
            if (light != previousLight) {
                body << "\tControlStatic(\"\");\n";
                previousLight = light;
            }
            std::string label = language == LANG_RMAN ? StripLightSuffix(entry.name) : entry.name;
            float low = 0, high = 1;
            bool animated = false;
            GetSliderRange(entry, low, high, ranges, animated);
            if (animated) {
                animatedEntries.push_back(&entry);
                continue;
            }
            writeControl(body, entry, label, low, high, rowVariables);
        }
        writeRowDeclarations(out, rowVariables);
        out << "Function(" << ScriptString("ml_SlidersCreate" + kindWord + "_" + owner) << ")\n";
        out << "{\n" << body.str();
        // The rows' values on their grids, so that the take-over sees which rows the user moved.
        if (!rowVariables.empty())
            out << "\tGETCONTROLS();\n";
        for (const std::string& variable : rowVariables)
            out << "\t" << rowStartVariable(variable) << " = " << rowVariable(variable) << ";\n";
        out << "}\n\n";
        allRowVariables.insert(allRowVariables.end(), rowVariables.begin(), rowVariables.end());
    }
    // Written by each call, so twice in every sliders script (fragment and vertex) and once more
    // per material: the runner takes a repeated declaration as a further variable of the name
    // that lookups never reach, so the circle animations all share the first.
    out << "float fAngle, fSin, fCos;\n";
    out << "float fDir[3];\n";
    out << "float fPt[3];\n\n";
    out << "Function(" << ScriptString("ml_SlidersAnimate" + kindWord + "_" + material) << ")\n";
    out << "{\n";
    writeRowTakeOver(out, allRowVariables);
    for (const FormalEntry* entry : animatedEntries) writeAnimation(out, *entry, ranges);
    out << "}\n\n";
}

void WriteSliderFunctions(std::ostream& out, const std::string& material,
                          const std::vector<FormalEntry>& fragmentFormals,
                          const std::vector<FormalEntry>& vertexFormals,
                          const std::vector<RangeEntry>& ranges, int language) {
    WriteSliderControls(out, material, fragmentFormals, ranges, "", language);
    WriteSliderControls(out, material, vertexFormals, ranges, "Vertex", language);
}
