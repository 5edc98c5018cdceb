/*
 * Turns scene values into the text of script files and writes each one into a folder. Each script
 * has a pure text builder that returns a string, and a Write wrapper that appends a fixed file
 * name to the folder and hands the text to WriteTextFile, which reports every failure to
 * `messages`. Material names become both file names and script identifiers, so CheckMaterialName
 * and CheckMaterialNameIsOwn vet them before any per-material file is written. Per-material
 * scripts and list scripts build names from the same pieces, so an include or a bind in one file
 * finds what another file defines. CompiledSceneScripts lists the fixed file names, and
 * RemoveCompiledSceneScripts deletes those files from a folder.
 */
#include "viewer/mlSceneWriters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/file_helpers.h"
#include "viewer/mlDxVertexProgram.h"
#include "viewer/mlParseFormals.h"
#include "viewer/mlScriptText.h"

namespace {

// Builds one program file name, for example material "wood", pass 2 and "fp" give
// "wood_program_2.fp". The multi-pass functions and the pass blocks both use it, so their names
// always match.
std::string programName(const std::string& material, int pass, const std::string& extension) {
    return material + "_program_" + IntToText(pass) + "." + extension;
}

// A write that a text refused (it came back empty) is no write.
bool writeScript(const std::string& text, const std::string& path, std::ostream& messages) {
    // Both tests are needed: LightsScriptText returns "" after writing its own message, and this
    // stops an empty file from being created or an old one from being overwritten.
    return !text.empty() && WriteTextFile(text, path, messages);
}

// Writes one include line per material, in the order given. For example, {"a", "b"} with
// "_Sliders.vnti" gives includes of a_Sliders.vnti and then b_Sliders.vnti. An empty list gives
// empty text.
std::string includeList(const std::vector<std::string>& materials, const char* suffix) {
    std::ostringstream out;
    for (const std::string& material : materials)
        out << "include " << ScriptString(material + suffix) << "\n";
    return out.str();
}

// Light-count caps for LightsScriptText: RenderMan allows up to MAX_LIGHTS. Other languages take
// their names from shadow parameter pairs 1 to 9, so they allow at most 9 lights.
const int kMaxRenderManLights = MAX_LIGHTS;
// Light i takes shadow parameter pair i + 1.
const int kMaxNamedLights = MAX_SHADOW_PARAMETERS - 1;

}  // namespace

// Target index 0 is the only OpenGL target. Indices 1, 2, 3 and 6 are Direct3D. Any other index is
// neither.
bool IsGLTarget(int targetIndex) {
    return targetIndex == 0;
}

bool IsD3DTarget(int targetIndex) {
    return targetIndex == 1 || targetIndex == 2 || targetIndex == 3 || targetIndex == 6;
}

// An index that is neither GL nor D3D (for example 4) gets "" from both extension functions, so
// its program names end in a bare ".".
std::string PixelProgramExt(int targetIndex) {
    return IsGLTarget(targetIndex) ? "fp" : IsD3DTarget(targetIndex) ? "psh" : "";
}

std::string VertexProgramExt(int targetIndex) {
    return IsGLTarget(targetIndex) ? "vp" : IsD3DTarget(targetIndex) ? "vsh" : "";
}

// The longest ending of a material's file names: with it the name must still fit the 255
// characters of a file name.
const size_t kMaterialFileEnding = sizeof("_SetupTextures.vnti") - 1;

// Passes the length of the longest file ending, 19 characters, so the check covers the full file
// name. An empty fault means the name can be used; otherwise the fault text is reported.
bool CheckMaterialName(const std::string& material, std::ostream& messages) {
    const std::string fault = ScriptNameFault(material, kMaterialFileEnding);
    if (fault.empty())
        return true;
    messages << "Material name " << material << " cannot be used in a script: " << fault << "\n";
    return false;
}

