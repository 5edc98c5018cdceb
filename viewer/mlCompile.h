// "Compile": the selected program's scene is read, every material of it is compiled by the
// shading-language library in turn, and the programs, formals and scripts the runner needs are
// written into the script folder. The log goes back to the dialog's messages box.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "melund/Melund.h"
#include "viewer/mlProgramList.h"
#include "viewer/mlScene.h"

// The dialog's choices that a compile uses.
struct CompileChoices {
    int targetIndex = 0;
    int deviceIndex = 0;
    int displayIndex = 0;
    int arithmeticLimit = 63;
    int textureLimit = 31;
    int dependencyLimit = 4;
    bool dumpFx = false;
};

// The library and the writers end their lines with "\n"; the messages box wants "\r\n".
std::string windowsLineEnds(const std::string& text);

// The process-wide compiler object, re-created before every program compile.
IVMelund* GlobalCompiler();
bool CreateCompiler();
void DeleteCompiler();

// Compiles every material of the scene into vntPath, then writes the scene-wide scripts. False
// after a compile error (its text in the log) or a writer failure; files already written stay.
// The scene-wide writers report on `messages` (the standard output), the material script
// writer and its formals parser on `errors` (the standard error).
bool CompileScene(Scene& scene, IVMelund& compiler, const std::string& shaderPath,
                  const std::string& vntPath, int targetIndex, int displayIndex,
                  int arithmeticLimit, int textureLimit, int dependencyLimit, bool dumpFx,
                  std::ostringstream& log, std::ostream& messages = std::cout,
                  std::ostream& errors = std::cerr);

// Finds the program's scene file, reads it into the scene and compiles it with the process-wide
// compiler. `log` gets the text for the messages box, or stays empty when there is none; the
// scene reader reports on `messages`, the rest as CompileScene does.
bool CompileProgram(const ProgramList& list, Scene& scene, const CompileChoices& choices,
                    const std::string& programName, std::string& log,
                    std::ostream& messages = std::cout, std::ostream& errors = std::cerr);

void AddShaderToCompiler(IVMelund& compiler, const std::string& folder, ShaderRecord& record);

// Starts the compiler on the material whose first record is scene.m_shaders[index]: the target
// and limits, then its records, and (but for an imager) the scene's lights and atmosphere after
// them, their slider ranges appended to `ranges`. Gives the index after the material's records.
int SetUpMaterialCompile(Scene& scene, IVMelund& compiler, const std::string& shaderPath, int index,
                         int targetIndex, int arithmeticLimit, int textureLimit,
                         int dependencyLimit, bool dumpFx, std::vector<RangeEntry>& ranges);

// The pass count the last compile stored for the material; 0 for an unknown material.
int NumPasses(const Scene& scene, const std::string& material);
