// The file helpers that every reader and writer of the runner shares: the open wrapper, the
// whole-file reader, and the resolver that lets a script name a file as "*" followed by a title,
// which asks the user for it with an open-file dialog.
#pragma once

#include <cstdio>

// fopen with the given mode.
FILE* openFile(const char* name, const char* mode);

// The whole file as a NUL-terminated heap block (free it with free); the bytes as they stand.
// A file that cannot be opened gives an empty text, never null.
char* readTextFile(const char* name);

// A name without a leading "*" gives a heap copy of itself; "*Title" shows the open-file
// dialog with that title and gives the chosen path, or null when the user cancels.
char* resolveFileName(const char* name);

// resolveFileName, then the whole file as readTextFile reads it; null when the dialog was
// cancelled or the file cannot be opened.
char* readChosenFile(const char* name);
