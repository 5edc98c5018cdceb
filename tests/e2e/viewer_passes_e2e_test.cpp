// The example's "Passes" program: its waves material is longer than the dialog's 63 arithmetic
// instructions on OpenGL, so it compiles into two passes, the first drawing into an intermediate
// buffer that the second reads; compiled again with a limit it fits under, it is one pass. Both
// run on the example's own ml_RunAll.vnt and draw the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/compile_for_run.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/frame_pixel.h"
#include "tests/support/temp_folder.h"

namespace {

// Compiles the Passes program for OpenGL with the limit, runs two frames of it and returns its
// first frame; `passes` is the pass count the compile must log.
bool runPasses(const TempFolder& folder, int arithmeticLimit, const std::string& passes) {
    copyExample(folder);
    std::string log;
    const std::string failed = compileExampleProgram(folder, "melundViewerList.dat", "scripts",
                                                     "Passes", 0, &log, 0, arithmeticLimit);
    EXPECT_EQ(failed, "");
    EXPECT_NE(log.find("Material waves compiled:  " + passes), std::string::npos) << log;
    if (!failed.empty())
        return false;
    e2e::VantorRun run =
        e2e::runVantor(folder, "scripts/ml_RunAll.vnt", {"-D", "ml_nFrames=2"}, 120);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "CBackEndOGL::~CBackEndOGL()\n");
    return run.exitCode == 0;
}

TEST(ViewerPassesE2E, TwoPassesDrawWhatOnePassDrawsOnOpenGL) {
    TempFolder split, whole;
    if (!runPasses(split, 63, "2  Passes") || !runPasses(whole, 200, "1  Pass ("))
        return;
    EXPECT_NE(split.read("scripts/waves_SetupTextures.vnti").find("ml_strTexPassNames[0]"),
              std::string::npos);
    TgaPicture two(split.file("scripts/ml_Frame.tga").c_str());
    TgaPicture one(whole.file("scripts/ml_Frame.tga").c_str());
    ASSERT_EQ(two.width, 512);
    ASSERT_EQ(one.width, 512);
    ASSERT_EQ(two.height, one.height);
    // The value that crosses goes through eight bits: a level at most either way.
    int worst = 0, lit = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const unsigned char* a = pixel(two, x, y);
            const unsigned char* b = pixel(one, x, y);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
            lit += b[2] > 20;
        }
    EXPECT_LE(worst, 1);
    // The quad spans pixels 154 to 358 each way: the waves show over all of it.
    EXPECT_GT(lit, 190 * 190);
    // The bands vary across the quad.
    const unsigned char* left = pixel(one, 170, 256);
    const unsigned char* right = pixel(one, 300, 256);
    EXPECT_NE(int(left[2]), int(right[2]));
}

}  // namespace
