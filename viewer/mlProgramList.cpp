#include "viewer/mlProgramList.h"

#include <fstream>

#include "foundation/file_helpers.h"
#include "foundation/string_helpers.h"

namespace {

struct ListKey {
    const char* key;
    int entryType;  // 0 for the keys that set a value of the list itself
};

const ListKey kListKeys[] = {
    {"shaderPath", 0},          {"vntPath", 0},           {"language", 0},
    {"program", ENTRY_PROGRAM}, {"shader", ENTRY_SHADER}, {"vantor", ENTRY_VANTOR},
    {"scene", ENTRY_SCENE},     {"text", ENTRY_TEXT},
};

const char* const kLanguageNames[] = {"renderman", "glsl", "hlsl"};

const ListKey* findKey(const std::string& key) {
    for (const ListKey& entry : kListKeys)
        if (equalsIgnoringCase(entry.key, key.c_str()))
            return &entry;
    return nullptr;
}

void setListValue(const std::string& key, const std::string& value, ProgramList& list) {
    if (equalsIgnoringCase(key.c_str(), "shaderPath")) {
        list.shaderPath = value + "\\";
    } else if (equalsIgnoringCase(key.c_str(), "vntPath")) {
        list.vntPath = value + "\\";
    } else {
        for (int language = 0; language < 3; ++language)
            if (value == kLanguageNames[language])
                list.language = language;
    }
}

}  // namespace

void ReadProgramList(std::istream& text, ProgramList& list, ProgramTree* tree) {
    ProgramTreeItem programItem = nullptr;
    bool inProgram = false;
    std::string key, value;
    // Editors on Windows start a UTF-8 file with a byte-order mark, which the first word would
    // carry into its key.
    skipByteOrderMark(text);
    while (text >> key >> value) {
        const ListKey* found = findKey(key);
        if (!found)
            continue;
        if (found->entryType == 0) {
            setListValue(key, value, list);
            continue;
        }
        ProgramEntry entry;
        entry.type = found->entryType;
        entry.name = value;
        if (entry.type == ENTRY_PROGRAM) {
            if (tree)
                entry.treeItem = tree->AddProgram(value);
            programItem = entry.treeItem;
            inProgram = true;
        } else {
            // A file line has to belong to a program: the compile finds a program's files as
            // the entries after it, and a stray one would only ever be matched by name.
            if (!inProgram)
                continue;
            if (tree)
                entry.treeItem = tree->AddFile(programItem, value, entry.type);
        }
        list.entries.push_back(entry);
    }
}

bool LoadProgramList(const std::string& fileName, ProgramList& list, ProgramTree* tree,
                     std::ostream& errors) {
    list.entries.clear();
    // A device name (COM1, LPT1...) would block the start for ever.
    std::ifstream file;
    if (!namesDevice(fileName.c_str()))
        file.open(fileName);
    if (!file.is_open()) {
        errors << "Cannot Open File " << fileName;
        return false;
    }
    ReadProgramList(file, list, tree);
    return true;
}

int FindProgramEntry(const ProgramList& list, const std::string& programName) {
    // Only program lines are looked at, so a program named like an earlier file line finds its
    // own entry; the name as written wins over one that differs only in case, so "Mine" and
    // "mine" each find their own.
    int sameButCase = -1;
    for (size_t index = 0; index < list.entries.size(); ++index) {
        const ProgramEntry& entry = list.entries[index];
        if (entry.type != ENTRY_PROGRAM)
            continue;
        if (entry.name == programName)
            return static_cast<int>(index);
        if (sameButCase < 0 && equalsIgnoringCase(entry.name.c_str(), programName.c_str()))
            sameButCase = static_cast<int>(index);
    }
    return sameButCase;
}
