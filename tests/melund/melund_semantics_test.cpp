// What the compiled programs compute: each shader below is compiled for both targets, the ARB
// fragment program is run by a small evaluator over the runner's own parser records and the
// pixel shader 2.0 text by one over its instructions, with constants loaded the way the material
// scripts load them (a scalar in its component of its register, a vector with w 1) and interpolants
// placed where the formals text says; both must give the colour worked out by hand.
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/noise.h"
#include "shadercomp/arb_program_parser.h"
#include "tests/melund/melund_cases.h"
#include "tests/melund/shading_vectors.h"
#include "tests/support/temp_folder.h"

namespace {

struct Vec4 {
    float v[4] = {0, 0, 0, 0};
};

Vec4 make(float x, float y, float z, float w) {
    Vec4 out;
    out.v[0] = x;
    out.v[1] = y;
    out.v[2] = z;
    out.v[3] = w;
    return out;
}

// The picture every texture unit shows: the coordinates, the unit and 1; a volume adds its
// third coordinate to the first.
Vec4 sample(int unit, const Vec4& coordinates, bool volume) {
    return make(coordinates.v[0] + (volume ? coordinates.v[2] : 0), coordinates.v[1], float(unit),
                1);
}

Vec4 operate(const std::string& name, const Vec4* s) {
    // Any operation may clamp its result: mul_sat is mul, then the clamp of mov_sat.
    const bool clamped = name.size() > 4 && name.compare(name.size() - 4, 4, "_sat") == 0;
    const std::string op = clamped && name != "mov_sat" ? name.substr(0, name.size() - 4) : name;
    Vec4 out;
    auto each = [&](float (*f)(float, float, float)) {
        for (int c = 0; c < 4; ++c) out.v[c] = f(s[0].v[c], s[1].v[c], s[2].v[c]);
    };
    auto all = [&](float value) {
        for (float& c : out.v) c = value;
    };
    if (op == "mov" || op == "mov_sat")
        out = s[0];
    else if (op == "add")
        each([](float a, float b, float) { return a + b; });
    else if (op == "sub")
        each([](float a, float b, float) { return a - b; });
    else if (op == "mul")
        each([](float a, float b, float) { return a * b; });
    else if (op == "min")
        each([](float a, float b, float) { return std::min(a, b); });
    else if (op == "max")
        each([](float a, float b, float) { return std::max(a, b); });
    else if (op == "mad")
        each([](float a, float b, float c) { return a * b + c; });
    else if (op == "sin")
        all(std::sin(s[0].v[0]));
    else if (op == "cos")
        all(std::cos(s[0].v[0]));
    else if (op == "lrp")
        each([](float f, float a, float b) { return f * a + (1 - f) * b; });
    else if (op == "abs")
        each([](float a, float, float) { return std::fabs(a); });
    else if (op == "dp3")
        all(s[0].v[0] * s[1].v[0] + s[0].v[1] * s[1].v[1] + s[0].v[2] * s[1].v[2]);
    else if (op == "dp4")
        all(s[0].v[0] * s[1].v[0] + s[0].v[1] * s[1].v[1] + s[0].v[2] * s[1].v[2] +
            s[0].v[3] * s[1].v[3]);
    else if (op == "rsq")
        all(1 / std::sqrt(std::fabs(s[0].v[0])));
    else if (op == "rcp")
        all(1 / s[0].v[0]);
    else if (op == "pow")
        all(std::pow(std::fabs(s[0].v[0]), s[1].v[0]));
    else if (op == "cmp")
        each([](float a, float b, float c) { return a >= 0 ? b : c; });
    else if (op == "arbcmp")
        each([](float a, float b, float c) { return a < 0 ? b : c; });
    else if (op == "frc")
        each([](float a, float, float) { return a - std::floor(a); });
    else if (op == "exp" || op == "ex2")
        all(std::exp2(s[0].v[0]));
    else if (op == "log" || op == "lg2")
        all(std::log2(std::fabs(s[0].v[0])));
    else
        ADD_FAILURE() << "no evaluation for " << op;
    if (clamped)
        for (float& c : out.v) c = std::min(1.0f, std::max(0.0f, c));
    return out;
}

void store(Vec4& target, const Vec4& value, unsigned mask) {
    for (int c = 0; c < 4; ++c)
        if (mask & (1u << c))
            target.v[c] = value.v[c];
}

// What the formals text tells the scripts: constant values by register, interpolant slots.
struct Layout {
    std::map<int, Vec4> constants;
    std::map<std::string, std::pair<bool, int>> interpolants;  // name: colour?, slot
    std::set<int> volumes;                                     // units of 3D textures
};

Layout readLayout(const std::string& formals) {
    Layout layout;
    std::istringstream lines(formals);
    std::string line;
    bool vertex = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "vertex")
            vertex = true;
        if (vertex)
            continue;
        if (head == "c") {
            int reg, comp;
            std::string name;
            words >> reg >> comp >> name;
            // Scalars share a register, each in its own component, as the scripts set them.
            Vec4& value = layout.constants[reg];
            if (comp == -1) {
                words >> value.v[0] >> value.v[1] >> value.v[2] >> value.v[3];
                value.v[3] = 1;
            } else {
                words >> value.v[comp];
            }
        } else if (head == "s") {
            int unit;
            std::string kind;
            words >> unit >> kind;
            if (kind == "3D")
                layout.volumes.insert(unit);
        } else if (head == "t" || head == "v") {
            int slot, count;
            std::string name;
            words >> slot >> count >> name;
            layout.interpolants[name] = {head == "v", slot};
        }
    }
    return layout;
}

using Inputs = std::map<std::string, Vec4>;

struct Machine {
    Vec4 colour[2];
    Vec4 texcoord[8];
    std::map<int, Vec4> constants;
    std::set<int> volumes;

    Machine(const Layout& layout, const Inputs& inputs)
        : constants(layout.constants), volumes(layout.volumes) {
        for (const auto& input : inputs) {
            auto place = layout.interpolants.find(input.first);
            if (place == layout.interpolants.end())
                continue;
            (place->second.first ? colour : texcoord)[place->second.second] = input.second;
        }
    }
};

const char* const kArbNames[] = {
    "",    "abs", "add", "",    "arbcmp", "cos", "dp3", "dp4", "",    "", "ex2", "", "",    "frc",
    "",    "",    "",    "",    "",       "",    "",    "kil", "lg2", "", "lrp", "", "mad", "max",
    "min", "mov", "mul", "pow", "rcp",    "rsq", "sin", "",    "",    "", "sub", "", "tex"};

// What a discarded pixel reads: no colour a test expects.
const Vec4 kDiscarded = {{-1, -1, -1, -1}};

