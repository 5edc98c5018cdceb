#include "runner/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "foundation/platform.h"
#include "script/parser.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> splitArguments(const char* commandLine) {
    splitCommandLine(nullptr, commandLine);
    const StartupState& state = startupState();
    std::vector<std::string> arguments;
    for (int i = 1; i < state.argumentCount; ++i) arguments.push_back(state.argumentList[i]);
    EXPECT_EQ(state.argumentList[state.argumentCount], nullptr);
    return arguments;
}

TEST(SplitCommandLine, Table) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a.vnt", {"a.vnt"}},
        {"  a.vnt \t -R  DX9 ", {"a.vnt", "-R", "DX9"}},
        {"\"C:\\my tests\\a.vnt\" -r dx9", {"C:\\my tests\\a.vnt", "-r", "dx9"}},
        {"x\"a b\"y", {"xa by"}},  // a quote only toggles quoting
        {"\"unterminated arg", {"unterminated arg"}},
        {"\"\"", {""}},  // an empty quoted argument is an argument
        {"a\"\"b c", {"ab", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitArguments(c.line), c.arguments) << c.line;
}

TEST(SplitCommandLine, SlotZeroIsTheProgramPath) {
    splitCommandLine(nullptr, "a b");
    const StartupState& state = startupState();
    EXPECT_EQ(std::string(state.argumentList[0]), platform::moduleFileName(nullptr));
    EXPECT_EQ(state.argumentCount, 3);
}

TEST(SplitCommandLine, KeepsEveryArgumentBeyondTheOldLimits) {
    // More than 127 arguments and more than 1024 bytes: all of them arrive whole.
    std::string line;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        std::string argument = "argument-number-" + std::to_string(i);
        line += argument + " ";
        expected.push_back(argument);
    }
    std::string longName(2000, 'n');
    line += longName;
    expected.push_back(longName);
    EXPECT_EQ(splitArguments(line.c_str()), expected);
}

// The state that one first pass over a command line leaves.
struct Options {
    bool direct3D9;
    std::string script;
    std::string deviceType, vertexProcessing, sync;  // "<null>" when not given
};

Options firstPass(const char* commandLine) {
    StartupState& state = startupState();
    state = StartupState();
    splitCommandLine(nullptr, commandLine);
    parseOptions(nullptr, state.argumentCount, state.argumentList.data());
    auto text = [](const char* value) {
        return value ? std::string(value) : std::string("<null>");
    };
    return {state.useDirect3D9, state.scriptName, text(state.deviceType),
            text(state.vertexProcessing), text(state.sync)};
}

