// vantor's start-up seen from outside: which folder the log lands in, what the exit code is, and
// the script dialog when no script is named.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// Every line of the log ends with CR LF (the log is a text-mode file).
void expectWindowsLineEnds(const std::string& log) {
    EXPECT_EQ(e2e::logLines(log).find("<LF>"), std::string::npos) << e2e::logLines(log);
}

TEST(StartupE2E, QuotedScriptPathWithABlankAndLowerCaseRendererOption) {
    TempFolder folder;
    fs::create_directories(folder.file("my tests"));
    folder.write("my tests/blank.vnt", "FUNCTION(\"main\") { }\n");
    e2e::VantorRun run = e2e::runVantor(folder, "my tests/blank.vnt", {"-r", "dx9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(run.hasLog);
    expectWindowsLineEnds(run.log);
    // Nothing lands where the program was started.
    EXPECT_FALSE(folder.exists("vantor.log"));
    EXPECT_FALSE(folder.exists("debug.log"));
}

TEST(StartupE2E, MissingScriptCreatesTheLogInItsFolderAndExitsZero) {
    TempFolder folder;
    fs::create_directories(folder.file("scripts"));
    e2e::VantorRun run = e2e::runVantor(folder, "scripts/missing.vnt", {});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(run.hasLog);
    EXPECT_FALSE(folder.exists("vantor.log"));
}

// A script whose folder is past the platform's path limit, or missing: the run stops with exit
// code 1, says why on the console and in a log in the caller's folder, and never runs the
// caller's own main.vnt.
TEST(StartupE2E, AScriptFolderThatCannotBeEnteredStopsTheRunAndSaysWhy) {
    TempFolder folder;
    folder.write("main.vnt", "FUNCTION(\"main\") { LOG(\"the caller's script ran\") }\n");
    std::string deep = "deep";
    for (int i = 0; i < 12; ++i) deep += "/" + std::string(30, char('a' + i));
    fs::create_directories(folder.file(deep));
    folder.write(deep + "/main.vnt", "FUNCTION(\"main\") { LOG(\"deep\") }\n");
    ASSERT_GT(e2e::windowsPath(folder.file(deep)).size(), 300u);
    struct Case {
        std::string script;
        std::string reason;
    };
    const Case cases[] = {
        {e2e::windowsPath(folder.file(deep + "/main.vnt")), "more than the 258 Windows takes"},
        {"missing/main.vnt", "it does not exist or cannot be entered"},
    };
    for (const Case& c : cases) {
        fs::remove(folder.file("vantor.log"));
        e2e::ProgramRun run =
            e2e::runWindowsProgram(e2e::vantorExe(), {c.script}, folder.path(), 60);
        EXPECT_EQ(run.exitCode, 1) << run.standardError;
        const std::string line = "vantor: cannot enter the folder of the script " + c.script;
        EXPECT_NE(run.standardError.find(line), std::string::npos) << run.standardError;
        ASSERT_TRUE(folder.exists("vantor.log")) << c.script;
        const std::string log = folder.read("vantor.log");
        EXPECT_EQ(log.find(line), 0u) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("the caller's script ran"), std::string::npos) << log;
        EXPECT_FALSE(folder.exists(deep + "/vantor.log"));
    }
}

// "sub/slash.vnt" as a user types it: the run enters sub, so its log and dumps land there and
// the files beside the script are found.
TEST(StartupE2E, AForwardSlashInTheScriptPathEntersItsFolder) {
    TempFolder folder;
    fs::create_directories(folder.file("sub"));
    folder.write("sub/beside.vnti", "FUNCTION(\"main\") { LOG(\"beside ran\\n\"); }\n");
    folder.write("sub/slash.vnt", "INCLUDE \"beside.vnti\"\n");
    e2e::ProgramRun run =
        e2e::runWindowsProgram(e2e::vantorExe(), {"sub/slash.vnt"}, folder.path(), 60);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_FALSE(folder.exists("vantor.log"));
    ASSERT_TRUE(folder.exists("sub/vantor.log"));
    const std::string log = e2e::logLines(folder.read("sub/vantor.log"));
    EXPECT_EQ(log.find("line "), std::string::npos)
        << log;  // no parse error: the include was found
    EXPECT_NE(log.find("beside ran\n"), std::string::npos) << log;
}

TEST(StartupE2E, EmptyCommandLineAsksForTheScriptAndCancellingEndsWithoutALog) {
    TempFolder folder;
    e2e::BackgroundProgram closer(e2e::helperExe("close_window"), {"Select vantor script", "30"},
                                  40);
    e2e::ProgramRun run = e2e::runWindowsProgram(e2e::vantorExe(), {}, folder.path(), 60);
    EXPECT_EQ(closer.wait(), 0) << "the dialog never showed";
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_FALSE(folder.exists("vantor.log"));
    EXPECT_FALSE(folder.exists("debug.log"));
}

}  // namespace