// `position` is the material's index in `materials`. Duplicates are checked only against earlier
// entries, so in {"Wood", "wood"} only the second name is reported.
bool CheckMaterialNameIsOwn(const std::string& material, const std::vector<std::string>& materials,
                            size_t position, std::ostream& messages) {
    const std::string lower = LowerCase(material);
    for (size_t before = 0; before < position; ++before) {
        if (LowerCase(materials[before]) == lower) {
            messages << "Material name " << material << " names the files of material "
                     << materials[before] << " again (file names ignore case)\n";
            return false;
        }
    }
    // The common sliders' function and variables are named as a material "common" would name
    // its own, and a material's variable s_common_x_Kd is also the common formal x_Kd's.
    if (lower == "common" || lower.compare(0, 7, "common_") == 0) {
        messages << "Material name " << material
                 << " names the scripts of the common sliders (common and common_...)\n";
        return false;
    }
    // Pass blocks (m_0), variables (s_m_Kd) and functions end the material's name with "_" and
    // more: material m_0 would be m's pass 0, m_Kd's variables m's.
    for (size_t other = 0; other < materials.size(); ++other) {
        const std::string prefix = LowerCase(materials[other]) + "_";
        if (other != position && lower.compare(0, prefix.size(), prefix) == 0) {
            messages << "Material name " << material << " begins with the name of material "
                     << materials[other] << " and an underscore: their script names would clash\n";
            return false;
        }
    }
    return true;
}

// True for "imager" followed by one or more digits, such as "imager3" or "imager12". False for
// "imager" alone and for "imagerX".
bool IsImagerMaterial(const std::string& material) {
    return material.size() > 6 && material.compare(0, 6, "imager") == 0 &&
           material.find_first_not_of("0123456789", 6) == std::string::npos;
}

// Opening the stream replaces any existing file. Returns false, with a message, when the path
// names a device or the file cannot be opened.
bool WriteTextFile(const std::string& text, const std::string& path, std::ostream& messages) {
    // Windows opens a device, not a file, for these names whatever their extension, so a
    // material called "con" would send its effect file to the console.
    if (namesDevice(path.c_str())) {
        messages << "Could not open output file " << path << ": the name is a device on Windows\n";
        return false;
    }
    std::ofstream file(path);
    if (!file) {
        messages << "Could not open output file " << path << "\n";
        return false;
    }
    file << text;
    return true;
}

// Writes ml_InitMultiPass_<material>, which sets the pass count and each pass's bind names, then
// one PixelProgram block and one VertexProgram block per pass, each loading the file of the same
// name. For example, passes 2, "wood" and GL set ml_strBindnameVP[1] to "wood_program_1.vp". Zero
// passes give ml_nPasses = 0 and no blocks.
std::string MultiPassMaterialText(int passes, const std::string& material, int targetIndex) {
    const std::string vertexExt = VertexProgramExt(targetIndex);
    const std::string pixelExt = PixelProgramExt(targetIndex);
    std::ostringstream out;
    out << "Function(" << ScriptString("ml_InitMultiPass_" + material) << ")\n";
    out << "{\n";
    out << "\tml_nPasses = " << passes << ";\n";
    for (int pass = 0; pass < passes; ++pass) {
        out << "\tml_strBindnameVP[" << pass
            << "] = " << ScriptString(programName(material, pass, vertexExt)) << ";\n";
        out << "\tml_strBindnameFP[" << pass
            << "] = " << ScriptString(programName(material, pass, pixelExt)) << ";\n";
    }
    out << "}\n";
    for (int pass = 0; pass < passes; ++pass) {
        const std::string pixel = ScriptString(programName(material, pass, pixelExt));
        const std::string vertex = ScriptString(programName(material, pass, vertexExt));
        out << "PixelProgram(" << pixel << ")\n";
        out << "{\n";
        out << "\tPixelProgramFromFile(" << pixel << ");\n";
        out << "}\n\n";
        out << "VertexProgram(" << vertex << ")\n";
        out << "{\n";
        out << "\tVertexProgramFromFile(" << vertex << ");\n";
        out << "}\n\n";
    }
    return out.str();
}

