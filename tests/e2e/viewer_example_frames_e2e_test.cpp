// The example of examples/viewer compiled in each of its languages for each target, and its
// top-level script run by vantor as "Compile && Run" starts it, with its frame count bounded
// from the command line: the run ends by itself with no missing function or include, the
// Controls window holds a row for every formal that is not animated, and two frames taken
// apart differ where the animated formal acts (the second material's tint) and agree
// elsewhere. Without the bound the script runs until its window is closed (the viewer's
// dialog-driven test shows that).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/compile_for_run.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/frame_pixel.h"
#include "tests/support/picture_agreement.h"

namespace {

// The frames the run is bounded to and the frame it dumps first: the tint animated over 90
// frames has moved about half its way by the last one, short of wrapping round.
const int kFrames = 60;
const int kFirstDump = 5;

// A slider row of the Controls window: its label, and the trackbar's position, which is the
// formal's value on a grid of 1000 steps over the slider's range.
struct SliderRow {
    const char* label;
    int position;
};

// One of the example's languages: its program list and program, the folder its compile writes
// into, and its Controls window's slider rows from the top.
struct ExampleLanguage {
    const char* list;
    const char* program;
    const char* scripts;
    std::vector<SliderRow> rows;
};

// The first material's numbers get a slider from 0 to 1 (Kd's range is the scene's), its
// 4-component colour three from -1 to 1; the second material's animated tint gets no row.
const ExampleLanguage kRenderMan = {
    "melundViewerList.dat",
    "Example",
    "scripts",
    {{"Ka", 200}, {"Kd", 800}, {"base_X", 1000}, {"base_Y", 750}, {"base_Z", 625}}};
const ExampleLanguage kGlsl = {"melundViewerList_glsl.dat",
                               "ExampleGLSL",
                               "scripts_glsl",
                               {{"Kd", 800}, {"tone_X", 625}, {"tone_Y", 1000}, {"tone_Z", 750}}};
const ExampleLanguage kHlsl = {"melundViewerList_hlsl.dat",
                               "ExampleHLSL",
                               "scripts_hlsl",
                               {{"Kd", 800}, {"tone_X", 625}, {"tone_Y", 750}, {"tone_Z", 1000}}};

// The Controls window with the rows, as drive_controls describes it: row i at y = 21 i + 1.
void expectControlsRows(const std::string& report, const std::vector<SliderRow>& rows) {
    const std::string window =
        "window Controls client 320x" + std::to_string(21 * rows.size() + 1) + " owner ";
    EXPECT_NE(report.find(window), std::string::npos) << report;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string y = std::to_string(21 * i + 1);
        for (const std::string& line :
             {"Static 0," + y + " 80x20 \"" + rows[i].label + "\"\n",
              "msctls_trackbar32 160," + y + " 160x20 \"blah\" range 0..1000 position " +
                  std::to_string(rows[i].position) + "\n"})
            EXPECT_NE(report.find(line), std::string::npos) << line << report;
    }
    EXPECT_EQ(report.find("tint"), std::string::npos) << report;
}

struct Target {
    const char* name;
    int index;  // the dialog's target: 0 GL, 1 DX PS_20
    std::vector<std::string> arguments;
};

const Target kOpenGL = {"OpenGL", 0, {}};
const Target kDirect3D = {"Direct3D 9", 1, {"-R", "DX9", "-M", "REF"}};

// The example's folders copied into the test's folder and the language's program compiled
// there for the target, as the viewer does it from the example's folder.
// sceneLines, when given, are added to the end of the RenderMan scene file first.
bool compileExample(const TempFolder& folder, const ExampleLanguage& language, const Target& target,
                    const std::string& sceneLines = "") {
    copyExample(folder);
    if (!sceneLines.empty())
        folder.write("shaders/scene_rman.scn",
                     folder.read("shaders/scene_rman.scn") + "\n" + sceneLines);
    const std::string failed = compileExampleProgram(folder, language.list, language.scripts,
                                                     language.program, target.index);
    EXPECT_EQ(failed, "");
    return failed.empty();
}

