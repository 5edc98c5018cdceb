// A whole program compile with the real shading-language library: a list file, a scene and its
// RenderMan shaders written into a fresh folder, compiled for both targets, then the files the
// runner reads and the text of the messages box checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/melund/melund_cases.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlCompile.h"
#include "viewer/mlMatrix.h"
#include "viewer/mlSceneWriters.h"

namespace {

const char kLight[] = R"(
light pointlight(float intensity = 1; point from = point(0, 0, 0))
{
}
)";

const char kBroken[] = "surface broken(float Kd = 1) { Ci = nosuchthing(Kd); }\n";

const char* const kSceneWide[] = {
    "MaxBuffers.vnti",    "Lights.vnti",        "MultiPass.vnti", "Sliders.vnti",
    "SetupTextures.vnti", "Object.vnti",        "Materials.vnti", "Scene.vnti",
    "State.vnti",         "OutputImage.vnti",   "Time.vnti",      "Imager.vnti",
    "Display.vnti",       "TrackMatrices.vnti",
};

class CompileSceneTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.write("plastic.sl", validShaderSource("RenderManPlastic"));
        folder_.write("pointlight.sl", kLight);
        folder_.write("broken.sl", kBroken);
        folder_.write("shiny.scn",
                      "object teapot\nlight pointlight.sl\nfloat intensity 2\nmaterial shiny\n"
                      "shader plastic.sl\nfloat Kd 0.5\nrange 0 1\n");
        folder_.write("broken.scn", "material bad\nshader broken.sl\n");
        folder_.write("lights.scn", "object teapot\nlight pointlight.sl\n");
        list_.shaderPath = folder_.path() + "/";
        list_.vntPath = folder_.path() + "/";
        list_.entries = {{ENTRY_PROGRAM, "Shiny"},    {ENTRY_SHADER, "plastic.sl"},
                         {ENTRY_SCENE, "shiny.scn"},  {ENTRY_PROGRAM, "Broken"},
                         {ENTRY_SCENE, "broken.scn"}, {ENTRY_PROGRAM, "Lights"},
                         {ENTRY_SCENE, "lights.scn"}, {ENTRY_PROGRAM, "NoScene"},
                         {ENTRY_PROGRAM, "Missing"},  {ENTRY_SCENE, "missing.scn"}};
        ASSERT_TRUE(CreateCompiler());
    }
    void TearDown() override { DeleteCompiler(); }

    bool compile(const std::string& program, int target, bool dumpFx = false) {
        CompileChoices choices;
        choices.targetIndex = target;
        choices.dumpFx = dumpFx;
        log_.clear();
        messages_.str("");
        errors_.str("");
        return CompileProgram(list_, scene_, choices, program, log_, messages_, errors_);
    }

    TempFolder folder_;
    ProgramList list_;
    Scene scene_;
    std::string log_;
    std::ostringstream messages_;  // the standard output
    std::ostringstream errors_;    // the standard error
};

TEST_F(CompileSceneTest, OpenGLWritesBothProgramsTheFormalsAndEveryScript) {
    ASSERT_TRUE(compile("shiny", 0)) << log_ << messages_.str();
    const std::string stats = std::to_string(scene_.m_shaders[1].pixelInstructions) +
                              ", Vertex: " + std::to_string(scene_.m_shaders[1].vertexInstructions);
    EXPECT_EQ(log_,
              "Material shiny compiled:  1  Pass (Instructions Pixel: " + stats + ")\r\n\r\n");
    EXPECT_GT(scene_.m_shaders[1].pixelInstructions, 0);
    EXPECT_EQ(NumPasses(scene_, "shiny"), 1);
    EXPECT_EQ(NumPasses(scene_, "nothing"), 0);
    EXPECT_EQ(folder_.read("shiny_program_0.fp").rfind("!!ARBfp1.0", 0), 0u);
    EXPECT_EQ(folder_.read("shiny_program_0.vp").rfind("!!ARBvp1.0", 0), 0u);
    EXPECT_NE(folder_.read("formals_0.txt").find("fragment"), std::string::npos);
    EXPECT_FALSE(folder_.exists("shiny_program_0.psh"));
    for (const char* name : {"shiny_MultiPass.vnti", "shiny_Material.vnti", "shiny_Sliders.vnti",
                             "shiny_SetupTextures.vnti"})
        EXPECT_TRUE(folder_.exists(name)) << name;
    for (const char* name : kSceneWide) EXPECT_TRUE(folder_.exists(name)) << name;
    // The ranged formal gets its slider row with the range from the scene.
    EXPECT_NE(folder_.read("shiny_Sliders.vnti").find("Kd"), std::string::npos);
    EXPECT_EQ(messages_.str(), "");
}