// Runs an ARB fragment program as the runner's parser reads it.
bool runArb(const std::string& text, Machine machine, Vec4& result, std::string& why) {
    ArbProgramParser parser(text.data(), unsigned(text.size()));
    if (parser.parse() != 0) {
        why = parser.message;
        return false;
    }
    std::map<std::string, Vec4> temps;
    auto valueOf = [&](const ArbOperand& operand) {
        const ArbOperand* bound = &operand;
        std::string temp;
        if (operand.kind == kArbOperandReference) {
            const ArbSymbol& symbol = parser.symbols.data[parser.findSymbol(operand.name)];
            bound = &symbol.value;
            if (bound->kind == kArbOperandTemp)
                temp = symbol.name;
        }
        Vec4 raw;
        if (!temp.empty()) {
            raw = temps[temp];
        } else if (bound->kind == kArbOperandLiteral) {
            std::memcpy(raw.v, bound->value, sizeof raw.v);
        } else if (bound->kind == kArbOperandParameter) {
            raw = machine.constants[int(bound->index)];
        } else if (bound->kind == kArbOperandInput && bound->binding == kArbBindingColor) {
            raw = machine.colour[bound->index];
        } else if (bound->kind == kArbOperandInput && bound->binding == kArbBindingTexCoord) {
            raw = machine.texcoord[bound->index];
        } else {
            ADD_FAILURE() << "operand kind " << bound->kind;
        }
        Vec4 out = raw;
        if (operand.selectorKind == kArbSelectorSwizzle) {
            for (int c = 0; c < 4; ++c) out.v[c] = raw.v[operand.componentCodes[c] - kArbCodeX];
        } else if (operand.selectorKind == kArbSelectorComponent) {
            int c = 0;
            while (!(operand.componentMask & (1u << c))) ++c;
            for (float& v : out.v) v = raw.v[c];
        }
        if (operand.negate)
            for (float& v : out.v) v = -v;
        return out;
    };
    bool discarded = false;
    for (unsigned i = 0; i < parser.instructions.count; ++i) {
        const ArbInstruction& instr = parser.instructions.data[i];
        std::string op =
            instr.opcode < sizeof kArbNames / sizeof *kArbNames ? kArbNames[instr.opcode] : "";
        if (op == "kil") {
            Vec4 tested = valueOf(instr.operands[0]);
            for (float v : tested.v) discarded = discarded || v < 0;
            continue;
        }
        Vec4 sources[3];
        for (unsigned k = 1; k < instr.operandCount && k < 4; ++k)
            if (instr.operands[k].kind != kArbOperandTextureUnit &&
                instr.operands[k].kind != kArbOperandTextureTarget)
                sources[k - 1] = valueOf(instr.operands[k]);
        int unit = int(instr.operands[2].index);
        Vec4 value = op == "tex" ? sample(unit, sources[0], machine.volumes.count(unit) > 0)
                                 : operate(op, sources);
        if (instr.saturate)
            value = operate("mov_sat", &value);
        const ArbOperand& dst = instr.operands[0];
        unsigned mask = dst.selectorKind == kArbSelectorWriteMask ? dst.componentMask : 0xF;
        if (dst.kind == kArbOperandResult)
            store(result, value, mask);
        else
            store(temps[dst.name], value, mask);
    }
    if (discarded)
        result = kDiscarded;
    return true;
}

// Runs pixel shader 2.0 text in the form the compiler prints it.
bool runPs20(const std::string& text, Machine machine, Vec4& result, std::string& why) {
    std::map<std::string, Vec4> registers;
    for (const auto& constant : machine.constants)
        registers["c" + std::to_string(constant.first)] = constant.second;
    for (int k = 0; k < 2; ++k) registers["v" + std::to_string(k)] = machine.colour[k];
    for (int k = 0; k < 8; ++k) registers["t" + std::to_string(k)] = machine.texcoord[k];
    std::istringstream lines(text);
    std::string line;
    bool discarded = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line == "ps_2_0" || line.compare(0, 2, "//") == 0 ||
            line.compare(0, 3, "dcl") == 0)
            continue;
        std::string op = line.substr(0, line.find(' '));
        std::vector<std::string> parts;
        std::stringstream rest(line.substr(op.size() + 1));
        std::string part;
        while (std::getline(rest, part, ','))
            parts.push_back(part.substr(part.find_first_not_of(' ')));
        if (op == "def") {
            Vec4 value;
            for (int c = 0; c < 4; ++c) value.v[c] = std::stof(parts[1 + c]);
            registers[parts[0]] = value;
            continue;
        }
        auto read = [&](std::string name) {
            bool negate = name[0] == '-';
            if (negate)
                name = name.substr(1);
            std::string swizzle;
            size_t dot = name.find('.');
            if (dot != std::string::npos) {
                swizzle = name.substr(dot + 1);
                name = name.substr(0, dot);
            }
            Vec4 raw = registers[name], out = raw;
            for (int c = 0; c < 4 && !swizzle.empty(); ++c)
                out.v[c] =
                    raw.v[std::strchr("xyzw", swizzle[std::min<size_t>(c, swizzle.size() - 1)]) -
                          "xyzw"];
            if (negate)
                for (float& v : out.v) v = -v;
            return out;
        };
        if (op == "texkill") {
            // The pixel is discarded where x, y or z is below 0.
            Vec4 tested = read(parts[0]);
            for (int c = 0; c < 3; ++c) discarded = discarded || tested.v[c] < 0;
            continue;
        }
        Vec4 sources[3];
        for (size_t k = 1; k < parts.size() && k < 4; ++k) sources[k - 1] = read(parts[k]);
        int unit = op == "texld" ? std::stoi(parts[2].substr(1)) : 0;
        Vec4 value = op == "texld" ? sample(unit, sources[0], machine.volumes.count(unit) > 0)
                                   : operate(op, sources);
        std::string dst = parts[0];
        unsigned mask = 0xF;
        size_t dot = dst.find('.');
        if (dot != std::string::npos) {
            mask = 0;
            for (char c : dst.substr(dot + 1)) mask |= 1u << (std::strchr("xyzw", c) - "xyzw");
            dst = dst.substr(0, dot);
        }
        if (dst == "oC0")
            store(result, value, mask);
        else
            store(registers[dst], value, mask);
    }
    if (discarded)
        result = kDiscarded;
    (void)why;
    return true;
}

