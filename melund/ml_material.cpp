// compileMaterial, the chain that compiles one material: its shaders read and checked, the
// surface lowered with the material's lights, the operations fitted to the target and given
// registers, what the pass needs checked against its limits, and the programs, the formals and
// the effect text printed. Each link of the chain is the pass of its own file; this file only
// orders them and says what a material may not be. compileMaterial is its only external
// function and nothing here calls it, so that a test can wrap it at link time.
#include <algorithm>
#include <cctype>

#include "melund/ml_compiler.h"
#include "melund/ml_fit.h"
#include "melund/ml_ir.h"
#include "melund/ml_lower.h"
#include "melund/ml_material_texts.h"
#include "melund/ml_print.h"
#include "melund/ml_registers.h"
#include "melund/ml_split.h"
#include "melund/ml_trig.h"
#include "melund/ml_vertex_program.h"

namespace melund {
namespace {

// Pixel shader 2.0 profile limits.
constexpr int kPs20Arithmetic = 64;
constexpr int kPs20Texture = 32;
constexpr int kPs20Temporaries = 12;
constexpr int kPs20Constants = 32;
constexpr int kPs20DependencyLevels = 4;
constexpr int kArbTemporaries = 32;
constexpr int kTextureCoordinateSets = 8;
constexpr int kTextureUnits = 16;

const char kNullSurface[] = "surface null() { Ci = Cs; Oi = Os; }\n";

bool isNullStandIn(const ShaderInstance& instance, Language language) {
    if (language != Language::RenderMan)
        return false;
    size_t slash = instance.path.find_last_of("/\\");
    std::string base = instance.path.substr(slash == std::string::npos ? 0 : slash + 1);
    return base == "null.sl";
}

std::string located(const ShaderInstance& instance, const std::string& message) {
    return (instance.path.empty() ? std::string("shader") : instance.path) + ": " + message + "\n";
}

// The shaders of a material as syntax trees: which is the surface (-1 for none), and the null
// surface that stands in for an imager material's own (standIn, -1 for none).
struct MaterialTrees {
    std::vector<ShaderAst> trees;
    int surface = -1;
    int standIn = -1;
    ShaderInstance nullInstance;
};

// Reads every shader of the material and checks the formals it was given against its
// parameters. False with the message.
bool readShaders(const std::vector<ShaderInstance>& shaders, const CompileOptions& options,
                 MaterialTrees& read, std::string& message) {
    auto failWith = [&](const std::string& text) {
        message = text;
        return false;
    };
    std::vector<ShaderAst>& trees = read.trees;
    int& surface = read.surface;
    int& standIn = read.standIn;
    trees.resize(shaders.size());
    for (size_t k = 0; k < shaders.size(); ++k) {
        const ShaderInstance& instance = shaders[k];
        if (isNullStandIn(instance, options.language)) {
            // An imager material starts with a null surface that stands in until the imager's
            // own surface follows; it needs no file.
            if (standIn < 0)
                standIn = int(k);
            continue;
        }
        if (!instance.readable)
            return failWith(located(instance, "cannot read the shader file"));
        if (instance.vertexKind)
            return failWith(located(instance,
                                    "vertex shaders are outside the supported subset: "
                                    "the compiler writes the vertex stage itself"));
        std::string error;
        if (!parseShader(instance.source, options.language, trees[k], error, instance.path,
                         options.readFile))
            return failWith(located(instance, error));
        bool isSurface = trees[k].kind == ShaderAst::Surface || trees[k].kind == ShaderAst::Imager;
        if (isSurface && surface < 0) {
            surface = int(k);
        } else if (isSurface && options.language == Language::RenderMan) {
            return failWith(located(instance, "a material takes one surface shader; " +
                                                  shaders[surface].path + " is its surface"));
        }
        for (const auto& formal : instance.formals) {
            bool known = false;
            for (const Param& param : trees[k].uniforms)
                known = known || (param.name == formal.first && !param.constant);
            if (!known)
                return failWith(
                    located(instance, "the shader has no parameter '" + formal.first + "'"));
        }
    }
    ShaderInstance& nullInstance = read.nullInstance;
    if (surface < 0 && standIn >= 0) {
        nullInstance = shaders[standIn];
        nullInstance.source = kNullSurface;
        std::string error;
        if (!parseShader(nullInstance.source, options.language, trees[standIn], error))
            return failWith(located(nullInstance, error));
        surface = standIn;
    }
    return true;
}

// The interpolants and textures the surface reads, against what one pass carries. False with
// the message.
bool checkInputs(const Program& program, const ShaderInstance& instance, std::string& message) {
    auto failWith = [&](const std::string& text) {
        message = text;
        return false;
    };
    int textureSets = 0;
    for (const InterpolantEntry& entry : program.interpolants)
        if (!entry.colour)
            ++textureSets;
    if (textureSets > kTextureCoordinateSets)
        return failWith(located(instance, "the shader reads more interpolants than the " +
                                              std::to_string(kTextureCoordinateSets) +
                                              " texture coordinate sets carry"));
    if (int(program.samplers.size()) > kTextureUnits)
        return failWith(located(
            instance, "the shader reads more than " + std::to_string(kTextureUnits) + " textures"));
    return true;
}

// What the fitted program takes of one pass.
struct PassNeeds {
    int arithmetic = 0;
    int texture = 0;
    int temporaries = 0;
    int constants = 0;
};

// Pixel shader 2.0 counts instruction slots: pow takes 3, lrp 2.
void countSlots(const Program& program, bool direct3d, PassNeeds& needs) {
    for (const Instr& instr : program.code) {
        if (instr.op == Op::Tex || instr.op == Op::Kil)
            ++needs.texture;
        else if (direct3d && instr.op == Op::Pow)
            needs.arithmetic += 3;
        else if (direct3d && instr.op == Op::Lrp)
            needs.arithmetic += 2;
        else
            ++needs.arithmetic;
    }
}

// What the pass needs, against the limits the caller set and those of the target's profile.
// False with the message.
bool checkLimits(const std::string& material, const Program& program, const PassNeeds& needs,
                 const CompileOptions& options, const ShaderInstance& instance,
                 std::string& message) {
    const bool direct3d = options.target == Target::Direct3D;
    const int arithmetic = needs.arithmetic, texture = needs.texture;
    struct Limit {
        const char* what;
        int needed;
        int limit;
    };
    std::vector<Limit> limits = {
        {"arithmetic instructions", arithmetic, options.arithmeticLimit},
        {"texture instructions", texture, options.textureLimit},
        {"levels of dependent texture reads", program.dependencyLevels, options.dependencyLimit},
    };
    if (direct3d) {
        limits.push_back({"arithmetic instructions", arithmetic, kPs20Arithmetic});
        limits.push_back({"texture instructions", texture, kPs20Texture});
        limits.push_back({"temporary registers", needs.temporaries, kPs20Temporaries});
        limits.push_back({"constant registers", needs.constants, kPs20Constants});
        limits.push_back(
            {"levels of dependent texture reads", program.dependencyLevels, kPs20DependencyLevels});
    } else {
        limits.push_back({"temporary registers", needs.temporaries, kArbTemporaries});
    }
    for (const Limit& limit : limits)
        if (limit.limit > 0 && limit.needed > limit.limit) {
            message = located(
                instance,
                "material " + material + " needs " + std::to_string(limit.needed) + " " +
                    limit.what + ", more than the " + std::to_string(limit.limit) +
                    " one pass can have, and no cut into passes fits (at most four values "
                    "from 0 to 1 go from one pass to the next): shorten the shader" +
                    (options.language == Language::RenderMan ? " or give it fewer lights" : ""));
            return false;
        }
    return true;
}

// One pass's program, fitted to the target and given its registers, with what it needs.
struct Segment {
    Program program;
    std::vector<int> registers;
    PassNeeds needs;
};

Segment finishSegment(Program program, bool direct3d) {
    Segment segment;
    expandTrig(program, direct3d);
    if (direct3d)
        fitPs20(program);
    segment.needs.temporaries = allocateRegisters(program, segment.registers);
    dropSelfMoves(program, segment.registers);
    segment.needs.constants = assignConstantRegisters(program);
    countSlots(program, direct3d, segment.needs);
    segment.program = std::move(program);
    return segment;
}

bool segmentFits(const Segment& segment, const CompileOptions& options,
                 const ShaderInstance& instance) {
    std::string ignored;
    return checkInputs(segment.program, instance, ignored) &&
           checkLimits("", segment.program, segment.needs, options, instance, ignored);
}

// Cuts the program into passes that each fit, the first of them pass number `pass`: the largest
// first pass that fits, then the rest, cut again while it does not fit, up to 10 passes.
bool splitToFit(const Program& rest, int pass, const CompileOptions& options,
                const ShaderInstance& instance, std::vector<Segment>& passes) {
    constexpr int kMaxPasses = 10;
    if (pass + 1 >= kMaxPasses)
        return false;
    const bool direct3d = options.target == Target::Direct3D;
    for (size_t cut = lastCut(rest); cut >= 1; --cut) {
        Program first, second;
        if (!splitAt(rest, cut, pass, first, second))
            continue;
        Segment head = finishSegment(first, direct3d);
        if (!segmentFits(head, options, instance))
            continue;
        Segment tail = finishSegment(second, direct3d);
        passes.push_back(std::move(head));
        if (segmentFits(tail, options, instance)) {
            passes.push_back(std::move(tail));
            return true;
        }
        if (splitToFit(second, pass + 1, options, instance, passes))
            return true;
        passes.pop_back();
        return false;
    }
    return false;
}

// The target's programs and the formals text of one pass.
PassTexts printTexts(const std::string& material, const Segment& segment, Target target,
                     int& vertexInstructions) {
    const bool direct3d = target == Target::Direct3D;
    std::vector<MatrixRows> matrices;
    PassTexts texts;
    if (direct3d) {
        texts.pixelProgram = printPs20(segment.program, segment.registers, material);
    } else {
        texts.pixelProgram = printArbFragment(segment.program, segment.registers,
                                              segment.needs.temporaries, material);
        int instructions = 0;
        texts.vertexProgram = arbVertexProgram(segment.program, matrices, instructions);
        vertexInstructions += instructions;
    }
    texts.formals = formalsText(segment.program, matrices);
    return texts;
}

// The material's name where the program texts show it: a line break in it would end a comment
// early, and the effect text needs a name.
std::string shownName(const std::string& material) {
    std::string shown = material.empty() ? "material" : material;
    for (char& c : shown)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return shown;
}

}  // namespace

CompileResult compileMaterial(const std::string& materialName,
                              const std::vector<ShaderInstance>& shaders,
                              const CompileOptions& options) {
    const std::string material = shownName(materialName);
    CompileResult result;
    auto failWith = [&](const std::string& message) {
        result.ok = false;
        result.error = message;
        return result;
    };
    if (shaders.empty())
        return failWith("material " + material + " has no shader\n");
    MaterialTrees read;
    std::string error;
    if (!readShaders(shaders, options, read, error))
        return failWith(error);
    const int surface = read.surface;
    if (surface < 0)
        return failWith("material " + material + " has no surface shader\n");
    const ShaderInstance& instance = surface == read.standIn ? read.nullInstance : shaders[surface];
    Program program;
    std::vector<LightShader> lights;
    for (size_t k = 0; k < shaders.size(); ++k)
        if (read.trees[k].kind == ShaderAst::Light && int(k) != surface)
            lights.push_back({&read.trees[k], &shaders[k]});
    if (!lowerShader(read.trees[surface], instance, options.language, lights, program, error))
        return failWith(located(instance, error));
    if (!checkInputs(program, instance, error))
        return failWith(error);

    bool direct3d = options.target == Target::Direct3D;
    dropUnread(program);
    simplifyCopies(program);
    foldSaturates(program);
    std::vector<Segment> passes;
    passes.push_back(finishSegment(program, direct3d));
    if (!checkLimits(material, passes[0].program, passes[0].needs, options, instance, error)) {
        passes.clear();
        if (!splitToFit(program, 0, options, instance, passes))
            return failWith(error);
    }

    PassNeeds total;
    int vertexInstructions = 0, interpolants = 0, levels = 0;
    for (const Segment& segment : passes) {
        result.passes.push_back(printTexts(material, segment, options.target, vertexInstructions));
        total.arithmetic += segment.needs.arithmetic;
        total.texture += segment.needs.texture;
        total.temporaries = std::max(total.temporaries, segment.needs.temporaries);
        total.constants = std::max(total.constants, segment.needs.constants);
        interpolants = std::max(interpolants, int(segment.program.interpolants.size()));
        levels = std::max(levels, segment.program.dependencyLevels);
    }
    result.pixelProgram = result.passes[0].pixelProgram;
    result.vertexProgram = result.passes[0].vertexProgram;
    result.formals = result.passes[0].formals;
    // The effect text shows the first pass.
    result.fx = fxText(material, passes[0].program, options.target, result.pixelProgram,
                       result.vertexProgram);
    if (!direct3d)
        result.stats["Total Vertex Instructions"] = std::to_string(vertexInstructions);
    // Instructions are those of every pass; registers and levels those of the pass needing most.
    result.stats["Total Pixel Instructions"] = std::to_string(total.arithmetic + total.texture);
    result.stats["Pixel Arithmetic Instructions"] = std::to_string(total.arithmetic);
    result.stats["Pixel Texture Instructions"] = std::to_string(total.texture);
    result.stats["Pixel Temporary Registers"] = std::to_string(total.temporaries);
    result.stats["Pixel Constant Registers"] = std::to_string(total.constants);
    result.stats["Interpolants"] = std::to_string(interpolants);
    result.stats["Texture Dependency Levels"] = std::to_string(levels);
    result.ok = true;
    return result;
}

}  // namespace melund
