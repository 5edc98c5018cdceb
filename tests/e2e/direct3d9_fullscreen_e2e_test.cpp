// vantor -R DX9 with FULLSCREEN under Wine: these change the display mode, so they run alone.
#include <gtest/gtest.h>

#include "tests/e2e/cleared_frame.h"
#include "tests/e2e/e2e_support.h"

namespace {

// The test session's Xvfb screen is 1600 x 1200 and has that one mode.
TEST(Direct3D9FullScreenE2E, FullScreenAtTheDisplaySizeIsDumpedInFull) {
    TempFolder folder;
    folder.write("full.vnt", clearAndDumpScript("FULLSCREEN(1600, 1200);"));
    e2e::VantorRun run = e2e::runVantor(folder, "full.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    expectClearedFrame(folder, run, 1600, 1200);
}

// Plain Xvfb offers no other mode: the device cannot be made and the run fails.
TEST(Direct3D9FullScreenE2E, FullScreenAtASizeTheDisplayLacksFailsWithExitCodeOne) {
    TempFolder folder;
    folder.write("odd.vnt",
                 "FUNCTION(\"main\") {\n"
                 "    FULLSCREEN(1000, 700);\n"
                 "    LOG(\"drew without a device\\n\");\n"
                 "    CLOSE();\n"
                 "}\n");
    e2e::VantorRun run = e2e::runVantor(folder, "odd.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 1) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log).rfind("cannot create the Direct3D 9 device: ", 0), 0u)
        << run.log;
}

}  // namespace
