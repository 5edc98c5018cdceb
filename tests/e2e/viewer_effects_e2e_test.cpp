// The example's "Effects" program (a ramp or picture background, an imager and "shadow true")
// compiled by the viewer's compile for each target into a copy of examples/viewer and run by
// vantor on the example's own ml_RunAll.vnt: every include the generated scripts name is
// shipped, the run logs nothing, and the frame shows the background where the object is not,
// the object in its material's colour, and the imager's vignette darkening the frame towards its
// corners. The light pass is run too, for a light marked as sampled, and its map holds the
// object's depth as seen from the light.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/compile_for_run.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/frame_pixel.h"
#include "tests/support/temp_folder.h"

namespace {

struct Target {
    const char* name;
    int targetIndex;
    std::vector<std::string> arguments;
    const char* cleanLog;  // all a run that goes well logs: the OpenGL renderer's last words
};

const Target kOpenGL = {"OpenGL", 0, {}, "CBackEndOGL::~CBackEndOGL()\n"};
const Target kDirect3D = {"Direct3D 9, PS_20", 1, {"-R", "DX9", "-M", "REF"}, ""};

// A program of one of the example's lists, the folder it compiles into and its materials.
struct ExampleProgram {
    const char* list;
    const char* program;
    const char* scene;
    const char* scripts;
    std::vector<std::string> materials;
};

const ExampleProgram kEffects = {
    "melundViewerList.dat", "Effects", "scene_effects.scn", "scripts", {"plastic", "imager0"}};

// Copies the example, has `edit` change the program's scene file, compiles the program for the
// target into its scripts folder, and returns false after a failure.
bool compileExample(const TempFolder& folder, const Target& target, const ExampleProgram& program,
                    const std::function<bool(std::string&)>& edit) {
    copyExample(folder);
    const std::string sceneFile = std::string("shaders/") + program.scene;
    std::string scene = folder.read(sceneFile);
    if (!edit(scene)) {
        ADD_FAILURE() << "the scene cannot be changed:\n" << scene;
        return false;
    }
    folder.write(sceneFile, scene);

    std::string log;
    const std::string failed = compileExampleProgram(folder, program.list, program.scripts,
                                                     program.program, target.targetIndex, &log);
    bool clean = failed.empty();
    for (const std::string& material : program.materials)
        clean =
            clean && log.find("Material " + material + " compiled:  1  Pass") != std::string::npos;
    EXPECT_TRUE(clean) << log << failed;
    return clean;
}

// The Effects program with its background line replaced by "background " + `background`.
bool compileEffects(const TempFolder& folder, const Target& target, const std::string& background) {
    return compileExample(folder, target, kEffects, [&](std::string& scene) {
        const std::string ramp = "background ramp\n";
        const size_t at = scene.find(ramp);
        if (at == std::string::npos)
            return false;
        scene.replace(at, ramp.size(), "background " + background + "\n");
        return true;
    });
}

// Runs a script of the scripts folder and checks that it ended well and logged nothing of its
// own: no include missing, no function unknown, no program refused.
void runCleanly(const TempFolder& folder, const Target& target, const std::string& script,
                const std::string& scripts = "scripts") {
    // The example runs until its window is closed; two frames are enough here, the first of
    // which it dumps.
    std::vector<std::string> arguments = target.arguments;
    arguments.insert(arguments.end(), {"-D", "ml_nFrames=2"});
    e2e::VantorRun run = e2e::runVantor(folder, scripts + "/" + script, arguments, 120);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(run.hasLog);
    EXPECT_EQ(e2e::logLines(run.log), target.cleanLog) << "the log of " << script;
}

struct Probe {
    int x, y;
    int r, g, b;
    const char* what;
};

void expectProbes(const TgaPicture& frame, const std::vector<Probe>& probes, int tolerance) {
    ASSERT_EQ(frame.width, 512);
    ASSERT_EQ(frame.height, 512);
    for (const Probe& probe : probes) {
        const unsigned char* rgb = pixel(frame, probe.x, probe.y);
        EXPECT_NEAR(rgb[0], probe.r, tolerance)
            << probe.what << " at " << probe.x << "," << probe.y;
        EXPECT_NEAR(rgb[1], probe.g, tolerance)
            << probe.what << " at " << probe.x << "," << probe.y;
        EXPECT_NEAR(rgb[2], probe.b, tolerance)
            << probe.what << " at " << probe.x << "," << probe.y;
    }
}

// The 512 x 512 frame: the quad spans pixels 154 to 358 each way and shows the plastic's base
// colour (1, 0.5, 0.25) lit head on (Ka + Kd = 1); around it the ramp runs from (0.1, 0.15, 0.4) at
// the top to (0.6, 0.75, 0.9) at the bottom. The vignette multiplies each pixel by 1 - 0.8 * 2 *
// ((s - 0.5)^2 + (t - 0.5)^2): 1 at the centre, 0.44 near the top left corner.
const std::vector<Probe> kVignettedRampFrame = {
    {256, 256, 255, 127, 64, "the object at the centre, where the vignette keeps all"},
    {40, 40, 15, 22, 49, "the ramp's top, darkened by the vignette near the corner"},
    {20, 256, 59, 76, 109, "the ramp's middle, darkened at the left edge"},
    {256, 480, 101, 126, 154, "the ramp's bottom, darkened at the bottom edge"},
    {470, 40, 16, 23, 51, "the ramp's top near the right corner"},
};

TEST(ViewerEffectsE2E, RampImagerAndShadowSceneRunsOnBothTargets) {
    for (const Target& target : {kOpenGL, kDirect3D}) {
        SCOPED_TRACE(target.name);
        TempFolder folder;
        if (!compileEffects(folder, target, "ramp"))
            continue;
        runCleanly(folder, target, "ml_RunAll.vnt");
        TgaPicture frame(folder.file("scripts/ml_Frame.tga").c_str());
        expectProbes(frame, kVignettedRampFrame, 8);
    }
}

// A picture background: the brick picture fills the window behind the object, upright (its top
// row at the top), each texel times the vignette where it shows, so darker than the picture.
TEST(ViewerEffectsE2E, PictureBackgroundImagerAndShadowSceneRunsOnBothTargets) {
    for (const Target& target : {kOpenGL, kDirect3D}) {
        SCOPED_TRACE(target.name);
        TempFolder folder;
        if (!compileEffects(folder, target, "brick.tga"))
            continue;
        runCleanly(folder, target, "ml_RunAll.vnt");
        TgaPicture frame(folder.file("scripts/ml_Frame.tga").c_str());
        ASSERT_EQ(frame.width, 512);
        expectProbes(frame, {{256, 256, 255, 127, 64, "the object at the centre"}}, 8);
        TgaPicture brick(folder.file("textures/brick.tga").c_str());
        ASSERT_EQ(brick.width, 32);
        // The 32 x 32 picture is stretched over the window, 16 pixels a texel: frame pixel x, y
        // (picked at texel centres, 16 i + 8) shows texel x / 16, y / 16 times the vignette.
        int darker = 0;
        for (const auto& p : std::vector<std::pair<int, int>>{
                 {24, 24}, {488, 24}, {24, 488}, {488, 488}, {24, 264}, {264, 24}}) {
            const unsigned char* seen = pixel(frame, p.first, p.second);
            const unsigned char* source = pixel(brick, p.first / 16, p.second / 16);
            const double ds = (p.first + 0.5) / 512 - 0.5, dt = (p.second + 0.5) / 512 - 0.5;
            const double keep = 1 - 0.8 * 2 * (ds * ds + dt * dt);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[c], source[c] * keep, 12)
                    << p.first << "," << p.second << " channel " << c;
            darker += seen[0] < source[0];
        }
        EXPECT_EQ(darker, 6);
    }
}