// Maps the flag to target index 1 or 0, so every D3D target gets psh/vsh names and GL gets fp/vp.
// Block names put the pass after the material ("wood_0"), but the called functions put it before
// ("ml_SetupTextures_0_wood").
std::string PassMaterialsText(int passes, const std::string& material, bool d3dTarget) {
    const int targetIndex = d3dTarget ? 1 : 0;
    std::ostringstream out;
    for (int pass = 0; pass < passes; ++pass) {
        const std::string suffix = IntToText(pass) + "_" + material;
        out << "Material(" << ScriptString(material + "_" + IntToText(pass)) << ")\n";
        out << "{\n";
        out << "\tVertexMode(PROGRAM);\n";
        out << "\tPixelMode(PROGRAM);\n";
        out << "\tBindVertexProgram("
            << ScriptString(programName(material, pass, VertexProgramExt(targetIndex))) << ");\n";
        out << "\tBindPixelProgram("
            << ScriptString(programName(material, pass, PixelProgramExt(targetIndex))) << ");\n";
        out << "\tCall(" << ScriptString("ml_SetupTextures_" + suffix) << ");\n";
        out << "\tCall(" << ScriptString("ml_SlidersSet_" + suffix) << ");\n";
        // Only GL pass blocks call a per-pass vertex track-matrix function. For D3D, matrices are
        // tracked once in ml_TrackMatrices.
        if (!d3dTarget)
            out << "\tCall(" << ScriptString("ml_VertexTrackMatrix_" + suffix) << ");\n";
        out << "\tCall(" << ScriptString("ml_SlidersSetVertex_" + suffix) << ");\n";
        out << "}\n\n";
    }
    return out.str();
}

// The first entry whose name equals the picture exactly, with case counted, supplies the filters;
// later entries with the same name are ignored. Without a match, all three filters stay "linear".
std::string TextureBlockBody(const std::string& picture,
                             const std::vector<TextureEntry>& textures) {
    std::string filters[3] = {"linear", "linear", "linear"};
    for (const TextureEntry& texture : textures) {
        if (texture.name == picture) {
            filters[0] = texture.minFilter1;
            filters[1] = texture.minFilter2;
            filters[2] = texture.magFilter;
            break;
        }
    }
    std::ostringstream out;
    out << "{\n";
    out << "\tformat(RGBA8888);\n";
    out << "\tTexFile(" << ScriptString("../textures/" + picture) << ");\n";
    out << "\tminfilter(" << filters[0] << ", " << filters[1] << ");\n";
    out << "\tmagfilter(" << filters[2] << "); \n";
    out << "\tTexUpload(TEXTURE_2D, 0, MIPMAPS); \n";
    out << "}\n";
    return out.str();
}

// The background "ramp" gets its plane with no texture. Any other non-empty background is taken as
// a picture: it gets a Texture named after itself, which DrawBackground in StateScriptText binds
// by that same name.
std::string ObjectScriptText(const std::string& object, const std::string& background,
                             bool imagerCompiled, const std::vector<TextureEntry>& textures) {
    std::ostringstream out;
    out << "include " << ScriptString("../objects/" + object + ".vnto") << "\n";
    if (background == "ramp") {
        out << "include \"../objects/backgroundplaneramp.vnto\"\n";
    } else if (!background.empty()) {
        out << "include \"../objects/backgroundplane.vnto\"\n";
        out << "Texture (" << ScriptString(background) << ")\n";
        out << TextureBlockBody(background, textures);
    }
    if (imagerCompiled)
        out << "include \"../objects/imagerplane.vnto\"\n";
    return out.str();
}

// Wraps the buffer count in the ml_InitMaxBuffersVar function; the count is written as given.
std::string MaxBuffersText(int count) {
    std::ostringstream out;
    out << "Function(\"ml_InitMaxBuffersVar\")\n{\n\tml_nMaxIntBuffers = " << count << ";\n}\n";
    return out.str();
}