// The runner writes the row of each VertexTrackMatrix(register, matrix, modifier, row) into the
// ARB vertex program's local parameter of that register: the program reads its matrices from
// exactly the registers the material's track function fills, and from nowhere else.
TEST_F(CompileSceneTest, OpenGLVertexProgramsReadTheLocalsTheTrackFunctionFills) {
    ASSERT_TRUE(compile("shiny", 0)) << log_ << messages_.str();
    std::set<int> tracked;
    std::istringstream sliders(folder_.read("shiny_Sliders.vnti"));
    for (std::string line; std::getline(sliders, line);) {
        int reg = -1, row = -1;
        char matrix[64] = {}, modifier[64] = {};
        if (sscanf(line.c_str(), " VertexTrackMatrix(%d, %63[^,], %63[^,], %d);", &reg, matrix,
                   modifier, &row) == 4)
            tracked.insert(reg);
    }
    std::set<int> read;
    const std::string program = folder_.read("shiny_program_0.vp");
    for (size_t at = program.find("program.local["); at != std::string::npos;
         at = program.find("program.local[", at + 1))
        read.insert(atoi(program.c_str() + at + 14));
    EXPECT_FALSE(read.empty()) << program;
    EXPECT_EQ(read, tracked) << program;
    EXPECT_EQ(program.find("program.env["), std::string::npos);
}

// The matrix and modifier words and the row of a tracked register.
struct TrackedRow {
    std::string matrix, modifier;
    int row;
};

// On a Direct3D target the vertex programs read their matrices from the fixed registers that the
// scene-wide track function fills, four rows per VertexTrackMatrix(register, matrix, modifier),
// and define the rest themselves. Every register the program reads is one or the other, no
// register is filled twice, and the rows a normal goes through are those of the matrix that the
// OpenGL programs read for it (the scene's "Normal": the inverse transpose of the modelview), so
// a scene scaled unevenly is lit alike on both targets.
TEST_F(CompileSceneTest, Direct3DVertexProgramsReadTrackedOrDefinedRegistersAndTheNormalMatrix) {
    ASSERT_TRUE(compile("shiny", 1)) << log_ << messages_.str();
    // The Windows build writes its text files with CR LF line ends.
    auto lf = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    };
    std::map<int, TrackedRow> tracked;
    std::istringstream track(lf(folder_.read("TrackMatrices.vnti")));
    for (std::string line; std::getline(track, line);) {
        int reg = -1;
        char matrix[64] = {}, modifier[64] = {};
        if (sscanf(line.c_str(), " VertexTrackMatrix(%d, %63[^,], %63[^)]);", &reg, matrix,
                   modifier) != 3)
            continue;
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(tracked.count(reg + row), 0u) << "c" << reg + row << " filled twice";
            tracked[reg + row] = {matrix, modifier, row};
        }
    }
    const std::string program = lf(folder_.read("shiny_program_0.vsh"));
    ASSERT_NE(program.find("// N\n"), std::string::npos) << program;
    std::set<int> defined;
    std::vector<int> normalRows;
    bool inNormal = false;
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("//", 0) == 0 || line.empty()) {
            inNormal = line == "// N";
            continue;
        }
        const std::string code = line.substr(0, line.find("//"));
        if (code.rfind("def c", 0) == 0) {
            defined.insert(atoi(code.c_str() + 5));
            continue;
        }
        for (size_t at = code.find(", c"); at != std::string::npos; at = code.find(", c", at + 1)) {
            const int reg = atoi(code.c_str() + at + 3);
            EXPECT_TRUE(defined.count(reg) || tracked.count(reg)) << line;
            if (inNormal && code.rfind("dp3 ", 0) == 0)
                normalRows.push_back(reg);
        }
    }
    MatrixTrackTable builtIn;
    int matrix = -1, modifier = -1;
    builtIn.LookupTrackMatrix("Normal", matrix, modifier);
    ASSERT_EQ(normalRows.size(), 3u) << program;
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(tracked.count(normalRows[row])) << program;
        const TrackedRow& filled = tracked[normalRows[row]];
        EXPECT_EQ(filled.matrix, MatrixWord(matrix)) << "c" << normalRows[row];
        EXPECT_EQ(filled.modifier, ModifierWord(modifier)) << "c" << normalRows[row];
        EXPECT_EQ(filled.row, row) << "c" << normalRows[row];
    }
}

