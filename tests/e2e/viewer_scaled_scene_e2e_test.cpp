// A scene whose object is scaled unevenly (the scene's `scale` line), compiled by the viewer's
// library for each target and drawn by vantor under Wine: a normal goes through the inverse
// transpose of the modelview, not the modelview itself, so the lit object shows the light at the
// angle the scaled surface really has, and both renderers draw it in the same grey.
//
// The object is not the example's quad but one tilted 45 degrees about y. The top-level script
// scales before it rotates and translates, as the example's does, so the scale acts in the
// object's own frame: there the normal of a quad facing +z, (0, 0, 1), keeps its direction under
// any scale, by the modelview or by its inverse transpose, and no rotate line changes that. The
// tilted normal (s, 0, s) goes to (3s, 0, s) through the modelview under `scale x 3` but to
// (s / 3, 0, s) through the inverse transpose: under a distant light from the side, 242 against
// 81 of 255. A rotate line besides makes the inverse (without the transpose) differ from the
// inverse transpose too, and the light from above and the side tells them apart.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/frame_pixel.h"
#include "tests/e2e/viewer_scene_run.h"
#include "tests/melund/melund_cases.h"
#include "tests/melund/shading_vectors.h"
#include "tests/support/picture_agreement.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlScene.h"

namespace {

// The scene's object, a white square of 0.6 by 0.8 about its centre, turned 45 degrees about y
// in its own coordinates: its normal is (s, 0, s), s = sqrt(1/2).
const float kS = 0.70710678f;
const V3 kObjectNormal = {kS, 0, kS};
const char kTiltedObject[] = R"(OBJECT("tilted")
{
    BEGIN(TRIANGLE_STRIP);
    COLOR4F(1, 1, 1, 1);
    NORMAL3F(0.70710678, 0, 0.70710678);
    VERTEX3F(-0.21213203, 0.4, 0.21213203);
    VERTEX3F(-0.21213203, -0.4, 0.21213203);
    VERTEX3F(0.21213203, 0.4, -0.21213203);
    VERTEX3F(0.21213203, -0.4, -0.21213203);
    END();
}
)";

// The scene's one material drawn once as the example's top-level script draws a material: its
// transform from the scene's lines (translate, then rotate about x, y and z, then scale), the
// Direct3D matrices from the scene-wide track function.
const char kTopLevel[] = R"(INT ml_nPass;
INT ml_nPasses;
INT ml_nMaxMatCount;
STRING ml_strBindnameVP[10];
STRING ml_strBindnameFP[10];
STRING ml_strMatList[10];
STRING ml_strObjName;
FLOAT s_test_rotate_X, s_test_rotate_Y, s_test_rotate_Z;
FLOAT s_test_scale_X, s_test_scale_Y, s_test_scale_Z;
FLOAT s_test_translate_X, s_test_translate_Y, s_test_translate_Z;

include "TrackMatrices.vnti"
include "Object.vnti"
include "Sliders.vnti"
include "SetupTextures.vnti"
include "MultiPass.vnti"
include "Materials.vnti"
include "Scene.vnti"

FUNCTION("main")
{
    COLORDEPTH(32);
    WINDOW(512, 512);
    CULLING(0);
    CLEARCOLOR(0, 0, 0, 1);
    CALL("InitScene");
    CALL("InitTransform");
    CALL("ml_SlidersInit_" + ml_strMatList[0]);
    CALL("ml_InitMultiPass_" + ml_strMatList[0]);
    CLEAR(1, 1, 0);
    FRUSTUM(-0.5, 0.5, -0.5, 0.5, 1, 10);
    IDENTITY();
    TRANSLATE(s_test_translate_X, s_test_translate_Y, s_test_translate_Z);
    ROTATE(s_test_rotate_X, 1, 0, 0);
    ROTATE(s_test_rotate_Y, 0, 1, 0);
    ROTATE(s_test_rotate_Z, 0, 0, 1);
    SCALE(s_test_scale_X, s_test_scale_Y, s_test_scale_Z);
    CALL("ml_TrackMatrices");
    FOR(ml_nPass = 0; ml_nPass < ml_nPasses; ml_nPass = ml_nPass + 1) {
        USEMATERIAL(ml_strMatList[0]);
        RENDEROBJECT(ml_strObjName);
    }
    DUMPIMAGE("lit.tga");
    PRESENT();
    CLOSE();
}
)";

struct ScaledCase {
    const char* name;
    float rotateZ;  // degrees
    V3 scale;
    V3 lightTo;  // the distant light shines along it
};

// The light comes from the side (+x), or from the side and above; the quad stays at the scene's
// translation, 3 in front of the eye.
const ScaledCase kCases[] = {
    {"ScaleX3", 0, {3, 1, 1}, {-1, 0, 0}},
    {"RotateZ30ScaleX3", 30, {3, 1, 1}, {-1, -1, 0}},
};

void PrintTo(const ScaledCase& scaled, std::ostream* out) {
    *out << scaled.name;
}