int difference(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The two frames a bounded run dumps, and what drive_controls saw of its Controls window.
struct BoundedRun {
    std::unique_ptr<TgaPicture> first, last;
    std::string controls;
};

// Compiles the language's program for the target and runs its top-level script for the frames,
// dumping the frame dumpFrame and the last one, while drive_controls does the actions on the
// Controls window. The run ends by itself, with no missing function or include and no error.
BoundedRun runBoundedExample(const ExampleLanguage& language, const Target& target, int frames,
                             int dumpFrame, const std::vector<std::string>& actions,
                             const std::string& sceneLines = "") {
    BoundedRun result;
    TempFolder folder;
    if (!compileExample(folder, language, target, sceneLines))
        return result;
    const std::string scripts = std::string(language.scripts) + "/";
    std::vector<std::string> arguments = target.arguments;
    for (const std::string& definition :
         {"ml_nFrames=" + std::to_string(frames), "ml_nDumpFrame=" + std::to_string(dumpFrame)})
        arguments.insert(arguments.end(), {"-D", definition});

    std::vector<std::string> driven = {e2e::windowsPath(folder.file("controls.txt"))};
    driven.insert(driven.end(), actions.begin(), actions.end());
    e2e::BackgroundProgram controls(e2e::helperExe("drive_controls"), driven, 60);
    const e2e::VantorRun run = e2e::runVantor(folder, scripts + "ml_RunAll.vnt", arguments, 120);
    EXPECT_EQ(controls.wait(), 0);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::string log = e2e::logLines(run.log);
    EXPECT_TRUE(run.hasLog);
    EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    if (folder.exists("controls.txt"))
        result.controls = folder.read("controls.txt");

    auto first = std::make_unique<TgaPicture>(folder.file(scripts + "ml_Frame.tga").c_str());
    auto last = std::make_unique<TgaPicture>(folder.file(scripts + "ml_LastFrame.tga").c_str());
    if (first->width != 512 || last->width != 512) {
        ADD_FAILURE() << "frames of " << first->width << " and " << last->width << " pixels wide\n"
                      << log;
        return result;
    }
    result.first = std::move(first);
    result.last = std::move(last);
    return result;
}

// The Controls window shows the language's rows; two frames 54 frames apart differ in the
// second material's column, where the tint fades (its green most of all), and agree in the
// first material's column, in the gap between them and in the clear colour above them. The
// first frame, or null.
std::unique_ptr<TgaPicture> expectAnimatedColumnMoves(const ExampleLanguage& language,
                                                      const Target& target) {
    SCOPED_TRACE(std::string(language.program) + " on " + target.name);
    BoundedRun run = runBoundedExample(language, target, 60, 5, {"describe"});
    expectControlsRows(run.controls, language.rows);
    if (!run.first)
        return nullptr;
    const TgaPicture& first = *run.first;
    const TgaPicture& last = *run.last;
    for (int y : {220, 256, 290}) {
        const unsigned char* before = pixel(first, 384, y);
        const unsigned char* after = pixel(last, 384, y);
        EXPECT_GT(difference(before, after), 24) << "moving " << y;
        EXPECT_LT(after[1] * 4, before[1] * 3) << "green fades " << y;
        for (int x : {128, 256})
            EXPECT_LE(difference(pixel(first, x, y), pixel(last, x, y)), 6)
                << "still " << x << "," << y;
    }
    for (int x : {128, 384})
        EXPECT_LE(difference(pixel(first, x, 80), pixel(last, x, 80)), 6) << "above " << x;
    return std::move(run.first);
}

// Both targets, and their first dumped frames agree.
void runOnBothTargets(const ExampleLanguage& language) {
    const std::unique_ptr<TgaPicture> openGl = expectAnimatedColumnMoves(language, kOpenGL);
    const std::unique_ptr<TgaPicture> direct3D = expectAnimatedColumnMoves(language, kDirect3D);
    if (!openGl || !direct3D)
        return;
    const agreement::Outcome outcome = agreement::comparePictures(*openGl, *direct3D);
    EXPECT_TRUE(outcome.agree()) << "OpenGL against Direct3D: " << outcome.describe();
}

TEST(ViewerExampleFramesE2E, RenderManSceneMovesWhereAnimatedOnBothTargets) {
    runOnBothTargets(kRenderMan);
}

TEST(ViewerExampleFramesE2E, GlslSceneMovesWhereAnimatedOnBothTargets) {
    runOnBothTargets(kGlsl);
}

TEST(ViewerExampleFramesE2E, HlslSceneMovesWhereAnimatedOnBothTargets) {
    runOnBothTargets(kHlsl);
}

}  // namespace

