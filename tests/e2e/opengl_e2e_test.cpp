// vantor's OpenGL renderer under Wine on Mesa where the corpus (tests/e2e/corpus) cannot go: the
// alpha of a 32-bit frame and the README's demo. Every script ends by itself (CLOSE).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/uniform_picture.h"

namespace {

// Mesa offers no 16-bit colour: COLORDEPTH(32) is what gives a frame with alpha, so a cleared
// alpha of one half reads back as such instead of as opaque.
TEST(OpenGLE2E, ColourDepth32GivesEightAlphaBits) {
    TempFolder folder;
    folder.write("alpha.vnt",
                 "FUNCTION(\"main\") {\n"
                 "    COLORDEPTH(32);\n"
                 "    ZBUFFERDEPTH(24);\n"
                 "    STENCILDEPTH(8);\n"
                 "    BUFFERS(2);\n"
                 "    WINDOW(32, 16);\n"
                 "    CLEARCOLOR(1.0, 0.0, 0.2, 0.5);\n"
                 "    CLEARDEPTH(1.0);\n"
                 "    CLEARSTENCIL(3);\n"
                 "    CLEAR(1, 1, 1);\n"
                 "    DUMPIMAGE(\"frame.tga\");\n"
                 "    CLOSE();\n"
                 "}\n");
    e2e::VantorRun run = e2e::runVantor(folder, "alpha.vnt", {});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    expectUniformPicture(folder, 32, 16, {0xFF, 0x00, 0x33, 0x80});
}

// The README's demo: it ends by itself, logs its counter and leaves its last frame, which the
// fade has brought to red with a quarter green.
TEST(OpenGLE2E, DemoScriptLogsItsCounterAndDumpsItsLastFrame) {
    TempFolder folder;
    std::ifstream source(e2e::sourcePath("examples/demo.vnt"), std::ios::binary);
    std::ostringstream text;
    text << source.rdbuf();
    folder.write("demo.vnt", text.str());
    e2e::VantorRun run = e2e::runVantor(folder, "demo.vnt", {}, 60);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::string lines = e2e::logLines(run.log);
    EXPECT_EQ(lines.rfind("counter demo\nFrames: 90 Triangles: 0 Vertices: 0 Time: ", 0), 0u)
        << lines;
    ASSERT_TRUE(folder.exists("demo.tga"));
    TgaPicture picture(folder.file("demo.tga").c_str());
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    EXPECT_EQ(picture.pixels[0], 0xFF);
    EXPECT_NEAR(picture.pixels[1], 64, 1);
    EXPECT_EQ(picture.pixels[2], 0x00);
}

}  // namespace
