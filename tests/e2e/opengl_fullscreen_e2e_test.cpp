// vantor's OpenGL renderer with FULLSCREEN under Wine: these may change the display mode, so they
// run alone. CLOSE puts the desktop's mode back.
#include <gtest/gtest.h>

#include "tests/e2e/cleared_frame.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/uniform_picture.h"

namespace {

// The test session's Xvfb screen is 1600 x 1200. A size it has no mode for still opens a
// window of that size (the failed switch is ignored), so both dump their own size.
class OpenGLFullScreenE2E : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(OpenGLFullScreenE2E, FullScreenFrameIsDumpedAtItsSize) {
    const int width = GetParam().first;
    const int height = GetParam().second;
    TempFolder folder;
    const std::string open =
        "FULLSCREEN(" + std::to_string(width) + ", " + std::to_string(height) + ");";
    folder.write("full.vnt", clearAndDumpScript(open.c_str()));
    e2e::VantorRun run = e2e::runVantor(folder, "full.vnt", {}, 60);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    expectUniformPicture(folder, width, height, {0x33, 0x66, 0x99, 0xFF});
    EXPECT_EQ(e2e::logLines(run.log),
              "crc " + crcOfDump(folder) + "\nCBackEndOGL::~CBackEndOGL()\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, OpenGLFullScreenE2E,
                         ::testing::Values(std::make_pair(1600, 1200), std::make_pair(640, 480)));

}  // namespace