namespace {

// A slider moved while the script runs reaches the picture: Kd (the second trackbar) at 0
// leaves the plastic material only its ambient part in the last frame, well below the red of
// 245 that it shows lit with the scene's Kd of 0.8 (the viewer's dialog-driven test probes that).
TEST(ViewerExampleFramesE2E, AMovedSliderChangesThePicture) {
    BoundedRun run = runBoundedExample(kRenderMan, kOpenGL, 90, 0, {"slider:1:0"});
    EXPECT_NE(run.controls.find("slider 1: position 0"), std::string::npos) << run.controls;
    if (!run.last)
        return;
    for (int y : {220, 256, 290}) {
        const unsigned char* ambient = pixel(*run.last, 128, y);
        EXPECT_GT(ambient[0], 20) << y;
        EXPECT_LT(ambient[0], 120) << y;
    }
}

}  // namespace

namespace {

// The scene's value draws in a window, as full screen: Kd 0.75 with a range of 0 to 100 has no
// step of its slider's grid (0.7 is the one below), and the picture is the tone times
// (0.2 + 0.75), 121 for a tone of 0.5, until the user moves the slider.
TEST(ViewerExampleFramesE2E, TheScenesValueDrawsInAWindowUntilItsSliderMoves) {
    TempFolder folder;
    copyExample(folder);
    folder.write("shaders/scene_glsl.scn",
                 "object quad\nmaterial tone\nshader tone.glsl\ncolor tone 0.5 0.5 0.5\n"
                 "float Kd 0.75\nrange 0 100\n");
    ASSERT_EQ(compileExampleProgram(folder, kGlsl.list, kGlsl.scripts, kGlsl.program, 0), "");
    const std::string scripts = std::string(kGlsl.scripts) + "/";
    const e2e::VantorRun run = e2e::runVantor(folder, scripts + "ml_RunAll.vnt",
                                              {"-D", "ml_nFrames=3", "-D", "ml_nDumpFrame=2"}, 120);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::string log = e2e::logLines(run.log);
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    TgaPicture frame(folder.file(scripts + "ml_Frame.tga").c_str());
    ASSERT_EQ(frame.width, 512) << log;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel(frame, 256, 256)[channel], 121, 2) << channel;
}

}  // namespace

namespace {

// The scene's rotate and scale lines turn and size the object unless the scene says "disable
// transform": then the frame is the example's own, on both targets.
TEST(ViewerExampleFramesE2E, DisableTransformLeavesTheObjectAsItIs) {
    for (const Target& target : {kOpenGL, kDirect3D}) {
        SCOPED_TRACE(target.name);
        BoundedRun plain = runBoundedExample(kRenderMan, target, 1, 0, {});
        BoundedRun narrowed = runBoundedExample(kRenderMan, target, 1, 0, {}, "scale x 0.5\n");
        BoundedRun disabled = runBoundedExample(kRenderMan, target, 1, 0, {},
                                                "scale x 0.5\nrotate z 30\ndisable transform\n");
        if (!plain.first || !narrowed.first || !disabled.first)
            continue;
        // Near the left edge of each column: inside the whole quad, outside the narrowed one.
        for (int x : {50, 306})
            EXPECT_GT(difference(pixel(*plain.first, x, 256), pixel(*narrowed.first, x, 256)), 24)
                << "narrowed " << x;
        const agreement::Outcome outcome =
            agreement::comparePictures(*plain.first, *disabled.first);
        EXPECT_TRUE(outcome.agree()) << "disabled transform: " << outcome.describe();
    }
}

}  // namespace