// A GLSL vec4 whose default alpha is 0.5, once with its default and once given three components
// by the scene (the fourth stays the default's): the script that loads the register on either
// target sets its fourth component to 0.5, not 1.
TEST_F(CompileSceneTest, AVec4sAlphaReachesTheScriptThatLoadsIt) {
    folder_.write("tone.glsl",
                  "uniform vec4 tone = vec4(1.0, 0.5, 0.25, 0.5);\n"
                  "void main() { gl_FragColor = tone * gl_Color; }\n");
    list_.language = 1;
    list_.entries = {{ENTRY_PROGRAM, "Tone"}, {ENTRY_SCENE, "tone.scn"}};
    for (const char* scene : {"material tone\nshader tone.glsl\n",
                              "material tone\nshader tone.glsl\ncolor tone 0 1 0\n"}) {
        folder_.write("tone.scn", scene);
        for (int target : {0, 1}) {
            ASSERT_TRUE(compile("Tone", target)) << log_ << messages_.str();
            const std::string sliders = folder_.read("tone_Sliders.vnti");
            EXPECT_NE(sliders.find("PixelConstant(0, s_tone_tone_X, s_tone_tone_Y, s_tone_tone_Z, "
                                   "0.500000);"),
                      std::string::npos)
                << scene << target << "\n"
                << sliders;
        }
    }
}

TEST_F(CompileSceneTest, Direct3DWritesPixelShadersWithoutVertexStatistics) {
    ASSERT_TRUE(compile("SHINY", 1)) << log_ << messages_.str();
    EXPECT_EQ(log_, "Material shiny compiled:  1  Pass (Instructions Pixel: " +
                        std::to_string(scene_.m_shaders[1].pixelInstructions) + ")\r\n\r\n");
    EXPECT_EQ(folder_.read("shiny_program_0.psh").find("ps_2_0"), 0u);
    EXPECT_FALSE(folder_.exists("shiny_program_0.fp"));
    EXPECT_FALSE(folder_.exists("shiny_program_0.vp"));
    EXPECT_NE(folder_.read("TrackMatrices.vnti"), "");
}

TEST_F(CompileSceneTest, ACompileErrorGoesToTheLogWithWindowsLineEnds) {
    EXPECT_FALSE(compile("broken", 0));
    ASSERT_NE(log_, "\r\n");
    for (size_t at = log_.find('\n'); at != std::string::npos; at = log_.find('\n', at + 1))
        EXPECT_EQ(log_[at - 1], '\r') << log_;
    EXPECT_FALSE(folder_.exists("bad_program_0.fp"));
    EXPECT_FALSE(folder_.exists("MaxBuffers.vnti"));
}

TEST_F(CompileSceneTest, ASceneOfLightsOnlyWritesOnlyTheSceneWideScripts) {
    ASSERT_TRUE(compile("lights", 0)) << log_;
    EXPECT_EQ(log_, "\r\n");
    for (const char* name : kSceneWide) EXPECT_TRUE(folder_.exists(name)) << name;
    EXPECT_FALSE(folder_.exists("formals_0.txt"));
}

TEST_F(CompileSceneTest, UnknownProgramsMissingScenesAndReadErrors) {
    EXPECT_FALSE(compile("nobody", 0));
    EXPECT_EQ(log_, "");
    EXPECT_FALSE(compile("noscene", 0));
    EXPECT_EQ(log_, "");
    EXPECT_FALSE(compile("missing", 0));
    EXPECT_EQ(log_, "");
    EXPECT_EQ(messages_.str(), "Could not open scene file " + folder_.path() + "/missing.scn\n");
    folder_.write("shiny.scn", "material shiny\nshader plastic.sl\nbogus\n");
    EXPECT_FALSE(compile("shiny", 0));
    EXPECT_EQ(log_, "Error in reading scene file: " + folder_.path() + "/shiny.scn\r\n");
}

