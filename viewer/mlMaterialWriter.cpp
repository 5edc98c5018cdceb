/*
 * Turns each pass's formals text into the material's script files. WriteMaterialScripts parses the
 * passes into per-pass formal lists, texture names and interpolant maps, and keeps them on the
 * writer. It checks names and pass order, assigns each pass an intermediate draw buffer, then
 * builds the sliders, texture and shadows texts from that state and writes them. When strict is
 * set it also writes one vertex program per pass. The text builders and DrawBuffer read what the
 * last WriteMaterialScripts stored, so they are meant to be called after it, and a shared set of
 * defined texture names, when given, keeps one picture from being defined twice across scripts.
 */
#include "viewer/mlMaterialWriter.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "viewer/mlDxVertexProgram.h"
#include "viewer/mlSceneWriters.h"
#include "viewer/mlScriptText.h"
#include "viewer/mlSliders.h"

namespace {

// The texture the compiler names for its noise built-ins; the script makes it, no file holds it.
const char kNoiseVolume[] = "NOISE3D";

// The registers the entries name, in order: every one of them gets its statement, also those
// above the 32 of a Direct3D pixel shader that an OpenGL program's locals go up to.
std::set<int> NamedRegisters(const std::vector<FormalEntry>& entries) {
    // A std::set keeps each register once and in ascending order, so the set and track functions
    // write their statements lowest register first; negative registers are left out.
    std::set<int> registers;
    for (const FormalEntry& entry : entries)
        if (entry.nRegister >= 0)
            registers.insert(entry.nRegister);
    return registers;
}

// The entries of one register: the first one in list order decides what its line says.
struct RegisterEntries {
    // Null when no entry names the register; CollectRegister sets it to the first match.
    const FormalEntry* first = nullptr;
    // Indexed by the nComp of scalar entries, 0 to 3; a slot stays null when no scalar entry fills
    // that component.
    const FormalEntry* components[4] = {nullptr, nullptr, nullptr, nullptr};
};

RegisterEntries CollectRegister(const std::vector<FormalEntry>& entries, int reg) {
    RegisterEntries found;
    for (const FormalEntry& entry : entries) {
        if (entry.nRegister != reg)
            continue;
        // When two entries claim the register, or two scalars the same component, the earlier one
        // in list order is kept.
        if (found.first == nullptr)
            found.first = &entry;
        // Only scalar entries fill components, and isScalar bounds nComp to 0..3, which keeps the
        // index inside the array.
        if (isScalar(entry) && found.components[entry.nComp] == nullptr)
            found.components[entry.nComp] = &entry;
    }
    return found;
}

// Declares one script float per scalar formal and three per vector or colour, named variable plus
// the suffixes ComponentSuffixes gives; the fourth component gets no variable, since
// writeSetFunction writes its value as a literal.
void writeDeclarations(std::ostream& out, const std::vector<FormalEntry>& formals) {
    for (const FormalEntry& entry : formals) {
        // Matrix rows get no variable: their registers are filled by VertexTrackMatrix, not by a
        // slider.
        if (isMatrixRow(entry))
            continue;
        if (isScalar(entry)) {
            out << "float " << entry.variable << ";\n";
            continue;
        }
        const char* const* suffixes = ComponentSuffixes(entry);
        for (int i = 0; i < 3; ++i) out << "float " << entry.variable << suffixes[i] << ";\n";
    }
    out << "\n";
}

// Body of the init function: each variable starts at the formal's values from the formals text,
// with values[3] of a vector left out as in the declarations.
void writeInitialValues(std::ostream& out, const std::vector<FormalEntry>& formals) {
    for (const FormalEntry& entry : formals) {
        if (isMatrixRow(entry))
            continue;
        if (isScalar(entry)) {
            out << "\t" << entry.variable << " = " << FloatText(entry.values[0]) << ";\n";
        } else {
            const char* const* suffixes = ComponentSuffixes(entry);
            for (int i = 0; i < 3; ++i)
                out << "\t" << entry.variable << suffixes[i] << " = " << FloatText(entry.values[i])
                    << ";\n";
        }
        out << "\n";
    }
}

// Writes ml_SlidersSet<kindWord>_<pass>_<material>, e.g. ml_SlidersSetVertex_0_wood for a vertex
// pass, with one word(register, x, y, z, w) statement per register the pass names.
void writeSetFunction(std::ostream& out, const std::string& material, int pass,
                      const std::vector<FormalEntry>& entries, const char* word,
                      const char* kindWord) {
    out << "Function("
        << ScriptString(std::string("ml_SlidersSet") + kindWord + "_" + IntToText(pass) + "_" +
                        material)
        << ")\n";
    out << "{\n";
    for (int reg : NamedRegisters(entries)) {
        RegisterEntries found = CollectRegister(entries, reg);
        if (found.first == nullptr || isMatrixRow(*found.first))
            continue;  // matrix rows are tracked, not set
        out << "\t" << word << "(" << reg;
        const FormalEntry& first = *found.first;
        // A vector or colour first entry decides the whole register: later scalar entries of that
        // register are not written.
        if (!isScalar(first)) {
            const char* const* suffixes = ComponentSuffixes(first);
            for (int i = 0; i < 3; ++i) out << ", " << first.variable << suffixes[i];
            // The fourth component has no slider, but its value is the formal's own: a 4-vector
            // whose alpha is 0.5 must not reach the program as 1. The usual 1 stays written as 1.
            const float w = first.values[3];
            out << ", " << (w == 1.0f ? std::string("1") : FloatText(w));
        } else {
            // Scalar register: each component comes from its own entry's variable and an empty
            // slot is 0; e.g. entries for components 0 and 2 of register 5 give PixelConstant(5,
            // s_wood_a, 0, s_wood_b, 0).
            for (const FormalEntry* component : found.components)
                out << ", " << (component != nullptr ? component->variable : std::string("0"));
        }
        out << ");\n";
    }
    out << "}\n";
}

// The matrix a row belongs to. RenderMan names keep their shader numbers, so a name the table
// does not know is looked up once more without them.
bool lookupMatrix(const MatrixTrackTable& table, const std::string& base, int language, int& matrix,
                  int& modifier) {
    // LookupTrackMatrix's return value is true in every case, so the codes, both -1 for an unknown
    // name, decide.
    table.LookupTrackMatrix(base, matrix, modifier);
    // e.g. base Normal_3_1 is not in the table; StripLightSuffix makes it Normal, a built-in with
    // MODEL_VIEW and INVERSE_TRANSPOSE.
    if (matrix < 0 && language == LANG_RMAN && hasLightSuffix(base))
        table.LookupTrackMatrix(StripLightSuffix(base), matrix, modifier);
    return matrix >= 0 && modifier >= 0;
}

// Writes ml_VertexTrackMatrix_<pass>_<material> with one VertexTrackMatrix statement per register
// whose first entry is a row name[d]; e.g. WorldView[2] in register 8 gives VertexTrackMatrix(8,
// MODELVIEW, NONE, 2).
void writeTrackMatrixFunction(std::ostream& out, const std::string& material, int pass,
                              const std::vector<FormalEntry>& entries,
                              const MatrixTrackTable& trackMatrices, int language,
                              std::ostream& errors) {
    out << "\n";
    out << "Function(" << ScriptString("ml_VertexTrackMatrix_" + IntToText(pass) + "_" + material)
        << ")\n";
    out << "{\n";
    for (int reg : NamedRegisters(entries)) {
        RegisterEntries found = CollectRegister(entries, reg);
        int row = -1;
        std::string base;
        if (found.first == nullptr || !isArrayElement(found.first->name, row, base))
            continue;
        int matrix = -1, modifier = -1;
        if (!lookupMatrix(trackMatrices, base, language, matrix, modifier)) {
            // Without a matrix word the statement would not parse; the register stays unset.
            errors << "Unknown matrix " << base << " in material " << material << "\n";
            // An unknown matrix does not fail the material: the message goes to errors and the
            // other rows are still written.
            continue;
        }
        out << "\tVertexTrackMatrix(" << reg << ", " << MatrixWord(matrix) << ", "
            << ModifierWord(modifier) << ", " << row << ");\n";
    }
    out << "}\n";
}

}  // namespace

