// The seam between the runner and the operating system: the few services that the portable code
// needs from Windows (debugger output, the log's lock, the current directory, the module path,
// the open-file dialog). platform_win32.cpp implements them with the Win32 API;
// platform_posix.cpp gives the native build what its tests need. Nothing else in the portable
// code includes windows.h.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Text for an attached debugger (OutputDebugStringA); the native build drops it.
void debugOutput(const char* text);

// Text for the user on the console: the standard error the program was given, else the console
// of the process that started it; nothing when it has neither. The native build writes stderr.
void consoleOutput(const char* text);

// The log's lock. It exists from static initialisation on, so a print never meets a lock that
// was not set up.
void enterLogLock();
void leaveLogLock();

// The instance handle that WinMain was given; the open-file dialogs are owned by it.
void setInstance(void* instance);
void* instance();

// Full path of the running program.
std::string moduleFileName(void* instance);

bool setCurrentDirectory(const char* path);

// True when an open file is a file on disk, not a device, a pipe or a folder.
bool isDiskFile(FILE* file);
std::string currentDirectory();

// What an open-file dialog shows and what it gives back.
struct OpenFileDialog {
    std::string title;
    // Label and pattern pairs, each NUL-terminated, the list ended by one more NUL.
    const char* filters = "\0";
    std::string initialDirectory;
    // In: the name the field starts with. Out: the chosen path.
    std::string fileName;
};

// Shows the dialog; false when the user cancels (the native build always cancels).
bool chooseOpenFile(OpenFileDialog& dialog);

// Tests put a double in place of the real dialog; null restores it.
using OpenFileChooser = bool (*)(OpenFileDialog& dialog);
void setOpenFileChooser(OpenFileChooser chooser);

}  // namespace platform