// A material name that is a path (or that no script variable can carry) is refused before the
// first file is written: neither its programs outside the folder nor those of the materials
// before it, nor any scene-wide script, and the reason is in the log for the messages box.
TEST_F(CompileSceneTest, AMaterialNameIsCheckedBeforeAnyFileIsWritten) {
    const struct {
        const char* name;
        char character;
    } cases[] = {
        {"..\\escaped", '.'}, {"../escaped", '.'}, {"C:escaped", ':'}, {"two\"quotes", '"'}};
    for (const auto& c : cases) {
        const char* name = c.name;
        folder_.write("shiny.scn", std::string("material shiny\nshader plastic.sl\nmaterial ") +
                                       name + "\nshader plastic.sl\n");
        EXPECT_FALSE(compile("shiny", 0)) << name;
        EXPECT_EQ(log_, std::string("Material name ") + name +
                            " cannot be used in a script: it holds the character '" + c.character +
                            "'\r\n\r\n")
            << name;
        for (const char* file : {"shiny_program_0.fp", "shiny_program_0.vp", "formals_0.txt",
                                 "shiny_MultiPass.vnti", "MaxBuffers.vnti"})
            EXPECT_FALSE(folder_.exists(file)) << name << " " << file;
    }
    const std::string parent = folder_.path() + "/../escaped_program_0.fp";
    std::FILE* escaped = std::fopen(parent.c_str(), "r");
    EXPECT_EQ(escaped, nullptr);
    if (escaped)
        std::fclose(escaped);
}

// Windows file names ignore case: a second material whose name differs from an earlier one's
// only in case would write its programs and scripts over the earlier one's, so it is refused
// before any file is written, as a name that cannot be a file name is.
TEST_F(CompileSceneTest, AMaterialNameThatDiffersOnlyInCaseIsRefused) {
    for (const char* second : {"TONE", "Tone", "tone"}) {
        folder_.write("shiny.scn", std::string("material tone\nshader plastic.sl\nmaterial x\n"
                                               "shader plastic.sl\nmaterial ") +
                                       second + "\nshader plastic.sl\n");
        EXPECT_FALSE(compile("shiny", 0)) << second;
        EXPECT_EQ(log_, std::string("Material name ") + second +
                            " names the files of material tone again (file names ignore "
                            "case)\r\n\r\n")
            << second;
        for (const char* file : {"tone_program_0.fp", "x_program_0.fp", "formals_0.txt",
                                 "tone_MultiPass.vnti", "MaxBuffers.vnti"})
            EXPECT_FALSE(folder_.exists(file)) << second << " " << file;
    }
}

// The scripts name a material's pass blocks, functions and variables by its name followed by
// "_" and more, and the common sliders as a material "common" would: a name that makes another
// material's (or the common sliders') script names is refused before any file is written, in
// whichever order the two come.
TEST_F(CompileSceneTest, AMaterialNameThatMakesAnothersScriptNamesIsRefused) {
    const struct {
        const char* first;
        const char* second;
        const char* refusal;
    } cases[] = {
        {"m", "m_0",
         "Material name m_0 begins with the name of material m and an underscore: their script "
         "names would clash"},
        {"m_0", "m",
         "Material name m_0 begins with the name of material m and an underscore: their script "
         "names would clash"},
        {"tone", "TONE_Kd",
         "Material name TONE_Kd begins with the name of material tone and an underscore: their "
         "script names would clash"},
        {"x", "common",
         "Material name common names the scripts of the common sliders (common and common_...)"},
        {"common_x", "y",
         "Material name common_x names the scripts of the common sliders (common and "
         "common_...)"},
    };
    for (const auto& c : cases) {
        folder_.write("shiny.scn", std::string("material ") + c.first +
                                       "\nshader plastic.sl\nmaterial " + c.second +
                                       "\nshader plastic.sl\n");
        EXPECT_FALSE(compile("shiny", 0)) << c.first << " " << c.second;
        EXPECT_EQ(log_, std::string(c.refusal) + "\r\n\r\n") << c.first << " " << c.second;
        for (const char* file : {"m_program_0.fp", "x_program_0.fp", "formals_0.txt",
                                 "MaxBuffers.vnti", "Materials.vnti"})
            EXPECT_FALSE(folder_.exists(file)) << c.first << " " << c.second << " " << file;
    }
    // Names that only share a beginning without the underscore are their own.
    folder_.write("shiny.scn",
                  "material m\nshader plastic.sl\nmaterial m0\nshader plastic.sl\nmaterial "
                  "commons\nshader plastic.sl\n");
    EXPECT_TRUE(compile("shiny", 0)) << log_ << messages_.str();
}

