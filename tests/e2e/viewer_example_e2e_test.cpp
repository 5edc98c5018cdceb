// The example of examples/viewer worked as a user would: the viewer opens on its program list
// from the example's folder (as tools/view.sh starts it), "Compile && Run" is pressed from
// outside for each target, and the vantor.exe beside the viewer runs the top-level script to its
// end and leaves a frame that shows the object once per material, drawn by the compiled programs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"

namespace {

std::string viewerExe() {
    return std::string(VANTOR_WINDOWS_BUILD_DIR) + "/viewer/melundViewer.exe";
}

// The runner is started detached: the whole of its last frame shows it has got to its end,
// which closes at once after it.
bool waitForRunner(const TempFolder& folder) {
    for (int wait = 0; wait < 600; ++wait) {
        if (e2e::readFile(folder.file("scripts/ml_Frame.tga")).size() >= 18 + 512 * 512 * 3) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// R, G, B of a pixel, 0,0 the top left.
const unsigned char* pixel(const TgaPicture& picture, int x, int y) {
    return picture.pixels + 4 * (size_t(y) * picture.width + x);
}

void compileAndRun(const std::vector<std::string>& targetSteps) {
    TempFolder folder;
    std::filesystem::copy(e2e::sourcePath("examples/viewer"), folder.path(),
                          std::filesystem::copy_options::recursive);
    e2e::BackgroundProgram viewer(viewerExe(), {"melundViewerList.dat"}, 120);
    std::vector<std::string> steps = {"MELUND VIEWER DEMO", "60", "select-first"};
    steps.insert(steps.end(), targetSteps.begin(), targetSteps.end());
    for (const char* step : {"press:Compile && Run", "print:1008", "close"}) steps.push_back(step);
    e2e::ProgramRun driver =
        e2e::runWindowsProgram(e2e::helperExe("drive_viewer"), steps, folder.path(), 90);
    EXPECT_EQ(driver.exitCode, 0) << driver.standardError;
    EXPECT_EQ(viewer.wait(), 0);
    EXPECT_NE(driver.standardOutput.find("Material plastic compiled:  1  Pass"), std::string::npos)
        << driver.standardOutput;
    EXPECT_NE(driver.standardOutput.find("Material brick compiled:  1  Pass"), std::string::npos)
        << driver.standardOutput;
    ASSERT_TRUE(waitForRunner(folder)) << driver.standardOutput << "\n"
                                       << e2e::readFile(folder.file("scripts/vantor.log"));
    const std::string log = e2e::logLines(e2e::readFile(folder.file("scripts/vantor.log")));
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot"), std::string::npos) << log;

    TgaPicture frame(folder.file("scripts/ml_Frame.tga").c_str());
    ASSERT_EQ(frame.width, 512);
    // Left: the plastic material's base colour (1, 0.5, 0.25) lit head on; right: the brick
    // texture, more red than green or blue; between them and above them the black clear colour.
    for (int y : {220, 256, 290}) {
        const unsigned char* plastic = pixel(frame, 128, y);
        EXPECT_NEAR(plastic[0], 245, 16) << y;
        EXPECT_NEAR(plastic[1], 123, 16) << y;
        EXPECT_NEAR(plastic[2], 62, 16) << y;
        const unsigned char* brick = pixel(frame, 384, y);
        EXPECT_GT(brick[0], 150) << y;
        EXPECT_GT(brick[0], brick[1] + 15) << y;
        EXPECT_GT(brick[0], brick[2] + 15) << y;
        const unsigned char* between = pixel(frame, 256, y);
        EXPECT_LT(between[0] + between[1] + between[2], 10) << y;
    }
    for (int x : {128, 384}) {
        const unsigned char* above = pixel(frame, x, 80);
        EXPECT_LT(above[0] + above[1] + above[2], 10) << x;
    }
}

TEST(ViewerExampleE2E, CompileAndRunOnOpenGLDrawsEveryMaterial) {
    compileAndRun({});
}

TEST(ViewerExampleE2E, CompileAndRunOnDirect3DDrawsEveryMaterial) {
    compileAndRun({"choose:1024:1", "choose:1028:1"});
}

}  // namespace
