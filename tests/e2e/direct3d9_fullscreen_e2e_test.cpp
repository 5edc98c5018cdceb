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

// COLORDEPTH(16) gives an R5G6B5 back buffer: its capture is widened to 8 bits a channel, so
// orange (1, 0.5, 0) reads back as red 255, green 125 (31 of 63), blue 0.
TEST(Direct3D9FullScreenE2E, SixteenBitFrameIsCapturedWidened) {
    TempFolder folder;
    folder.write("full16.vnt",
                 "FUNCTION(\"main\") {\n"
                 "    COLORDEPTH(16);\n"
                 "    FULLSCREEN(1600, 1200);\n"
                 "    CLEARCOLOR(1.0, 0.5, 0.0, 1.0);\n"
                 "    CLEAR(1, 1, 0);\n"
                 "    DUMPIMAGE(\"full16.tga\");\n"
                 "    PRESENT();\n"
                 "    CLOSE();\n"
                 "}\n");
    e2e::VantorRun run = e2e::runVantor(folder, "full16.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    ASSERT_TRUE(folder.exists("full16.tga")) << run.log;
    const std::string file = folder.read("full16.tga");
    ASSERT_EQ(file.size(), size_t(kTgaHeaderSize) + 1600u * 1200u * 4u);
    EXPECT_EQ(file.substr(0, kTgaHeaderSize), tgaHeader(1600, 1200));
    const std::string orange("\x00\x7d\xff\xff", 4);
    for (size_t pixel : {size_t(0), size_t(600 * 1600 + 800), size_t(1600 * 1200 - 1)})
        EXPECT_EQ(file.substr(kTgaHeaderSize + 4 * pixel, 4), orange) << "pixel " << pixel;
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
