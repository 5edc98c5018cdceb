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

// One of the example's programs, with its scene as it stands or with one line replaced.
struct ExampleScene {
    const char* list;
    const char* scripts;
    const char* program;
    const char* scene;  // in shaders/
    const char* line;   // replaced by `replacement`; "" keeps the scene as it stands
    const char* replacement;
};

// The example's scenes as they stand, and the RenderMan one with a base colour of a quarter and
// an ambient factor of 1.5, which has no range line: its slider gets the default 0 to 1 grown to
// hold it (a slider that clamped it to 1 would draw the column darker in a window alone).
const ExampleScene kScenes[] = {
    {"melundViewerList.dat", "scripts", "Example", "scene_rman.scn", "", ""},
    {"melundViewerList_glsl.dat", "scripts_glsl", "ExampleGLSL", "scene_glsl.scn", "", ""},
    {"melundViewerList_hlsl.dat", "scripts_hlsl", "ExampleHLSL", "scene_hlsl.scn", "", ""},
    {"melundViewerList.dat", "scripts", "Example", "scene_rman.scn", "color base 1 0.5 0.25\n",
     "color base 0.25 0.25 0.25\nfloat Ka 1.5\n"},
};

struct Display {
    int index;  // the dialog's display: 0 Window, 1 Fullscreen
    int width, height;
};

// The frame the example's program dumps on the display, on OpenGL.
std::unique_ptr<TgaPicture> exampleFrame(const ExampleScene& example, const Display& display) {
    TempFolder folder;
    copyExample(folder);
    const std::string path = std::string("shaders/") + example.scene;
    std::string scene = folder.read(path);
    const std::string line = example.line;
    if (!line.empty()) {
        const size_t at = scene.find(line);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the example's scene has no line " << line;
            return nullptr;
        }
        folder.write(path, scene.replace(at, line.size(), example.replacement));
    }
    const std::string failed = compileExampleProgram(folder, example.list, example.scripts,
                                                     example.program, 0, nullptr, display.index);
    if (!failed.empty()) {
        ADD_FAILURE() << failed;
        return nullptr;
    }
    const std::string scripts = std::string(example.scripts) + "/";
    const e2e::VantorRun run = e2e::runVantor(folder, scripts + "ml_RunAll.vnt",
                                              {"-D", "ml_nFrames=3", "-D", "ml_nDumpFrame=2"}, 120);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::string log = e2e::logLines(run.log);
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    auto frame = std::make_unique<TgaPicture>(folder.file(scripts + "ml_Frame.tga").c_str());
    if (frame->width != display.width || frame->height != display.height) {
        ADD_FAILURE() << "a frame of " << frame->width << " x " << frame->height << "\n" << log;
        return nullptr;
    }
    return frame;
}

// OpenGL only: Direct3D 9 opens full screen only at a mode the display has, and the test
// session's Xvfb has 1600 x 1200 alone, not the 1024 x 768 of the viewer's full-screen display.
TEST(ViewerExampleFullScreenE2E, AWindowAndFullScreenDrawTheScenesValuesAlike) {
    const Display window = {0, 512, 512}, full = {1, 1024, 768};
    for (const ExampleScene& example : kScenes) {
        SCOPED_TRACE(std::string(example.program) + " " + example.replacement);
        const std::unique_ptr<TgaPicture> windowed = exampleFrame(example, window);
        const std::unique_ptr<TgaPicture> fullScreen = exampleFrame(example, full);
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
