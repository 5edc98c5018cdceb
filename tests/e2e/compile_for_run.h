// The viewer's "Compile" of one program, done by an end-to-end test before it runs the scripts
// it writes: the tests lay out their folders and list, this compiles with a compiler object of
// its own as the dialog does for each "Compile".
#pragma once

#include <string>

#include "viewer/mlProgramList.h"

// Compiles the list's program for the target (0 GL, 1 DX PS_20). "" when it compiled; else what
// the compile said (its log for the messages box, its messages and errors). The log, when asked
// for, also when it compiled.
std::string compileForRun(const ProgramList& list, const std::string& program, int targetIndex,
                          std::string* compileLog = nullptr);
