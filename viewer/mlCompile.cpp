/*
 * Compiles a scene's materials one at a time with the single IVMelund compiler kept in a
 * process-wide slot, and writes each pass's programs, the formals and the run scripts into the
 * output folder. CreateCompiler must run before CompileProgram, or nothing compiles.
 * CompileProgram finds the program's scene line in the list, reads that scene and hands it to
 * CompileScene. CompileScene checks every material name and matrix line before writing anything.
 * Then, for each material, SetUpMaterialCompile adds that material's shader records to the
 * compiler and invoke compiles them. Each material's pass count goes onto its first record, where
 * NumPasses reads it.
 */
#include "viewer/mlCompile.h"

#include <fstream>
#include <memory>
#include <set>

#include "foundation/file_helpers.h"
#include "viewer/mlMaterialWriter.h"
#include "viewer/mlSceneWriters.h"

namespace {

// Holds the process's one compiler. GlobalCompiler hands out its raw pointer, and CreateCompiler
// and DeleteCompiler both invalidate that pointer.
std::unique_ptr<IVMelund>& compilerSlot() {
    static std::unique_ptr<IVMelund> compiler;
    return compiler;
}

// Target indices 0 and 6 both initialise the library for OpenGL; every other index goes to init
// unchanged.
int initCode(int targetIndex) {
    if (targetIndex == 0 || targetIndex == 6)
        return kMelundTargetOpenGL;
    return targetIndex;
}

// Keeps formals that have a real range (high above low) and animated ones; a formal with low 0 and
// high 0 that is not animated gives no entry. For RenderMan each name gets the record's shader and
// instance ids, so Kd in shader 3, instance 0 becomes Kd_3_0, and two instances of one shader stay
// apart. Those ids are whatever AddShaderToCompiler last wrote into the record.
void addRanges(const Scene& scene, const ShaderRecord& record, std::vector<RangeEntry>& ranges) {
    for (int index = 0; index < record.nNumFormals; ++index) {
        const FormalRecord& formal = record.formals[index];
        if (!(formal.rangeHigh > formal.rangeLow) && !formal.animated)
            continue;
        RangeEntry range;
        range.name = formal.name;
        if (scene.m_nLanguage == LANG_RMAN)
            range.name +=
                "_" + std::to_string(record.shaderId) + "_" + std::to_string(record.instanceId);
        range.rangeLow = formal.rangeLow;
        range.rangeHigh = formal.rangeHigh;
        range.animated = formal.animated;
        range.animation = formal.animation;
        ranges.push_back(range);
    }
}

// The record's ranges followed by those of every light record, as the sliders look them up.
void addRangesWithLights(const Scene& scene, const ShaderRecord& record, int lightRecords,
                         std::vector<RangeEntry>& ranges) {
    addRanges(scene, record, ranges);
    // The light records are the first lightRecords entries of m_shaders.
    for (int light = 0; light < lightRecords; ++light)
        addRanges(scene, scene.m_shaders[light], ranges);
}

// Returns 0 for null or empty text and for anything std::stoi refuses: no leading digits, or a
// value out of int range. "42 instructions" gives 42.
int decimalOrZero(const char* text) {
    try {
        return text && *text ? std::stoi(text) : 0;
    } catch (...) {
        return 0;
    }
}

std::string fxPath(const std::string& vntPath, const std::string& material) {
    return vntPath + "fx\\" + material + ".fx";
}

}  // namespace

