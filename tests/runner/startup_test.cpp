#include "runner/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "foundation/platform.h"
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
        {"dir/a.vnt", false, "", "dir/a.vnt"},  // a forward slash separates nothing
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
// the run in the caller's folder, where another main.vnt and another log would be.
TEST(LoadScript, AFolderThatCannotBeEnteredStopsWithExitCodeOne) {
    TempFolder folder;
    folder.write("x.vnt", "FUNCTION(\"main\") { }");
    DebugLog::close();
    startupState() = StartupState();
    startupState().scriptName = "no-such-folder\\x.vnt";
    EXPECT_EQ(loadScript(), nullptr);
    EXPECT_EQ(startupState().exitCode, 1);
    EXPECT_FALSE(DebugLog::isOpen());
    EXPECT_FALSE(folder.exists("vantor.log"));
}

}  // namespace
