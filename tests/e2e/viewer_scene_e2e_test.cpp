// A scene compiled by the viewer's library for each target, run by vantor under Wine: the
// generated vertex programs read the matrix rows that the material's track function asks for,
// so the object lands where the fixed-function pipeline puts it under the same matrices, and
// both renderers draw the same two frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/viewer_scene_run.h"
#include "tests/melund/melund_cases.h"
#include "tests/support/picture_agreement.h"
#include "tests/support/temp_folder.h"

namespace {

// The square of the material's first pass, drawn with fixed function first and then with the
// material (its programs and tracked matrices), under one ORTHO and TRANSLATE and SCALE.
const char kTopLevel[] = R"(INT vntBACKEND;
INT ml_nPasses;
STRING ml_strBindnameVP[4];
STRING ml_strBindnameFP[4];
include "shiny_Sliders.vnti"
include "shiny_SetupTextures.vnti"
include "shiny_MultiPass.vnti"
include "shiny_Material.vnti"
OBJECT("plain") {
    BEGIN(TRIANGLE_STRIP); COLOR3F(1, 1, 1); NORMAL3F(0, 0, 1);
    VERTEX3F(-1, 1, 0); VERTEX3F(-1, -1, 0); VERTEX3F(1, 1, 0); VERTEX3F(1, -1, 0);
    END();
}
OBJECT("shaded") {
    USEMATERIAL("shiny_0");
    BEGIN(TRIANGLE_STRIP); COLOR3F(1, 1, 1); NORMAL3F(0, 0, 1);
    TEXCOORD2F(0, 0, 0); VERTEX3F(-1, 1, 0); TEXCOORD2F(0, 0, 1); VERTEX3F(-1, -1, 0);
    TEXCOORD2F(0, 1, 0); VERTEX3F(1, 1, 0); TEXCOORD2F(0, 1, 1); VERTEX3F(1, -1, 0);
    END();
}
FUNCTION("place") {
    CLEAR(1, 1, 0);
    ORTHO(0, 640, 0, 480, -1, 1);
    IDENTITY();
    TRANSLATE(480, 320, 0);
    SCALE(80, 60, 1);
}
FUNCTION("main") {
    COLORDEPTH(32);
    WINDOW(640, 480);
    CULLING(0);
    CLEARCOLOR(0, 0, 0, 1);
    CALL("ml_InitMultiPass_shiny");
    CALL("ml_SlidersInit_shiny");
    CALL("place");
    RENDEROBJECT("plain");
    DUMPIMAGE("fixed.tga");
    PRESENT();
    CALL("place");
    RENDEROBJECT("shaded");
    DUMPIMAGE("shaded.tga");
    PRESENT();
    CLOSE();
}
)";