// Colours given by hue, saturation and value or lightness, as the colour-wheel sectors
// define them.
Vec4 fromSectors(float h, float s, float third, bool lightness, float alpha) {
    float chroma = lightness ? (1 - std::fabs(2 * third - 1)) * s : third * s;
    float h6 = (h - std::floor(h)) * 6;
    float x = chroma * (1 - std::fabs(std::fmod(h6, 2.0f) - 1));
    float rgb[3] = {0, 0, 0};
    int sector = int(h6) % 6;
    const int order[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    const float parts[3] = {chroma, x, 0};
    for (int c = 0; c < 3; ++c) rgb[c] = parts[order[sector][c]];
    float base = lightness ? third - chroma / 2 : third - chroma;
    return make(rgb[0] + base, rgb[1] + base, rgb[2] + base, alpha);
}

Vec4 half(const Vec4& a, const Vec4& b) {
    return make((a.v[0] + b.v[0]) / 2, (a.v[1] + b.v[1]) / 2, (a.v[2] + b.v[2]) / 2, 1);
}

// The share of unpolarised light reflected at a surface, as the mean of the two polarisations'
// amplitudes squared; `eta` is the index before the surface over the index beyond it.
float reflectance(float cosine, float eta) {
    float sinSquared = eta * eta * (1 - cosine * cosine);
    if (sinSquared > 1)
        return 1;
    float through = std::sqrt(1 - sinSquared);
    float across = (eta * cosine - through) / (eta * cosine + through);
    float along = (cosine - eta * through) / (cosine + eta * through);
    return (across * across + along * along) / 2;
}

// The Catmull-Rom splines of the spline case at x: channels 0 to 2 of its colour knots, 3 its
// float knots, 4 its knots with Cs's red (0.6) among them.
float splineAt(float x, int which) {
    const float colours[7][3] = {{0, 0, 0}, {1, 0, 0},          {0, 1, 0}, {0, 0, 1},
                                 {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1, 1, 0}};
    const float floats[9] = {0, 0.2f, 0.8f, 0.4f, 1, 0.6f, 0.1f, 0.9f, 0.3f};
    const float mixed[5] = {0, 0.6f, 1, 0.5f, 0.25f};
    if (which == 3)
        return noiseSpline(x, 9, floats);
    if (which == 4)
        return noiseSpline(x, 5, mixed);
    float channel[7];
    for (int k = 0; k < 7; ++k) channel[k] = colours[k][which];
    return noiseSpline(x, 7, channel);
}

struct SemanticCase {
    const char* name;
    int language;
    const char* source;
    std::vector<FormalSetting> formals;
    Inputs inputs;
    Vec4 expected;
};

class MelundSemantics : public testing::TestWithParam<SemanticCase> {};

TEST_P(MelundSemantics, BothTargetsComputeTheColourOfTheSource) {
    TempFolder folder;
    const SemanticCase& semantic = GetParam();
    ShaderCase shaderCase{semantic.name, semantic.language, semantic.source, semantic.formals};
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome outcome = compileCase(shaderCase, target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        Machine machine(readLayout(outcome.formals), semantic.inputs);
        Vec4 result;
        std::string why;
        bool ran = target == kMelundTargetOpenGL ? runArb(outcome.pixel, machine, result, why)
                                                 : runPs20(outcome.pixel, machine, result, why);
        ASSERT_TRUE(ran) << why << "\n" << outcome.pixel;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(result.v[c], semantic.expected.v[c], 1e-4)
                << "component " << c << " on target " << target << "\n"
                << outcome.pixel << outcome.formals;
    }
}

// The textbook brick, its sizes given by #define: s 0.1 and t 0.04 fall inside a brick, s
// 0.001 in the mortar between two.
const char kDefinedBrick[] = R"(
#define BRICKWIDTH 0.25
#define BRICKHEIGHT 0.08
#define MORTARTHICKNESS 0.01
#define BMWIDTH (BRICKWIDTH + MORTARTHICKNESS)
#define BMHEIGHT (BRICKHEIGHT + MORTARTHICKNESS)
#define MWF (MORTARTHICKNESS * 0.5 / BMWIDTH)
#define MHF (MORTARTHICKNESS * 0.5 / BMHEIGHT)
#define pulse(a, b, x) (step((a), (x)) - step((b), (x)))
surface brick(color Cbrick = color(0.5, 0.15, 0.14); color Cmortar = color(0.5, 0.5, 0.5))
{
    float ss = s / BMWIDTH;
    float tt = t / BMHEIGHT;
    if (mod(tt * 0.5, 1) > 0.5)
        ss += 0.5;
    ss -= floor(ss);
    tt -= floor(tt);
    float w = pulse(MWF, 1 - MWF, ss);
    float h = pulse(MHF, 1 - MHF, tt);
    Oi = Os;
    Ci = Os * mix(Cmortar, Cbrick, w * h);
}
)";