// Only the scene's imager lines make imagers: a material whose name merely begins with "imager"
// is drawn on the object like any other, and a material line cannot take an imager's name.
TEST_F(CompileSceneTest, OnlyImagerLinesMakeImagers) {
    folder_.write("shiny.scn",
                  "object quad\nmaterial imagery\nshader plastic.sl\nmaterial plain\n"
                  "shader plastic.sl\n");
    ASSERT_TRUE(compile("shiny", 0)) << log_ << messages_.str();
    EXPECT_NE(folder_.read("Scene.vnti").find("ml_nMaxMatCount = 2;"), std::string::npos)
        << folder_.read("Scene.vnti");
    EXPECT_NE(folder_.read("Imager.vnti").find("ml_nMaxImager = 0;"), std::string::npos)
        << folder_.read("Imager.vnti");
    for (const char* name : {"imager0", "imager12"}) {
        folder_.write("shiny.scn", std::string("material ") + name + "\nshader plastic.sl\n");
        EXPECT_FALSE(compile("shiny", 0)) << name;
        EXPECT_EQ(messages_.str(),
                  std::string("Material name ") + name + " is kept for the imager lines\n")
            << name;
    }
}

// Files an editor saved as UTF-8 with a byte-order mark read as without it: the scene, a file it
// includes, and the shader the library reads.
TEST_F(CompileSceneTest, ByteOrderMarksOfSceneIncludeAndShaderAreSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    folder_.write("marked.sl", mark + validShaderSource("RenderManPlastic"));
    folder_.write("more.scn", mark + "object quad\n");
    folder_.write("shiny.scn", mark + "material shiny\nshader marked.sl\ninclude more.scn\n");
    ASSERT_TRUE(compile("shiny", 0)) << log_ << messages_.str();
    EXPECT_EQ(scene_.m_object, "quad");
    EXPECT_NE(log_.find("Material shiny compiled"), std::string::npos) << log_;
}

// The program's scene is on the chain of files being read: one that includes itself is read
// once, and its material keeps its one surface shader.
TEST_F(CompileSceneTest, ASceneThatIncludesItselfCompilesAsReadOnce) {
    folder_.write("shiny.scn",
                  "object teapot\nmaterial shiny\nshader plastic.sl\ninclude shiny.scn\n");
    ASSERT_TRUE(compile("shiny", 0)) << log_ << messages_.str();
    EXPECT_EQ(log_.rfind("Material shiny compiled:  1  Pass", 0), 0u) << log_;
    EXPECT_EQ(messages_.str(), "Include of a file that is already being read skipped: " +
                                   list_.shaderPath + "shiny.scn\n");
}

// A picture that is the background and a material's texture is one texture of the run: it is
// defined once, with the filters of the scene's texture line, so the material samples it as
// the scene says. So is one that two materials read, and one named with an upper-case
// extension, which is a TGA file as Windows takes it.
TEST_F(CompileSceneTest, EachPictureIsDefinedOnceWithTheScenesFilters) {
    folder_.write("brick.sl",
                  "surface brick(string texname = \"\"; color tint = color(1, 1, 1)) {\n"
                  "    Ci = texture(texname, s, t) * tint;\n    Oi = 1;\n}\n");
    const struct {
        const char* scene;
        const char* picture;
    } cases[] = {
        {"background brick.tga\ntexture brick.tga nearest nearest nearest\nmaterial a\n"
         "shader brick.sl\nstring texname brick.tga\nmaterial b\nshader brick.sl\n"
         "string texname brick.tga\n",
         "brick.tga"},
        {"texture Brick.TGA nearest nearest nearest\nmaterial a\nshader brick.sl\n"
         "string texname Brick.TGA\n",
         "Brick.TGA"},
    };
    for (const auto& c : cases) {
        folder_.write("shiny.scn", std::string("object teapot\n") + c.scene);
        for (const char* stale : {"a_SetupTextures.vnti", "b_SetupTextures.vnti"})
            std::remove(folder_.file(stale).c_str());
        for (int target : {0, 1}) {
            ASSERT_TRUE(compile("shiny", target)) << log_ << messages_.str() << errors_.str();
            std::string blocks;
            for (const char* script :
                 {"Object.vnti", "a_SetupTextures.vnti", "b_SetupTextures.vnti"})
                if (folder_.exists(script))
                    blocks += folder_.read(script);
            // The scripts are text files: a Windows build writes CR LF line ends.
            blocks.erase(std::remove(blocks.begin(), blocks.end(), '\r'), blocks.end());
            const std::string name = std::string("(\"") + c.picture + "\")\n{";
            const size_t first = blocks.find(name);
            ASSERT_NE(first, std::string::npos) << c.picture << "\n" << blocks;
            EXPECT_EQ(blocks.find(name, first + 1), std::string::npos) << "defined twice\n"
                                                                       << blocks;
            EXPECT_EQ(blocks.compare(blocks.find("minfilter", first), 37,
                                     "minfilter(nearest, nearest);\n\tmagfilt"),
                      0)
                << blocks;
        }
    }
}

