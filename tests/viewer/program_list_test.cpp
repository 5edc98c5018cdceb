/*
 * Feeds word streams to ReadProgramList and files to LoadProgramList, and checks the ProgramList
 * they fill: shader and script folders, language and entries in file order. Words pair up as key
 * and value whatever the line breaks, keys match in any case, and each file entry hangs under the
 * latest program. A ProgramTree passed in is told of each program and file as it is read, and each
 * entry keeps the item that call returned.
 */
#include "viewer/mlProgramList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Records what the dialog's tree would be asked to make; items are 1-based indices into calls.
class TreeDouble : public ProgramTree {
public:
    struct Call {
        std::string name;
        int type;
        ProgramTreeItem parent;
    };
    ProgramTreeItem AddProgram(const std::string& name) override {
        calls.push_back({name, ENTRY_PROGRAM, nullptr});
        return item(calls.size());
    }
    ProgramTreeItem AddFile(ProgramTreeItem program, const std::string& name, int type) override {
        calls.push_back({name, type, program});
        return item(calls.size());
    }
    // Item n is call n cast to a pointer, so no returned item is null and a null parent marks a
    // program.
    static ProgramTreeItem item(size_t index) { return reinterpret_cast<ProgramTreeItem>(index); }
    std::vector<Call> calls;
};

ProgramList readList(const std::string& text, ProgramTree* tree = nullptr) {
    std::istringstream stream(text);
    ProgramList list;
    ReadProgramList(stream, list, tree);
    return list;
}

std::string describe(const ProgramList& list) {
    std::string text;
    for (const ProgramEntry& entry : list.entries)
        text += std::to_string(entry.type) + ":" + entry.name + " ";
    return text;
}

TEST(ProgramListTest, ReadsFoldersLanguageAndEntriesInFileOrder) {
    ProgramList list = readList(R"(shaderPath C:\src
vntPath C:\scripts
language glsl
program marble
shader marble.sl
scene marble.scn
vantor ml_RunAll.vnt
text notes.txt
program empty
)");
    // Each folder gets a backslash appended. In describe, type 1 is a program, 2 a shader, 7 a
    // scene, 5 a vantor script and 6 a text.
    EXPECT_EQ(list.shaderPath, "C:\\src\\");
    EXPECT_EQ(list.vntPath, "C:\\scripts\\");
    EXPECT_EQ(list.language, LANGUAGE_GLSL);
    EXPECT_EQ(describe(list),
              "1:marble 2:marble.sl 7:marble.scn 5:ml_RunAll.vnt 6:notes.txt 1:empty ");
}

TEST(ProgramListTest, KeysInAnyCaseAndPairsWhateverTheLineBreaks) {
    ProgramList list = readList(
        "SHADERPATH a VntPath\nb Program p1 SCENE s.scn\n"
        "shader\n\tx.sl\r\n");
    EXPECT_EQ(list.shaderPath, "a\\");
    EXPECT_EQ(list.vntPath, "b\\");
    EXPECT_EQ(describe(list), "1:p1 7:s.scn 2:x.sl ");
}

TEST(ProgramListTest, LanguageValuesAreExactAndLaterLinesReplaceEarlierOnes) {
    struct Case {
        const char* text;
        int language;
    };
    // Values match only in lower case; an unknown one such as GLSL or cg leaves the language set
    // before, which for a fresh list is RenderMan.
    const Case cases[] = {
        {"language renderman", LANGUAGE_RENDERMAN},
        {"language glsl", LANGUAGE_GLSL},
        {"language hlsl", LANGUAGE_HLSL},
        {"language GLSL", LANGUAGE_RENDERMAN},
        {"language hlsl language cg", LANGUAGE_HLSL},
        {"language hlsl language glsl", LANGUAGE_GLSL},
        {"LANGUAGE glsl", LANGUAGE_GLSL},
    };
    for (const Case& c : cases) EXPECT_EQ(readList(c.text).language, c.language) << c.text;
    EXPECT_EQ(readList("shaderPath a shaderPath b").shaderPath, "b\\");
}

TEST(ProgramListTest, UnknownKeysAndALastLonelyWordAreSkipped) {
    // colour is no key, so it and red are skipped as a pair, and the last shader has no value.
    ProgramList list = readList("colour red program p shader a.sl shader");
    EXPECT_EQ(describe(list), "1:p 2:a.sl ");
}

TEST(ProgramListTest, FileLinesBeforeTheFirstProgramBelongToNothingAndAreSkipped) {
    TreeDouble tree;
    // The stray lines reach neither the list nor the tree, which sees only p and p.scn.
    ProgramList list = readList("shader stray.sl scene stray.scn program p scene p.scn", &tree);
    EXPECT_EQ(describe(list), "1:p 7:p.scn ");
    ASSERT_EQ(tree.calls.size(), 2u);
    EXPECT_EQ(tree.calls[0].name, "p");
}