// LightOfFormal is -1 for formals without a light, so they sort first, and the false of isColor
// sorts before true.
bool FormalLess(const FormalEntry& a, const FormalEntry& b) {
    int lightA = LightOfFormal(a.name);
    int lightB = LightOfFormal(b.name);
    if (lightA != lightB)
        return lightA < lightB;
    if (isColor(a) != isColor(b))
        return !isColor(a);
    return a.name < b.name;
}

// SetMaterial needs m_folder, which the initializer list has set; the material "mat" gives the
// file names until SetMaterial is called again.
MaterialWriter::MaterialWriter(const std::string& folder) : m_folder(folder) {
    SetMaterial("mat");
    Reset();
}

// Every name is the folder plus a fixed pattern, e.g. folder scripts/ and material wood give
// scripts/wood_Sliders.vnti; the shadows script has no material in its name, so every material
// writes the same file.
void MaterialWriter::SetMaterial(const std::string& material) {
    m_material = material;
    m_programStem = m_folder + material + "_program";
    m_textureScript = m_folder + material + "_SetupTextures.vnti";
    m_slidersScript = m_folder + material + "_Sliders.vnti";
    m_shadowsScript = m_folder + "Shadows.vnti";
}

void MaterialWriter::Reset() {
    m_seenNames.clear();
    m_distinctFragmentFormals.clear();
    m_distinctVertexFormals.clear();
    m_fragmentFormals.clear();
    m_vertexFormals.clear();
    m_textureNames.clear();
    m_interpolants.clear();
    // -1 is the back buffer, as DrawBuffer reports it.
    std::fill(std::begin(m_drawBuffer), std::end(m_drawBuffer), -1);
    m_intermediateBuffers = 0;
    // ParseFormals fills this map for RenderMan names and LightOfFormal reads it in FormalLess, so
    // entries left from an earlier material would change this one's sort.
    GlobalLightParameters().clear();
}

