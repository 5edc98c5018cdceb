/*
 * Checks that CProgram keeps a single program text taken from the script. The text commands copy
 * their string argument, and the from-file commands read the named file from the folder LogCapture
 * provides. Each later command, pixel or vertex, replaces the earlier text. A file that cannot be
 * read leaves the text null and logs the file name.
 */
#include "targets/program.h"

#include <gtest/gtest.h>

#include <string>

#include "script/commands.h"
#include "tests/script/script_test_support.h"
#include "tests/targets/target_test_support.h"

namespace {

// A null text prints as (null), so cases can tell no text apart from an empty one.
std::string textOf(const CProgram& program) {
    return program.text ? program.text : "(null)";
}

TEST(ProgramTest, TheLastTextCommandOfTheBlockWinsWhateverItsForm) {
    struct Case {
        const char* block;
        const char* text;
    };
    // The pixel and vertex commands write the same single text, so whichever comes last wins, and
    // '+' joins strings inside the script.
    const Case cases[] = {
        {"", "(null)"},
        {"PIXELPROGRAMTEXT(\"\");", ""},
        {"PIXELPROGRAMTEXT(\"!!ARBfp1.0\");", "!!ARBfp1.0"},
        {"PIXELPROGRAMTEXT(\"first\"); PIXELPROGRAMTEXT(\"second\");", "second"},
        {"PIXELPROGRAMTEXT(\"pixel\"); VERTEXPROGRAMTEXT(\"vertex\");", "vertex"},
        {"VERTEXPROGRAMTEXT(\"!!ARBvp1.0\" + \" END\");", "!!ARBvp1.0 END"},
        {"PIXELPROGRAMFROMFILE(\"program.fp\");", "!!ARBfp1.0\nMOV result.color, 1;\nEND\n"},
        {"VERTEXPROGRAMFROMFILE(\"program.fp\"); PIXELPROGRAMTEXT(\"t\");", "t"},
        {"PIXELPROGRAMTEXT(\"t\"); VERTEXPROGRAMFROMFILE(\"program.fp\");",
         "!!ARBfp1.0\nMOV result.color, 1;\nEND\n"},
        // A file that cannot be read leaves no text, even after an earlier one.
        {"PIXELPROGRAMTEXT(\"t\"); PIXELPROGRAMFROMFILE(\"missing.fp\");", "(null)"},
    };
    for (const Case& c : cases) {
        // A new LogCapture and file for each case means every case reads the same file content.
        LogCapture log;
        log.folder().write("program.fp", "!!ARBfp1.0\nMOV result.color, 1;\nEND\n");
        CProgram program;
        runScript(program, c.block);
        EXPECT_EQ(textOf(program), c.text) << c.block;
    }
}

TEST(ProgramTest, AFileIsReadByteForByte) {
    LogCapture log;
    // The explicit length fixes the bytes, which include a carriage return, a tab and a 0xff byte.
    // The expectation below shows they come back unchanged, with no line-ending translation.
    const std::string bytes("line 1\r\nline 2\ttab\xff\n", 19);
    log.folder().write("bytes.vp", bytes);
    CProgram program;
    auto statement = makeStatement(CMD_VERTEXPROGRAMFROMFILE, {"bytes.vp"});
    program.VertexProgramFromFile(statement.get());
    ASSERT_NE(program.text, nullptr);
    EXPECT_EQ(std::string(program.text), bytes);
    EXPECT_EQ(log.text(), "");
}

TEST(ProgramTest, AnUnreadableFileIsLoggedByName) {
    LogCapture log;
    CProgram program;
    auto statement = makeStatement(CMD_PIXELPROGRAMFROMFILE, {"nothing here.fp"});
    program.PixelProgramFromFile(statement.get());
    EXPECT_EQ(program.text, nullptr);
    EXPECT_EQ(log.text(), "cannot read program file nothing here.fp\n");
}

// The statement goes out of scope before the text is read, so the program must hold its own copy.
TEST(ProgramTest, ScriptTextIsCopiedAndOutlivesTheStatement) {
    CProgram program;
    {
        auto statement = makeStatement(CMD_PIXELPROGRAMTEXT, {"kept"});
        program.PixelProgramText(statement.get());
    }
    EXPECT_EQ(textOf(program), "kept");
}

}  // namespace