// Each '\n' becomes CR LF, the line break the Windows edit boxes showing the log need.
std::string windowsLineEnds(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

IVMelund* GlobalCompiler() {
    return compilerSlot().get();
}

// Replaces any earlier compiler, together with every shader added to it.
bool CreateCompiler() {
    compilerSlot().reset(new IVMelund);
    return compilerSlot() != nullptr;
}

void DeleteCompiler() {
    compilerSlot().reset();
}

// The shader file is added before addShader, and the instance is made after it. The ids the
// compiler returns are stored in the record for addRanges. Each formal is set by its type (float,
// four-component vector, otherwise string) and marked const or not. allConst then marks the whole
// instance const.
void AddShaderToCompiler(IVMelund& compiler, const std::string& folder, ShaderRecord& record) {
    compiler.addShaderItem((folder + record.file).c_str());
    record.shaderId =
        compiler.addShader(record.vertex ? kMelundVertexShader : kMelundPixelShader, "main");
    record.instanceId = compiler.addShaderInstance(record.shaderId);
    const int shader = record.shaderId, instance = record.instanceId;
    for (int index = 0; index < record.nNumFormals; ++index) {
        const FormalRecord& formal = record.formals[index];
        const char* name = formal.name.c_str();
        if (formal.type == FORMAL_FLOAT)
            compiler.setScalarFormalValue(shader, instance, name, formal.floatValue);
        else if (formal.type == FORMAL_VECTOR)
            compiler.setVectorFormalValue(shader, instance, name, formal.vectorValue[0],
                                          formal.vectorValue[1], formal.vectorValue[2],
                                          formal.vectorValue[3]);
        else
            compiler.setStringFormalValue(shader, instance, name, formal.stringValue.c_str());
        compiler.setConstFormal(shader, instance, name, formal.isConst);
    }
    if (record.allConst)
        compiler.setConstFormals(shader, instance, true);
}

// A material's records lie next to each other starting at index. The return value is the first
// index after them: with records light, light, Wood, Wood, Stone and index 2, it returns 4. The
// library is initialised and its limits set before any shader is added. Imager materials get no
// light or atmosphere records. Other materials also get the lights and, when the scene has one,
// the atmosphere record at index lightRecords. Ranges follow the order in which shaders are added.
int SetUpMaterialCompile(Scene& scene, IVMelund& compiler, const std::string& shaderPath, int index,
                         int targetIndex, int arithmeticLimit, int textureLimit,
                         int dependencyLimit, bool dumpFx, std::vector<RangeEntry>& ranges) {
    const int lightRecords = scene.FirstNamedRecord();
    const std::string material = scene.m_shaders[index].material;
    int end = index;
    while (end < scene.m_nNumShaders && scene.m_shaders[end].material == material) ++end;

    compiler.init(1, initCode(targetIndex), 2);
    compiler.setNative(scene.m_nLanguage + 1);
    compiler.setResource(2, kMelundArithmeticLimit, arithmeticLimit);
    compiler.setResource(2, kMelundTextureLimit, textureLimit);
    compiler.setResource(2, kMelundDependencyLimit, dependencyLimit);
    if (targetIndex == 6)
        compiler.setResource(2, 4, 9);
    compiler.setFlag(kMelundFlagOptimise, true);
    compiler.setFlag(kMelundFlagDumpFx, dumpFx);

    for (int record = index; record < end; ++record) {
        AddShaderToCompiler(compiler, shaderPath, scene.m_shaders[record]);
        addRangesWithLights(scene, scene.m_shaders[record], lightRecords, ranges);
    }
    if (!IsImagerMaterial(material)) {
        for (int light = 0; light < lightRecords; ++light) {
            AddShaderToCompiler(compiler, shaderPath, scene.m_shaders[light]);
            addRangesWithLights(scene, scene.m_shaders[light], lightRecords, ranges);
        }
        if (scene.AtmosphereFirst()) {
            AddShaderToCompiler(compiler, shaderPath, scene.m_shaders[lightRecords]);
            addRangesWithLights(scene, scene.m_shaders[lightRecords], lightRecords, ranges);
        }
    }
    return end;
}

// Skips the light and atmosphere records and returns the pass count CompileScene stored on the
// material's first record. A name with no record, such as the empty name, gives 0.
int NumPasses(const Scene& scene, const std::string& material) {
    int first = scene.FirstNamedRecord() + (scene.AtmosphereFirst() ? 1 : 0);
    for (int index = first; index < scene.m_nNumShaders; ++index)
        if (scene.m_shaders[index].material == material)
            return scene.m_shaders[index].passCount;
    return 0;
}

// Returns false at the first failure, with the reason in log. Only the name and matrix checks run
// before anything is written. A later failure (invoke, the pass count or the material scripts)
// leaves the earlier materials' files in place. The scene-wide scripts are written only once every
// material has compiled, with the largest buffer count any material needed.
bool CompileScene(Scene& scene, IVMelund& compiler, const std::string& shaderPath,
                  const std::string& vntPath, int targetIndex, int displayIndex,
                  int arithmeticLimit, int textureLimit, int dependencyLimit, bool dumpFx,
                  std::ostringstream& log, std::ostream& messages, std::ostream& errors) {
    const int lightRecords = scene.FirstNamedRecord();
    const int first = lightRecords + (scene.AtmosphereFirst() ? 1 : 0);
    const std::vector<std::string> materials = scene.MaterialNames();
    const bool openGL = IsGLTarget(targetIndex);
    int maxBuffers = 0;
    int imagerCount = 0;
    // Every name is checked before the first file is written: a refused name further down the
    // scene must not leave programs of it, or of the materials before it, behind.
    for (size_t at = 0; at < materials.size(); ++at) {
        std::ostringstream refusal;
        if (!CheckMaterialName(materials[at], refusal) ||
            !CheckMaterialNameIsOwn(materials[at], materials, at, refusal)) {
            log << windowsLineEnds(refusal.str());
            return false;
        }
    }

    // The Direct3D target's vertex programs and TrackMatrices.vnti read the built-in matrices
    // only: a matrix line that binds a name otherwise would draw on OpenGL alone.
    if (!openGL) {
        // A default table is the reference for the built-in matrices: each scene entry must
        // resolve to the same matrix and modifier in it.
        const MatrixTrackTable builtIn;
        for (int entry = 0; entry < scene.m_trackMatrices.Count(); ++entry) {
            const std::string& name = scene.m_trackMatrices.Name(entry);
            int matrix = -1, modifier = -1, builtInMatrix = -1, builtInModifier = -1;
            scene.m_trackMatrices.LookupTrackMatrix(name, matrix, modifier);
            builtIn.LookupTrackMatrix(name, builtInMatrix, builtInModifier);
            if (matrix != builtInMatrix || modifier != builtInModifier) {
                log << "Matrix line " << name
                    << " is not taken by the Direct3D target: its vertex programs read the "
                       "built-in matrices only\r\n";
                return false;
            }
        }
    }

    // Every picture is defined once in the scripts a run reads: the background's block in
    // Object.vnti, each material's other pictures in its texture script.
    std::set<std::string> definedTextures;
    std::set<std::string> unwrittenFx;
    // An empty or "ramp" background adds nothing to the set.
    if (!scene.m_background.empty() && scene.m_background != "ramp")
        definedTextures.insert(scene.m_background);

    int index = first;
    // Moves one whole material at a time: index jumps to the end that SetUpMaterialCompile
    // returns.
    while (index < scene.m_nNumShaders) {
        const std::string material = scene.m_shaders[index].material;
        ShaderRecord& head = scene.m_shaders[index];

        std::vector<RangeEntry> ranges;
        const int end =
            SetUpMaterialCompile(scene, compiler, shaderPath, index, targetIndex, arithmeticLimit,
                                 textureLimit, dependencyLimit, dumpFx, ranges);
        if (IsImagerMaterial(material))
            ++imagerCount;
        const std::vector<std::string> commonNames = scene.CommonNames();

        if (!compiler.invoke(material.c_str())) {
            log << windowsLineEnds(compiler.getError());
            return false;
        }
        int passes = compiler.getNumSegments();
        // The library never makes more; a count out of range would overrun the writers' tables.
        if (passes < 0 || passes > MAX_PASSES) {
            log << "Unexpected Error (Abort). "
                << "\r\n";
            return false;
        }
        // Stored on the head record, where NumPasses and the viewer's pass combo read it.
        head.passCount = passes;
        const std::string pixelStats = compiler.getStats("Total Pixel Instructions");
        const std::string vertexStats = compiler.getStats("Total Vertex Instructions");
        head.pixelInstructions = decimalOrZero(pixelStats.c_str());
        head.vertexInstructions = decimalOrZero(vertexStats.c_str());

        // Gives, for example, "Material Wood compiled:  2  Passes (Instructions Pixel: 40, Vertex:
        // 12)". The vertex count appears only for OpenGL, the only target whose vertex programs
        // are written.
        log << "Material " << material << " compiled:  " << passes << "  Pass"
            << (passes > 1 ? "es" : "");
        if (!pixelStats.empty()) {
            log << " ("
                << "Instructions Pixel: " << pixelStats;
            if (!vertexStats.empty() && openGL)
                log << ", Vertex: " << vertexStats;
            log << ")";
        }
        log << "\r\n";

        std::vector<std::string> formalsTexts;
        // The formals files are named by pass alone, so each material overwrites the previous
        // material's formals_0.txt and the files after it. The texts also go to the material
        // writer.
        for (int pass = 0; pass < passes; ++pass) {
            const std::string stem = vntPath + material + "_program_" + std::to_string(pass) + ".";
            WriteTextFile(compiler.getPixelShader(pass), stem + PixelProgramExt(targetIndex),
                          messages);
            if (openGL)
                WriteTextFile(compiler.getVertexShader(pass), stem + VertexProgramExt(targetIndex),
                              messages);
            formalsTexts.push_back(compiler.getFormals(pass));
            WriteTextFile(formalsTexts.back(), vntPath + "formals_" + std::to_string(pass) + ".txt",
                          messages);
        }

        MaterialWriter writer(vntPath);
        writer.SetMaterial(material);
        writer.SetDefinedTextures(&definedTextures);
        GlobalLightParameters() = scene.m_lightParameters;
        int buffers = 0;
        if (!writer.WriteMaterialScripts(formalsTexts, commonNames, scene.m_trackMatrices, ranges,
                                         scene.m_textures, scene.m_nLanguage, targetIndex, !openGL,
                                         &buffers, errors)) {
            log << "Unexpected Error (Abort). "
                << "\r\n";
            return false;
        }
        // A failed FX write does not stop the compile; the summary below lists that material as
        // not written.
        if (dumpFx && !WriteTextFile(compiler.getFX(), fxPath(vntPath, material), messages))
            unwrittenFx.insert(material);
        if (buffers > maxBuffers)
            maxBuffers = buffers;
        WriteMultiPassMaterialScript(vntPath, passes, material, targetIndex, messages);
        WritePassMaterialsScript(vntPath, passes, material, !openGL, messages);
        index = end;
    }

    WriteMaxBuffersScript(vntPath, maxBuffers, messages);
    if (maxBuffers > 0)
        log << "Using " << maxBuffers << " Intermediate Buffer" << (maxBuffers > 1 ? "s" : "")
            << "\r\n";
    if (dumpFx) {
        log << "Creating FX file" << (materials.size() > 1 ? "s" : "") << ":"
            << "\r\n";
        for (const std::string& name : materials)
            log << "  " << fxPath(vntPath, name)
                << (unwrittenFx.count(name) ? ": could not be written" : "") << "\r\n";
    }

    // RenderMan counts its light records; the other languages use the light count the scene read.
    int lightCount = scene.m_nLanguage == LANG_RMAN ? lightRecords : scene.m_lightCount;
    WriteLightsScript(vntPath, lightCount, scene.m_nLanguage, targetIndex, scene.m_shadowParameters,
                      messages);
    WriteMultiPassListScript(vntPath, materials, scene.m_shadow, targetIndex, messages);
    WriteSlidersListScript(vntPath, materials, messages);
    WriteSetupTexturesListScript(vntPath, materials, messages);
    WriteObjectScript(vntPath, scene.m_object, scene.m_background, imagerCount > 0, messages,
                      scene.m_textures);
    WriteMaterialsListScript(vntPath, materials, scene.m_shadow, messages);
    WriteSceneScript(vntPath, materials, scene.m_object, scene.m_rotate, scene.m_scale,
                     scene.m_translate, messages);
    WriteStateScript(vntPath, scene.m_transparency, scene.m_background, scene.m_transformEnabled,
                     scene.m_nLanguage, messages);
    WriteOutputImageScript(vntPath, scene.m_outputImage, messages);
    WriteTimeScript(vntPath, scene.m_timeLimit, messages);
    WriteImagerScript(vntPath, imagerCount, messages);
    WriteDisplayScript(vntPath, displayIndex, messages);
    WriteTrackMatricesScript(vntPath, !openGL, messages);
    return true;
}

// Without a compiler it returns false only after the scene has been read. Failures before the
// compile go to messages, and a scene read error goes to log. Otherwise the compile's own log
// replaces log, with a final CR LF.
bool CompileProgram(const ProgramList& list, Scene& scene, const CompileChoices& choices,
                    const std::string& programName, std::string& log, std::ostream& messages,
                    std::ostream& errors) {
    log.clear();
    // Runs before the program lookup, so it happens even when the compile fails at once.
    RemoveCompiledSceneScripts(list.vntPath);
    int program = FindProgramEntry(list, programName);
    if (program < 0) {
        messages << "No program " << programName << " in the list file\n";
        return false;
    }
    std::string sceneFile;
    // Scans from the program's line up to the next program line, and the last scene line wins:
    // Program A, Scene s1, Scene s2, Program B reads s2.
    for (size_t index = program; index < list.entries.size(); ++index) {
        const ProgramEntry& entry = list.entries[index];
        if (index > size_t(program) && entry.type == ENTRY_PROGRAM)
            break;
        if (entry.type == ENTRY_SCENE)
            sceneFile = list.shaderPath + entry.name;
    }
    // A program without a scene line has nothing to compile.
    if (sceneFile.empty()) {
        messages << "Program " << programName << " has no scene file\n";
        return false;
    }
    std::ifstream text;
    // A device name (COM1, LPT1...) would block the compile for ever.
    if (!namesDevice(sceneFile.c_str()))
        text.open(sceneFile);
    if (!text.is_open()) {
        messages << "Could not open scene file " << sceneFile << "\n";
        return false;
    }
    // The language comes from the list and is set after the reset.
    ResetScene(scene);
    scene.m_nLanguage = list.language;
    if (!ReadScene(scene, text, list.shaderPath, messages, sceneFile)) {
        log = "Error in reading scene file: " + sceneFile + "\r\n";
        return false;
    }
    IVMelund* compiler = GlobalCompiler();
    // A failed creation leaves no compiler: nothing can be compiled.
    if (!compiler)
        return false;
    std::ostringstream stream;
    bool ok = CompileScene(scene, *compiler, list.shaderPath, list.vntPath, choices.targetIndex,
                           choices.displayIndex, choices.arithmeticLimit, choices.textureLimit,
                           choices.dependencyLimit, choices.dumpFx, stream, messages, errors);
    log = stream.str() + "\r\n";
    return ok;
}