const SemanticCase kSemanticCases[] = {
    {"GlslSwizzlesAndBuiltIns",
     kMelundGlsl,
     R"(
uniform vec4 tone;
varying vec4 P;
void main()
{
    vec3 p = P.zyx;
    vec2 q = tone.wy + p.xz;
    vec4 r = vec4(q, p.yx) * tone.bgra;
    r.yw = q.yx;
    r += vec4(abs(-p.x), length(p), pow(tone.x, 2.0), 1.0);
    gl_FragColor = r / 4.0;
}
)",
     {{"tone", 1, {0.1f, 0.2f, 0.3f, 0}, nullptr, false}},
     {{"P", make(1, 2, 3, 4)}},
     // tone's w is 1 as the scripts load a vector: q = (4, 1.2), r = (1.2, 0.24, 0.2, 0.4)
     // before the masked write, then (1.2, 1.2, 0.2, 4) + (3, sqrt 14, 0.01, 1), / 4.
     make((1.2f + 3) / 4, (1.2f + std::sqrt(14.0f)) / 4, (0.2f + 0.01f) / 4, (4 + 1) / 4.0f)},
    {"RenderManLighting",
     kMelundRenderMan,
     R"(
surface s(float Kd = 0.5; color base = color(0.2, 0.4, 0.6))
{
    normal Nf = normalize(N);
    vector V = -normalize(I);
    float d = clamp(dot(Nf, V), 0, 1);
    Ci = base * Cs * (0.1 + Kd * d) + mix(color(1, 0, 0), color(0, 1, 0), s);
    Oi = Os;
}
)",
     {},
     {{"N", make(0, 3, 4, 1)},
      {"I", make(0, 0, -2, 0)},
      {"Cs", make(1, 0.5f, 1, 1)},
      {"T", make(0.25f, 0.5f, 0, 0)}},
     // Os is 1: the objects carry no opacity.
     make(0.1f + 0.75f, 0.1f + 0.25f, 0.3f, 1)},
    {"RenderManDefinedBrick",
     kMelundRenderMan,
     kDefinedBrick,
     {},
     {{"T", make(0.1f, 0.04f, 0, 0)}},
     make(0.5f, 0.15f, 0.14f, 1)},
    {"RenderManDefinedBrickMortar",
     kMelundRenderMan,
     kDefinedBrick,
     {},
     {{"T", make(0.001f, 0.04f, 0, 0)}},
     make(0.5f, 0.5f, 0.5f, 1)},
    {"GlslDefinesAndConditionals",
     kMelundGlsl,
     R"(
#define HALF(x) ((x) * 0.5)
#define LAYERS 2
void main()
{
#if LAYERS >= 2 && !defined(FLAT)
    gl_FragColor = vec4(HALF(gl_Color.rg), HALF(HALF(gl_Color.b)), 1.0);
#else
    gl_FragColor = gl_Color;
#endif
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.4f, 0.1f, 0.1f, 1)},
    // The channel form of a texture read: the picture shows (s, t, unit, 1).
    {"RenderManTextureChannels",
     kMelundRenderMan,
     R"(
surface s(string pic = "brick.tga")
{
    Ci = color(float texture(pic[1], s, t), 0, 0) + color texture(pic[2]) * 0.5;
    Oi = 1;
}
)",
     {},
     {{"T", make(0.2f, 0.4f, 0, 0)}},
     make(0.4f, 0.5f, 0.5f, 1)},
    // Semantics in any case, a structure of inputs, SV_Target and the loop attributes.
    {"HlslStructInputsAndLowerCaseSemantics",
     kMelundHlsl,
     R"(
struct PS_IN
{
    float4 colour : color0;
    float2 uv : texcoord0;
};
float4 main(PS_IN input) : SV_Target
{
    float4 c = input.colour;
    [unroll] for (int i = 0; i < 2; i++)
        c.r *= 0.5;
    return float4(c.r, input.uv.yx, 1);
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}, {"T", make(0.3f, 0.6f, 0, 0)}},
     make(0.2f, 0.6f, 0.3f, 1)},
    {"HlslColourThroughAnOutParameter",
     kMelundHlsl,
     R"(
void main(float4 c : COLOR0, out float4 o : COLOR)
{
    o.rgb = c.bgr;
    [loop] for (int i = 0; i < 3; i++)
        o.a = i * 0.25;
    return;
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.4f, 0.2f, 0.8f, 0.5f)},
    // discard under a condition known only when shading, and clip: kept and discarded pixels.
    {"GlslDiscardKeeps",
     kMelundGlsl,
     validShaderText("GlslDiscard"),
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.8f, 0.2f, 0.4f, 1)},
    {"GlslDiscardDiscards",
     kMelundGlsl,
     validShaderText("GlslDiscard"),
     {},
     {{"Cs", make(0.3f, 0.2f, 0.4f, 1)}},
     kDiscarded},
    {"HlslClipKeeps",
     kMelundHlsl,
     validShaderText("HlslClip"),
     {},
     {{"Cs", make(0.8f, 0.6f, 0.4f, 1)}},
     make(0.8f, 0.6f, 0.4f, 1)},
    {"HlslClipDiscards",
     kMelundHlsl,
     validShaderText("HlslClip"),
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     kDiscarded},
    {"HlslClipUnderAConditionDiscards",
     kMelundHlsl,
     validShaderText("HlslClip"),
     {},
     {{"Cs", make(0.8f, 0.6f, 0.05f, 1)}},
     kDiscarded},
    // fmod keeps the sign of its first value, unlike a floor's remainder.
    {"HlslFmodOfBothSigns",
     kMelundHlsl,
     R"(
float4 main(float4 c : COLOR0) : COLOR
{
    float2 r = fmod(float2(c.r, -c.r) * 10, 3);
    return float4(r * 0.1, fmod(c.g, 0.15), 1);
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.2f, -0.2f, 0.05f, 1)},
    // Matrices: GLSL's are columns and its * the product of linear algebra; HLSL's are rows,
    // its * goes element by element and mul multiplies. Each column or row here differs from
    // the others, so a product taken the wrong way round gives another colour.
    {"GlslMatrixTimesVectorSumsTheColumns",
     kMelundGlsl,
     R"(
void main()
{
    mat3 m = mat3(vec3(1.0, 0.0, 0.5), vec3(0.0, 0.5, 0.0), gl_Color.rgb);
    gl_FragColor = vec4(m * vec3(0.2, 0.4, 0.5), m[0][2] + m[2].z);
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     // 0.2 (1, 0, 0.5) + 0.4 (0, 0.5, 0) + 0.5 (0.8, 0.2, 0.4); 0.5 + 0.4.
     make(0.6f, 0.3f, 0.3f, 0.9f)},
    {"GlslVectorTimesMatrixDotsTheColumns",
     kMelundGlsl,
     R"(
void main()
{
    mat3 m = mat3(0.5, 0.0, 0.5,  0.0, 0.5, 0.0,  0.2, 0.1, 0.4);
    gl_FragColor = vec4(gl_Color.rgb * m, 1.0);
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.6f, 0.1f, 0.34f, 1)},
    {"GlslMat4ProductsDiagonalAndUpperLeft",
     kMelundGlsl,
     R"(
uniform vec3 shift;
void main()
{
    mat4 scale = mat4(0.5);
    mat4 move = mat4(vec4(1.0, 0.0, 0.0, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
                     vec4(0.0, 0.0, 1.0, 0.0), vec4(shift, 1.0));
    mat4 both = move * scale;
    vec4 p = both * vec4(gl_Color.rgb, 1.0);
    mat3 upper = mat3(both);
    gl_FragColor = vec4(p.xyz, (upper * vec3(1.0, 1.0, 1.0)).y);
}
)",
     {{"shift", 1, {0.1f, 0.2f, 0.3f, 0}, nullptr, false}},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     // Scaled by half, then moved by half the shift (the scale halves w too).
     make(0.45f, 0.2f, 0.35f, 0.5f)},
    {"GlslMatrixSelectedAndThroughAFunctionAbove",
     kMelundGlsl,
     validShaderText("GlslMatrixSelected"),
     {{"level", 0, {0.5f}, nullptr, false}},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.2f, 0.05f, 0.1f, 1)},
    {"GlslMatrixSelectedAndThroughAFunctionBelow",
     kMelundGlsl,
     validShaderText("GlslMatrixSelected"),
     {{"level", 0, {0.5f}, nullptr, false}},
     {{"Cs", make(0.3f, 0.2f, 0.4f, 1)}},
     make(0.15f, 0.1f, 0.2f, 1)},
    {"HlslMulMatrixVectorDotsTheRows",
     kMelundHlsl,
     R"(
float4 main(float4 c : COLOR0) : COLOR
{
    float3x3 m = float3x3(0.5, 0, 0.5,  0, 0.5, 0,  c.rgb);
    float3 a = mul(m, float3(0.2, 0.4, 0.5));
    return float4(a, m[1][1]);
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.35f, 0.2f, 0.44f, 0.5f)},
    {"HlslMulVectorMatrixSumsTheRows",
     kMelundHlsl,
     R"(
float4 main(float4 c : COLOR0) : COLOR
{
    float3x3 m = float3x3(float3(0.5, 0, 0.5), float3(0, 0.5, 0), c.rgb);
    return float4(mul(float3(0.2, 0.4, 0.5), m), m[2].x);
}
)",
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     make(0.5f, 0.3f, 0.3f, 0.8f)},
    {"HlslMulOfMatricesAndElementwiseStar",
     kMelundHlsl,
     validShaderText("HlslMatrices"),
     {},
     {{"Cs", make(0.8f, 0.2f, 0.4f, 1)}},
     // Row 0 of ab is c times b; row 1 is b's row 1, (0, 0.5, 0, 0), times b's element.
     make(0.5f, 0.3f, 0.5f, 0.25f)},
    {"HlslDivisionAndSaturate",
     kMelundHlsl,
     R"(
float3 scale;
float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    float3 a = c.rgb / scale;
    float b = max(uv.x, uv.y) - min(uv.x, 0.1);
    return float4(saturate(a * 3), b * c.a);
}
)",
     {{"scale", 1, {2, 4, 8, 0}, nullptr, false}},
     {{"Cs", make(1, 2, 2, 0.5f)}, {"T", make(0.3f, 0.6f, 0, 0)}},
     make(1, 1, 0.75f, 0.25f)},
    {"GlslDependentTextures",
     kMelundGlsl,
     R"(
uniform sampler2D a;
uniform sampler2D b;
void main()
{
    vec4 o = texture2D(a, gl_TexCoord[0].xy);
    vec4 c = texture2D(b, o.yx * 0.5 + gl_TexCoord[0].xy);
    gl_FragColor = mix(c, o, 0.25);
}
)",
     {},
     {{"T", make(0.2f, 0.4f, 0, 0)}},
     make(0.4f * 0.75f + 0.05f, 0.5f * 0.75f + 0.1f, 0.75f, 1)},
    {"GlslLoopsFunctionsAndSelects",
     kMelundGlsl,
     validShaderText("GlslLoopsFunctionsAndSelects"),
     {{"level", 0, {0.3f}, nullptr, false}},
     {{"Cs", make(0.8f, 0.2f, 0.5f, 1)}},
     // sum 0 + 1 + 3; r = 0.8 / 2; g = 1; b = 0.5 + 1; a = 1 + 1 + 2.
     make(0.4f, 1, 0.5f, 0.5f)},
    {"GlslIfElseTakesTheOtherSide",
     kMelundGlsl,
     R"(
uniform float level;
void main()
{
    vec4 c = gl_Color;
    if (c.r > level) { c.g = 1.0; } else { c.g = 0.25; c.b = 0.75; }
    gl_FragColor = (c.r <= level || c.a != 1.0) ? c : vec4(0.0);
}
)",
     {{"level", 0, {0.9f}, nullptr, false}},
     {{"Cs", make(0.8f, 0.2f, 0.5f, 1)}},
     make(0.8f, 0.25f, 0.75f, 1)},
    {"RenderManOperatorsAndTypecasts",
     kMelundRenderMan,
     validShaderText("RenderManOperatorsAndTypecasts"),
     {},
     {{"N", make(0, 0, 2, 1)}, {"I", make(0, 0, -2, 0)}},
     // Nf = V = (0, 0, 1), d = 1, X = (0, 0, 1), c = (1, 1, 0) * 0.5, R = (0, 0, 2).
     make(0.7f, 0.7f, 0.2f, 1)},
    {"RenderManFaceforwardFlipsABackNormal",
     kMelundRenderMan,
     R"(
surface s()
{
    normal Nf = faceforward(normalize(N), I);
    Ci = color(xcomp(Nf), ycomp(Nf), zcomp(Nf)) * 0.5 + 0.5;
}
)",
     {},
     {{"N", make(0, 0, -2, 1)}, {"I", make(0, 0, -2, 0)}},
     make(0.5f, 0.5f, 1, 1)},
    {"HlslWhileBreakAndFunctions",
     kMelundHlsl,
     validShaderText("HlslWhileBreakAndFunctions"),
     {},
     {{"Cs", make(0.5f, 0.5f, 1, 1)}},
     make(0.15f, 0.15f, 0.3f, 0.5f)},
    {"GlslSinCosTanOfValuesKnownWhenShading",
     kMelundGlsl,
     validShaderText("GlslSinCosTanOfValuesKnownWhenShading"),
     {{"angle", 0, {7.5f}, nullptr, false}},
     {{"Cs", make(0.9f, 0.2f, 0.52f, 1)}},
     // c = (4, -3, 0.2, 5); angles beyond a turn and below zero.
     make(1, std::sin(-3.0f), std::cos(7.5f), std::tan(0.2f) / 8)},
    {"HlslSinOfAVector",
     kMelundHlsl,
     validShaderText("HlslSinOfAVector"),
     {},
     {{"Cs", make(0.1f, 0.5f, 0.95f, 1)}},
     make(0.5f + 0.5f * std::sin(-4.8f), 0.5f, 0.5f + 0.5f * std::sin(5.4f),
          0.5f + 0.5f * std::cos(-4.8f))},
    {"GlslDoWhileAndSwitch",
     kMelundGlsl,
     validShaderText("GlslDoWhileAndSwitch"),
     {{"mode", 0, {2}, nullptr, true}},
     {{"Cs", make(0.6f, 0.8f, 0.5f, 1)}},
     // int(2.4) is 2: case 2 falls through into case 3; mode 2 clears blue.
     make(0.6f, 0.1f, 0, 0.625f)},
    {"GlslDoWhileAndSwitchAnotherCase",
     kMelundGlsl,
     validShaderText("GlslDoWhileAndSwitch"),
     {{"mode", 0, {1}, nullptr, true}},
     {{"Cs", make(0.3f, 0.8f, 0.5f, 1)}},
     // int(1.2) is 1: the run of case 0 and case 1; mode 1 takes default.
     make(0.3f, 0.1f, 1, 0.25f)},
    {"GlslDoWhileAndSwitchDefault",
     kMelundGlsl,
     validShaderText("GlslDoWhileAndSwitch"),
     {{"mode", 0, {2}, nullptr, false}},
     {{"Cs", make(1, 0.8f, 0.5f, 1)}},
     make(1, 0.1f, 0, 1)},
    {"HlslSwitchDefaultFirstAndDoWhile",
     kMelundHlsl,
     validShaderText("HlslSwitchDefaultFirstAndDoWhile"),
     {},
     {{"Cs", make(0.4f, 0.5f, 0.8f, 1)}},
     // c.g * 2 is 1: case 1. Three turns add 0.75 c, two of them 0.0625 as well.
     make(0.3f + 0.125f, 0.375f + 0.125f, 0.6f + 0.125f, 0.125f)},
    {"HlslSwitchInALoop",
     kMelundHlsl,
     R"(
float4 main(float4 c : COLOR0) : COLOR
{
    float acc = 0;
    for (int i = 0; i < 4; i++) {
        switch (i) {
        case 1: acc += 0.25; break;
        case 2: continue;
        case 3: acc += 0.5; break;
        default: acc += c.r * 0.125;
        }
        acc += 0.0625;
    }
    return float4(acc, 0, 0, 1);
}
)",
     {},
     {{"Cs", make(0.4f, 0, 0, 1)}},
     // break ends the case, continue the loop's turn: 0.05, 0.25 and 0.5, three times 0.0625.
     make(0.05f + 0.25f + 0.5f + 3 * 0.0625f, 0, 0, 1)},
    {"HlslStaticConstAndCasts",
     kMelundHlsl,
     validShaderText("HlslStaticConstAndCasts"),
     {},
     {{"Cs", make(0.2f, 0.4f, 0.6f, 0.9f)}},
     // (int)(3.15) is 3.
     make(0.35f, 0.7f, 1.05f, 0.75f)},
    {"GlslGlobalConst",
     kMelundGlsl,
     validShaderText("GlslGlobalConst"),
     {},
     {{"Cs", make(1, 0.5f, 0.25f, 1)}},
     make(0.5f + 0.5f * std::cos(0.621f * 3.14159265f),
          0.5f + 0.5f * std::cos(0.621f * 3.14159265f),
          0.5f + 0.5f * std::cos(0.621f * 3.14159265f), 1)},
    {"RenderManHsvAndHsl",
     kMelundRenderMan,
     validShaderText("RenderManHsvAndHsl"),
     {{"hue", 0, {0.3f}, nullptr, false}},
     {{"T", make(0.75f, 0.4f, 0, 0)}},
     half(fromSectors(0.3f, 0.4f, 0.75f, false, 1), fromSectors(0.8f, 0.75f, 0.4f, true, 1))},
    {"RenderManTransformsWithinTheCompilersSpace",
     kMelundRenderMan,
     R"(
surface s()
{
    point p = transform("camera", P);
    vector v = vtransform("current", "camera", I);
    normal n = ntransform("current", N);
    color c = ctransform("hsv", "rgb", color(0, 1, 1));
    Ci = (p + v + n) * 0.125 + ctransform("rgb", c) * 0.5;
    Oi = 1;
}
)",
     {},
     {{"P", make(1, 2, 3, 1)}, {"I", make(1, 2, 3, 0)}, {"N", make(0, 0, 2, 1)}},
     // p + v + n = (2, 4, 8); hsv (0, 1, 1) is red.
     make(0.25f + 0.5f, 0.5f, 1, 1)},
    {"RenderManFresnelIntoGlass",
     kMelundRenderMan,
     validShaderText("RenderManFresnelIntoGlass"),
     {},
     {{"I", make(0.6f, -0.8f, 0, 0)}, {"N", make(0, 2, 0, 1)}},
     // 37 degrees from the normal into glass: R = (0.6, 0.8, 0), and by Snell's law T's
     // component along -N is the cosine of the bent ray, sqrt(1 - (2/3)^2 0.36).
     make(reflectance(0.8f, 2 / 3.0f), 1 - reflectance(0.8f, 2 / 3.0f),
          0.4f + 0.25f * std::sqrt(0.84f), 1)},
    {"RenderManFresnelReflectsAllBeyondTheCriticalAngle",
     kMelundRenderMan,
     validShaderText("RenderManFresnelReflectsAllBeyondTheCriticalAngle"),
     {},
     // 53 degrees from the normal out of glass, beyond its critical angle of 42.
     {{"I", make(0.8f, -0.6f, 0, 0)}, {"N", make(0, 1, 0, 1)}},
     make(1, 0, 0.5f, 1)},
    {"RenderManOutputParameters",
     kMelundRenderMan,
     validShaderText("RenderManOutputParameters"),
     {},
     {{"Cs", make(0.8f, 0.7f, 0, 1)}},
     // a = 0.2, b = 0.7; the branch is taken: b = 0.7 / 4, a = b + 0.5.
     make(0.675f, 0.175f, 0.6f, 1)},
    {"GlslOutAndInoutParameters",
     kMelundGlsl,
     validShaderText("GlslOutAndInoutParameters"),
     {},
     {{"Cs", make(0.8f, 0.5f, 0, 1)}},
     make(0.4f, 0.75f, 0, 1)},
    {"HlslOutParameter",
     kMelundHlsl,
     validShaderText("HlslOutParameter"),
     {},
     {{"Cs", make(0.8f, 0.5f, 0, 1)}},
     make(0.4f, 0.75f, 0, 1)},
    {"GlslInverseTrigonometry",
     kMelundGlsl,
     validShaderText("GlslInverseTrigonometry"),
     {},
     {{"P", make(-0.3f, 0.9f, -2.5f, 1)}},
     make(std::acos(-0.3f) / 4, std::asin(0.9f) / 4, std::atan(-2.5f) / 4,
          std::atan2(0.9f, -0.3f) / 4)},
    {"RenderManInverseTrigonometry",
     kMelundRenderMan,
     validShaderText("RenderManInverseTrigonometry"),
     {},
     {{"P", make(-0.6f, -0.2f, 0.95f, 1)}},
     make(std::atan2(-0.2f, -0.6f) / 4, std::acos(0.95f) / 4,
          (std::asin(-0.6f) + std::atan(0.95f)) / 4, 1)},
    {"HlslInverseTrigonometryOfVectors",
     kMelundHlsl,
     validShaderText("HlslInverseTrigonometryOfVectors"),
     {},
     {{"T", make(0.5f, -0.7f, -0.25f, 0.4f)}},
     make(std::atan2(0.5f, -0.25f) / 4, std::atan2(-0.7f, 0.4f) / 4, std::acos(0.5f) / 4,
          std::acos(-0.7f) / 4)},
    {"RenderManShaderSpacePoint",
     kMelundRenderMan,
     validShaderText("RenderManShaderSpacePoint"),
     {},
     {{"Pobj", make(0.3f, 5, 0.4f, 1)}, {"P", make(1, 2, 3, 1)}, {"Cs", make(1, 0.5f, 0.2f, 1)}},
     // The object's own point is 0.5 from its axis: 1.5 rings, half of one.
     make(0.5f + 0.125f, 0.25f + 0.25f, 0.1f + 0.375f, 1)},
    {"RenderManSplineOfColoursAndStringGuards",
     kMelundRenderMan,
     validShaderText("RenderManSplineOfColoursAndStringGuards"),
     {{"mapname", 2, {}, "bricks.tga", false}},
     {{"T", make(0.55f, 0.3f, 0, 0)}},
     // The scene names a map, so k is halved, and no shadow, so l is halved; s = 0.55 is in
     // the second of l's spans.
     make(splineAt(0.3f, 0) * 0.5f + 0.125f, splineAt(0.3f, 1) * 0.5f + (1 - 0.1f * 0.5f) * 0.5f,
          splineAt(0.3f, 2) * 0.5f, 1)},
    {"RenderManSplinesOfFloats",
     kMelundRenderMan,
     validShaderText("RenderManSplinesOfFloats"),
     {},
     {{"T", make(0.55f, 0.3f, 0, 0)}, {"Cs", make(0.6f, 0, 0, 1)}},
     make(splineAt(0.55f, 3), splineAt(0.3f, 4), 0, 1)},
    {"RenderManFilterstepAndSetComponents",
     kMelundRenderMan,
     R"(
surface s()
{
    float a = filterstep(0.5, s);
    float b = filterstep(0.5, s - 0.1, s + 0.1, "width", 2);
    float c = filterstep(0.5, t, t + 0.2);
    color k = 0;
    setxcomp(k, a);
    setycomp(k, b);
    setzcomp(k, c);
    Ci = k;
    Oi = 1;
}
)",
     {},
     {{"T", make(0.55f, 0.2f, 0, 0)}},
     // b: s's range 0.45 to 0.65 is three quarters above the edge, smoothed; c's range lies
     // below it.
     make(1, 0.75f * 0.75f * (3 - 1.5f), 0, 1)},
    {"RenderManNoiseReadsTheNoiseVolume",
     kMelundRenderMan,
     R"(
surface s()
{
    color c = noise(P);
    Ci = color(noise(P), noise(xcomp(P)) + comp(c, 1), cellnoise(P) + snoise(P)) * 0.5;
    Oi = 1;
}
)",
     {},
     {{"P", make(2.5f, 1.5f, 0.5f, 1)}},
     // The evaluator's volumes show the sum of their first and third coordinates: a noise
     // value is where it reads, the point over the volume's 8 cells, the second of three values
     // read at places moved on by a fixed offset.
     make(3.0f / 16, ((2.5f + 0.61f) / 8 + (2.5f / 8 + 0.4137f) + (0.5f / 8 + 0.7719f)) / 2,
          (3.0f / 8 + 2 * 3.0f / 8 - 1) / 2, 1)},
    {"RenderManImager",
     kMelundRenderMan,
     validShaderText("RenderManImager"),
     {},
     {{"T", make(0.4f, 0.8f, 0, 0)}},
     // The scene's picture, as the evaluator shows it at (0.4, 0.8), faded half to blue.
     make(0.2f, 0.4f, 0.5f, 1)},
    {"RenderManConstantFormal",
     kMelundRenderMan,
     R"(
surface s(float Ks = 0.9; float Kd = 0.9)
{
    Ci = color(Ks, Kd, 1) * 2 - Kd;
    Oi = 1;
}
)",
     {{"Ks", 0, {0.5f}, nullptr, true}, {"Kd", 0, {0.25f}, nullptr, false}},
     {},
     make(0.75f, 0.25f, 1.75f, 1)},
};

