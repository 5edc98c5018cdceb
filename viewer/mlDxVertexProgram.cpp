/*
 * Writes the text of one vs_2_0 vertex program for a pass. WriteDxVertexProgram declares the
 * position at v0, then declareInputs gives each vertex attribute the interpolant map uses the next
 * input register, and writeSlot reads the register numbers it returns. The constants from c52
 * onward are defined next; the light-sample offsets go after the screen offset when Pproj needs
 * one, so sampleBase is fixed before any slot is written. Each output slot then gets the block for
 * the interpolant code the map puts in it, and light-sample codes go through writeLightSample.
 */
#include "viewer/mlDxVertexProgram.h"

#include <cstdlib>

#include "viewer/mlScene.h"

namespace {

// The registers the program defines itself with def are c52 to c56. Each matrix below takes four
// registers from its first: c0, c4, c8, and c12 plus four per light.
const int EYE_REGISTER = 52;
const int HALF_REGISTER = 53;
const int ZERO_REGISTER = 54;
const int ONE_REGISTER = 55;
const int SCREEN_OFFSET_REGISTER = 56;
const int WORLD_VIEW_PROJECTION = 0;
const int CLIP_TO_OBJECT = 4;
const int WORLD_VIEW = 8;
const int LIGHT_MATRICES = 12;

// The output register of each slot index: the first two are colour outputs, the rest texture
// coordinates.
const char* const kOutputs[INTERPOLANT_SLOTS] = {"oD0", "oD1", "oT0", "oT1", "oT2",
                                                 "oT3", "oT4", "oT5", "oT6", "oT7"};

// The input register of each vertex attribute the pass declares, 0 for one it does not.
struct Inputs {
    // Zero can mark an undeclared attribute because v0 is always the position.
    int normal = 0;
    int colour0 = 0;
    int colour1 = 0;
    int texCoord0 = 0;
    int p10 = 0;
    int p01 = 0;
    int n10 = 0;
    int n01 = 0;
    // dPdu and dPdv reuse texcoord1 and texcoord2, and are declared only when the p10 group is
    // not.
    int dPdu = 0;
    int dPdv = 0;
};

bool anyUsed(const InterpolantMap& map, std::initializer_list<int> codes) {
    for (int code : codes)
        if (map.used[code])
            return true;
    return false;
}

// Sample s of light l has the code PLIGHT_BASE + 4 * (l + 1) + s. This is true when any sample of
// the light is used, which decides whether the light's matrix rows are listed.
bool lightUsed(const InterpolantMap& map, int light) {
    for (int sample = 0; sample < MAX_LIGHT_SAMPLES; ++sample)
        if (map.used[PLIGHT_BASE + 4 * (light + 1) + sample])
            return true;
    return false;
}

// Uses the same codes, and is true when any light uses this sample, which decides whether the
// sample's offset register is defined.
bool sampleUsed(const InterpolantMap& map, int sample) {
    for (int light = 0; light < MAX_LIGHTS; ++light)
        if (map.used[PLIGHT_BASE + 4 * (light + 1) + sample])
            return true;
    return false;
}

Inputs declareInputs(std::ostream& out, const std::string& material, const InterpolantMap& map) {
    Inputs inputs;
    // Starts at 1 because the caller has already declared v0. Numbers follow the order below, so
    // with only N and the texture coordinate used, N is v1 and texcoord0 is v2.
    int next = 1;
    auto declare = [&](const char* usage, int& input) {
        input = next++;
        out << "dcl_" << usage << " v" << input << "; \n";
    };
    if (map.used[INTERPOLANT_N])
        declare("normal0", inputs.normal);
    if (map.used[INTERPOLANT_CS])
        declare("color0", inputs.colour0);
    if (map.used[INTERPOLANT_OS])
        declare("color1", inputs.colour1);
    if (map.used[INTERPOLANT_TEXCOORD])
        declare("texcoord0", inputs.texCoord0);
    // Any one of these codes declares all four inputs texcoord1 to texcoord4, for p10, p01, n10
    // and n01 in that order, in the registers after those above.
    if (anyUsed(map, {INTERPOLANT_N01, INTERPOLANT_N10, INTERPOLANT_P01, INTERPOLANT_P10,
                      INTERPOLANT_POBJ10, INTERPOLANT_POBJ01})) {
        declare("texcoord1", inputs.p10);
        declare("texcoord2", inputs.p01);
        declare("texcoord3", inputs.n10);
        declare("texcoord4", inputs.n01);
    } else if (anyUsed(map, {INTERPOLANT_DPDU, INTERPOLANT_DPDV})) {
        // The object files of the material "mine" carry their tangents the other way round.
        bool swapped = material == "mine";
        // For "mine", dPdu comes from texcoord2 and dPdv from texcoord1; dPdu still gets the lower
        // register number.
        declare(swapped ? "texcoord2" : "texcoord1", inputs.dPdu);
        declare(swapped ? "texcoord1" : "texcoord2", inputs.dPdv);
    }
    return inputs;
}

// Through the inverse transpose of the world-view, which keeps a normal at right angles to its
// surface under any scale; the world-view itself does so only under a uniform one.
void writeNormalTransform(std::ostream& out, const char* comment, const std::string& output,
                          int input) {
    out << "// " << comment << "\n";
    out << "dp3 " << output << ".x, v" << input << ", c" << DX_NORMAL_MATRIX_REGISTER << ";\n";
    out << "dp3 " << output << ".y, v" << input << ", c" << DX_NORMAL_MATRIX_REGISTER + 1 << ";\n";
    out << "dp3 " << output << ".z, v" << input << ", c" << DX_NORMAL_MATRIX_REGISTER + 2 << ";\n";
    // dp3 fills only x, y and z, so w is set to 1 to give the output a defined fourth component.
    out << "mov " << output << ".w, c" << ONE_REGISTER << ";\n";
}

void writeDirectionTransform(std::ostream& out, const char* comment, const std::string& output,
                             int input) {
    out << "// " << comment << "\n";
    out << "mov r0, v" << input << ";\n";
    // w is zeroed so the fourth column of the world-view rows, the translation, adds nothing: a
    // direction turns with the object but does not move.
    out << "mov r0.w, c" << ZERO_REGISTER << ";\n";
    out << "m4x4 " << output << ", r0, c" << WORLD_VIEW << ";\n";
}

// Jitters the vertex's projected position by one sample offset and brings it back to object space.
// It then scales the point by (P·N)/(point·N), with both dot products over x, y and z, and puts
// the result through the light's matrix.
void writeLightSample(std::ostream& out, const std::string& output, int code, const Inputs& inputs,
                      int sampleBase) {
    // Code 33 gives sample (33 - 26) % 4 = 3 and light 7 / 4 = 1, so the offset is read from
    // c(sampleBase + 3) and the light matrix starts at c16.
    int sample = (code - 26) % 4;
    int light = (code - 26) / 4;
    out << "// Plight sample:" << sample << ", light:" << light << "\n";
    out << "m4x4 r0, v0, c" << WORLD_VIEW_PROJECTION << ";\n";
    // The offset is multiplied by w so that, once divided by w, it moves the point by a fixed
    // amount on screen.
    out << "mul r1, r0.w, c" << sampleBase + sample << ";\n";
    out << "add r0.xy, r0, r1; \n";
    out << "m4x4 r1, r0, c" << CLIP_TO_OBJECT << ";\n";
    out << "mov r2, v0;\n";
    out << "dp3 r2.x, r2, v" << inputs.normal << ";\n";
    out << "dp3 r2.y, r1, v" << inputs.normal << ";\n";
    out << "rcp r2.y, r2.y;\n";
    out << "mul r2.x, r2.x, r2.y;\n";
    out << "mul r1, r2.x, r1;\n";
    out << "m4x4 r0, r1, c" << LIGHT_MATRICES + 4 * light << ";\n";
    // x and y are taken from the range -w to w into 0 to w, as (x + w) / 2.
    out << "mul r1, r0.wwww, c" << HALF_REGISTER << ";\n";
    out << "mul r0.xy, r0, c" << HALF_REGISTER << ";\n";
    out << "add r0.xy, r0, r1;\n";
    // The light's projected coordinates are not yet divided by w, so y flips against w, as for
    // Pproj; a constant register here would subtract a matrix row or the screen offset.
    out << "sub r0.y, r0.w, r0.y;\n";
    out << "mov " << output << ", r0;\n";
}

// The block of one output; false for a slot that writes nothing.
bool writeSlot(std::ostream& out, const std::string& output, int code, const Inputs& inputs,
               int sampleBase) {
    switch (code) {
        case INTERPOLANT_CS:
            out << "// Cs\n"
                << "mov " << output << ", v" << inputs.colour0 << ";\n";
            return true;
        case INTERPOLANT_OS:
            out << "// Os\n"
                << "mov " << output << ", v" << inputs.colour1 << ";\n";
            return true;
        case INTERPOLANT_P:
            out << "// P\n"
                << "m4x4 " << output << ", v0, c" << WORLD_VIEW << ";\n";
            return true;
        case INTERPOLANT_N:
            writeNormalTransform(out, "N", output, inputs.normal);
            return true;
        case INTERPOLANT_TEXCOORD:
            out << "// T (s,t,du,dv)\n"
                << "mov " << output << ", v" << inputs.texCoord0 << ";\n";
            return true;
        case INTERPOLANT_I:
            out << "// I\n"
                << "m4x4 r0, v0, c" << WORLD_VIEW << ";\n"
                << "sub " << output << ", r0, c" << EYE_REGISTER << ";\n";
            return true;
        // Uses the same mapping into 0 to w with y flipped, then adds the screen offset times w.
        // After the per-pixel divide by w, the coordinate lies in 0 to 1, shifted by 1/1024.
        case INTERPOLANT_PPROJ:
            out << "// Pproj\n"
                << "m4x4 r0, v0, c" << WORLD_VIEW_PROJECTION << ";\n"
                << "mul r1, r0.wwww, c" << HALF_REGISTER << ";\n"
                << "mul r0.xy, r0, c" << HALF_REGISTER << ";\n"
                << "add r0.xy, r0, r1;\n"
                << "sub r0.y, r0.w, r0.y;\n"
                << "mul r1, r0.w, c" << SCREEN_OFFSET_REGISTER << ".xy;\n"
                << "add r0.xy, r0, r1;\n"
                << "mov " << output << ", r0;\n";
            return true;
        case INTERPOLANT_N01:
            writeNormalTransform(out, "N01", output, inputs.n01);
            return true;
        case INTERPOLANT_N10:
            writeNormalTransform(out, "N10", output, inputs.n10);
            return true;
        case INTERPOLANT_P01:
            out << "// P01\n"
                << "m4x4 " << output << ", v" << inputs.p01 << ", c" << WORLD_VIEW << ";\n";
            return true;
        case INTERPOLANT_P10:
            out << "// P10\n"
                << "m4x4 " << output << ", v" << inputs.p10 << ", c" << WORLD_VIEW << ";\n";
            return true;
        case INTERPOLANT_DPDU:
            writeDirectionTransform(out, "dPdu", output, inputs.dPdu);
            return true;
        case INTERPOLANT_DPDV:
            writeDirectionTransform(out, "dPdv", output, inputs.dPdv);
            return true;
        // Divides by w here, so x and y reach the pixel program already in 0 to 1. A clip y of w
        // gives 1 * 0.5 + 0.5 = 1, then 1 - 1 = 0 after the flip.
        case INTERPOLANT_PDEV:
            out << "// Pdev\n"
                << "m4x4 r0, v0, c" << WORLD_VIEW_PROJECTION << ";\n"
                << "rcp r1, r0.wwww; \n"
                << "mul r0, r0, r1;\n"
                << "mad r0.xy, r0, c" << HALF_REGISTER << ", c" << HALF_REGISTER << ";\n"
                << "sub r0.y, c" << ONE_REGISTER << ", r0.y;\n"
                << "mov " << output << ", r0;\n";
            return true;
        // The untransformed object-space position, taken straight from v0.
        case INTERPOLANT_POBJ:
            out << "// Pobj\n"
                << "mov " << output << ", v0;\n";
            return true;
        case INTERPOLANT_POBJ10:
            out << "// Pobj10\n"
                << "mov " << output << ", v" << inputs.p10 << ";\n";
            return true;
        case INTERPOLANT_POBJ01:
            out << "// Pobj01\n"
                << "mov " << output << ", v" << inputs.p01 << ";\n";
            return true;
        default:
            // Codes 26 to 61 cover nine lights of four samples each.
            if (code >= 26 && code <= 61) {
                writeLightSample(out, output, code, inputs, sampleBase);
                return true;
            }
            return false;  // none, T0 to T7 and unknown codes
    }
}

}  // namespace

