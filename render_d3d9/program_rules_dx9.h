// The program decisions of the Direct3D 9 back end that need no device: what kind of text a
// program block holds, which decides the path it takes to a shader, and where a failure to
// make one was, as the log line says it.
#pragma once

#include <cstdint>
#include <string>

enum ProgramTextKindDX9 {
    kProgramTextMissing = 0,  // no text was loaded (a missing file, or no text command)
    kProgramTextArbFragment,  // begins with "!!ARBfp1.0": the program's own translator
    kProgramTextArbVertex,    // begins with "!!ARBvp1.0": nothing on this renderer takes it
    kProgramTextAssembly,     // anything else: Direct3D shader assembly
};
ProgramTextKindDX9 programTextKindDX9(const char* text);

// What a failure line adds after its own words so that a reader finds the program, in the
// OpenGL renderer's words: " (line N of PIXELPROGRAM NAME)" with `command` "PIXELPROGRAM" or
// "VERTEXPROGRAM", the line of its text from 1 (" (PIXELPROGRAM NAME)" for 0, none known), and
// a remark after ": " when one is given.
std::string programPlaceDX9(const char* command, const char* name, unsigned line,
                            const std::string& remark = "");

// The first line number in the assembler's words on a failure: Wine writes "Line N: ...",
// Microsoft's assembler "(N): error ..." or "(N,C): error ...". 0 when they hold none.
unsigned assemblerErrorLineDX9(const char* words);