// Clamps the light count first: for example, 12 gives 10 for RenderMan and 9 otherwise, and a
// negative count gives 0. Then it builds a "from" stem and a "to" stem per light. It declares X, Y
// and Z floats for each stem and writes an UpdateCurrentLightParams function that copies the stems
// of the light that ml_nLightPass selects.
std::string LightsScriptText(int lightCount, int language, int targetIndex,
                             const ShadowParameters& shadowParameters, std::ostream& messages) {
    const bool renderMan = language == LANG_RMAN;
    lightCount =
        std::max(0, std::min(lightCount, renderMan ? kMaxRenderManLights : kMaxNamedLights));
    std::vector<std::string> from, to;
    for (int light = 0; light < lightCount; ++light) {
        // RenderMan stems number lights from 1. For example, light 0 gives s_common_from_1_0_X,
        // s_common_from_1_0_Y and so on.
        if (renderMan) {
            char stem[64];
            std::snprintf(stem, sizeof stem, "s_common_from_%d_0_", light + 1);
            from.push_back(stem);
            std::snprintf(stem, sizeof stem, "s_common_to_%d_0_", light + 1);
            to.push_back(stem);
            continue;
        }
        // Other languages name a light's variables after its shadow parameter pair. Both words are
        // checked before use, and a bad word stops the whole text, returning "" after the message.
        const auto& pair = shadowParameters[light + 1];
        for (const std::string* word : {&pair.first, &pair.second}) {
            if (word->empty())
                continue;
            const std::string fault = ScriptNameFault(*word, 11);
            if (!fault.empty()) {
                messages << "Shadow parameter " << *word << " cannot be used in a script: " << fault
                         << "\n";
                return "";
            }
        }
        from.push_back("s_common_" + pair.first + "_");
        to.push_back("s_common_" + pair.second + "_");
    }
    std::ostringstream out;
    for (int light = 0; light < lightCount; ++light) {
        for (const std::string* stem : {&from[light], &to[light]})
            for (const char* axis : {"X", "Y", "Z"}) out << "float " << *stem << axis << "; \n";
    }
    out << "\n";
    out << "Function(\"ml_InitMaxLightsVar\")\n";
    out << "{\n";
    out << "\tml_nMaxLights = " << lightCount << ";\n";
    out << "}\n";
    out << "\n";
    out << "Function(\"UpdateCurrentLightParams\")\n";
    out << "{\n";
    for (int light = 0; light < lightCount; ++light) {
        out << "\tif (ml_nLightPass == " << light << ") \n";
        out << "\t{\n";
        out << "\t\tml_fLight_from_X = " << from[light] << "X; \n";
        out << "\t\tml_fLight_from_Y = " << from[light] << "Y; \n";
        // Direct3D looks down the other way along z.
        out << "\t\tml_fLight_from_Z = " << from[light]
            << (IsGLTarget(targetIndex) ? "Z; \n" : "Z-1; \n");
        out << "\t\tml_fLight_to_X = " << to[light] << "X; \n";
        out << "\t\tml_fLight_to_Y = " << to[light] << "Y; \n";
        out << "\t\tml_fLight_to_Z = " << to[light] << "Z; \n";
        out << "\t}\n";
    }
    out << "}\n";
    return out.str();
}

// PreRender always sets depth state, and DrawBackground and ml_InitEnableTransformObject are
// always defined. DrawBackground is empty when there is no background.
std::string StateScriptText(bool transparency, const std::string& background, bool transformEnabled,
                            int language) {
    std::ostringstream out;
    out << "Function(\"PreRender\")\n";
    out << "{\n";
    // With transparency, only the last pass (ml_nPass == ml_nPasses-1) blends, with depth testing
    // and writing turned off; earlier passes test and write depth. The RenderMan blend ONE,
    // INV_SRC_ALPHA treats colours as already multiplied by alpha.
    if (transparency) {
        out << "\tif (ml_nPass == ml_nPasses-1) \n";
        out << "\t{ \n";
        out << "\tZMode(NONE, FALSE); \n";
        out << (language == LANG_RMAN ? "\tBlend(ONE, INV_SRC_ALPHA); \n"
                                      : "\tBlend(SRC_ALPHA, INV_SRC_ALPHA); \n");
        out << "\t}\n";
        out << "\tif (ml_nPass != ml_nPasses-1) \n";
        out << "\t{ \n";
        out << "\tZMode(LEQUAL, TRUE); \n";
        out << "\t} \n";
    } else {
        out << "\tZMode(LEQUAL, TRUE);\n";
    }
    out << "}\n";
    out << "Function(\"DrawBackground\")\n";
    out << "{\n";
    if (!background.empty()) {
        // Ortho from -1 to 1 on every axis, plus Identity, makes the background plane draw in
        // screen space, with no depth test and no blending.
        out << "Ortho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0); \n";
        out << "ZMode(NONE, FALSE); \n";
        out << "Blend(ONE, ZERO); \n";
        out << "VertexMode(FIXED);\n";
        out << "PixelMode(FIXED); \n";
        if (background == "ramp") {
            out << "Shading(SMOOTH);\n";
            out << "Identity(); \n";
            out << "renderobject(\"backgroundplaneramp\"); \n";
        } else {
            out << "BindTexture(0, " << ScriptString(background) << ");\n";
            out << "TexEnv(0, DECAL);\n";
            out << "Identity(); \n";
            out << "renderobject(\"backgroundplane\"); \n";
            out << "UnbindTexture(0); \n";
        }
    }
    out << "}\n";
    out << "Function(\"ml_InitEnableTransformObject\")\n";
    out << "{\n";
    out << "\t ml_nEnableTransformObject = " << (transformEnabled ? 1 : 0) << ";\n";
    out << "}\n";
    return out.str();
}