void RandomSampleOffsets(int count, float scale, float* x, float* y) {
    for (int sample = 0; sample < count; ++sample) {
        // rand's range is the platform's; the offsets are meant for values 0 to 32767.
        x[sample] = float(((std::rand() & 0x7fff) / 32767.0 - 0.5) * scale);
        y[sample] = float(((std::rand() & 0x7fff) / 32767.0 - 0.5) * scale);
    }
}

void WriteDxVertexProgram(std::ostream& out, const std::string& material,
                          const InterpolantMap& interpolants) {
    out << "vs_2_0\n\n";
    // Every program reads the position from v0; declareInputs numbers the other attributes from
    // v1.
    out << "dcl_position0 v" << 0 << "; \n";
    Inputs inputs = declareInputs(out, material, interpolants);

    out << "\n";
    out << "// c0 - c3   = WorldViewProjection transform matrix\n";
    out << "// c4 - c7  = WorldViewProjection transform inverse matrix\n";
    out << "// c8 - c12  = WorldView transform matrix\n";
    // These lines are only comments in the program text, listing the light matrices and normal
    // rows just when a used code reads them.
    for (int light = 0; light < MAX_LIGHTS; ++light)
        if (lightUsed(interpolants, light))
            out << "// c" << LIGHT_MATRICES + 4 * light << " - c" << LIGHT_MATRICES + 3 + 4 * light
                << " = mat_light[" << light << "] matrix;\n";
    if (anyUsed(interpolants, {INTERPOLANT_N, INTERPOLANT_N01, INTERPOLANT_N10}))
        out << "// c" << DX_NORMAL_MATRIX_REGISTER << " - c" << DX_NORMAL_MATRIX_REGISTER + 3
            << " = WorldView inverse transpose matrix (normals);\n";

    out << "\n";
    out << "def c" << EYE_REGISTER << ", 0, 0, 0, 1; // Eye vector = {0, 0, 0, 1}; \n";
    out << "def c" << HALF_REGISTER << ", 0.5, 0.5, 0.5, 0.5; // Half = {0.5, 0.5, 0.5, 0.5}; \n";
    out << "def c" << ZERO_REGISTER << ", 0, 0, 0, 0; // Zero = {0, 0, 0, 0}; \n";
    out << "def c" << ONE_REGISTER << ", 1, 1, 1, 1; // One = {1, 1, 1, 1}; \n";
    // Pproj takes c56 for its screen offset, which moves the sample offsets to start at c57;
    // without Pproj they start at c56. The offset for sample s goes in c(sampleBase + s).
    bool projected = interpolants.used[INTERPOLANT_PPROJ];
    if (projected)
        out << "def c" << SCREEN_OFFSET_REGISTER << ", " << FloatText(1.0f / 1024) << ", "
            << FloatText(1.0f / 1024)
            << ", 0, 0; // Offset = {(0.5/VIEWPORT_SIZE), (0.5/VIEWPORT_SIZE), 0, 0}; \n";
    int sampleBase = projected ? SCREEN_OFFSET_REGISTER + 1 : SCREEN_OFFSET_REGISTER;
    float offsetX[MAX_LIGHT_SAMPLES], offsetY[MAX_LIGHT_SAMPLES];
    RandomSampleOffsets(MAX_LIGHT_SAMPLES, 1.0f / 256, offsetX, offsetY);
    for (int sample = 0; sample < MAX_LIGHT_SAMPLES; ++sample)
        if (sampleUsed(interpolants, sample))
            out << "def c" << sampleBase + sample << ", " << FloatText(offsetX[sample]) << ", "
                << FloatText(offsetY[sample]) << ", 0, 0; // cSampleOffset" << sample << "\n";

    out << "\n// Output Position\n";
    // The clip-space position used for rasterising, written whatever the slots hold.
    out << "m4x4 oPos, v0, c" << WORLD_VIEW_PROJECTION << ";\n\n";
    // A slot whose code writes nothing gets no block and no blank line.
    for (int slot = 0; slot < INTERPOLANT_SLOTS; ++slot)
        if (writeSlot(out, kOutputs[slot], interpolants.slots[slot], inputs, sampleBase))
            out << "\n";
}
