#include "viewer/mlProgramList.h"

#include <fstream>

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
    bool firstWord = true;
    while (text >> key >> value) {
        // Editors on Windows start a UTF-8 file with a byte-order mark, which the first word
        // would carry into its key.
        if (firstWord && key.compare(0, 3, "\xEF\xBB\xBF") == 0)
            key.erase(0, 3);
        firstWord = false;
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
    std::ifstream file(fileName);
    if (!file) {
        errors << "Cannot Open File " << fileName;
        return false;
    }
    ReadProgramList(file, list, tree);
    return true;
}

int FindProgramEntry(const ProgramList& list, const std::string& programName) {
    for (size_t index = 0; index < list.entries.size(); ++index)
        if (equalsIgnoringCase(list.entries[index].name.c_str(), programName.c_str()))
            return static_cast<int>(index);
    return -1;
}
