// The viewer's "Compile" of one program, done by an end-to-end test before it runs the scripts
// it writes: the tests lay out their folders and list, this compiles with a compiler object of
// its own as the dialog does for each "Compile". The example's tests start from a copy of the
// example, compiled as the viewer would from the example's own folder.
#pragma once

#include <string>

#include "tests/support/temp_folder.h"
#include "viewer/mlProgramList.h"

// Compiles the list's program for the target (0 GL, 1 DX PS_20) and the display (0 a window,
// 1 full screen). "" when it compiled; else what the compile said (its log for the messages box,
// its messages and errors). The log, when asked for, also when it compiled.
// The arithmetic limit is the dialog's (63) unless one is given.
std::string compileForRun(const ProgramList& list, const std::string& program, int targetIndex,
                          std::string* compileLog = nullptr, int displayIndex = 0,
                          int arithmeticLimit = 63);

// Copies the viewer's example (examples/viewer) into the folder.
void copyExample(const TempFolder& folder);

// Compiles a program of a copied example's list (listFile, relative to the folder) into its
// scripts folder, with the list's folders taken as the viewer takes them from the example's
// folder. "" when it compiled; else why not, as compileForRun says it.
std::string compileExampleProgram(const TempFolder& folder, const std::string& listFile,
                                  const std::string& scripts, const std::string& program,
                                  int targetIndex, std::string* compileLog = nullptr,
                                  int displayIndex = 0, int arithmeticLimit = 63);