bool isBackground(const Picture& picture, int x, int y) {
    // Captured pictures hold B, G, R, A with the bottom row first; TgaPicture turns them into
    // R, G, B, A with the top row first.
    const unsigned char* p = picture.pixels + 4 * (size_t(y) * picture.width + x);
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

// The frames of one target: fixed function, then the material.
struct SceneFrames {
    std::unique_ptr<TgaPicture> fixed, shaded;
};

// Compiles the scene for the target, runs the top-level script with the arguments and checks
// that both frames put the square in one place, the shaded one, under plastic, in the
// material's colour.
// The faces of the cube map "sky": one colour each, in the order of kCubeFaces.
const char* const kCubeFaces[] = {"xpos", "xneg", "ypos", "yneg", "zpos", "zneg"};
const unsigned char kFaceColours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                          {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

void writeCubeFaces(const TempFolder& folder) {
    for (int face = 0; face < 6; ++face) {
        Picture picture(4, 4);
        for (size_t i = 0; i + 3 < picture.byteCount(); i += 4) {
            // B, G, R, A.
            picture.pixels[i] = kFaceColours[face][2];
            picture.pixels[i + 1] = kFaceColours[face][1];
            picture.pixels[i + 2] = kFaceColours[face][0];
            picture.pixels[i + 3] = 255;
        }
        picture.saveTgaTopDown(
            folder.file(std::string("textures/sky_") + kCubeFaces[face] + ".tga").c_str());
    }
}

SceneFrames expectSceneDrawnInPlace(
    int targetIndex, const std::string& topLevel, const std::vector<std::string>& arguments,
    const std::string& shader = validShaderSource("RenderManPlastic"), bool cubeMap = false) {
    SceneFrames frames;
    TempFolder folder;
    bool plastic = shader == validShaderSource("RenderManPlastic");
    folder.write("plastic.sl", shader);
    folder.write("shiny.scn", "material shiny\nshader plastic.sl\nfloat Kd 0.5\n");
    // A scene with a cube map is laid out as the example is, the scripts in a folder of their
    // own and the pictures in ../textures/ from there.
    const std::string scripts = cubeMap ? "scripts/" : "";
    if (cubeMap) {
        std::filesystem::create_directories(folder.file("scripts"));
        std::filesystem::create_directories(folder.file("textures"));
        writeCubeFaces(folder);
    }
    ProgramList list;
    list.shaderPath = folder.path() + "/";
    list.vntPath = folder.path() + "/" + scripts;
    list.entries = {{ENTRY_PROGRAM, "Shiny"}, {ENTRY_SCENE, "shiny.scn"}};
    if (!e2e::compileViewerScene(list, "shiny", targetIndex))
        return frames;
    folder.write(scripts + "scene.vnt", topLevel);

    e2e::VantorRun run = e2e::runVantor(folder, scripts + "scene.vnt", arguments);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::string lines = e2e::logLines(run.log);
    EXPECT_EQ(lines.find("error"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("cannot open"), std::string::npos) << lines;
    frames.fixed = std::make_unique<TgaPicture>(folder.file(scripts + "fixed.tga").c_str());
    frames.shaded = std::make_unique<TgaPicture>(folder.file(scripts + "shaded.tga").c_str());
    const TgaPicture& fixed = *frames.fixed;
    const TgaPicture& shaded = *frames.shaded;
    if (fixed.width != 640 || shaded.width != 640) {
        ADD_FAILURE() << "frames of " << fixed.width << " and " << shaded.width << " pixels wide\n"
                      << lines;
        return {};
    }
    // The square spans x 400 to 560 and y 100 to 220 from the top left: inside it both frames
    // show the object, a few pixels outside its edges both show the clear colour.
    const int inside[][2] = {{480, 160}, {406, 106}, {554, 214}, {406, 214}, {554, 106}};
    const int outside[][2] = {{394, 160}, {566, 160}, {480, 94}, {480, 226}, {320, 240}};
    for (const auto& p : inside) {
        EXPECT_FALSE(isBackground(fixed, p[0], p[1])) << "fixed " << p[0] << "," << p[1];
        EXPECT_FALSE(isBackground(shaded, p[0], p[1])) << "shaded " << p[0] << "," << p[1];
    }
    for (const auto& p : outside) {
        EXPECT_TRUE(isBackground(fixed, p[0], p[1])) << "fixed " << p[0] << "," << p[1];
        EXPECT_TRUE(isBackground(shaded, p[0], p[1])) << "shaded " << p[0] << "," << p[1];
    }
    // The shaded square is the material's colour, not the white the plain one is given: its
    // programs ran, blue below red as the base colour (1, 0.5, 0.25) has it.
    const unsigned char* plain = fixed.pixels + 4 * (size_t(160) * fixed.width + 480);
    const unsigned char* lit = shaded.pixels + 4 * (size_t(160) * shaded.width + 480);
    EXPECT_GT(plain[2], 240);
    if (plastic) {
        EXPECT_LT(lit[2], lit[0]) << int(lit[0]) << " " << int(lit[1]) << " " << int(lit[2]);
    }
    if (testing::Test::HasFailure())
        ADD_FAILURE() << lines << "\n" << folder.read(scripts + "shiny_Material.vnti");
    return frames;
}

SceneFrames drawOnOpenGL(const std::string& shader = validShaderSource("RenderManPlastic"),
                         bool cubeMap = false) {
    SCOPED_TRACE("OpenGL");
    return expectSceneDrawnInPlace(0, kTopLevel, {}, shader, cubeMap);
}

// On a Direct3D target the viewer writes its own vs_2_0 programs, which read the matrices from
// the fixed registers that the scene-wide track function fills (c0 to c3 the
// world-view-projection): it runs before the shaded square, in the frame that draws it.
SceneFrames drawOnDirect3D(const std::string& shader = validShaderSource("RenderManPlastic"),
                           bool cubeMap = false) {
    SCOPED_TRACE("Direct3D 9");
    std::string topLevel = kTopLevel;
    const std::string include = "include \"shiny_Material.vnti\"\n";
    topLevel.insert(topLevel.find(include) + include.size(), "include \"TrackMatrices.vnti\"\n");
    const std::string shaded = "    RENDEROBJECT(\"shaded\");\n";
    topLevel.insert(topLevel.find(shaded), "    CALL(\"ml_TrackMatrices\");\n");
    return expectSceneDrawnInPlace(1, topLevel, {"-R", "DX9", "-M", "REF"}, shader, cubeMap);
}

// Each target puts the square where fixed function does, and the two renderers draw the same
// two frames: the fixed-function square and the square under the material's programs, compiled
// for ARB programs on one and for shader model 2 on the other.
TEST(ViewerSceneE2E, BothTargetsDrawTheirObjectWhereFixedFunctionPutsItAndAgree) {
    const SceneFrames openGl = drawOnOpenGL();
    const SceneFrames direct3D = drawOnDirect3D();
    if (!openGl.fixed || !direct3D.fixed)
        return;
    const agreement::Outcome fixed = agreement::comparePictures(*openGl.fixed, *direct3D.fixed);
    EXPECT_TRUE(fixed.agree()) << "fixed.tga: " << fixed.describe();
    const agreement::Outcome shaded = agreement::comparePictures(*openGl.shaded, *direct3D.shaded);
    EXPECT_TRUE(shaded.agree()) << "shaded.tga: " << shaded.describe();
}

// Noise over the square, read from the volume the material's texture script makes: both
// renderers draw the same noise, which spans its range around the middle grey.
TEST(ViewerSceneE2E, NoiseIsTheSameOnBothTargetsAndSpreadsAroundItsMean) {
    const char shader[] = R"(
surface clouds(float Kd = 1)
{
    float n = noise(s * 8, t * 8);
    Ci = n * Kd * 2;
    Oi = 1;
}
)";
    const SceneFrames openGl = drawOnOpenGL(shader);
    const SceneFrames direct3D = drawOnDirect3D(shader);
    if (!openGl.shaded || !direct3D.shaded)
        return;
    const agreement::Outcome shaded = agreement::comparePictures(*openGl.shaded, *direct3D.shaded);
    EXPECT_TRUE(shaded.agree()) << "shaded.tga: " << shaded.describe();
    for (const TgaPicture* frame : {openGl.shaded.get(), direct3D.shaded.get()}) {
        int low = 255, high = 0;
        double sum = 0;
        int count = 0;
        for (int y = 104; y < 216; y += 2)
            for (int x = 404; x < 556; x += 2) {
                const unsigned char* p = frame->pixels + 4 * (size_t(y) * frame->width + x);
                EXPECT_EQ(p[0], p[2]) << x << "," << y << ": noise is grey";
                low = std::min<int>(low, p[0]);
                high = std::max<int>(high, p[0]);
                sum += p[0];
                ++count;
            }
        EXPECT_LT(low, 90);
        EXPECT_GT(high, 165);
        EXPECT_NEAR(sum / count, 127.5, 20);
    }
}

// environment reads the cube map in the direction it is given: over the square the direction
// runs from -x at its left to +x at its right and from +y at its top to -y at its bottom, with a
// z of 0.5, so the middle shows the +z face and the four sides the x and y faces, alike on both
// targets.
TEST(ViewerSceneE2E, EnvironmentReadsTheCubeMapsFaceInItsDirection) {
    const char shader[] = R"(
surface mirror(float Kd = 1; string envname = "sky")
{
    vector R = vector(s * 2 - 1, 1 - t * 2, 0.5);
    Ci = color environment(envname, R) * Kd * 2;
    Oi = 1;
}
)";
    const SceneFrames openGl = drawOnOpenGL(shader, true);
    const SceneFrames direct3D = drawOnDirect3D(shader, true);
    if (!openGl.shaded || !direct3D.shaded)
        return;
    const agreement::Outcome shaded = agreement::comparePictures(*openGl.shaded, *direct3D.shaded);
    EXPECT_TRUE(shaded.agree()) << "shaded.tga: " << shaded.describe();
    // s and t at 0.1 and 0.9 of the square (x 400 to 560, y 100 to 220) and its middle.
    const struct {
        int x, y, face;
    } probes[] = {{480, 160, 4}, {416, 160, 1}, {544, 160, 0}, {480, 112, 2}, {480, 208, 3}};
    for (const TgaPicture* frame : {openGl.shaded.get(), direct3D.shaded.get()})
        for (const auto& probe : probes) {
            const unsigned char* p = frame->pixels + 4 * (size_t(probe.y) * frame->width + probe.x);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], kFaceColours[probe.face][c], 2)
                    << kCubeFaces[probe.face] << " at " << probe.x << "," << probe.y << " channel "
                    << c;
        }
}

}  // namespace