// The light pass, run for light 1 as a shader that samples its map would have it: the example's
// top-level script with its "main" renamed, and a main of this test that places the light at the
// eye looking at the object, runs the frame's light passes, then shows the light's map in the
// window, and draws one ordinary frame after it.
const char kLightPassMain[] = R"(
TEXTURE("test_lightmap") {
    TEXBINDTORENDERTARGET("ml_LightTarget_0", BACK);
    MINFILTER(0, NEAREST);
    MAGFILTER(NEAREST);
}
OBJECT("test_lightmap_plane") {
    BEGIN(TRIANGLE_STRIP); COLOR4F(1, 1, 1, 1);
    TEXCOORD2F(0, 0, 0); VERTEX3F(-1, 1, 0); TEXCOORD2F(0, 0, 1); VERTEX3F(-1, -1, 0);
    TEXCOORD2F(0, 1, 0); VERTEX3F(1, 1, 0); TEXCOORD2F(0, 1, 1); VERTEX3F(1, -1, 0);
    END();
}
FUNCTION("main") {
    COLORDEPTH(32);
    CALL("ChooseDisplay");
    CULLING(0);
    CALL("InitScene");
    CALL("InitTransform");
    CALL("ml_InitMaxLightsVar");
    CALL("ml_InitIsShadowingVar");
    ml_nIsShadowingLight[0] = 1;
    ml_nLightPass = -1;
    CALL("ml_SlidersInit_plastic");
    s_common_from_1_0_X = 0; s_common_from_1_0_Y = 0; s_common_from_1_0_Z = 0;
    s_common_to_1_0_X = 0; s_common_to_1_0_Y = 0; s_common_to_1_0_Z = -3;
    CLEARCOLOR(0, 0, 0, 1);
    CALL("ml_RunLightPasses");
    CLEAR(1, 1, 0);
    ORTHO(-1, 1, -1, 1, -1, 1);
    IDENTITY();
    ZMODE(NONE, FALSE);
    VERTEXMODE(FIXED);
    PIXELMODE(FIXED);
    LIGHTING(0);
    BINDTEXTURE(0, "test_lightmap");
    TEXENV(0, DECAL);
    RENDEROBJECT("test_lightmap_plane");
    UNBINDTEXTURE(0);
    DUMPIMAGE("lightmap.tga");
    PRESENT();
    CALL("ml_RunLightPasses");
    CLEAR(1, 1, 0);
    CALL("DrawBackground");
    FRUSTUM(-0.5, 0.5, -0.5, 0.5, 1, 10);
    ml_nMat = 0;
    CALL("ml_DrawMaterial");
    DUMPIMAGE("frame.tga");
    PRESENT();
    CLOSE();
}
)";

