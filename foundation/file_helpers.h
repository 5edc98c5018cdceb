// The file helpers that every reader and writer of the runner shares: the open wrapper, the
// whole-file reader, and the resolver that lets a script name a file as "*" followed by a title,
// which asks the user for it with an open-file dialog.
#pragma once

#include <cstdio>

// fopen with the given mode, for files on disk only: a device name is refused before it is
// opened (opening a serial or printer port can block for ever) and anything else that is not a
// disk file is closed again. Null when refused or when fopen fails.
FILE* openFile(const char* name, const char* mode);

// True when the last component of a path is a reserved device name (CON, PRN, AUX, NUL,
// COM0-COM9, LPT0-LPT9, CONIN$, CONOUT$, CLOCK$, in any case, with or without an extension),
// or the path lies in the device namespace ("\\.\" or "\\?\").
bool namesDevice(const char* path);

// The whole file as a NUL-terminated heap block (free it with free); the bytes as they stand.
// A file that cannot be opened gives an empty text, never null. When length is given it gets the
// number of bytes read, which tells a NUL inside the file from the one that ends the block.
char* readTextFile(const char* name, size_t* length = nullptr);

// A name without a leading "*" gives a heap copy of itself; "*Title" shows the open-file
// dialog with that title and gives the chosen path, or null when the user cancels.
char* resolveFileName(const char* name);

// resolveFileName, then the whole file as readTextFile reads it; null when the dialog was
// cancelled or the file cannot be opened.
char* readChosenFile(const char* name);