// OutputImage is always defined. Its body is empty when no output image is named.
std::string OutputImageText(const std::string& outputImage) {
    std::ostringstream out;
    out << "Function(\"OutputImage\")\n";
    out << "{\n";
    if (!outputImage.empty()) {
        out << "DrawBuffer(\"\", BACK);\n";
        out << "DumpImage(" << ScriptString(outputImage) << ");\n";
    }
    out << "}\n";
    return out.str();
}

// Wraps the time limit in SetMaxTime; the value is written as given.
std::string TimeText(int timeLimit) {
    std::ostringstream out;
    out << "Function(\"SetMaxTime\")\n{\n\tml_nMaxTime = " << timeLimit << ";\n}\n";
    return out.str();
}

// Wraps the imager count in ml_InitMaxImagerVar.
std::string ImagerText(int imagerCount) {
    std::ostringstream out;
    out << "Function(\"ml_InitMaxImagerVar\")\n{\n\tml_nMaxImager = " << imagerCount << ";\n}\n";
    return out.str();
}

// Index 0 is a 512x512 window. Indices 1 to 3 are full-screen modes of the listed sizes. Any other
// index, such as -1 or 4, falls back to a 512x512 full screen. Sliders are shown only in window
// mode.
std::string DisplayText(int displayIndex) {
    struct DisplayMode {
        bool window;
        int width, height;
    };
    static const DisplayMode kModes[] = {
        {true, 512, 512},
        {false, 1024, 768},
        {false, 1152, 864},
        {false, 1280, 1024},
    };
    DisplayMode mode = {false, 512, 512};
    if (displayIndex >= 0 && displayIndex < int(sizeof kModes / sizeof kModes[0]))
        mode = kModes[displayIndex];
    std::ostringstream out;
    out << "int ml_nDisplaySliders;\n";
    out << "Function(\"ChooseDisplay\")\n";
    out << "{\n";
    out << "\t" << (mode.window ? "Window" : "FullScreen") << "(" << mode.width << ", "
        << mode.height << ");\n";
    out << "\tml_nDisplaySliders = " << (mode.window ? 1 : 0) << ";\n";
    out << "\tml_fWidth = " << mode.width << ";\n";
    out << "\tml_fHeight = " << mode.height << ";\n";
    out << "}\n";
    return out.str();
}

// For Direct3D, tracks matrices into registers 0, 4 and 8, then MATRIX0 to MATRIX7 at 12, 16 and
// so on up to 40, four registers each. A GL target gets an empty function.
std::string TrackMatricesText(bool d3dTarget) {
    std::ostringstream out;
    out << "Function(\"ml_TrackMatrices\")\n";
    out << "{\n";
    if (d3dTarget) {
        out << "\tif(vntBACKEND!=GL)\n";
        out << "\t{\n";
        out << "\t\tVertexTrackMatrix(0, MODELVIEW_PROJECTION, NONE);\n";
        out << "\t\tVertexTrackMatrix(4, MODELVIEW_PROJECTION, INVERSE_TRANSPOSE);\n";
        out << "\t\tVertexTrackMatrix(8, MODELVIEW, NONE);\n";
        for (int matrix = 0; matrix < 8; ++matrix)
            out << "\t\tVertexTrackMatrix(" << 12 + 4 * matrix << ", MATRIX" << matrix
                << ", NONE);\n";
        // The rows the programs' normals go through, as OpenGL's take the scene's "Normal".
        out << "\t\tVertexTrackMatrix(" << DX_NORMAL_MATRIX_REGISTER
            << ", MODELVIEW, INVERSE_TRANSPOSE);\n";
        out << "\t}\n";
    }
    out << "}\n";
    return out.str();
}

// Includes each material's multi-pass file. With shadows, it adds the light pass: the GL version
// for index 0, and the DX9 version for every other index.
std::string MultiPassListText(const std::vector<std::string>& materials, bool shadow,
                              int targetIndex) {
    std::string text = includeList(materials, "_MultiPass.vnti");
    if (shadow)
        text += IsGLTarget(targetIndex) ? "include \"ml_light_Pass.vnti\"\n"
                                        : "include \"ml_light_Pass_DX9.vnti\"\n";
    return text;
}