// Depth from the light, 0 at its near plane (1) and 1 at its far plane (10), of the quad at
// distance d: (10 / 9) * (1 - 1 / d). Lights.vnti moves a light 1 nearer along z on Direct3D
// (the generated UpdateCurrentLightParams subtracts 1 from its z there), so the light stands at
// z 0 on OpenGL and at z -1 on Direct3D: the quad is 3 or 2 away and spans pixels 154 to 358 or
// 102 to 410 of the map.
TEST(ViewerEffectsE2E, LightPassDrawsTheDepthFromTheLightAndLeavesTheFrameAsItWas) {
    struct LightCase {
        Target target;
        int depth;    // the quad's grey level in the map
        int insideX;  // a pixel inside the quad's span only on Direct3D, outside on OpenGL
        int atInsideX;
    };
    const LightCase cases[] = {{kOpenGL, 189, 130, 255}, {kDirect3D, 142, 130, 142}};
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.target.name);
        TempFolder folder;
        if (!compileEffects(folder, c.target, "ramp"))
            continue;
        std::string script = folder.read("scripts/ml_RunAll.vnt");
        const std::string main = "FUNCTION(\"main\")";
        ASSERT_NE(script.find(main), std::string::npos);
        script.replace(script.find(main), main.size(), "FUNCTION(\"example_main\")");
        folder.write("scripts/lightpass.vnt", script + kLightPassMain);
        runCleanly(folder, c.target, "lightpass.vnt");
        TgaPicture map(folder.file("scripts/lightmap.tga").c_str());
        expectProbes(map,
                     {{256, 256, c.depth, c.depth, c.depth, "the quad's depth from the light"},
                      {200, 300, c.depth, c.depth, c.depth, "the quad's depth, off centre"},
                      {30, 30, 255, 255, 255, "nothing seen: the far plane"},
                      {480, 480, 255, 255, 255, "nothing seen: the far plane"},
                      {c.insideX, 256, c.atInsideX, c.atInsideX, c.atInsideX, "the quad's edge"}},
                     6);
        // The frame after the light pass: the frame's own projection, clear colour and object.
        TgaPicture frame(folder.file("scripts/frame.tga").c_str());
        expectProbes(frame,
                     {{256, 256, 255, 127, 64, "the object"},
                      {40, 40, 35, 50, 112, "the ramp's top"},
                      {256, 480, 145, 182, 222, "the ramp's bottom"}},
                     8);
    }
}

// The example's other programs, each in the folder its list names.
const ExampleProgram kExamplePrograms[] = {
    {"melundViewerList.dat", "Example", "scene_rman.scn", "scripts", {"plastic", "brick"}},
    {"melundViewerList_glsl.dat",
     "ExampleGLSL",
     "scene_glsl.scn",
     "scripts_glsl",
     {"glsl_tone", "glsl_picture"}},
    {"melundViewerList_hlsl.dat",
     "ExampleHLSL",
     "scene_hlsl.scn",
     "scripts_hlsl",
     {"hlsl_tone", "hlsl_picture"}},
};