// e.g. scripts/wood_program_1.vsh for pass 1.
std::string MaterialWriter::VertexProgramFileName(int pass) const {
    return m_programStem + "_" + IntToText(pass) + "." + "vsh";
}

bool MaterialWriter::ParseFormals(std::istream& text, const std::vector<std::string>& commonNames,
                                  std::vector<FormalEntry>& fragmentEntries,
                                  std::vector<FormalEntry>& vertexEntries,
                                  TextureNames& textureNames, InterpolantMap& interpolants,
                                  int language, bool strict, std::ostream& errors) {
    return ::ParseFormals(m_material, text, commonNames, fragmentEntries, vertexEntries,
                          textureNames, interpolants, language, strict, errors);
}

// Keeps the first entry of each name across all passes, in pass order, so a formal named in
// several passes gets one variable with the values of its first pass; the stable sort then orders
// by FormalLess and keeps pass order among equals.
void MaterialWriter::CollectDistinctFormals(const std::vector<FormalList>& passes,
                                            FormalList& distinct) {
    // m_seenNames is scratch for this call only; clearing it keeps the vertex list from losing
    // names already seen in the fragment list.
    m_seenNames.clear();
    distinct.clear();
    for (const FormalList& pass : passes) {
        for (const FormalEntry& entry : pass) {
            if (m_seenNames[entry.name])
                continue;
            m_seenNames[entry.name] = true;
            distinct.push_back(entry);
        }
    }
    std::stable_sort(distinct.begin(), distinct.end(), FormalLess);
}

// The names of the material and of its formals become parts of variables and file names, and a
// pass can only read what an earlier pass drew: anything else would write scripts the runner
// cannot parse, files outside the folder, or read past the buffers.
bool MaterialWriter::CheckPasses(std::ostream& errors) const {
    if (!CheckMaterialName(m_material, errors))
        return false;
    for (const std::vector<FormalList>* lists : {&m_fragmentFormals, &m_vertexFormals})
        for (const FormalList& pass : *lists)
            for (const FormalEntry& entry : pass) {
                // Matrix rows are skipped because they get no script variable.
                if (isMatrixRow(entry))
                    continue;
                const std::string fault = ScriptNameFault(entry.variable, kSliderVariableReserve);
                if (!fault.empty()) {
                    errors << "Formal name " << entry.name
                           << " cannot be used in a script: " << fault << "\n";
                    return false;
                }
            }
    for (size_t pass = 0; pass < m_textureNames.size(); ++pass) {
        for (const std::string& name : m_textureNames[pass]) {
            int readPass = 0, second = 0;
            // The same order rule AssignIntermediateBuffers enforces, checked here first with the
            // material's name in the message; e.g. Pass1_0 in pass 1 reads pass 1 itself and
            // fails.
            if (PassTextureRef(name, readPass, second) && size_t(readPass) >= pass) {
                errors << "Pass " << pass << " of material " << m_material
                       << " reads the output of pass " << readPass
                       << ", which is not an earlier pass\n";
                return false;
            }
            // TextureArgument names the scene texture after the imager index, so a material whose
            // name gives no index cannot bind it.
            if (name == "SCENE" && ImagerIndex(m_material) < 0) {
                errors << "Texture SCENE needs an imager material, not " << m_material << "\n";
                return false;
            }
        }
    }
    return true;
}