// Includes each material's slider file, in list order.
std::string SlidersListText(const std::vector<std::string>& materials) {
    return includeList(materials, "_Sliders.vnti");
}

// Includes each material's texture-setup file, in list order.
std::string SetupTexturesListText(const std::vector<std::string>& materials) {
    return includeList(materials, "_SetupTextures.vnti");
}

// Includes each material's pass blocks, then defines a Material under the plain material name that
// chooses the block for the current pass. The choice is the text material_ followed by ml_nPass,
// for example "wood_" and 0 for "wood_0".
std::string MaterialsListText(const std::vector<std::string>& materials, bool shadow) {
    std::ostringstream out;
    out << includeList(materials, "_Material.vnti");
    if (shadow)
        out << "include \"ml_light_Mat.vnti\"\n";
    out << "\n";
    for (const std::string& material : materials) {
        const std::string passMaterial = ScriptString(material + "_");
        out << "Material(" << ScriptString(material) << ")\n";
        out << "{\n";
        // With shadows, a light pass (ml_nLightPass >= 0) uses "ml_light" from ml_light_Mat.vnti,
        // and -1 uses the material's own pass. Values below -1 select neither.
        if (shadow) {
            out << "\tif (ml_nLightPass >= 0) {\n";
            out << "\t\tUseMaterial(\"ml_light\"); \n";
            out << "\t}\n";
            out << "\tif (ml_nLightPass == -1) { \n";
            out << "\t\tUseMaterial(" << passMaterial << "+ ml_nPass);\n";
            out << "\t}\n";
        } else {
            out << "\tUseMaterial(" << passMaterial << "+ ml_nPass);\n";
        }
        out << "}\n\n";
    }
    return out.str();
}

// Lists materials only up to the first imager: because of the break, a non-imager that follows an
// imager is also left out. ml_nMaxMatCount equals the number listed.
std::string SceneScriptText(const std::vector<std::string>& materials, const std::string& object,
                            const float rotate[3], const float scale[3], const float translate[3]) {
    std::ostringstream out;
    out << "Function(\"InitScene\")\n";
    out << "{\n";
    int written = 0;
    for (const std::string& material : materials) {
        if (IsImagerMaterial(material))
            break;  // imagers come last and are not drawn on the object
        out << "\tml_strMatList[" << written++ << "] = " << ScriptString(material) << ";\n";
    }
    out << "\tml_nMaxMatCount = " << written << ";\n";
    out << "\n";
    out << "\tml_strObjName = " << ScriptString(object) << ";\n";
    out << "}\n";
    out << "Function(\"InitTransform\")\n";
    out << "{\n";
    out << "\n";
    // Writes nine assignments, rotate then scale then translate, each for X, Y and Z, for example
    // s_test_rotate_X. Each value is formatted by FloatText.
    const struct {
        const char* name;
        const float* values;
    } kTransforms[] = {{"rotate", rotate}, {"scale", scale}, {"translate", translate}};
    for (const auto& transform : kTransforms)
        for (int axis = 0; axis < 3; ++axis)
            out << "\ts_test_" << transform.name << "_"
                << "XYZ"[axis] << " = " << FloatText(transform.values[axis]) << ";\n";
    out << "}\n";
    return out.str();
}

// Checks the name first, so a bad name writes no file. The folder is joined by plain
// concatenation, so it must already end with a separator; this holds for every writer below.
bool WriteMultiPassMaterialScript(const std::string& folder, int passes,
                                  const std::string& material, int targetIndex,
                                  std::ostream& messages) {
    return CheckMaterialName(material, messages) &&
           WriteTextFile(MultiPassMaterialText(passes, material, targetIndex),
                         folder + material + "_MultiPass.vnti", messages);
}

// Writes the pass blocks to material_Material.vnti, the name that MaterialsListText includes.
bool WritePassMaterialsScript(const std::string& folder, int passes, const std::string& material,
                              bool d3dTarget, std::ostream& messages) {
    return CheckMaterialName(material, messages) &&
           WriteTextFile(PassMaterialsText(passes, material, d3dTarget),
                         folder + material + "_Material.vnti", messages);
}

// Object.vnti is written whatever the background and imager state.
bool WriteObjectScript(const std::string& folder, const std::string& object,
                       const std::string& background, bool imagerCompiled, std::ostream& messages,
                       const std::vector<TextureEntry>& textures) {
    return WriteTextFile(ObjectScriptText(object, background, imagerCompiled, textures),
                         folder + "Object.vnti", messages);
}