TEST(ProgramListTest, FilesBecomeChildrenOfTheirProgramsItem) {
    TreeDouble tree;
    ProgramList list =
        readList("program one shader a.sl program two scene b.scn text c.txt", &tree);
    ASSERT_EQ(tree.calls.size(), 5u);
    // Files are parented to the item of the program before them, so item 3 for two parents both
    // b.scn and c.txt.
    EXPECT_EQ(tree.calls[1].parent, TreeDouble::item(1));
    EXPECT_EQ(tree.calls[1].type, ENTRY_SHADER);
    EXPECT_EQ(tree.calls[3].parent, TreeDouble::item(3));
    EXPECT_EQ(tree.calls[3].type, ENTRY_SCENE);
    EXPECT_EQ(tree.calls[4].parent, TreeDouble::item(3));
    EXPECT_EQ(tree.calls[4].type, ENTRY_TEXT);
    ASSERT_EQ(list.entries.size(), 5u);
    for (size_t index = 0; index < list.entries.size(); ++index)
        EXPECT_EQ(list.entries[index].treeItem, TreeDouble::item(index + 1)) << index;
}

TEST(ProgramListTest, LongWordsAreKeptWhole) {
    std::string name(300, 'n');
    EXPECT_EQ(describe(readList("program " + name)), "1:" + name + " ");
}

TEST(ProgramListTest, AMissingFileSaysSoOnTheErrorStreamWithoutALineEnd) {
    TempFolder folder;
    ProgramList list = readList("program stale");
    std::ostringstream errors;
    // A failed load still empties the list, as the stale program is gone.
    EXPECT_FALSE(LoadProgramList("nosuch.dat", list, nullptr, errors));
    EXPECT_EQ(errors.str(), "Cannot Open File nosuch.dat");
    EXPECT_TRUE(list.entries.empty());
}

TEST(ProgramListTest, LoadsAFileWithWindowsLineEnds) {
    TempFolder folder;
    folder.write("melundViewerList.dat",
                 "shaderPath ..\\shaders\r\nvntPath ..\\scripts\r\nprogram wood\r\n"
                 "scene wood.scn\r\n");
    ProgramList list = readList("program stale");
    std::ostringstream errors;
    // The load replaces the list's earlier contents, and no word keeps the carriage return.
    EXPECT_TRUE(LoadProgramList("melundViewerList.dat", list, nullptr, errors));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(list.shaderPath, "..\\shaders\\");
    EXPECT_EQ(describe(list), "1:wood 7:wood.scn ");
}

// A file an editor saved as UTF-8 with a byte-order mark reads as one without it; the mark
// anywhere but at the very start is part of a word.
TEST(ProgramListTest, AByteOrderMarkAtTheStartIsSkipped) {
    TempFolder folder;
    folder.write("melundViewerList.dat",
                 "\xEF\xBB\xBFshaderPath shaders\r\nvntPath scripts\r\nprogram wood\r\n"
                 "scene wood.scn\r\n");
    ProgramList list;
    std::ostringstream errors;
    EXPECT_TRUE(LoadProgramList("melundViewerList.dat", list, nullptr, errors));
    EXPECT_EQ(list.shaderPath, "shaders\\");
    EXPECT_EQ(describe(list), "1:wood 7:wood.scn ");
    const std::string mark = "\xEF\xBB\xBF";
    // ReadProgramList skips the leading mark too, the two marks before b stay in that program's
    // name, and the mark-led scene word is no key, so it and c are skipped.
    list = readList(mark + "program a program " + mark + mark + "b " + mark + "scene c");
    EXPECT_EQ(describe(list), "1:a 1:" + mark + mark + "b ");
}

// Each program finds its own line: file lines are never taken for a program, and a name as
// written wins over an earlier one that differs only in case.
TEST(ProgramListTest, EachProgramFindsItsOwnProgramLine) {
    ProgramList list = readList(
        "program Mine scene mine.scn program mine scene cases.scn text notes "
        "program notes scene notes.scn");
    const struct {
        const char* name;
        int entry;
    } cases[] = {{"Mine", 0},  {"mine", 2},       {"MINE", 0},
                 {"notes", 5}, {"cases.scn", -1}, {"stone", -1}};
    // An exact match comes first, so mine finds index 2, while MINE falls back to the first
    // program matching in any case. The text entry notes at index 4 is passed over for the program
    // at 5, and a file name gives -1.
    for (const auto& c : cases) EXPECT_EQ(FindProgramEntry(list, c.name), c.entry) << c.name;
}

}  // namespace
