// The viewer's list file: the folder of the shader sources and scene files, the folder of the
// runner's scripts, the shaders' source language, and the programs the dialog offers, each with
// its files. Reading it needs no window; the dialog hands in a `ProgramTree` that turns each
// program and file line into a tree item.
#pragma once

#include <iostream>
#include <string>
#include <vector>

// Entry types, which are also the tree items' state images and item data. 3 and 4 are never
// produced.
enum ProgramEntryType {
    ENTRY_PROGRAM = 1,
    ENTRY_SHADER = 2,
    ENTRY_VANTOR = 5,
    ENTRY_TEXT = 6,
    ENTRY_SCENE = 7,
};

// Source languages of the shaders (the list file's "language" line).
enum SourceLanguage {
    LANGUAGE_RENDERMAN = 0,
    LANGUAGE_GLSL = 1,
    LANGUAGE_HLSL = 2,
};

// The handle of a tree item (an HTREEITEM in the dialog); null when no tree was given.
using ProgramTreeItem = void*;

// One program or file line of the list file, in file order.
struct ProgramEntry {
    int type = 0;
    std::string name;
    ProgramTreeItem treeItem = nullptr;
};

// What the dialog's tree view does with each line.
class ProgramTree {
public:
    virtual ~ProgramTree() = default;
    // A root item after the last root item, expanded, state image and item data 1.
    virtual ProgramTreeItem AddProgram(const std::string& name) = 0;
    // The last child of the program's item, with the type as state image and item data.
    virtual ProgramTreeItem AddFile(ProgramTreeItem program, const std::string& name, int type) = 0;
};

struct ProgramList {
    std::string shaderPath;  // ends in a backslash once a "shaderPath" line was read
    std::string vntPath;     // likewise for "vntPath"
    int language = LANGUAGE_RENDERMAN;
    std::vector<ProgramEntry> entries;
};

// Reads the words of a list file, two at a time, into the list (entries are appended; the
// folders and the language are replaced by later lines) and, when a tree is given, into the
// tree. File lines that come before the first program line belong to no program and are
// skipped.
void ReadProgramList(std::istream& text, ProgramList& list, ProgramTree* tree);

// Empties the entries and reads the named file. False, with "Cannot Open File %s" (no line
// end) on the error stream, when it cannot be opened.
bool LoadProgramList(const std::string& fileName, ProgramList& list, ProgramTree* tree,
                     std::ostream& errors = std::cerr);

// The index of the first program entry whose name is the program name as written, else of the
// first one equal to it without regard to case, or -1; the program's files are the entries after
// it up to the next program entry.
int FindProgramEntry(const ProgramList& list, const std::string& programName);