// Scenes without a background, an imager or shadows: the top-level script's light-pass and
// imager steps do nothing for them, and they log nothing.
TEST(ViewerEffectsE2E, ScenesWithoutEffectsLogNothing) {
    for (const ExampleProgram& program : kExamplePrograms) {
        for (const Target& target : {kOpenGL, kDirect3D}) {
            SCOPED_TRACE(std::string(program.program) + " on " + target.name);
            TempFolder folder;
            if (compileExample(folder, target, program, [](std::string&) { return true; }))
                runCleanly(folder, target, "ml_RunAll.vnt", program.scripts);
        }
    }
}

// The GLSL and HLSL lists run their scenes from folders of their own, whose generated scripts
// include the light-pass scripts from there: those folders ship one-line includes of the scripts
// of scripts/. Their scenes, given a ramp background and "shadow true", run cleanly on both
// targets and show the ramp around their objects.
TEST(ViewerEffectsE2E, GlslAndHlslFoldersFindTheLightPassScripts) {
    for (const ExampleProgram& program : {kExamplePrograms[1], kExamplePrograms[2]}) {
        for (const Target& target : {kOpenGL, kDirect3D}) {
            SCOPED_TRACE(std::string(program.program) + " on " + target.name);
            TempFolder folder;
            if (!compileExample(folder, target, program, [](std::string& scene) {
                    scene = "background ramp\nshadow true\n" + scene;
                    return true;
                }))
                continue;
            runCleanly(folder, target, "ml_RunAll.vnt", program.scripts);
            TgaPicture frame(folder.file(std::string(program.scripts) + "/ml_Frame.tga").c_str());
            expectProbes(frame,
                         {{40, 40, 35, 50, 112, "the ramp's top"},
                          {256, 480, 145, 182, 222, "the ramp's bottom"}},
                         8);
        }
    }
}

// A translucent colour under "state transparency true", over the ramp: half the colour over
// half the background in each language. GLSL and HLSL give the colour as it is with its alpha;
// RenderMan gives it multiplied by its opacity (Ci = Oi * C), as its writers do. At the centre
// the ramp is (0.35, 0.45, 0.65): half of it with half of red is (172, 57, 83).
TEST(ViewerEffectsE2E, TranslucentColourBlendsHalfOverTheBackgroundInEveryLanguage) {
    struct Translucent {
        ExampleProgram program;
        const char* file;
        const char* source;
    };
    const Translucent cases[] = {
        {{"melundViewerList.dat", "Example", "scene_rman.scn", "scripts", {"half"}},
         "half.sl",
         "surface half() { Oi = 0.5; Ci = Oi * color(1, 0, 0); }\n"},
        {{"melundViewerList_glsl.dat", "ExampleGLSL", "scene_glsl.scn", "scripts_glsl", {"half"}},
         "half.glsl",
         "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 0.5); }\n"},
        {{"melundViewerList_hlsl.dat", "ExampleHLSL", "scene_hlsl.scn", "scripts_hlsl", {"half"}},
         "half.hlsl",
         "float4 main() : COLOR { return float4(1, 0, 0, 0.5); }\n"},
    };
    for (const Translucent& translucent : cases) {
        for (const Target& target : {kOpenGL, kDirect3D}) {
            SCOPED_TRACE(std::string(translucent.program.program) + " on " + target.name);
            TempFolder folder;
            if (!compileExample(folder, target, translucent.program, [&](std::string& scene) {
                    folder.write(std::string("shaders/") + translucent.file, translucent.source);
                    scene = std::string(
                                "background ramp\nstate transparency true\nobject "
                                "quad\nmaterial half\nshader ") +
                            translucent.file + "\n";
                    return true;
                }))
                continue;
            runCleanly(folder, target, "ml_RunAll.vnt", translucent.program.scripts);
            TgaPicture frame(
                folder.file(std::string(translucent.program.scripts) + "/ml_Frame.tga").c_str());
            expectProbes(frame,
                         {{256, 256, 172, 57, 83, "half red over half the ramp"},
                          {40, 40, 35, 50, 112, "the ramp's top"}},
                         8);
        }
    }
}

}  // namespace
