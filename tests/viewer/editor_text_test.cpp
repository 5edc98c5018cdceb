// The editor's load decision: a file it can show whole goes in writable with its path kept for
// Save; one holding a NUL byte is refused, with no path to save over and a message saying why.
#include "viewer/mlEditorText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

const char kPath[] = "C:\\shaders\\plastic.sl";

TEST(EditorTextTest, AFileIsShownOnlyWhenEveryByteShows) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string bytes;
        size_t unshown;
    } cases[] = {
        {"plain text", "surface s()\r\n{\r\n}\r\n", std::string::npos},
        {"empty file", "", std::string::npos},
        {"NUL in the middle", "surface\0 s()\n"s, 7},
        {"NUL at the start", "\0surface"s, 0},
        {"NUL at the end", "surface s()\n\0"s, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstUnshownByte(c.bytes), c.unshown) << c.name;
        const EditorLoad load = DecideEditorLoad(kPath, true, c.bytes);
        const bool whole = c.unshown == std::string::npos;
        EXPECT_EQ(load.writable, whole) << c.name;
        if (whole) {
            EXPECT_EQ(load.text, c.bytes) << c.name;
            EXPECT_EQ(load.path, kPath) << c.name;
            EXPECT_EQ(load.message, "") << c.name;
        } else {
            EXPECT_EQ(load.text, "") << c.name;
            EXPECT_EQ(load.path, "") << c.name << ": Save would write over the file";
            EXPECT_EQ(load.message, "File " + std::string(kPath) + " holds a NUL byte at offset " +
                                        std::to_string(c.unshown) +
                                        " and cannot be shown whole in the editor: it is not "
                                        "loaded and is left as it is")
                << c.name;
        }
    }
}

TEST(EditorTextTest, AFileThatDoesNotOpenShowsNoFileReadOnly) {
    const EditorLoad load = DecideEditorLoad(kPath, false, "");
    EXPECT_EQ(load.text, ">>>NO FILE<<<");
    EXPECT_FALSE(load.writable);
    EXPECT_EQ(load.path, kPath);
    EXPECT_EQ(load.message, "");
}

// A tree item named like a Windows device is never opened: a serial port would block the dialog
// for ever, and NUL would load as an empty file whose save goes nowhere. Nothing is kept to save
// to, and the messages box says why; a save to such a name, or one that fails, says so too.
TEST(EditorTextTest, DeviceNamesAreNeitherLoadedNorSaved) {
    TempFolder folder;
#ifndef _WIN32
    // Plain files here; on Windows these names open devices.
    folder.write("nul.txt", "text");
    folder.write("com1.txt", "text");
#endif
    for (const char* name : {"com1.txt", "nul.txt", "src\\LPT1", "src/aux.glsl", "CON"}) {
        const EditorLoad load = LoadEditorText(name);
        EXPECT_EQ(load.text, "") << name;
        EXPECT_FALSE(load.writable) << name;
        EXPECT_EQ(load.path, "") << name;
        EXPECT_EQ(load.message,
                  std::string("File ") + name + " names a device on Windows: it is not opened")
            << name;
        std::string message;
        EXPECT_FALSE(SaveEditorText(name, "typed", message)) << name;
        EXPECT_EQ(message,
                  std::string("File ") + name + " names a device on Windows: it is not saved")
            << name;
    }
#ifndef _WIN32
    EXPECT_EQ(folder.read("nul.txt"), "text");
#endif
    folder.write("plain.glsl", "void main() {}");
    const EditorLoad load = LoadEditorText("plain.glsl");
    EXPECT_EQ(load.text, "void main() {}");
    EXPECT_TRUE(load.writable);
    std::string message;
    EXPECT_TRUE(SaveEditorText("plain.glsl", "saved", message));
    EXPECT_EQ(folder.read("plain.glsl"), "saved");
    std::filesystem::create_directory(folder.file("folder.glsl"));
    EXPECT_FALSE(SaveEditorText("folder.glsl", "lost", message));
    EXPECT_EQ(message, "Could not save file folder.glsl");
}

}  // namespace
