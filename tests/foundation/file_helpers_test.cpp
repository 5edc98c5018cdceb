/*
 * Tests readTextFile, resolveFileName, readChosenFile, namesDevice and openFile. The open-file
 * dialog is swapped, through platform::setOpenFileChooser, for ChooserDouble, whose static fields
 * record each call and script its answer. The fixture resets those fields and installs the double
 * before each test, and clears the hook after. Every text the helpers return is freed through
 * take, which maps null to "<null>" so that a null result and an empty one compare differently.
 */
#include "foundation/file_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/platform.h"
#include "tests/support/temp_folder.h"

namespace {

// What the last dialog was asked to show, and what the double answers.
struct ChooserDouble {
    // calls counts how often the dialog was shown. lastDialog keeps a copy of the request, taken
    // before the double writes its answer into it.
    static inline int calls = 0;
    static inline platform::OpenFileDialog lastDialog;
    static inline bool answer = false;
    static inline std::string chosen;

    // Has the chooser's shape: it records the request and sets fileName to chosen only when
    // answering yes. It then returns the answer as the dialog's accept or cancel.
    static bool choose(platform::OpenFileDialog& dialog) {
        ++calls;
        lastDialog = dialog;
        if (answer)
            dialog.fileName = chosen;
        return answer;
    }
};

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ChooserDouble::calls = 0;
        ChooserDouble::answer = false;
        platform::setOpenFileChooser(&ChooserDouble::choose);
    }
    void TearDown() override { platform::setOpenFileChooser(nullptr); }
    TempFolder folder;
};

// The whole double-NUL-terminated filter list, both final NULs included.
std::string filterList(const char* filters) {
    // Advances until a NUL is followed by a second NUL; the copy then runs to end + 2 so both
    // terminators are compared. For "A\0B\0\0" the loop stops at index 3 and the copy holds 5
    // bytes.
    const char* end = filters;
    while (end[0] != '\0' || end[1] != '\0') ++end;
    return std::string(filters, end + 2);
}

// Frees what the helpers give back.
std::string take(char* text) {
    // Null becomes "<null>" so a failed read is told apart from an empty text. free releases the
    // helper's buffer after the copy.
    std::string copy = text ? text : "<null>";
    free(text);
    return copy;
}

TEST_F(FileHelpersTest, ReadTextFileKeepsTheBytesAsTheyStand) {
    folder.write("a.vnt", "line1\r\nline2\n");
    EXPECT_EQ(take(readTextFile("a.vnt")), "line1\r\nline2\n");
}

TEST_F(FileHelpersTest, ReadTextFileOfMissingOrEmptyFileIsAnEmptyText) {
    folder.write("empty.vnt", "");
    EXPECT_EQ(take(readTextFile("missing.vnt")), "");
    EXPECT_EQ(take(readTextFile("empty.vnt")), "");
}

TEST_F(FileHelpersTest, ReadTextFileReadsABlockWithNulBytesWhole) {
    // The file holds five bytes with a NUL in the middle. Reading six bytes checks that all five
    // arrive, the middle NUL included, followed by a terminating NUL.
    const std::string bytes("ab\0cd", 5);
    folder.write("zeros.bin", bytes);
    char* text = readTextFile("zeros.bin");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, 6), std::string("ab\0cd\0", 6));
    free(text);
}

TEST_F(FileHelpersTest, ReadTextFileReadsALargeFileWhole) {
    std::string bytes(300000, 'q');
    // A single changed byte deep inside the 300000 makes a misplaced or repeated block show up in
    // the comparison.
    bytes[123456] = 'Z';
    folder.write("big.txt", bytes);
    EXPECT_EQ(take(readTextFile("big.txt")), bytes);
}

TEST_F(FileHelpersTest, ResolveFileNameWithoutAsteriskCopiesTheName) {
    // A name without a leading asterisk comes back as a fresh copy and never reaches the dialog.
    EXPECT_EQ(take(resolveFileName("shader.fp10")), "shader.fp10");
    EXPECT_EQ(ChooserDouble::calls, 0);
}