// The targets' sin and cos over many turns either side of zero, against the CPU's, also of
// an angle that is itself a cosine worked out beside other angles.
TEST(MelundTrig, SinCosAndTanHoldOverManyTurns) {
    TempFolder folder;
    ShaderCase trig{"trig",
                    kMelundGlsl,
                    R"(
void main()
{
    float a = gl_Color.r * 60.0 - 30.0;
    gl_FragColor = vec4(sin(a), cos(a), tan(a * 0.1) * 0.1, sin(cos(a)) + sin(-a));
}
)",
                    {}};
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        CompileOutcome outcome = compileCase(trig, target);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        Layout layout = readLayout(outcome.formals);
        for (float r = 0; r <= 1; r += 1 / 163.0f) {
            Machine machine(layout, {{"Cs", make(r, 0, 0, 1)}});
            Vec4 result;
            std::string why;
            bool ran = target == kMelundTargetOpenGL ? runArb(outcome.pixel, machine, result, why)
                                                     : runPs20(outcome.pixel, machine, result, why);
            ASSERT_TRUE(ran) << why;
            float a = r * 60 - 30;
            const float wanted[4] = {std::sin(a), std::cos(a), std::tan(a * 0.1f) * 0.1f,
                                     std::sin(std::cos(a)) + std::sin(-a)};
            // tan's error grows with its slope, 1 + tan^2, near its poles.
            float slope = 1 + 100 * wanted[2] * wanted[2];
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(result.v[c], wanted[c], c == 2 ? 2e-4 * slope : 2e-4)
                    << "component " << c << " of angle " << a << " on target " << target << "\n"
                    << outcome.pixel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MelundSemantics, testing::ValuesIn(kSemanticCases),
                         [](const testing::TestParamInfo<SemanticCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// A lit pass's pixel program run at one point of a surface, with the interpolants the vertex
// stage gives there (the eye at the origin).
Vec4 shadeAt(int target, const std::string& pixel, const std::string& formals, V3 n, V3 p, V3 cs) {
    Machine machine(readLayout(formals), {{"N", make(n.x, n.y, n.z, 1)},
                                          {"P", make(p.x, p.y, p.z, 1)},
                                          {"I", make(p.x, p.y, p.z, 0)},
                                          {"Cs", make(cs.x, cs.y, cs.z, 1)}});
    Vec4 result;
    std::string why;
    bool ran = target == kMelundTargetOpenGL ? runArb(pixel, machine, result, why)
                                             : runPs20(pixel, machine, result, why);
    EXPECT_TRUE(ran) << why;
    return result;
}

// The surface of surface.sl with its Kd, and the ambient light of ambient.sl when it is given
// an intensity, added to a compiler for the target.
void addSurfaceAndAmbient(IVMelund& compiler, int target, float kd, float ambientIntensity) {
    compiler.init(1, target, 2);
    compiler.setNative(kMelundRenderMan);
    compiler.addShaderItem("surface.sl");
    int surface = compiler.addShader(2, "main");
    compiler.setScalarFormalValue(surface, compiler.addShaderInstance(surface), "Kd", kd);
    if (ambientIntensity > 0) {
        compiler.addShaderItem("ambient.sl");
        int ambient = compiler.addShader(2, "main");
        compiler.setScalarFormalValue(ambient, compiler.addShaderInstance(ambient), "intensity",
                                      ambientIntensity);
    }
}

void expectColour(const Vec4& result, V3 expected, const std::string& where) {
    const float wanted[4] = {expected.x, expected.y, expected.z, 1};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(result.v[c], wanted[c], 3 / 255.0) << "component " << c << " " << where;
}

// The shading formulas of plastic over an ambient, a distant and a point light, worked out on
// the CPU: Cs (Ka ambient + Kd diffuse) + Ks specular, specular with the half-way vector.
V3 plasticReference(V3 n, V3 p, V3 cs, float ks, float kd, float ka, float roughness,
                    bool withSpecular, float ambientIntensity) {
    V3 nf = unit(n);
    V3 i = p;  // the eye at the origin
    if (dot3(i, nf) > 0)
        nf = nf * -1;
    V3 v = unit(i) * -1;
    V3 ambient = V3{1, 1, 1} * ambientIntensity;
    struct Lamp {
        V3 towards, colour;
    };
    V3 from = {0, 3, -1};
    V3 toLamp = from - p;
    Lamp lamps[] = {{V3{-1, 0, 1}, V3{1, 0.9f, 0.8f} * 0.75f},
                    {toLamp, V3{0.5f, 0.5f, 1} * (50 / dot3(toLamp, toLamp))}};
    V3 diffuse = {0, 0, 0}, specular = {0, 0, 0};
    for (const Lamp& lamp : lamps) {
        V3 l = unit(lamp.towards);
        float facing = dot3(l, nf);
        diffuse = diffuse + lamp.colour * std::max(0.0f, facing);
        V3 h = unit(l + v);
        if (facing >= 0)
            specular =
                specular + lamp.colour * std::pow(std::max(0.0f, dot3(nf, h)), 1 / roughness);
    }
    V3 out = cs * (ambient * ka + diffuse * kd);
    return withSpecular ? out + specular * ks : out;
}

struct LitCase {
    const char* name;
    const char* surface;
    bool specular;
    float kd;
    bool ambient;  // an ambient light besides the distant and the point light
    const char* ambientLight = kAmbientLight;
};

class MelundLights : public testing::TestWithParam<LitCase> {};

TEST_P(MelundLights, DistantAndPointLightsGiveTheReferenceColour) {
    TempFolder folder;
    const LitCase& lit = GetParam();
    folder.write("surface.sl", lit.surface);
    folder.write("ambient.sl", lit.ambientLight);
    folder.write("distant.sl", kDistantLight);
    folder.write("point.sl", kPointLight);
    const V3 n = {0, 0.6f, 0.8f}, p = {0.5f, -0.5f, -5}, cs = {0.8f, 0.4f, 0.2f};
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
        IVMelund compiler;
        addSurfaceAndAmbient(compiler, target, lit.kd, lit.ambient ? 0.2f : 0);
        compiler.addShaderItem("distant.sl");
        int distant = compiler.addShader(2, "main");
        int distantInstance = compiler.addShaderInstance(distant);
        compiler.setScalarFormalValue(distant, distantInstance, "intensity", 0.75f);
        compiler.setVectorFormalValue(distant, distantInstance, "lightcolor", 1, 0.9f, 0.8f, 0);
        compiler.setVectorFormalValue(distant, distantInstance, "to", 1, 0, -1, 0);
        compiler.addShaderItem("point.sl");
        int point = compiler.addShader(2, "main");
        int pointInstance = compiler.addShaderInstance(point);
        compiler.setScalarFormalValue(point, pointInstance, "intensity", 50);
        compiler.setVectorFormalValue(point, pointInstance, "lightcolor", 0.5f, 0.5f, 1, 0);
        compiler.setVectorFormalValue(point, pointInstance, "from", 0, 3, -1, 0);
        ASSERT_TRUE(compiler.invoke("m")) << compiler.getError();
        std::string pixel = compiler.getPixelShader(0), formals = compiler.getFormals(0);
        EXPECT_NE(formals.find(lit.ambient ? "intensity_3_0" : "intensity_2_0"), std::string::npos)
            << formals;
        V3 expected =
            plasticReference(n, p, cs, 0.5f, lit.kd, 1, 0.1f, lit.specular, lit.ambient ? 0.2f : 0);
        expectColour(shadeAt(target, pixel, formals, n, p, cs), expected,
                     "on target " + std::to_string(target) + "\n" + pixel + formals);
    }
}

const LitCase kLitCases[] = {
    {"Plastic", kPlastic, true, 0.5f, false},
    {"Matte", kMatte, false, 0.75f, true},
    {"MatteWithItsOwnIlluminance", kMatteLoop, false, 0.75f, true},
    {"MatteUnderTheTextbookAmbientLight", kMatte, false, 0.75f, true, kTextbookAmbientLight},
};

INSTANTIATE_TEST_SUITE_P(Standard, MelundLights, testing::ValuesIn(kLitCases),
                         [](const testing::TestParamInfo<LitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

V3 cross3(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The standard spotlight over matte, worked out on the CPU: inside the cone the light falls
// off as cos^beamdistribution / distance^2 and smoothly to nothing between the inner and the
// outer angle; outside it gives nothing.
V3 spotReference(V3 n, V3 p, V3 cs, V3 from, V3 to, float cone, float delta, float beam,
                 float intensity, V3 lightColour, float ambient, float kd) {
    V3 nf = unit(n);
    if (dot3(p, nf) > 0)
        nf = nf * -1;
    V3 axis = unit(to - from);
    V3 fromLight = p - from;
    float cosangle = dot3(fromLight, axis) / std::sqrt(dot3(fromLight, fromLight));
    V3 diffuse = {0, 0, 0};
    if (cosangle >= std::cos(cone)) {
        float outside = std::cos(cone), inside = std::cos(cone - delta);
        float t = std::min(1.0f, std::max(0.0f, (cosangle - outside) / (inside - outside)));
        float atten = std::pow(cosangle, beam) / dot3(fromLight, fromLight) * t * t * (3 - 2 * t);
        V3 cl = lightColour * (atten * intensity);
        diffuse = cl * std::max(0.0f, dot3(unit(fromLight * -1), nf));
    }
    return cs * (V3{1, 1, 1} * ambient + diffuse * kd);
}

// Points well inside the cone, in its soft edge and outside it, under a spotlight whose angles
// are sliders.
TEST(MelundSpotlight, MatteUnderTheStandardSpotlightGivesTheReferenceColour) {
    TempFolder folder;
    folder.write("surface.sl", kMatte);
    folder.write("ambient.sl", kAmbientLight);
    folder.write("spot.sl", kSpotLight);
    const V3 from = {0, 3, -4}, to = {0, 0, -5}, cs = {0.8f, 0.6f, 0.4f};
    const V3 lightColour = {1, 0.8f, 0.6f};
    const float cone = 0.5f, delta = 0.1f, beam = 2, intensity = 12, kd = 0.9f;
    const V3 axis = unit(to - from);
    const V3 across = unit(cross3(axis, V3{1, 0, 0}));
    for (float degrees : {0.0f, 12.0f, 25.5f, 27.5f, 40.0f}) {
        float theta = degrees * 3.14159265f / 180;
        V3 direction = axis * std::cos(theta) + across * std::sin(theta);
        V3 p = from + direction * 3;
        V3 n = direction * -1 + V3{0.2f, 0.1f, 0};
        for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D}) {
            IVMelund compiler;
            addSurfaceAndAmbient(compiler, target, kd, 0.1f);
            compiler.addShaderItem("spot.sl");
            int spot = compiler.addShader(2, "main");
            int instance = compiler.addShaderInstance(spot);
            compiler.setScalarFormalValue(spot, instance, "intensity", intensity);
            compiler.setVectorFormalValue(spot, instance, "lightcolor", lightColour.x,
                                          lightColour.y, lightColour.z, 0);
            compiler.setVectorFormalValue(spot, instance, "from", from.x, from.y, from.z, 0);
            compiler.setVectorFormalValue(spot, instance, "to", to.x, to.y, to.z, 0);
            compiler.setScalarFormalValue(spot, instance, "coneangle", cone);
            compiler.setScalarFormalValue(spot, instance, "conedeltaangle", delta);
            ASSERT_TRUE(compiler.invoke("m")) << compiler.getError();
            std::string pixel = compiler.getPixelShader(0), formals = compiler.getFormals(0);
            EXPECT_NE(formals.find("coneangle_2_0"), std::string::npos) << formals;
            V3 expected = spotReference(n, p, cs, from, to, cone, delta, beam, intensity,
                                        lightColour, 0.1f, kd);
            expectColour(shadeAt(target, pixel, formals, n, p, cs), expected,
                         "at " + std::to_string(degrees) + " degrees on target " +
                             std::to_string(target) + "\n" + pixel + formals);
        }
    }
}

// The tutorials' plastic under their spotlight, worked out on the CPU with the shaders' own
// defaults: the light falls off as 1 / distance^2 and smoothly to nothing across the cone's
// edge; the highlight follows the half-way vector.
V3 tutorialReference(V3 n, V3 p, V3 cs, float ambient = 0) {
    const float kd = 0.6f, ks = 0.4f, roughness = 0.15f, intensity = 4;
    const V3 from = {0, 0, 2}, to = {0, 0, 0}, lightColour = {1, 0.9f, 0.8f};
    const float outer = std::cos(40 * 3.14159265f / 180), inner = std::cos(32 * 3.14159265f / 180);
    V3 nf = unit(n);
    if (dot3(p, nf) > 0)
        nf = nf * -1;
    V3 v = unit(p) * -1;
    V3 fromLight = p - from;
    float d = std::sqrt(dot3(fromLight, fromLight));
    float cosangle = dot3(fromLight, unit(to - from)) / d;
    const V3 ambientPart = cs * (0.2f * ambient);
    if (cosangle < outer)
        return ambientPart;
    float t = std::min(1.0f, std::max(0.0f, (cosangle - outer) / (inner - outer)));
    V3 cl = lightColour * (intensity / (d * d) * t * t * (3 - 2 * t));
    V3 l = unit(fromLight * -1);
    float facing = dot3(l, nf);
    V3 out = cs * (cl * (kd * std::max(0.0f, facing)));
    if (facing >= 0)
        out = out + cl * (ks * std::pow(std::max(0.0f, dot3(nf, unit(l + v))), 1 / roughness));
    return out + ambientPart;
}

// The tutorials' plastic under their spotlight, with and without an ambient light, fits one
// pass within the viewer's limits on Direct3D (63 arithmetic, 31 texture instructions), and
// both targets shade it as the formulas say: in the full light, across the cone's edge and
// outside it.
TEST(MelundSpotlight, TheTutorialsPlasticUnderTheirSpotlightFitsOnePassAndShadesRight) {
    TempFolder folder;
    folder.write("surface.sl", kTutorialPlastic);
    folder.write("spot.sl", kTutorialSpotLight);
    folder.write("ambient.sl", kAmbientLight);
    const V3 cs = {0.8f, 0.6f, 0.4f};
    struct Point {
        V3 p, n;
    };
    // The light at (0, 0, 2) looks down -z; the eye at the origin. From the axis: 3 and 22
    // degrees (full light), 36 (the edge), 42 and 83 (outside).
    const Point points[] = {{{0.2f, 0.1f, -2}, {0.1f, 0.2f, 1}},
                            {{1.2f, 0, -1}, {-0.2f, 0, 1}},
                            {{2.2f, 0, -1}, {-0.3f, 0.1f, 1}},
                            {{2.7f, 0, -1}, {0, 0, 1}},
                            {{4, 0, 1.5f}, {0, 0.1f, 1}}};
    EXPECT_GT(tutorialReference(points[2].n, points[2].p, cs).x, 0.02f);
    EXPECT_LT(tutorialReference(points[2].n, points[2].p, cs).x,
              0.9f * tutorialReference(points[1].n, points[1].p, cs).x);
    for (int target : {kMelundTargetOpenGL, kMelundTargetDirect3D})
        for (bool ambient : {false, true}) {
            IVMelund compiler;
            compiler.init(1, target, 2);
            compiler.setNative(kMelundRenderMan);
            compiler.setResource(2, kMelundArithmeticLimit, 63);
            compiler.setResource(2, kMelundTextureLimit, 31);
            compiler.setResource(2, kMelundDependencyLimit, 4);
            std::vector<const char*> files = {"surface.sl", "spot.sl"};
            if (ambient)
                files.push_back("ambient.sl");
            for (const char* file : files) {
                compiler.addShaderItem(file);
                compiler.addShaderInstance(compiler.addShader(2, "main"));
            }
            ASSERT_TRUE(compiler.invoke("m")) << compiler.getError();
            const std::string pixel = compiler.getPixelShader(0), formals = compiler.getFormals(0);
            for (const Point& point : points)
                expectColour(shadeAt(target, pixel, formals, point.n, point.p, cs),
                             tutorialReference(point.n, point.p, cs, ambient ? 1 : 0),
                             "at x " + std::to_string(point.p.x) + " on target " +
                                 std::to_string(target) + (ambient ? " with" : " without") +
                                 " the ambient light\n" + pixel + formals);
        }
}

}  // namespace