// Each pass draws into the lowest buffer not still held for a later reader, and a buffer is freed
// once the last pass reading its content has chosen its own buffer, so no pass draws into a buffer
// it reads; the last pass draws into the back buffer.
bool MaterialWriter::AssignIntermediateBuffers(std::ostream& errors) {
    const int passes = int(m_textureNames.size());
    // reads[p] lists the passes that pass p reads, and refs[q] counts the reads of pass q still to
    // come.
    std::vector<std::vector<int>> reads(passes);
    std::vector<int> refs(passes, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (const std::string& name : m_textureNames[pass]) {
            int readPass = 0, second = 0;
            if (!PassTextureRef(name, readPass, second))
                continue;
            if (readPass >= pass) {
                errors << "Pass " << pass << " reads the output of pass " << readPass << "\n";
                return false;
            }
            reads[pass].push_back(readPass);
            // Every reference counts, so a pass read on two units, or by two passes, frees its
            // buffer only after the last of those reads.
            ++refs[readPass];
        }
    }
    std::fill(std::begin(m_drawBuffer), std::end(m_drawBuffer), -1);
    m_intermediateBuffers = 0;
    if (passes == 0)
        return true;
    // A pass whose output is never read keeps its buffer busy to the end, so later passes do not
    // reuse it.
    std::vector<bool> busy(passes, false);
    m_drawBuffer[0] = 0;
    busy[0] = true;
    int largest = 0;
    for (int pass = 1; pass < passes; ++pass) {
        int buffer = 0;
        while (busy[buffer])
            ++buffer;  // at most pass buffers are busy, so one of the first pass + 1 is free
        m_drawBuffer[pass] = buffer;
        busy[buffer] = true;
        // The last pass's buffer is replaced by the back buffer below, so it does not count toward
        // the buffers needed.
        if (pass != passes - 1)
            largest = std::max(largest, buffer);
        // For three passes where pass 1 reads pass 0 and pass 2 reads pass 1: pass 0 gets 0, pass
        // 1 gets 1 and frees 0, pass 2 gets 0 and is then set to -1; largest is 1, so two buffers.
        for (int readPass : reads[pass])
            if (--refs[readPass] == 0)
                busy[m_drawBuffer[readPass]] = false;
    }
    m_drawBuffer[passes - 1] = -1;
    m_intermediateBuffers = passes > 1 ? largest + 1 : 0;
    return true;
}

// Text order: declarations, the init function, the slider rows from WriteSliderFunctions, the
// fragment then vertex set functions per pass, and the track-matrix functions only when strict is
// false.
std::string MaterialWriter::SlidersScriptText(const MatrixTrackTable& trackMatrices,
                                              const std::vector<RangeEntry>& ranges, int language,
                                              bool strict, std::ostream& errors) const {
    std::ostringstream out;
    // The distinct lists come from CollectDistinctFormals, so a formal shared by passes is
    // declared once while each pass's set function still names it.
    writeDeclarations(out, m_distinctFragmentFormals);
    writeDeclarations(out, m_distinctVertexFormals);
    out << "Function(" << ScriptString("ml_SlidersInit_" + m_material) << ")\n";
    out << "{\n";
    writeInitialValues(out, m_distinctFragmentFormals);
    writeInitialValues(out, m_distinctVertexFormals);
    out << "}\n";
    WriteSliderFunctions(out, m_material, m_distinctFragmentFormals, m_distinctVertexFormals,
                         ranges, language);
    for (size_t pass = 0; pass < m_fragmentFormals.size(); ++pass)
        writeSetFunction(out, m_material, int(pass), m_fragmentFormals[pass], "PixelConstant", "");
    for (size_t pass = 0; pass < m_vertexFormals.size(); ++pass)
        writeSetFunction(out, m_material, int(pass), m_vertexFormals[pass], "VertexConstant",
                         "Vertex");
    if (!strict)
        for (size_t pass = 0; pass < m_vertexFormals.size(); ++pass)
            writeTrackMatrixFunction(out, m_material, int(pass), m_vertexFormals[pass],
                                     trackMatrices, language, errors);
    return out.str();
}