bool WriteMaxBuffersScript(const std::string& folder, int count, std::ostream& messages) {
    return WriteTextFile(MaxBuffersText(count), folder + "MaxBuffers.vnti", messages);
}

// Uses writeScript, so a refused shadow parameter creates no Lights.vnti and returns false. Only
// the messages written by LightsScriptText report the error.
bool WriteLightsScript(const std::string& folder, int lightCount, int language, int targetIndex,
                       const ShadowParameters& shadowParameters, std::ostream& messages) {
    return writeScript(
        LightsScriptText(lightCount, language, targetIndex, shadowParameters, messages),
        folder + "Lights.vnti", messages);
}

bool WriteStateScript(const std::string& folder, bool transparency, const std::string& background,
                      bool transformEnabled, int language, std::ostream& messages) {
    return WriteTextFile(StateScriptText(transparency, background, transformEnabled, language),
                         folder + "State.vnti", messages);
}

bool WriteOutputImageScript(const std::string& folder, const std::string& outputImage,
                            std::ostream& messages) {
    return WriteTextFile(OutputImageText(outputImage), folder + "OutputImage.vnti", messages);
}

bool WriteTimeScript(const std::string& folder, int timeLimit, std::ostream& messages) {
    return WriteTextFile(TimeText(timeLimit), folder + "Time.vnti", messages);
}

bool WriteImagerScript(const std::string& folder, int imagerCount, std::ostream& messages) {
    return WriteTextFile(ImagerText(imagerCount), folder + "Imager.vnti", messages);
}

bool WriteDisplayScript(const std::string& folder, int displayIndex, std::ostream& messages) {
    return WriteTextFile(DisplayText(displayIndex), folder + "Display.vnti", messages);
}

bool WriteTrackMatricesScript(const std::string& folder, bool d3dTarget, std::ostream& messages) {
    return WriteTextFile(TrackMatricesText(d3dTarget), folder + "TrackMatrices.vnti", messages);
}

bool WriteMultiPassListScript(const std::string& folder, const std::vector<std::string>& materials,
                              bool shadow, int targetIndex, std::ostream& messages) {
    return WriteTextFile(MultiPassListText(materials, shadow, targetIndex),
                         folder + "MultiPass.vnti", messages);
}

bool WriteSlidersListScript(const std::string& folder, const std::vector<std::string>& materials,
                            std::ostream& messages) {
    return WriteTextFile(SlidersListText(materials), folder + "Sliders.vnti", messages);
}

bool WriteSetupTexturesListScript(const std::string& folder,
                                  const std::vector<std::string>& materials,
                                  std::ostream& messages) {
    return WriteTextFile(SetupTexturesListText(materials), folder + "SetupTextures.vnti", messages);
}

bool WriteMaterialsListScript(const std::string& folder, const std::vector<std::string>& materials,
                              bool shadow, std::ostream& messages) {
    return WriteTextFile(MaterialsListText(materials, shadow), folder + "Materials.vnti", messages);
}

bool WriteSceneScript(const std::string& folder, const std::vector<std::string>& materials,
                      const std::string& object, const float rotate[3], const float scale[3],
                      const float translate[3], std::ostream& messages) {
    return WriteTextFile(SceneScriptText(materials, object, rotate, scale, translate),
                         folder + "Scene.vnti", messages);
}

// Lists only the fixed file names. Per-material files such as wood_Material.vnti are not included.
const std::vector<std::string>& CompiledSceneScripts() {
    static const std::vector<std::string> names = {
        "MaxBuffers.vnti",    "Lights.vnti",        "MultiPass.vnti", "Sliders.vnti",
        "SetupTextures.vnti", "Object.vnti",        "Materials.vnti", "Scene.vnti",
        "State.vnti",         "OutputImage.vnti",   "Time.vnti",      "Imager.vnti",
        "Display.vnti",       "TrackMatrices.vnti", "Shadows.vnti",
    };
    return names;
}

void RemoveCompiledSceneScripts(const std::string& folder) {
    // The result of remove is ignored, so missing files cause no error, and files that could not
    // be removed are not reported.
    for (const std::string& name : CompiledSceneScripts()) std::remove((folder + name).c_str());
}
