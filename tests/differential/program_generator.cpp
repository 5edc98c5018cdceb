/*
 * Builds random ARB fragment program text and records, on the ProgramDef being filled, which
 * texture coordinate sets, sampler units and kinds, and local parameter indices the text reads.
 * ProgramBuilder adds to its lists of constants and written temporaries as it goes. Every
 * temporary is written once before any step runs, and steps draw their destinations and most of
 * their operands from those written temporaries. generateProgram keeps building until
 * translatorRefusal finds no fault in the text. badProgram makes blocks marked as not running,
 * with no instructions to check.
 */
#include "tests/differential/program_generator.h"

#include <algorithm>
#include <cstdio>

#include "shadercomp/arb_program_parser.h"
#include "shadercomp/arb_shader_translator.h"

namespace differential {
namespace {

// Three of the thirteen entries are empty, so random.pick leaves about a quarter of the operands
// unswizzled; kMasks likewise has three empty entries out of nine, so a third of the writes cover
// all four components.
const char* const kSwizzles[] = {"",      "",      "",      ".xyzw", ".wzyx", ".xxxx", ".yyyy",
                                 ".zzzz", ".wwww", ".yzxw", ".zxyw", ".xyxy", ".zwzw"};
const char* const kMasks[] = {"", "", "", ".xyz", ".w", ".xy", ".zw", ".x", ".yw"};
const char* const kBinary[] = {"ADD", "SUB", "MUL", "MIN", "MAX", "SGE", "SLT", "DP3", "DP4"};
const char* const kUnary[] = {"MOV", "ABS", "FLR", "FRC"};
const char* const kTernary[] = {"MAD", "LRP", "CMP"};

// Each component comes from stepped(-1.0, 1.5, 0.05), which has int(2.5 / 0.05 + 0.5) = 50 steps,
// so it is one of the 51 values -1.00, -0.95, ..., 1.50. At most five characters each, the four
// fit easily in the 96-byte buffer.
std::string literal(Random& random) {
    char text[96];
    auto v = [&]() { return random.stepped(-1.0, 1.5, 0.05); };
    snprintf(text, sizeof text, "{%.2f, %.2f, %.2f, %.2f}", v(), v(), v(), v());
    return text;
}

// Gives the ARB target word for a sampler; Flat, and any kind not listed, reads as 2D.
const char* targetName(TextureKind kind) {
    switch (kind) {
        case TextureKind::Cube:
            return "CUBE";
        case TextureKind::Volume:
            return "3D";
        default:
            return "2D";
    }
}

// Writes one program into the ProgramDef it was given. Its lists and strings only grow, and
// generateProgram makes a fresh builder for each call to build.
class ProgramBuilder {
public:
    ProgramBuilder(Random& random, const ProgramChoices& choices, ProgramDef& program)
        : random_(random), choices_(choices), program_(program) {}