// Maps a texture name to BindTexture's argument: SCENE to the imager's scene texture, a pass
// reference to the buffer that pass drew into, any other name to its own quoted text.
std::string MaterialWriter::TextureArgument(const std::string& name) const {
    int readPass = 0, second = 0;
    if (name == "SCENE")
        return ScriptString("texScene_" + IntToText(ImagerIndex(m_material)));
    if (PassTextureRef(name, readPass, second))
        return "ml_strTexPassNames[" + IntToText(m_drawBuffer[readPass]) + "]";
    return ScriptString(name);
}

std::string MaterialWriter::TextureScriptText(const std::vector<TextureEntry>& textures) const {
    std::ostringstream out;
    // A copy, so this const method leaves the shared set alone; WriteMaterialScripts adds the
    // pictures once the file is written.
    std::set<std::string> defined =
        m_definedTextures ? *m_definedTextures : std::set<std::string>();
    for (const TextureNames& names : m_textureNames) {
        for (const std::string& name : names) {
            // Only .tga names reach the shared set, so the noise block is written by every texture
            // script that reads it, once within each.
            if (name == kNoiseVolume) {
                // The library's noise built-ins read gradient noise over 8 lattice cells a
                // side, 4 texels a cell, which repeats as the texture does.
                if (!defined.insert(name).second)
                    continue;
                out << "Texture(" << ScriptString(name) << ")\n";
                out << "{\n";
                out << "\tformat(LUM8);\n";
                out << "\tTexNoise3D(32, 0, 8, 32, 0, 8, 32, 0, 8);\n";
                out << "\tminfilter(0, linear);\n";
                out << "\tmagfilter(linear); \n";
                out << "\tTexUpload(TEXTURE_3D, 0); \n";
                out << "}\n\n";
                continue;
            }
            // The runner keeps the first block of a name: a second one, from another pass, unit
            // or material or the background, would be dropped without a word.
            if (!isTgaFile(name) || !defined.insert(name).second)
                continue;
            out << "Texture(" << ScriptString(name) << ")\n";
            out << TextureBlockBody(name, textures) << "\n";
        }
    }
    const int passes = int(m_textureNames.size());
    for (int pass = 0; pass < passes; ++pass) {
        out << "Function(" << ScriptString("ml_SetupTextures_" + IntToText(pass) + "_" + m_material)
            << ")\n";
        out << "{\n";
        // Units with an empty name are not bound; the unset function below walks the same units,
        // so every bind has its unbind.
        for (int unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
            if (!m_textureNames[pass][unit].empty())
                out << "\tBindTexture(" << unit << ", "
                    << TextureArgument(m_textureNames[pass][unit]) << ");\n";
        out << "}\n";
    }
    out << "\n";
    for (int pass = 0; pass < passes; ++pass) {
        out << "Function(" << ScriptString("ml_UnsetTextures_" + IntToText(pass) + "_" + m_material)
            << ")\n";
        out << "{\n";
        for (int unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
            if (!m_textureNames[pass][unit].empty())
                out << "\tUnbindTexture(" << unit << ");\n";
        out << "}\n";
    }
    out << "\n";
    for (int pass = 0; pass < passes; ++pass) {
        out << "Function("
            << ScriptString("ml_SetupDrawBuffers_" + IntToText(pass) + "_" + m_material) << ")\n";
        out << "{\n";
        // The last pass draws to the window's back buffer, matching the -1 that
        // AssignIntermediateBuffers leaves for it.
        if (pass == passes - 1)
            out << "\tDrawBuffer(\"\", BACK);\n";
        else  // the back buffer, which the buffer's texture reads: drawing into a render
              // target's front buffer stops the runner with an X error under Wine
            out << "\tDrawBuffer(ml_strBufPassNames[" << m_drawBuffer[pass] << "], BACK); \n";
        out << "}\n\n";
    }
    return out.str();
}

std::string MaterialWriter::ShadowsScriptText() const {
    std::ostringstream out;
    out << "Function(\"ml_InitIsShadowingVar\")\n";
    out << "{\n";
    // Script light i stands for the Plight<i+1> samples: InterpolantCode gives Plight<l>_<s> the
    // code PLIGHT_BASE + 4 * l + s with l from 1, so e.g. Plight2_0 used in any pass sets
    // ml_nIsShadowingLight[1] to 1.
    for (int light = 0; light < MAX_LIGHTS; ++light) {
        bool shadowing = false;
        for (const InterpolantMap& map : m_interpolants)
            for (int sample = 0; sample < MAX_LIGHT_SAMPLES; ++sample)
                shadowing = shadowing || map.used[PLIGHT_BASE + 4 * (light + 1) + sample];
        out << "\tml_nIsShadowingLight[" << light << "] = " << (shadowing ? 1 : 0) << ";\n";
    }
    out << "}\n";
    return out.str();
}

bool MaterialWriter::WriteMaterialScripts(const std::vector<std::string>& formalsTexts,
                                          const std::vector<std::string>& commonNames,
                                          const MatrixTrackTable& trackMatrices,
                                          const std::vector<RangeEntry>& ranges,
                                          const std::vector<TextureEntry>& textures, int language,
                                          int targetIndex, bool strict, int* bufferCount,
                                          std::ostream& errors) {
    (void)targetIndex;  // strict says all the writer needs to know of the target
    // m_drawBuffer has MAX_PASSES entries, one per pass, so more passes are refused before
    // anything is stored.
    if (formalsTexts.size() > size_t(MAX_PASSES)) {
        errors << "Material " << m_material << " has " << formalsTexts.size()
               << " passes, more than " << MAX_PASSES << "\n";
        return false;
    }
    // The per-pass lists are rebuilt side by side, a pass's lists at the same index in each; the
    // distinct lists and buffers are derived from them below.
    m_fragmentFormals.clear();
    m_vertexFormals.clear();
    m_textureNames.clear();
    m_interpolants.clear();
    for (const std::string& formals : formalsTexts) {
        FormalList fragment, vertex;
        TextureNames names;
        InterpolantMap map;
        std::istringstream text(formals);
        // Calls the member, which adds this writer's material to the variable names.
        if (!ParseFormals(text, commonNames, fragment, vertex, names, map, language, strict,
                          errors)) {
            errors << "Error in reading formals \n";
            return false;
        }
        m_fragmentFormals.push_back(fragment);
        m_vertexFormals.push_back(vertex);
        m_textureNames.push_back(names);
        m_interpolants.push_back(map);
    }
    if (!CheckPasses(errors) || !AssignIntermediateBuffers(errors))
        return false;
    if (bufferCount != nullptr)
        *bufferCount = m_intermediateBuffers;
    // The distinct lists must be ready before SlidersScriptText, which declares and initialises
    // from them.
    CollectDistinctFormals(m_fragmentFormals, m_distinctFragmentFormals);
    CollectDistinctFormals(m_vertexFormals, m_distinctVertexFormals);

    if (!WriteTextFile(SlidersScriptText(trackMatrices, ranges, language, strict, errors),
                       m_slidersScript, errors))
        return false;
    if (!WriteTextFile(TextureScriptText(textures), m_textureScript, errors))
        return false;
    // Recorded only after the texture file is written, so a failed write leaves the shared set as
    // it was.
    if (m_definedTextures)
        for (const TextureNames& names : m_textureNames)
            for (const std::string& name : names)
                if (isTgaFile(name))
                    m_definedTextures->insert(name);
    if (strict) {
        for (size_t pass = 0; pass < m_interpolants.size(); ++pass) {
            std::ostringstream program;
            WriteDxVertexProgram(program, m_material, m_interpolants[pass]);
            // A missing vertex program is reported, but the material's scripts stand.
            WriteTextFile(program.str(), VertexProgramFileName(int(pass)), errors);
        }
    }
    // Imager materials leave the shared shadows script as the other materials wrote it.
    if (ImagerIndex(m_material) == -1)
        WriteTextFile(ShadowsScriptText(), m_shadowsScript, errors);
    return true;
}
