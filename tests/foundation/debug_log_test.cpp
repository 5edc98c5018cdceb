/*
 * Tests DebugLog's process-wide log file. Printing before any open creates debug.log, and that
 * first file keeps being used. Open truncates, each message is flushed at once with its newline
 * written as the platform's line end, and arguments holding percent signs are not formatted again.
 * Messages are cut at kMaxMessageLength, and a failed open is retried by the next print. The
 * fixture closes the log before and after each test because that state outlives a single test.
 */
#include "foundation/debug_log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

#ifdef _WIN32
// The log writes each "\n" as the platform's line end, so expected texts are built with this
// constant.
const char* const kLineEnd = "\r\n";
#else
const char* const kLineEnd = "\n";
#endif

// Each test starts and ends with no log open, in a folder of its own.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { DebugLog::close(); }
    void TearDown() override { DebugLog::close(); }
    TempFolder folder;
};

TEST_F(DebugLogTest, PrintBeforeOpenCreatesDebugLogAndTheFirstNameWins) {
    DebugLog::print("early %d\n", 1);
    DebugLog::open("vantor.log");
    DebugLog::print("later\n");
    DebugLog::close();
    // Once debug.log is open, the later open of vantor.log changes nothing, so that file is never
    // created.
    EXPECT_FALSE(folder.exists("vantor.log"));
    EXPECT_EQ(folder.read("debug.log"), std::string("early 1") + kLineEnd + "later" + kLineEnd);
}

TEST_F(DebugLogTest, OpenTruncatesAndWritesEachMessageAsFormatted) {
    folder.write("vantor.log", "old text that must go");
    DebugLog::open("vantor.log");
    DebugLog::print("a");
    DebugLog::print("b\n");
    // Flushed at once: the file holds the message before the log is closed.
    EXPECT_EQ(folder.read("vantor.log"), std::string("ab") + kLineEnd);
}

TEST_F(DebugLogTest, PercentSignsInArgumentsArriveVerbatim) {
    DebugLog::open("vantor.log");
    DebugLog::print("%s\n", "100% of %d %s %n");
    DebugLog::printRaw("raw %s %n\n");
    DebugLog::close();
    EXPECT_EQ(folder.read("vantor.log"),
              std::string("100% of %d %s %n") + kLineEnd + "raw %s %n" + kLineEnd);
}

TEST_F(DebugLogTest, OverlongMessageIsCutAtTheBufferSize) {
    DebugLog::open("vantor.log");
    std::string longText(20000, 'x');
    DebugLog::print("%s", longText.c_str());
    DebugLog::close();
    // The 20000 characters overrun the buffer, so exactly kMaxMessageLength of them reach the
    // file, with no line end after them.
    EXPECT_EQ(folder.read("vantor.log"), std::string(DebugLog::kMaxMessageLength, 'x'));
}

TEST_F(DebugLogTest, FailedOpenLeavesNoFileOpenAndALaterPrintTriesAgain) {
    // The folder in this path does not exist, so the open fails and the log stays closed. The next
    // print then falls back to debug.log.
    DebugLog::open(folder.file("missing-folder/vantor.log").c_str());
    EXPECT_FALSE(DebugLog::isOpen());
    DebugLog::print("after\n");
    EXPECT_TRUE(DebugLog::isOpen());
    DebugLog::close();
    EXPECT_EQ(folder.read("debug.log"), std::string("after") + kLineEnd);
}

TEST_F(DebugLogTest, PrintRawNeitherOpensDebugLogNorFormats) {
    DebugLog::printRaw("nothing open\n");
    EXPECT_FALSE(DebugLog::isOpen());
    EXPECT_FALSE(folder.exists("debug.log"));
}

}  // namespace
