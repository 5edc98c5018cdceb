// The start-up of vantor: the command line split into arguments, the options read in two passes
// (before and after the parse), the script chosen, its folder made the current directory, the
// log opened there and the script read and parsed. WinMain (vantor_main.cpp) strings these
// together; everything here builds natively too.
#pragma once

#include <string>
#include <vector>

class CParser;

// Process-wide start-up state, set once by the start-up and read by the run.
struct StartupState {
    // The program's path and every argument, each NUL-terminated, one after the other. It grows
    // to what the command line needs.
    std::vector<char> argumentText;
    // Pointers into argumentText; slot 0 is the program's path, one null slot follows the last.
    std::vector<char*> argumentList;
    int argumentCount = 1;
    // The script as named on the command line or chosen in the dialog; after loadScript, only
    // its file name.
    std::string scriptName;
    // What the program exits with when loadScript gives no parser: 0 when the dialog was
    // cancelled, 1 when the script's folder cannot be entered.
    int exitCode = 0;
    // Set when the Direct3D 9 renderer is chosen; clear means OpenGL.
    bool useDirect3D9 = false;
    // The Direct3D 9 options (-M, -V, -S): pointers into argumentText, or null when not given.
    const char* deviceType = nullptr;
    const char* vertexProcessing = nullptr;
    const char* sync = nullptr;
};

StartupState& startupState();

// Fills the argument text, list and count from the command line. Blanks (space, tab) outside
// double quotes separate arguments; quotes toggle quoting and are dropped.
void splitCommandLine(void* instance, const char* commandLine);

// One pass over the arguments: with a null parser the first pass, with the parsed script the
// second, which applies the -D definitions.
void parseOptions(CParser* parser, int count, char** list);

// Chooses the script (the open-file dialog when none is named), makes its folder the current
// directory, opens "vantor.log" there, reads and parses the script. Null when the dialog was
// cancelled or the folder cannot be entered (exitCode says which); the latter is said on the
// console and in a "vantor.log" in the current folder.
CParser* loadScript();

// Folder part and file part of a script path as the start-up cuts it at the last backslash or
// forward slash. A path at a root keeps its root ("C:\x.vnt" gives "C:\", "\x.vnt" gives "\").
// No slash of either kind: hasFolder is false.
struct ScriptPathParts {
    bool hasFolder = false;
    std::string folder;
    std::string fileName;
};
ScriptPathParts splitScriptPath(const std::string& path);

// The line that says why the folder of a script cannot be entered: too long a path for a
// current directory (counted from currentDirectory when the folder is relative), or missing.
std::string folderEntryFailure(const std::string& scriptPath, const std::string& folder,
                               const std::string& currentDirectory);
