// Benchmark of the shading-language compiler's output (not a test): every material of the
// example's scenes and the tests' textbook shaders, compiled for both targets, with each one's
// pixel instructions (arithmetic and texture), vertex instructions and constant registers. The
// Direct3D vertex program is the one the viewer writes from the pass's formals. A refused shader
// prints its message instead. Figures only; nothing here passes or fails.
//
//   melund_bench   prints one line per shader, target and pass
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "melund/Melund.h"
#include "tests/melund/melund_cases.h"
#include "viewer/mlCompile.h"
#include "viewer/mlDxVertexProgram.h"
#include "viewer/mlParseFormals.h"
#include "viewer/mlScene.h"

namespace {

struct Target {
    const char* name;
    int viewerIndex;  // the dialog's target choice
    int code;         // init's code
};
const Target kTargets[] = {{"GL", 0, kMelundTargetOpenGL}, {"DX", 1, kMelundTargetDirect3D}};

// Instruction lines of a vs_2_0 text: not the version, declarations, definitions or comments.
int vertexInstructions(const std::string& program) {
    std::istringstream lines(program);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        const std::string word = line.substr(start, line.find_first_of(" \t", start) - start);
        if (word.empty() || word[0] == '/' || word[0] == ';' || word.rfind("vs_", 0) == 0 ||
            word.rfind("dcl", 0) == 0 || word == "def")
            continue;
        ++count;
    }
    return count;
}

// The vertex program the viewer writes for a Direct3D pass from its formals text.
int dxVertexInstructions(const std::string& material, const std::string& formals, int language) {
    std::istringstream text(formals);
    std::vector<FormalEntry> fragment, vertex;
    TextureNames textures;
    InterpolantMap map;
    std::ostringstream ignored;
    if (!ParseFormals(material, text, {}, fragment, vertex, textures, map, language, true, ignored))
        return -1;
    std::ostringstream program;
    WriteDxVertexProgram(program, material, map);
    return vertexInstructions(program.str());
}

