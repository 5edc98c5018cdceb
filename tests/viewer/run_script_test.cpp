// The runner's command line for each target and device, and one process start per run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/mlRunScript.h"

namespace {

TEST(RunScriptTest, CommandLineByTargetAndDevice) {
    struct Case {
        const char* vntPath;
        int target;
        int device;
        const char* line;
    };
    const Case cases[] = {
        {"C:\\scripts\\", 0, 0, "vantor.exe C:\\scripts\\ml_RunAll.vnt"},
        {"C:\\scripts\\", 0, 1, "vantor.exe C:\\scripts\\ml_RunAll.vnt"},
        {"C:\\scripts\\", 1, 0, "vantor.exe C:\\scripts\\ml_RunAll.vnt -R DX9 -M HAL"},
        {"C:\\scripts\\", 1, 1, "vantor.exe C:\\scripts\\ml_RunAll.vnt -R DX9 -M REF"},
        {"C:\\scripts\\", 6, 1, "vantor.exe C:\\scripts\\ml_RunAll.vnt -R DX9 -M REF"},
        {"C:\\scripts\\", 2, 5, "vantor.exe C:\\scripts\\ml_RunAll.vnt"},
        {"C:\\my scripts\\", 1, 0, "vantor.exe \"C:\\my scripts\\ml_RunAll.vnt\" -R DX9 -M HAL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunnerCommandLine(c.vntPath, "ml_RunAll.vnt", c.target, c.device), c.line)
            << c.vntPath << " target " << c.target << " device " << c.device;
}

TEST(RunScriptTest, EachRunStartsOneMoreProcess) {
    std::vector<std::string> started;
    ProcessStarter start = [&](const std::string& line) { started.push_back(line); };
    RunScript("C:\\s\\", "ml_RunAll.vnt", 1, 0, start);
    RunScript("C:\\s\\", "ml_RunAll.vnt", 1, 0, start);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], "vantor.exe C:\\s\\ml_RunAll.vnt -R DX9 -M HAL");
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

#include "tests/support/temp_folder.h"

namespace {

// The real process start: the runner's stand-in writes a file in the current folder, which the
// started process shares; a program that does not exist is passed over in silence.
TEST(RunScriptTest, StartsADetachedProcessInTheCurrentFolder) {
    TempFolder folder;
    StartDetachedProcess("nosuchprogram_anywhere.exe");
    StartDetachedProcess("cmd.exe /c echo started> started.txt");
    for (int wait = 0; wait < 200 && !folder.exists("started.txt"); ++wait) Sleep(50);
    ASSERT_TRUE(folder.exists("started.txt"));
    for (int wait = 0; wait < 100 && folder.read("started.txt").empty(); ++wait) Sleep(50);
    EXPECT_EQ(folder.read("started.txt").rfind("started", 0), 0u) << folder.read("started.txt");
}

}  // namespace
#endif