// The Direct3D target draws with the built-in matrices: a matrix line that binds a name to
// another matrix would change the OpenGL picture alone, so the Direct3D compile refuses it and
// says why. A line that binds a built-in name as it is built in changes nothing and is taken.
TEST_F(CompileSceneTest, MatrixLinesTheDirect3DTargetDoesNotTakeAreRefusedThere) {
    const struct {
        const char* line;
        bool takenByDirect3D;
    } cases[] = {
        {"matrix WorldView PROJECTION NONE", false},
        {"matrix mvpIT MODEL_VIEW_PROJECTION INVERSE_TRANSPOSE", false},
        {"matrix Normal MODEL_VIEW INVERSE_TRANSPOSE", true},
    };
    for (const auto& c : cases) {
        folder_.write("shiny.scn", std::string("object teapot\n") + c.line +
                                       "\nmaterial shiny\nshader plastic.sl\n");
        EXPECT_TRUE(compile("shiny", 0)) << c.line << log_;
        EXPECT_EQ(compile("shiny", 1), c.takenByDirect3D) << c.line << log_;
        if (c.takenByDirect3D)
            continue;
        const std::string name =
            std::string(c.line).substr(7, std::string(c.line).find(' ', 7) - 7);
        EXPECT_EQ(log_, "Matrix line " + name +
                            " is not taken by the Direct3D target: its vertex programs read the "
                            "built-in matrices only\r\n\r\n");
        for (const char* file : {"shiny_program_0.psh", "MaxBuffers.vnti"})
            EXPECT_FALSE(folder_.exists(file)) << c.line << " " << file;
    }
}

// A slider's range holds the value the formal starts with, the shader's default as much as the
// scene's value: the first GETCONTROLS writes the slider's value back into the formal.
TEST_F(CompileSceneTest, SliderRangesHoldTheShadersDefaultsAndTheScenesValues) {
    folder_.write("gain.sl",
                  "surface gain(float gain = 4; float level = 0.5; color tint = color(1, 1, 1)) {\n"
                  "    Ci = Cs * tint * gain * level;\n    Oi = 1;\n}\n");
    folder_.write("shiny.scn",
                  "object teapot\nmaterial m\nshader gain.sl\nfloat level -3\nrange 0 1\n");
    ASSERT_TRUE(compile("shiny", 0)) << log_ << messages_.str() << errors_.str();
    const std::string sliders = folder_.read("m_Sliders.vnti");
    for (const char* row : {"ControlSlider(\"gain\", ml_row_s_m_gain_0_0, 0.000000, 4.000000);",
                            "ControlSlider(\"level\", ml_row_s_m_level_0_0, -3.000000, 1.000000);"})
        EXPECT_NE(sliders.find(row), std::string::npos) << row << "\n" << sliders;
}

// A compile that fails leaves no scripts behind that a run would take: the previous compile's
// would draw its materials as though the failed compile had not happened.
TEST_F(CompileSceneTest, AFailedCompileLeavesNoneOfThePreviousCompilesSceneScripts) {
    std::vector<std::string> scripts(std::begin(kSceneWide), std::end(kSceneWide));
    scripts.push_back("Shadows.vnti");
    for (const char* failing : {"broken", "nobody", "missing"}) {
        ASSERT_TRUE(compile("shiny", 0)) << log_ << messages_.str();
        for (const std::string& name : scripts) ASSERT_TRUE(folder_.exists(name)) << name;
        EXPECT_FALSE(compile(failing, 0));
        for (const std::string& name : scripts)
            EXPECT_FALSE(folder_.exists(name)) << failing << " " << name;
    }
    EXPECT_EQ(CompiledSceneScripts(), scripts);
}