    // Works in a fixed order: PARAM lines for literals and locals, a whole write of every
    // temporary, 2 to 7 random steps, a saturated write of result.color, and finally the header.
    // With temps = 3 the header line is "TEMP r0, r1, r2;".
    std::string build() {
        const int temps = random_.between(2, 4);
        const int literals = random_.between(0, 2);
        const int locals = random_.between(0, 2);
        for (int i = 0; i < literals; ++i) {
            params_ += "PARAM k" + std::to_string(i) + " = " + literal(random_) + ";\n";
            constants_.push_back("k" + std::to_string(i));
        }
        for (int i = 0; i < locals; ++i) {
            // The program starts with no locals, so the draw for i = 0 is always kept; if the draw
            // for i = 1 repeats it (5 and then 5), that draw is dropped and only p0 reads
            // program.local[5].
            int index = random_.below(8);
            if (std::find(program_.locals.begin(), program_.locals.end(), index) !=
                program_.locals.end())
                continue;
            program_.locals.push_back(index);
            params_ += "PARAM p" + std::to_string(i) + " = program.local[" + std::to_string(index) +
                       "];\n";
            constants_.push_back("p" + std::to_string(i));
        }
        // Each temporary is written whole first, from an input or a texture.
        for (int i = 0; i < temps; ++i) {
            const std::string temp = "r" + std::to_string(i);
            if (random_.chance(0.55))
                sample(temp, inputSource());
            else
                line("MOV " + temp + ", " + inputSource() + ";");
            // A temporary joins written_ only after its first write, and that write reads through
            // inputSource, which never offers a temporary, so no register is read before it holds
            // a value.
            written_.push_back(temp);
        }
        const int steps = random_.between(2, 7);
        for (int i = 0; i < steps; ++i) step();
        // The _SAT suffix clamps all four colour components to [0, 1]; three times in ten the
        // result is also modulated by fragment.color.
        const std::string result = random_.pick(written_);
        if (random_.chance(0.3))
            line("MUL_SAT result.color, " + result + ", fragment.color;");
        else
            line("MOV_SAT result.color, " + result + ";");
        std::string temporaries = "TEMP ";
        for (int i = 0; i < temps; ++i) temporaries += (i ? ", r" : "r") + std::to_string(i);
        return "!!ARBfp1.0\n" + temporaries + ";\n" + params_ + body_ + "END\n";
    }

private:
    void line(const std::string& text) { body_ += text + "\n"; }

    std::string texcoord() {
        // Only sets 0 to 2 are used, each listed once, so the model can require a drawn object to
        // carry every set the program reads.
        const int set = random_.below(3);
        if (std::find(program_.texcoordSets.begin(), program_.texcoordSets.end(), set) ==
            program_.texcoordSets.end())
            program_.texcoordSets.push_back(set);
        return "fragment.texcoord[" + std::to_string(set) + "]";
    }

    std::string inputSource() {
        // With no constants declared only colour and coordinates can be drawn, so choice is 0 or
        // 1.
        const int choice = random_.below(constants_.empty() ? 2 : 3);
        if (choice == 0)
            return "fragment.color";
        if (choice == 1)
            return texcoord();
        return random_.pick(constants_);
    }

    std::string source() {
        std::string base;
        // Six in ten operands are written temporaries. Two in ten are colour or coordinates, and
        // four in ten when there are no constants. The remaining two in ten are constants. Any
        // operand is negated with chance 0.15 and then given a swizzle.
        const int choice = random_.below(10);
        if (choice < 6)
            base = random_.pick(written_);
        else if (choice < 8 || constants_.empty())
            base = random_.chance(0.5) ? std::string("fragment.color") : texcoord();
        else
            base = random_.pick(constants_);
        return (random_.chance(0.15) ? "-" : "") + base + random_.pick(kSwizzles);
    }

    // A unit for a new sampler, or one already sampled with the same target.
    int unitFor(TextureKind kind) {
        // Each sampler of the same kind offers its unit with chance 0.5, so the first match is
        // taken half of the time and a later one only when the earlier ones were passed over.
        for (const Sampler& sampler : program_.samplers)
            if (sampler.kind == kind && random_.chance(0.5))
                return sampler.unit;
        // Up to 20 random draws over 8 or 16 units look for one no sampler uses yet; the unit and
        // kind are recorded so the model knows what must be bound there.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int unit = random_.below(choices_.highUnits ? 16 : 8);
            bool taken = false;
            for (const Sampler& sampler : program_.samplers) taken |= sampler.unit == unit;
            if (!taken) {
                program_.samplers.push_back({unit, kind});
                return unit;
            }
        }
        program_.samplers.push_back({0, kind});  // only reached when 16 units are taken
        return 0;
    }

