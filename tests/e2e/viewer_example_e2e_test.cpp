// The example of examples/viewer worked as a user would: the viewer opens on one of its program
// lists (one per shading language) from the example's folder (as tools/view.sh starts it),
// "Compile && Run" is pressed from outside for each target, and the vantor.exe beside the viewer
// runs the top-level script: its first frame shows the object once per material, drawn by the
// compiled programs, the frames of the two targets agree, and the window stays open until it is
// closed, when vantor ends well.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/compile_for_run.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/frame_pixel.h"
#include "tests/support/picture_agreement.h"

namespace {

std::string viewerExe() {
    return std::string(VANTOR_WINDOWS_BUILD_DIR) + "/viewer/melundViewer.exe";
}

// The runner is started detached: the whole of its first frame shows it is drawing.
bool waitForFirstFrame(const TempFolder& folder, const std::string& scripts) {
    for (int wait = 0; wait < 600; ++wait) {
        if (e2e::readFile(folder.file(scripts + "ml_Frame.tga")).size() >= 18 + 512 * 512 * 3) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// What a probe of one column of the frame must show.
using ColumnCheck = void (*)(const unsigned char* rgb, int y);

void expectColour(const unsigned char* rgb, int y, int r, int g, int b) {
    EXPECT_NEAR(rgb[0], r, 16) << y;
    EXPECT_NEAR(rgb[1], g, 16) << y;
    EXPECT_NEAR(rgb[2], b, 16) << y;
}

// RenderMan: the plastic material's base colour (1, 0.5, 0.25) lit head on, and the brick texture,
// more red than green or blue.
void renderManPlastic(const unsigned char* rgb, int y) {
    expectColour(rgb, y, 245, 123, 62);
}
void renderManBrick(const unsigned char* rgb, int y) {
    EXPECT_GT(rgb[0], 150) << y;
    EXPECT_GT(rgb[0], rgb[1] + 15) << y;
    EXPECT_GT(rgb[0], rgb[2] + 15) << y;
}
// GLSL: the tone (0.25, 1, 0.5) facing the eye, and the brick texture under the tint (1, 1, 0):
// red and grey bricks with no blue left.
void glslTone(const unsigned char* rgb, int y) {
    expectColour(rgb, y, 64, 250, 128);
}
void glslPicture(const unsigned char* rgb, int y) {
    EXPECT_GT(rgb[0], 100) << y;
    EXPECT_GE(rgb[0] + 10, rgb[1]) << y;
    EXPECT_LT(rgb[2], 10) << y;
}
// HLSL: the tone (0.25, 0.5, 1) facing the eye, and the brick texture under the tint (0, 1, 1).
void hlslTone(const unsigned char* rgb, int y) {
    expectColour(rgb, y, 64, 128, 250);
}
void hlslPicture(const unsigned char* rgb, int y) {
    EXPECT_LT(rgb[0], 10) << y;
    EXPECT_GT(rgb[1] + rgb[2], 60) << y;
}

// One of the example's program lists (one per shading language), the folder its compile writes
// into, its two materials and what the frame shows of them, left and right.
struct ExampleList {
    const char* list;
    const char* scripts;
    const char* materials[2];
    ColumnCheck columns[2];
};

const ExampleList kRenderMan = {
    "melundViewerList.dat", "scripts", {"plastic", "brick"}, {renderManPlastic, renderManBrick}};
const ExampleList kGlsl = {"melundViewerList_glsl.dat",
                           "scripts_glsl",
                           {"glsl_tone", "glsl_picture"},
                           {glslTone, glslPicture}};
const ExampleList kHlsl = {"melundViewerList_hlsl.dat",
                           "scripts_hlsl",
                           {"hlsl_tone", "hlsl_picture"},
                           {hlslTone, hlslPicture}};

// The dialog's steps that choose a target, and the title of the runner's window on it.
struct Target {
    std::vector<std::string> steps;
    const char* window;
};

const Target kOpenGL = {{}, "Vantor OpenGL: melundViewer example"};
const Target kDirect3D = {{"choose:1024:1", "choose:1028:1"}, "Vantor DX9: melundViewer example"};

// The runner, which nobody but its window can stop, is still there a few seconds after its first
// frame; closing its window, as a user does, ends it with exit code 0.
void expectWindowStaysOpenUntilClosed(const Target& target, const TempFolder& folder) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const e2e::ProgramRun closer = e2e::runWindowsProgram(
        e2e::helperExe("close_window"), {target.window, "2", "exit"}, folder.path(), 60);
    EXPECT_EQ(closer.exitCode, 0) << "the runner's window is gone, or stays after WM_CLOSE "
                                  << closer.standardError;
    std::string said = closer.standardOutput;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    EXPECT_EQ(said, "exit code 0") << closer.standardError;
}

// Compiles and runs the example for a target; the runner's last frame, or null without one.
std::unique_ptr<TgaPicture> compileAndRun(const ExampleList& example, const Target& target) {
    TempFolder folder;
    copyExample(folder);
    const std::string scripts = std::string(example.scripts) + "/";
    e2e::BackgroundProgram viewer(viewerExe(), {example.list}, 120);
    std::vector<std::string> steps = {"MELUND VIEWER DEMO", "60", "select-first"};
    steps.insert(steps.end(), target.steps.begin(), target.steps.end());
    for (const char* step : {"press:Compile && Run", "print:1008", "close"}) steps.push_back(step);
    e2e::ProgramRun driver =
        e2e::runWindowsProgram(e2e::helperExe("drive_viewer"), steps, folder.path(), 90);
    EXPECT_EQ(driver.exitCode, 0) << driver.standardError;
    EXPECT_EQ(viewer.wait(), 0);
    for (const char* material : example.materials)
        EXPECT_NE(
            driver.standardOutput.find(std::string("Material ") + material + " compiled:  1  Pass"),
            std::string::npos)
            << driver.standardOutput;
    if (!waitForFirstFrame(folder, scripts)) {
        ADD_FAILURE() << driver.standardOutput << "\n"
                      << e2e::readFile(folder.file(scripts + "vantor.log"));
        return nullptr;
    }
    expectWindowStaysOpenUntilClosed(target, folder);
    const std::string log = e2e::logLines(e2e::readFile(folder.file(scripts + "vantor.log")));
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot"), std::string::npos) << log;

    auto kept = std::make_unique<TgaPicture>(folder.file(scripts + "ml_Frame.tga").c_str());
    const TgaPicture& frame = *kept;
    if (frame.width != 512) {
        ADD_FAILURE() << "the frame is " << frame.width << " pixels wide";
        return nullptr;
    }
    // The two materials side by side; between them and above them the black clear colour.
    for (int y : {220, 256, 290}) {
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(example.materials[column]);
            example.columns[column](pixel(frame, 128 + 256 * column, y), y);
        }
        const unsigned char* between = pixel(frame, 256, y);
        EXPECT_LT(between[0] + between[1] + between[2], 10) << y;
    }
    for (int x : {128, 384}) {
        const unsigned char* above = pixel(frame, x, 80);
        EXPECT_LT(above[0] + above[1] + above[2], 10) << x;
    }
    return kept;
}

// Both targets draw the example's frame alike, away from the objects' edges.
void compileAndRunOnBothTargets(const ExampleList& example) {
    std::unique_ptr<TgaPicture> frames[2];
    {
        SCOPED_TRACE("OpenGL");
        frames[0] = compileAndRun(example, kOpenGL);
    }
    {
        SCOPED_TRACE("Direct3D");
        frames[1] = compileAndRun(example, kDirect3D);
    }
    if (!frames[0] || !frames[1])
        return;
    const agreement::Outcome outcome = agreement::comparePictures(*frames[0], *frames[1]);
    EXPECT_TRUE(outcome.agree()) << "OpenGL against Direct3D: " << outcome.describe();
}

TEST(ViewerExampleE2E, RenderManMaterialsOnBothTargets) {
    compileAndRunOnBothTargets(kRenderMan);
}

TEST(ViewerExampleE2E, GlslMaterialsOnBothTargets) {
    compileAndRunOnBothTargets(kGlsl);
}

TEST(ViewerExampleE2E, HlslMaterialsOnBothTargets) {
    compileAndRunOnBothTargets(kHlsl);
}

}  // namespace
