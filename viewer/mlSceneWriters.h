// The include scripts a compile writes into the script folder for the runner: two per material
// (its pass programs and its pass materials) and the scene-wide ones that the hand-written
// "ml_RunAll.vnt" and its light-pass scripts include and call. Each text is built whole and
// then written; a file that cannot be opened is reported on `messages` and skipped.
#pragma once

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "viewer/mlScene.h"

// Target indices of the dialog: 0 is OpenGL; 1, 2, 3 and 6 are Direct3D.
bool IsGLTarget(int targetIndex);
bool IsD3DTarget(int targetIndex);
// "fp" / "vp" on OpenGL, "psh" / "vsh" on Direct3D, "" otherwise.
std::string PixelProgramExt(int targetIndex);
std::string VertexProgramExt(int targetIndex);
// A material name becomes part of file names in the script folder and of script variables: a
// name that cannot be both is reported on `messages` and refused.
bool CheckMaterialName(const std::string& material, std::ostream& messages);
// False, with the reason on `messages`, when the names the scripts derive from the material
// would be another's: a material before `position` in the list has the name in another case (or
// the same name), so Windows takes both for one file name; or the name is another material's
// followed by "_" (any case), which makes the other's pass blocks, sliders and variables; or it
// is "common" or begins with "common_", the names of the sliders every material shares.
bool CheckMaterialNameIsOwn(const std::string& material, const std::vector<std::string>& materials,
                            size_t position, std::ostream& messages);
// "imager" followed by digits only: the names the scene reader gives the imager lines' materials,
// which a material line cannot take.
bool IsImagerMaterial(const std::string& material);

// Writes the text to the path (text mode, truncating). False, after "Could not open output
// file " + path on `messages`, when it cannot be opened.
bool WriteTextFile(const std::string& text, const std::string& path,
                   std::ostream& messages = std::cout);

using ShadowParameters = std::pair<std::string, std::string>[MAX_SHADOW_PARAMETERS];

// The texts. Names from the scene stand inside string literals and are escaped there.
std::string MultiPassMaterialText(int passes, const std::string& material, int targetIndex);
std::string PassMaterialsText(int passes, const std::string& material, bool d3dTarget);
// The body of a Texture block of a picture from ../textures/, "{" to "}", with the filters of
// the scene's texture line for it ("linear" for all three without one). The background's block
// and the materials' blocks share it, so a picture used as both is defined alike.
std::string TextureBlockBody(const std::string& picture, const std::vector<TextureEntry>& textures);
std::string ObjectScriptText(const std::string& object, const std::string& background,
                             bool imagerCompiled, const std::vector<TextureEntry>& textures = {});
std::string MaxBuffersText(int count);
// The light count is held to the variable stems there are: 10 lights for RenderMan, 9 for GLSL
// and HLSL (light i takes shadow parameter pair i + 1). Empty when a shadow parameter word
// cannot be part of a variable.
std::string LightsScriptText(int lightCount, int language, int targetIndex,
                             const ShadowParameters& shadowParameters,
                             std::ostream& messages = std::cout);
// With transparency the last pass blends over what is drawn: RenderMan's colour comes
// multiplied by its opacity (Ci = Cs * Oi), a GLSL or HLSL colour does not, so for those
// languages (1, 2) the blend multiplies it by its alpha itself.
std::string StateScriptText(bool transparency, const std::string& background, bool transformEnabled,
                            int language);
std::string OutputImageText(const std::string& outputImage);
std::string TimeText(int timeLimit);
std::string ImagerText(int imagerCount);
std::string DisplayText(int displayIndex);
std::string TrackMatricesText(bool d3dTarget);
std::string MultiPassListText(const std::vector<std::string>& materials, bool shadow,
                              int targetIndex);
std::string SlidersListText(const std::vector<std::string>& materials);
std::string SetupTexturesListText(const std::vector<std::string>& materials);
std::string MaterialsListText(const std::vector<std::string>& materials, bool shadow);
std::string SceneScriptText(const std::vector<std::string>& materials, const std::string& object,
                            const float rotate[3], const float scale[3], const float translate[3]);

// The writers; `folder` is the script folder with its final separator. The two per-material
// writers refuse a material name that cannot be part of a file name in the folder.
bool WriteMultiPassMaterialScript(const std::string& folder, int passes,
                                  const std::string& material, int targetIndex,
                                  std::ostream& messages = std::cout);
bool WritePassMaterialsScript(const std::string& folder, int passes, const std::string& material,
                              bool d3dTarget, std::ostream& messages = std::cout);
bool WriteObjectScript(const std::string& folder, const std::string& object,
                       const std::string& background, bool imagerCompiled,
                       std::ostream& messages = std::cout,
                       const std::vector<TextureEntry>& textures = {});
bool WriteMaxBuffersScript(const std::string& folder, int count,
                           std::ostream& messages = std::cout);
bool WriteLightsScript(const std::string& folder, int lightCount, int language, int targetIndex,
                       const ShadowParameters& shadowParameters,
                       std::ostream& messages = std::cout);
bool WriteStateScript(const std::string& folder, bool transparency, const std::string& background,
                      bool transformEnabled, int language, std::ostream& messages = std::cout);
bool WriteOutputImageScript(const std::string& folder, const std::string& outputImage,
                            std::ostream& messages = std::cout);
bool WriteTimeScript(const std::string& folder, int timeLimit, std::ostream& messages = std::cout);
bool WriteImagerScript(const std::string& folder, int imagerCount,
                       std::ostream& messages = std::cout);
bool WriteDisplayScript(const std::string& folder, int displayIndex,
                        std::ostream& messages = std::cout);
bool WriteTrackMatricesScript(const std::string& folder, bool d3dTarget,
                              std::ostream& messages = std::cout);
bool WriteMultiPassListScript(const std::string& folder, const std::vector<std::string>& materials,
                              bool shadow, int targetIndex, std::ostream& messages = std::cout);
bool WriteSlidersListScript(const std::string& folder, const std::vector<std::string>& materials,
                            std::ostream& messages = std::cout);
bool WriteSetupTexturesListScript(const std::string& folder,
                                  const std::vector<std::string>& materials,
                                  std::ostream& messages = std::cout);
bool WriteMaterialsListScript(const std::string& folder, const std::vector<std::string>& materials,
                              bool shadow, std::ostream& messages = std::cout);
bool WriteSceneScript(const std::string& folder, const std::vector<std::string>& materials,
                      const std::string& object, const float rotate[3], const float scale[3],
                      const float translate[3], std::ostream& messages = std::cout);

// The scripts of a compile that the top-level script includes from the scripts folder: the
// scene-wide ones and the formals' Shadows.vnti.
const std::vector<std::string>& CompiledSceneScripts();
// Removes them from the folder before a compile, so that a compile which fails leaves nothing
// that a run (the dialog's or one by hand) would take for its output: the previous compile's
// scripts would draw its materials without a word.
void RemoveCompiledSceneScripts(const std::string& folder);