TEST_F(FileHelpersTest, ResolveFileNameAsksTheDialogWithTheTitleAndFilters) {
    ChooserDouble::answer = true;
    ChooserDouble::chosen = "chosen.fp10";
    // The leading asterisk asks for the dialog, and the rest of the name becomes its title.
    EXPECT_EQ(take(resolveFileName("*Pick a program")), "chosen.fp10");
    ASSERT_EQ(ChooserDouble::calls, 1);
    const platform::OpenFileDialog& shown = ChooserDouble::lastDialog;
    EXPECT_EQ(shown.title, "Pick a program");
    EXPECT_EQ(shown.initialDirectory, platform::currentDirectory());
    EXPECT_EQ(shown.fileName, "");
    // The first filter is the one selected; the list ends with two NULs.
    const char expected[] =
        "All files\0*.*\0Fragment programs\0*.fp10\0NV Fragment programs\0*.nvfp10\0"
        "Vertex programs\0*.vp10\0NV Vertex programs\0*.nvvp10\0";
    // sizeof counts the literal's own closing NUL, so the expected bytes end in two NULs, just as
    // filterList's result does.
    EXPECT_EQ(filterList(shown.filters), std::string(expected, sizeof(expected)));
}

TEST_F(FileHelpersTest, ResolveFileNameOfALoneAsteriskHasAnEmptyTitle) {
    // The double declines by default, so a lone asterisk yields null, and the title left after
    // dropping the asterisk is empty.
    EXPECT_EQ(take(resolveFileName("*")), "<null>");
    EXPECT_EQ(ChooserDouble::lastDialog.title, "");
}

TEST_F(FileHelpersTest, ReadChosenFileTable) {
    folder.write("prog.fp10", "!!ARBfp1.0\nEND\n");
    struct Case {
        const char* name;
        bool dialogAnswers;
        const char* dialogPath;
        const char* expected;
    };
    // Covers a direct read, a missing file, a cancelled dialog, a dialog naming an existing file
    // and one naming a file that is not there. Each failure yields null.
    const Case cases[] = {
        {"prog.fp10", false, "", "!!ARBfp1.0\nEND\n"},
        {"missing.fp10", false, "", "<null>"},
        {"*Choose", false, "", "<null>"},  // cancelled
        {"*Choose", true, "prog.fp10", "!!ARBfp1.0\nEND\n"},
        {"*Choose", true, "gone.fp10", "<null>"},
    };
    for (const Case& c : cases) {
        ChooserDouble::answer = c.dialogAnswers;
        ChooserDouble::chosen = c.dialogPath;
        EXPECT_EQ(take(readChosenFile(c.name)), c.expected) << c.name << " -> " << c.dialogPath;
    }
}

}  // namespace

namespace {

TEST(DeviceNames, ReservedNamesAreKnownInEveryForm) {
    const struct {
        const char* path;
        bool device;
    } cases[] = {
        {"COM1", true},         {"com9", true},
        {"LPT1.tga", true},     {"folder\\aux", true},
        {"a/b/Prn.vnti", true}, {"C:nul", true},
        {"nul  ", true},        {"CONIN$", true},
        {"conout$.txt", true},  {"\\\\.\\COM1", true},
        {"//./pipe/x", true},   {"\\\\?\\C:\\x.tga", true},
        {"COM10", false},       {"COM", false},
        {"console.vnt", false}, {"nul_texture.tga", false},
        {"a/con/x.tga", false}, {"", false},
        {"x.vnt", false},       {"LPTX", false},
        {"auxiliary", false},
    };
    for (const auto& c : cases) EXPECT_EQ(namesDevice(c.path), c.device) << c.path;
}

TEST(DeviceNames, OnlyDiskFilesOpen) {
    TempFolder folder;
    // Each of these would block for ever or read a device instead of a file.
    for (const char* name : {"COM1", "LPT1", "AUX", "PRN", "CONIN$", "NUL", "com1.tga"})
        EXPECT_EQ(openFile(name, "rb"), nullptr) << name;
    // A folder opens with fopen on some systems but is no file to read.
    EXPECT_EQ(openFile(folder.path().c_str(), "rb"), nullptr);
    // A real file in the temp folder still opens, so the refusals above are not a blanket failure.
    FILE* real = openFile((folder.path() + "/x.txt").c_str(), "wb");
    ASSERT_NE(real, nullptr);
    fclose(real);
#ifndef _WIN32
    // Outside Windows, /dev/null is a device as well and is refused.
    EXPECT_EQ(openFile("/dev/null", "rb"), nullptr);
#endif
    // A device name reads as an empty text, not as null.
    char* text = readTextFile("COM1");
    EXPECT_STREQ(text, "");
    free(text);
}

}  // namespace