std::string sceneText(const ScaledCase& scaled) {
    std::ostringstream out;
    out << "object tilted\n"
        << "light distantlight.sl\nfloat intensity 1\n"
        << "point to " << scaled.lightTo.x << " " << scaled.lightTo.y << " " << scaled.lightTo.z
        << "\n"
        << "material side\nshader matte.sl\nfloat Kd 1\n";
    if (scaled.rotateZ != 0)
        out << "rotate z " << scaled.rotateZ << "\n";
    const char* axes[] = {"x", "y", "z"};
    const float factors[] = {scaled.scale.x, scaled.scale.y, scaled.scale.z};
    for (int axis = 0; axis < 3; ++axis)
        if (factors[axis] != 1)
            out << "scale " << axes[axis] << " " << factors[axis] << "\n";
    return out.str();
}

// Matte under the one distant light (no ambient light): white times L . Nf, the same at every
// point of the flat quad. Nf is the normal through the inverse transpose of the modelview's
// linear part R S, which is R S^-1.
int expectedGrey(const ScaledCase& scaled) {
    const V3 unscaled = {kObjectNormal.x / scaled.scale.x, kObjectNormal.y / scaled.scale.y,
                         kObjectNormal.z / scaled.scale.z};
    const float angle = scaled.rotateZ * 3.14159265f / 180;
    const float c = std::cos(angle), s = std::sin(angle);
    const V3 normal =
        unit({unscaled.x * c - unscaled.y * s, unscaled.x * s + unscaled.y * c, unscaled.z});
    const float facing = dot3(unit(scaled.lightTo * -1), normal);
    return int(std::lround(std::max(0.0f, facing) * 255));
}

struct Renderer {
    const char* name;
    int targetIndex;  // the viewer's target: 0 OpenGL, 1 Direct3D pixel shaders 2.0
    std::vector<std::string> arguments;
};
const Renderer kRenderers[] = {{"GL", 0, {}}, {"DX9", 1, {"-R", "DX9"}}};

// Around the frame's centre, where the quad's centre is, well inside the quad under both
// transforms (it reaches about 100 pixels to either side and 60 up and down from there).
const int kProbes[][2] = {{256, 256}, {226, 236}, {286, 276}, {236, 281}, {281, 231}};

// Compiles the scene for the renderer's target and draws it; the frame, or null.
std::unique_ptr<TgaPicture> draw(const ScaledCase& scaled, const Renderer& renderer) {
    SCOPED_TRACE(renderer.name);
    TempFolder folder;
    folder.write("matte.sl", kMatte);
    folder.write("distantlight.sl", kDistantLight);
    folder.write("scaled.scn", sceneText(scaled));
    // The folders as the viewer example lays them out: the scripts beside the top-level one,
    // the object in ../objects/ from there.
    std::filesystem::create_directories(folder.file("scripts"));
    std::filesystem::create_directories(folder.file("objects"));
    folder.write("objects/tilted.vnto", kTiltedObject);
    folder.write("scripts/scaled.vnt", kTopLevel);

    ProgramList list;
    list.shaderPath = folder.path() + "/";
    list.vntPath = folder.path() + "/scripts/";
    list.language = LANGUAGE_RENDERMAN;
    list.entries = {{ENTRY_PROGRAM, "Scaled"}, {ENTRY_SCENE, "scaled.scn"}};
    if (!e2e::compileViewerScene(list, "Scaled", renderer.targetIndex))
        return nullptr;
    return e2e::runForFrame(folder, "scripts/scaled.vnt", renderer.arguments, "scripts/lit.tga",
                            512, 512);
}

class ViewerScaledScene : public testing::TestWithParam<ScaledCase> {};

TEST_P(ViewerScaledScene, BothRenderersLightTheScaledObjectByItsTrueNormal) {
    const ScaledCase& scaled = GetParam();
    const int grey = expectedGrey(scaled);
    std::unique_ptr<TgaPicture> frames[2];
    for (int i = 0; i < 2; ++i) frames[i] = draw(scaled, kRenderers[i]);
    if (!frames[0] || !frames[1])
        return;
    for (const auto& probe : kProbes) {
        const unsigned char* gl = pixel(*frames[0], probe[0], probe[1]);
        const unsigned char* dx = pixel(*frames[1], probe[0], probe[1]);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(gl[c], grey, 3)
                << "OpenGL channel " << c << " at " << probe[0] << "," << probe[1];
            EXPECT_NEAR(dx[c], gl[c], 3) << "Direct3D 9 against OpenGL, channel " << c << " at "
                                         << probe[0] << "," << probe[1];
        }
    }
    const agreement::Outcome outcome = agreement::comparePictures(*frames[0], *frames[1]);
    EXPECT_TRUE(outcome.agree()) << "OpenGL against Direct3D 9: " << outcome.describe();
}

INSTANTIATE_TEST_SUITE_P(Scenes, ViewerScaledScene, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScaledCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