std::string stat(IVMelund& compiler, const char* key) {
    const std::string value = compiler.getStats(key);
    return value.empty() ? "-" : value;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// One line per pass of the compile that just ran (the statistics are the material's, the vertex
// figure the pass's own on Direct3D).
void report(const std::string& label, const Target& target, IVMelund& compiler, bool ok,
            int language) {
    if (!ok) {
        printf("%-34s %s  refused: %s\n", label.c_str(), target.name,
               firstLine(compiler.getError()).c_str());
        return;
    }
    const int passes = compiler.getNumSegments();
    for (int pass = 0; pass < passes; ++pass) {
        std::string vertex = stat(compiler, "Total Vertex Instructions");
        if (target.code == kMelundTargetDirect3D)
            vertex = std::to_string(dxVertexInstructions("m", compiler.getFormals(pass), language));
        printf(
            "%-34s %s  pass %d/%d  pixel %3s arithmetic %3s texture  vertex %3s  constants %3s\n",
            label.c_str(), target.name, pass + 1, passes,
            stat(compiler, "Pixel Arithmetic Instructions").c_str(),
            stat(compiler, "Pixel Texture Instructions").c_str(), vertex.c_str(),
            stat(compiler, "Pixel Constant Registers").c_str());
    }
}

void exampleScenes() {
    struct Example {
        const char* scene;
        int language;
    };
    const Example examples[] = {{"scene_rman.scn", LANG_RMAN},
                                {"scene_effects.scn", LANG_RMAN},
                                {"scene_glsl.scn", 1},
                                {"scene_hlsl.scn", 2}};
    const std::string shaders = std::string(VIEWER_EXAMPLE_DIR) + "/shaders/";
    for (const Example& example : examples) {
        for (const Target& target : kTargets) {
            Scene scene;
            ResetScene(scene);
            scene.m_nLanguage = example.language;
            std::ifstream text(shaders + example.scene);
            std::ostringstream messages;
            if (!ReadScene(scene, text, shaders, messages)) {
                printf("%s: the scene does not read\n", example.scene);
                continue;
            }
            int index = scene.FirstNamedRecord() + (scene.AtmosphereFirst() ? 1 : 0);
            while (index < scene.m_nNumShaders) {
                const std::string material = scene.m_shaders[index].material;
                IVMelund compiler;
                std::vector<RangeEntry> ranges;
                const int end = SetUpMaterialCompile(scene, compiler, shaders, index,
                                                     target.viewerIndex, 63, 31, 4, false, ranges);
                const bool ok = compiler.invoke(material.c_str());
                report(std::string("example ") + example.scene + " " + material, target, compiler,
                       ok, example.language + 1);
                index = end;
            }
        }
    }
}

// Compiles the source with the lights after it, as the viewer does with the Direct3D limits of
// the dialog (63 arithmetic, 31 texture, 4 levels).
void lit(const std::string& label, const char* surface, const std::vector<const char*>& lights) {
    std::vector<std::string> files = {"surface.sl"};
    std::ofstream(files[0], std::ios::binary) << surface;
    for (size_t k = 0; k < lights.size(); ++k) {
        files.push_back("light" + std::to_string(k) + ".sl");
        std::ofstream(files.back(), std::ios::binary) << lights[k];
    }
    for (const Target& target : kTargets) {
        IVMelund compiler;
        compiler.init(1, target.code, 2);
        compiler.setNative(kMelundRenderMan);
        compiler.setResource(2, kMelundArithmeticLimit, 63);
        compiler.setResource(2, kMelundTextureLimit, 31);
        compiler.setResource(2, kMelundDependencyLimit, 4);
        for (const std::string& file : files) {
            compiler.addShaderItem(file.c_str());
            compiler.addShaderInstance(compiler.addShader(kMelundPixelShader, "main"));
        }
        const bool ok = compiler.invoke("m");
        report(label, target, compiler, ok, kMelundRenderMan);
    }
}

void textbookShaders() {
    for (const ShaderCase& shader : validShaderCases()) {
        for (const Target& target : kTargets) {
            std::ofstream("shader.src", std::ios::binary) << shader.source;
            IVMelund compiler;
            compiler.init(1, target.code, 2);
            compiler.setNative(shader.language);
            compiler.setResource(2, kMelundArithmeticLimit, 63);
            compiler.setResource(2, kMelundTextureLimit, 31);
            compiler.setResource(2, kMelundDependencyLimit, 4);
            compiler.addShaderItem("shader.src");
            const int id = compiler.addShader(kMelundPixelShader, "main");
            const int instance = compiler.addShaderInstance(id);
            for (const FormalSetting& formal : shader.formals) {
                if (formal.kind == 0)
                    compiler.setScalarFormalValue(id, instance, formal.name, formal.values[0]);
                else if (formal.kind == 1)
                    compiler.setVectorFormalValue(id, instance, formal.name, formal.values[0],
                                                  formal.values[1], formal.values[2],
                                                  formal.values[3]);
                else
                    compiler.setStringFormalValue(id, instance, formal.name, formal.text);
                compiler.setConstFormal(id, instance, formal.name, formal.isConst);
            }
            const bool ok = compiler.invoke("m");
            report(std::string("case ") + shader.name, target, compiler, ok, shader.language);
        }
    }
    const std::vector<const char*> threeLights = {kAmbientLight, kDistantLight, kPointLight};
    for (const StandardCase& standard : standardCases())
        lit(std::string("standard ") + standard.name + " +3 lights", standard.source, threeLights);
    lit("matte + ambient + spotlight", kMatte, {kAmbientLight, kSpotLight});
    lit("plastic + ambient + spotlight", kPlastic, {kAmbientLight, kSpotLight});
    lit("tutorial plastic + tutorial spot", kTutorialPlastic, {kTutorialSpotLight});
    lit("tutorial plastic + ambient + spot", kTutorialPlastic, {kAmbientLight, kTutorialSpotLight});
}

}  // namespace

int main() {
    // The shaders are written into a folder of the benchmark's own.
    char folder[] = "/tmp/melund-bench.XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
        printf("melund_bench: no working folder\n");
        return 1;
    }
    exampleScenes();
    textbookShaders();
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