TEST(ParseOptions, FirstPassTable) {
    struct Case {
        const char* line;
        bool direct3D9;
        const char* script;
        const char* deviceType;
        const char* vertexProcessing;
        const char* sync;
    };
    const Case cases[] = {
        {"a.vnt", false, "a.vnt", "<null>", "<null>", "<null>"},
        {"a.vnt -R GL", false, "a.vnt", "<null>", "<null>", "<null>"},
        {"a.vnt -r dx9", true, "a.vnt", "<null>", "<null>", "<null>"},
        {"-R Dx9 a.vnt -R GL", true, "a.vnt", "<null>", "<null>", "<null>"},
        {"a.vnt -R", false, "a.vnt", "<null>", "<null>", "<null>"},
        {"-M HAL -v SW -S on a.vnt", false, "a.vnt", "HAL", "SW", "on"},
        {"-M HAL -m REF a.vnt", false, "a.vnt", "REF", "<null>", "<null>"},
        {"a.vnt -M", false, "a.vnt", "<null>", "<null>", "<null>"},
        {"a.vnt b.vnt", false, "b.vnt", "<null>", "<null>", "<null>"},
        {"a.vnt -Dcount=5", false, "a.vnt", "<null>", "<null>", "<null>"},
        {"a.vnt -D count=5", false, "a.vnt", "<null>", "<null>", "<null>"},
        {"a.vnt -D", false, "a.vnt", "<null>", "<null>", "<null>"},
        // Lower-case -d is no definition: both words are script names, the later one wins.
        {"a.vnt -d count=5", false, "count=5", "<null>", "<null>", "<null>"},
        {"a.vnt -dcount=5", false, "-dcount=5", "<null>", "<null>", "<null>"},
        // An option's value is taken whatever it looks like.
        {"-M -R a.vnt", false, "a.vnt", "-R", "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        Options got = firstPass(c.line);
        EXPECT_EQ(got.direct3D9, c.direct3D9) << c.line;
        EXPECT_EQ(got.script, c.script) << c.line;
        EXPECT_EQ(got.deviceType, c.deviceType) << c.line;
        EXPECT_EQ(got.vertexProcessing, c.vertexProcessing) << c.line;
        EXPECT_EQ(got.sync, c.sync) << c.line;
    }
}

TEST(SplitScriptPath, Table) {
    struct Case {
        const char* path;
        bool hasFolder;
        const char* folder;
        const char* fileName;
    };
    const Case cases[] = {
        {"a.vnt", false, "", "a.vnt"},
        {"dir/a.vnt", true, "dir", "a.vnt"},  // Windows takes a forward slash too
        {"C:/tests/a.vnt", true, "C:/tests", "a.vnt"},
        {"C:\\tests/sub\\a.vnt", true, "C:\\tests/sub", "a.vnt"},
        {"C:\\tests\\sub/a.vnt", true, "C:\\tests\\sub", "a.vnt"},
        {"C:/x.vnt", true, "C:/", "x.vnt"},
        {"/x.vnt", true, "/", "x.vnt"},
        {"C:\\tests\\a.vnt", true, "C:\\tests", "a.vnt"},
        {"C:\\my tests\\sub\\a.vnt", true, "C:\\my tests\\sub", "a.vnt"},
        {"C:\\x.vnt", true, "C:\\", "x.vnt"},
        {"\\x.vnt", true, "\\", "x.vnt"},
        {"tests\\a.vnt", true, "tests", "a.vnt"},
    };
    for (const Case& c : cases) {
        ScriptPathParts parts = splitScriptPath(c.path);
        EXPECT_EQ(parts.hasFolder, c.hasFolder) << c.path;
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.fileName, c.fileName) << c.path;
    }
}

bool cancelDialog(platform::OpenFileDialog&) {
    return false;
}

TEST(LoadScript, CancelledDialogGivesNullAndOpensNoLog) {
    TempFolder folder;
    DebugLog::close();
    platform::setOpenFileChooser(&cancelDialog);
    startupState() = StartupState();
    EXPECT_EQ(loadScript(), nullptr);
    platform::setOpenFileChooser(nullptr);
    EXPECT_FALSE(DebugLog::isOpen());
    EXPECT_FALSE(folder.exists("vantor.log"));
}

TEST(LoadScript, MissingScriptWithoutFolderOpensTheLogInTheCurrentFolder) {
    TempFolder folder;
    DebugLog::close();
    startupState() = StartupState();
    startupState().scriptName = "missing.vnt";
    // The parser lives to the end of the process, as in the program.
    static CParser* parser = loadScript();
    EXPECT_NE(parser, nullptr);
    EXPECT_TRUE(DebugLog::isOpen());
    DebugLog::close();
    EXPECT_TRUE(folder.exists("vantor.log"));
}

}  // namespace

namespace {

// A folder that cannot be entered (missing, or past the platform's path limit) must never leave
// the run in the caller's folder, where another main.vnt would be: the run stops with exit code
// 1 and says why on the console and in a log in the caller's folder.
TEST(LoadScript, AFolderThatCannotBeEnteredStopsWithExitCodeOneAndSaysWhy) {
    for (const char* script : {"no-such-folder\\x.vnt", "no-such-folder/x.vnt"}) {
        TempFolder folder;
        folder.write("x.vnt", "FUNCTION(\"main\") { }");
        DebugLog::close();
        startupState() = StartupState();
        startupState().scriptName = script;
        testing::internal::CaptureStderr();
        EXPECT_EQ(loadScript(), nullptr) << script;
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(startupState().exitCode, 1) << script;
        DebugLog::close();
        const std::string line = std::string("vantor: cannot enter the folder of the script ") +
                                 script + ": it does not exist or cannot be entered\n";
        EXPECT_EQ(console, line);
        ASSERT_TRUE(folder.exists("vantor.log")) << script;
        std::string log = folder.read("vantor.log");
        log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());  // a text-mode file
        EXPECT_EQ(log, line);
    }
}

