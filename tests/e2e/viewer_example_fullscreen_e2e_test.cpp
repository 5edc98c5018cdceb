// The viewer's example compiled for a window and for full screen and run by vantor: a window
// has a Controls window whose rows GETCONTROLS writes back every frame, full screen has none,
// and both draw the values the scene file gives. Full screen may change the display mode, so
// this runs alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/compile_for_run.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/frame_pixel.h"

namespace {

// The plastic material's formals as the scene gives them: a base colour of a quarter and an
// ambient factor of 1.5, which has no range line, so its slider gets the default 0 to 1 grown
// to hold it (a slider that clamped it to 1 would draw the column darker in a window alone).
const char kPlasticLines[] = "color base 0.25 0.25 0.25\nfloat Ka 1.5\n";

struct Display {
    int index;  // the dialog's display: 0 Window, 1 Fullscreen
    int width, height;
};

// The frame the example's RenderMan scene, with the plastic lines, dumps on the display.
std::unique_ptr<TgaPicture> exampleFrame(const Display& display,
                                         const std::vector<std::string>& target, int targetIndex) {
    TempFolder folder;
    copyExample(folder);
    std::string scene = folder.read("shaders/scene_rman.scn");
    const std::string base = "color base 1 0.5 0.25\n";
    const size_t at = scene.find(base);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the example's scene has no line " << base;
        return nullptr;
    }
    folder.write("shaders/scene_rman.scn", scene.replace(at, base.size(), kPlasticLines));
    const std::string failed = compileExampleProgram(
        folder, "melundViewerList.dat", "scripts", "Example", targetIndex, nullptr, display.index);
    if (!failed.empty()) {
        ADD_FAILURE() << failed;
        return nullptr;
    }
    std::vector<std::string> arguments = target;
    arguments.insert(arguments.end(), {"-D", "ml_nFrames=3", "-D", "ml_nDumpFrame=2"});
    const e2e::VantorRun run = e2e::runVantor(folder, "scripts/ml_RunAll.vnt", arguments, 120);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::string log = e2e::logLines(run.log);
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    auto frame = std::make_unique<TgaPicture>(folder.file("scripts/ml_Frame.tga").c_str());
    if (frame->width != display.width || frame->height != display.height) {
        ADD_FAILURE() << "a frame of " << frame->width << " x " << frame->height << "\n" << log;
        return nullptr;
    }
    return frame;
}

TEST(ViewerExampleFullScreenE2E, AWindowAndFullScreenDrawTheScenesValuesAlike) {
    const struct {
        const char* name;
        int index;
        std::vector<std::string> arguments;
    } targets[] = {{"OpenGL", 0, {}}};
    // Direct3D 9 opens full screen only at a mode the display has, and the test session's
    // Xvfb has 1600 x 1200 alone, not the 1024 x 768 of the viewer's full-screen display.
    const Display window = {0, 512, 512}, full = {1, 1024, 768};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        const std::unique_ptr<TgaPicture> windowed =
            exampleFrame(window, target.arguments, target.index);
        const std::unique_ptr<TgaPicture> fullScreen =
            exampleFrame(full, target.arguments, target.index);
        if (!windowed || !fullScreen)
            continue;
        // The same points of the picture: the frustum fills either frame, whatever its size.
        for (int y : {220, 256, 290}) {
            for (int x : {128, 384}) {
                const unsigned char* a = pixel(*windowed, x, y);
                const unsigned char* b = pixel(*fullScreen, x * 2, y * 3 / 2);
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_LE(std::abs(a[channel] - b[channel]), 8)
                        << x << "," << y << " channel " << channel << ": window " << int(a[channel])
                        << ", full screen " << int(b[channel]);
            }
        }
    }
}

}  // namespace
