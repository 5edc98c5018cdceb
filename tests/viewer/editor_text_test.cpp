// The editor's load decision: a file it can show whole goes in writable with its path kept for
// Save; one holding a NUL byte is refused, with no path to save over and a message saying why.
#include "viewer/mlEditorText.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