TEST(FolderEntryFailure, NamesTheCurrentDirectoryLimitWhenThePathIsPastIt) {
    const std::string prefix = "vantor: cannot enter the folder of the script s.vnt: ";
    const std::string missing = "it does not exist or cannot be entered\n";
    const std::string folder258 = "C:\\" + std::string(255, 'a');  // 258 characters
    EXPECT_EQ(folderEntryFailure("s.vnt", folder258, "C:\\"), prefix + missing);
    EXPECT_EQ(folderEntryFailure("s.vnt", folder258 + "b", "C:\\"),
              prefix +
                  "its path has 259 characters, more than the 258 Windows takes for a "
                  "current directory\n");
    // A relative folder counts from the current directory.
    EXPECT_EQ(folderEntryFailure("s.vnt", std::string(200, 'b'), "C:\\" + std::string(60, 'c')),
              prefix +
                  "its path has 264 characters, more than the 258 Windows takes for a "
                  "current directory\n");
    EXPECT_EQ(folderEntryFailure("s.vnt", "/" + std::string(300, 'b'), "C:\\"),
              prefix +
                  "its path has 301 characters, more than the 258 Windows takes for a "
                  "current directory\n");
    EXPECT_EQ(folderEntryFailure("s.vnt", "sub", "C:\\work"), prefix + missing);
}

// A forward slash separates folders as a backslash does: the log lands beside the script and
// what the script names beside it is found.
TEST(LoadScript, AForwardSlashEntersTheScriptsFolder) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("sub"));
    folder.write("sub/beside.vnti", "FUNCTION(\"main\") { }");
    folder.write("sub/x.vnt", "INCLUDE \"beside.vnti\"\n");
    DebugLog::close();
    startupState() = StartupState();
    startupState().scriptName = "sub/x.vnt";
    static CParser* parser = loadScript();
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(startupState().scriptName, "x.vnt");
    DebugLog::close();
    EXPECT_TRUE(folder.exists("sub/vantor.log"));
    EXPECT_FALSE(folder.exists("vantor.log"));
    EXPECT_EQ(folder.read("sub/vantor.log"), "");  // the include was found: no parse error
}

// An editor's byte-order mark at the start of the script or of an include is skipped, and a NUL
// byte (in a comment here) is read as a blank with a log line that says where it was, rather
// than ending the text there and running nothing.
TEST(LoadScript, AByteOrderMarkIsSkippedAndANulByteIsReadAsABlank) {
    using namespace std::string_literals;
    TempFolder folder;
    folder.write("x.vnt",
                 "\xEF\xBB\xBF// a NUL \0 here\nFUNCTION(\"main\") { }\nINCLUDE \"inc.vnti\"\n"s);
    folder.write("inc.vnti", "\xEF\xBB\xBFPRESENT();\n// \0\nSWAP();\n"s);
    DebugLog::close();
    startupState() = StartupState();
    startupState().scriptName = "x.vnt";
    static CParser* parser = loadScript();
    ASSERT_NE(parser, nullptr);
    DebugLog::close();
    int statements = 0;
    for (const CStatement* s = parser->firstStatement; s; s = s->next) ++statements;
    EXPECT_EQ(statements, 3);  // FUNCTION, PRESENT, SWAP
    std::string log = folder.read("vantor.log");
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());  // a text-mode file
    EXPECT_EQ(log,
              "x.vnt holds a NUL byte at offset 12 (line 1): read as a blank\n"
              "inc.vnti holds a NUL byte at offset 17 (line 2): read as a blank\n");
}

}  // namespace