// A material name that starts with a digit is a name like any other: it follows a prefix in
// every variable and begins only file names.
TEST_F(CompileSceneTest, AMaterialNameStartingWithADigitCompilesOnBothTargets) {
    folder_.write("shiny.scn",
                  "object teapot\nlight pointlight.sl\nmaterial 2tone\n"
                  "shader plastic.sl\nfloat Kd 0.5\nrange 0 1\n");
    const struct {
        int target;
        const char* program;
    } targets[] = {{0, "2tone_program_0.fp"}, {1, "2tone_program_0.psh"}};
    for (const auto& target : targets) {
        ASSERT_TRUE(compile("shiny", target.target)) << log_ << messages_.str();
        EXPECT_EQ(log_.rfind("Material 2tone compiled:  1  Pass", 0), 0u) << log_;
        EXPECT_EQ(messages_.str(), "");
        for (const char* name : {target.program, "2tone_MultiPass.vnti", "2tone_Material.vnti",
                                 "2tone_Sliders.vnti", "2tone_SetupTextures.vnti"})
            EXPECT_TRUE(folder_.exists(name)) << target.target << " " << name;
        for (const char* name : kSceneWide) EXPECT_TRUE(folder_.exists(name)) << name;
        EXPECT_NE(folder_.read("2tone_Sliders.vnti").find("s_2tone_Kd"), std::string::npos);
        EXPECT_NE(folder_.read("Sliders.vnti").find("2tone_Sliders.vnti"), std::string::npos);
    }
}

// A material script that cannot be written stops the compile with the log's abort line; the
// reason goes to the standard error, as the material script writer says its reasons, and the
// files written before it stay.
TEST_F(CompileSceneTest, AMaterialScriptThatCannotBeWrittenAbortsWithItsReasonOnStandardError) {
    std::filesystem::create_directory(folder_.file("shiny_Sliders.vnti"));
    EXPECT_FALSE(compile("shiny", 0));
    EXPECT_NE(log_.find("Material shiny compiled:  1  Pass"), std::string::npos) << log_;
    EXPECT_EQ(log_.substr(log_.find("\r\n") + 2), "Unexpected Error (Abort). \r\n\r\n");
    EXPECT_EQ(errors_.str(),
              "Could not open output file " + folder_.path() + "/shiny_Sliders.vnti\n");
    EXPECT_EQ(messages_.str(), "");
    EXPECT_TRUE(folder_.exists("shiny_program_0.fp"));
}

// With Dump FX the log names each effect file after the materials' lines.
TEST_F(CompileSceneTest, DumpFxListsTheEffectFilesInTheLog) {
    // On Windows the effect file goes into the folder fx, which the compile does not make.
    std::filesystem::create_directories(folder_.file("fx"));
    ASSERT_TRUE(compile("shiny", 1, true)) << log_ << messages_.str() << errors_.str();
    const std::string effects = "Creating FX file:\r\n  " + list_.vntPath + "fx\\shiny.fx\r\n";
    ASSERT_GE(log_.size(), effects.size() + 2) << log_;
    EXPECT_EQ(log_.substr(log_.size() - effects.size() - 2), effects + "\r\n") << log_;
}

// An effect file that cannot be written is named in the log as failed, not as created.
TEST_F(CompileSceneTest, DumpFxSaysWhichEffectFileCouldNotBeWritten) {
    std::filesystem::create_directories(folder_.file("fx\\shiny.fx"));
    ASSERT_TRUE(compile("shiny", 1, true)) << log_ << messages_.str() << errors_.str();
    const std::string effects =
        "Creating FX file:\r\n  " + list_.vntPath + "fx\\shiny.fx: could not be written\r\n";
    ASSERT_GE(log_.size(), effects.size() + 2) << log_;
    EXPECT_EQ(log_.substr(log_.size() - effects.size() - 2), effects + "\r\n") << log_;
}

TEST_F(CompileSceneTest, AProgramWithoutASceneSaysSo) {
    EXPECT_FALSE(compile("noscene", 0));
    EXPECT_EQ(messages_.str(), "Program noscene has no scene file\n");
    EXPECT_FALSE(compile("nobody", 0));
    EXPECT_EQ(messages_.str(), "No program nobody in the list file\n");
}

TEST_F(CompileSceneTest, WithoutACompilerNothingIsCompiled) {
    DeleteCompiler();
    EXPECT_FALSE(compile("shiny", 0));
    EXPECT_FALSE(folder_.exists("shiny_program_0.fp"));
}

}  // namespace
