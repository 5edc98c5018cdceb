// The formals text and the effect text of a material (ml_material_texts.h), as the viewer
// reads them.
#include "melund/ml_material_texts.h"

#include "melund/ml_print.h"

namespace melund {

// Builds two blocks, each between "begin" and "end". The "fragment" block lists each formal
// constant, then each sampler by unit, then each interpolant. The "vertex" block lists one line
// per row of each matrix.
std::string formalsText(const Program& program, const std::vector<MatrixRows>& matrices) {
    std::string text = "begin\nfragment\n";
    for (const ConstantEntry& entry : program.constants) {
        // Literals are left out, so only formals appear in this text.
        if (entry.literal)
            continue;
        // A scalar gives its component (0 to 3) within the register it shares; a formal of four
        // components writes -1 in that place.
        text += "c " + std::to_string(entry.reg) + " " +
                (entry.components == 1 ? std::to_string(entry.component) : "-1") + " " +
                entry.formalName + " ";
        text += entry.components == 1
                    ? number(entry.values[0])
                    : number(entry.values[0]) + " " + number(entry.values[1]) + " " +
                          number(entry.values[2]) + " " + number(entry.values[3]);
        text += "\n";
    }
    // A sampler marked both cube and volume is written as CUBE, because cube is tested first.
    for (size_t unit = 0; unit < program.samplers.size(); ++unit)
        text += "s " + std::to_string(unit) +
                (program.samplers[unit].cube     ? " CUBE "
                 : program.samplers[unit].volume ? " 3D "
                                                 : " 2D ") +
                program.samplers[unit].formalName + " " + program.samplers[unit].file + "\n";
    for (const InterpolantEntry& entry : program.interpolants)
        text += std::string(entry.colour ? "v " : "t ") + std::to_string(entry.slot) + " 4 " +
                entry.name + "\n";
    text += "end\nbegin\nvertex\n";
    for (const MatrixRows& matrix : matrices)
        for (int row = 0; row < matrix.rows; ++row) {
            // Each row is written with the matching identity row as its value: row 2 of a matrix
            // at firstRegister 5 prints "c 7 -1 M[2] 0 0 1 0".
            float identity[4] = {0, 0, 0, 0};
            identity[row] = 1;
            text += "c " + std::to_string(matrix.firstRegister + row) + " -1 " + matrix.name + "[" +
                    std::to_string(row) + "] " + number(identity[0]) + " " + number(identity[1]) +
                    " " + number(identity[2]) + " " + number(identity[3]) + "\n";
        }
    return text + "end\n";
}

// Declares the formals and the samplers, then opens one technique with one pass. On Direct3D the
// pass holds the pixel program as an asm block and the vertex text is not used. On other targets
// both programs are added as comment lines only.
std::string fxText(const std::string& material, const Program& program, Target target,
                   const std::string& pixel, const std::string& vertex) {
    std::string text = "// Effect of material " + material + "\n";
    for (const ConstantEntry& entry : program.constants) {
        if (entry.literal)
            continue;
        // A scalar gets no register binding because it shares its register with other scalars. The
        // trailing comment records its register and component instead, as in "c1.y".
        if (entry.components == 1)
            text += "float " + entry.formalName + " = " + number(entry.values[0]) + ";  // c" +
                    std::to_string(entry.reg) + "." + kLetters[entry.component] + "\n";
        else
            text += "float4 " + entry.formalName + " : register(c" + std::to_string(entry.reg) +
                    ") = {" + fourValues(entry.values) + "};\n";
    }
    for (size_t unit = 0; unit < program.samplers.size(); ++unit) {
        const SamplerEntry& sampler = program.samplers[unit];
        // Each sampler gets a texture object named formalName_texture, which carries the file name
        // as an annotation; the sampler_state that follows points to it.
        text += "texture " + sampler.formalName + "_texture < string name = \"" + sampler.file +
                "\"; >;\n";
        text += std::string(sampler.cube     ? "samplerCUBE "
                            : sampler.volume ? "sampler3D "
                                             : "sampler2D ") +
                sampler.formalName + " : register(s" + std::to_string(unit) +
                ") = sampler_state { Texture = <" + sampler.formalName + "_texture>; };\n";
    }
    text += "\ntechnique " + material + "\n{\n    pass P0\n    {\n";
    // Puts the prefix before every line of body. A final newline adds no empty line, so "a\nb\n"
    // with prefix "P" gives "Pa\nPb\n". An empty body gives an empty result.
    auto indented = [](const std::string& body, const char* prefix) {
        std::string out;
        size_t start = 0;
        while (start < body.size()) {
            size_t end = body.find('\n', start);
            if (end == std::string::npos)
                end = body.size();
            out += prefix + body.substr(start, end - start) + "\n";
            // Moving past the newline skips it. When there is no newline, end equals size, start
            // becomes size + 1, and the loop stops.
            start = end + 1;
        }
        return out;
    };
    if (target == Target::Direct3D) {
        text += "        PixelShader = asm\n        {\n";
        text += indented(pixel, "            ");
        text += "        };\n";
    } else {
        text += "        // ARB vertex program\n" + indented(vertex, "        // ");
        text += "        // ARB fragment program\n" + indented(pixel, "        // ");
    }
    return text + "    }\n}\n";
}

}  // namespace melund