    void sample(const std::string& destination, const std::string& coordinates) {
        TextureKind kind = TextureKind::Flat;
        // A quarter of the samples, and only when the choices allow it, are cube or volume
        // samples, split evenly between the two; the rest are 2D.
        if (choices_.cubeAndVolume && random_.chance(0.25))
            kind = random_.chance(0.5) ? TextureKind::Cube : TextureKind::Volume;
        const int unit = unitFor(kind);
        std::string from = coordinates;
        if (kind == TextureKind::Cube) {
            // A direction that never comes near zero.
            line("ADD " + destination + ", " + coordinates + ", {0.1, 0.2, 1.2, 0};");
            from = destination;
        }
        const char* instruction = "TEX";
        // Projective and biased reads are used only on flat textures, a quarter of the time.
        if (kind == TextureKind::Flat && random_.chance(0.25))
            instruction = random_.chance(0.5) ? "TXP" : "TXB";
        line(std::string(instruction) + " " + destination + ", " + from + ", texture[" +
             std::to_string(unit) + "], " + targetName(kind) + ";");
    }

    void step() {
        // The destination is always a temporary already written whole, so a masked write leaves
        // the other components defined.
        const std::string destination = random_.pick(written_);
        const std::string mask = random_.pick(kMasks);
        const std::string saturate = random_.chance(0.2) ? "_SAT" : "";
        // Out of 20 draws: 0 to 6 give a binary instruction, 7 to 10 a unary one, 11 to 14 a
        // ternary one, 15 to 18 a texture read, and 19 a discard.
        const int choice = random_.below(20);
        if (choice < 7) {
            line(std::string(random_.pick(kBinary)) + saturate + " " + destination + mask + ", " +
                 source() + ", " + source() + ";");
        } else if (choice < 11) {
            line(std::string(random_.pick(kUnary)) + saturate + " " + destination + mask + ", " +
                 source() + ";");
        } else if (choice < 15) {
            line(std::string(random_.pick(kTernary)) + saturate + " " + destination + mask + ", " +
                 source() + ", " + source() + ", " + source() + ";");
        } else if (choice < 19) {
            // A texture read, from coordinates as they come or as the program computed them.
            const std::string from = random_.chance(0.6) ? texcoord() : random_.pick(written_);
            sample(destination, from);
        } else {
            // Discard where a computed value falls below a threshold.
            line("SUB " + destination + ", " + source() + ", {0.3, 0.3, 0.3, 0.3};");
            line("KIL " + destination + ";");
            line("ADD " + destination + ", " + destination + ", {0.3, 0.3, 0.3, 0.3};");
        }
    }

    Random& random_;
    const ProgramChoices& choices_;
    ProgramDef& program_;
    std::vector<std::string> constants_;
    std::vector<std::string> written_;
    std::string params_;
    std::string body_;
};

}  // namespace

// Returns an empty string when the program both parses and translates; otherwise it returns the
// parser's message, prefixed, or the translator's.
std::string translatorRefusal(const std::string& text) {
    ArbProgramParser parser(text.data(), unsigned(text.size()));
    if (parser.parse() != 0)
        return std::string("parse error: ") + parser.message;
    ArbShaderTranslator translator(&parser);
    if (translator.translate() == nullptr)
        return translator.message();
    return "";
}

ProgramDef badProgram(Random& random, const std::string& name) {
    ProgramDef program;
    program.name = name;
    program.runs = false;
    // Each of the five forms is equally likely; runs = false lets the model treat a draw under
    // such a program as fixed function.
    switch (random.below(5)) {
        case 0:
            program.source = ProgramSource::NoText;
            break;
        case 1:
            program.source = ProgramSource::MissingFile;
            break;
        case 2:
            break;  // an empty text
        case 3:
            program.text = "  \n  \n";
            break;
        default:
            program.text = "!!arbfp1.0\nMOV result.color, fragment.color;\nEND\n";
            break;
    }
    return program;
}

ProgramDef generateProgram(Random& random, const std::string& name, const ProgramChoices& choices) {
    // Every attempt starts from a fresh ProgramDef, so samplers, sets and locals recorded by a
    // refused text do not carry over. The random sequence moves on with each attempt, so a seed
    // still yields the same program.
    for (;;) {
        ProgramDef program;
        program.name = name;
        program.text = ProgramBuilder(random, choices, program).build();
        if (translatorRefusal(program.text).empty())
            return program;
    }
}

}  // namespace differential
