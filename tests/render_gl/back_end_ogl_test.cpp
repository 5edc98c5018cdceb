// The OpenGL renderer without a display: a fake stands in for the window calls and the GL slots
// that matter are fakes too, so the resource lists and their build, the frame limiter, KEY,
// CAPTION, the teardown orders, the predefined variables and the capture are checked natively.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "foundation/picture.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/lights_ogl.h"
#include "render_gl/objects_ogl.h"
#include "render_gl/programs_ogl.h"
#include "render_gl/textures_ogl.h"
#include "render_gl/window_system_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "script/records.h"
#include "tests/support/fake_frame_clock.h"
#include "tests/support/temp_folder.h"

namespace {

// Records the window calls in order; its clock only moves when a test moves it.
class FakeWindowSystem : public OglWindowSystem {
public:
    void* CreateRendererWindow(CBackEndOGL*, int windowed, int width, int height,
                               int colourBits) override {
        calls.push_back("create " + std::to_string(windowed) + " " + std::to_string(width) + "x" +
                        std::to_string(height) + " " + std::to_string(colourBits));
        return makeWindows ? &windowStorage : nullptr;
    }
    HDC GetDeviceContext(void*) override { return reinterpret_cast<HDC>(&dcStorage); }
    void ReleaseDeviceContext(void*, HDC) override { calls.push_back("releasedc"); }
    void DetachWindow(void*) override { calls.push_back("detach"); }
    void DestroyRendererWindow(void*) override { calls.push_back("destroy"); }
    void SetTitle(void*, const char* text) override { title = text; }
    void ShowCursor(bool show) override { calls.push_back(show ? "cursor on" : "cursor off"); }
    void RestoreDisplayMode() override { calls.push_back("restore"); }
    HGLRC CreateContext(HDC, int colour, int depth, int stencil) override {
        calls.push_back("context " + std::to_string(colour) + " " + std::to_string(depth) + " " +
                        std::to_string(stencil));
        return reinterpret_cast<HGLRC>(&contextStorage);
    }
    void DeleteContext(HGLRC) override { calls.push_back("deletecontext"); }

    bool makeWindows = true;
    std::vector<std::string> calls;
    std::string title;

private:
    int windowStorage = 0;
    int dcStorage = 0;
    int contextStorage = 0;
};

// The GL slots the renderer reads back.
const GLubyte* g_rendererString = nullptr;
GLenum g_readError = GL_NO_ERROR;
GLenum g_pendingError = GL_NO_ERROR;
std::vector<std::string> g_glCalls;

const GLubyte* APIENTRY fakeGetString(GLenum name) {
    return name == GL_RENDERER ? g_rendererString : nullptr;
}
GLenum APIENTRY fakeGetError() {
    const GLenum error = g_pendingError;
    g_pendingError = GL_NO_ERROR;
    return error;
}
void APIENTRY fakeReadPixels(GLint, GLint, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, void* pixels) {
    g_glCalls.push_back("read " + std::to_string(width) + "x" + std::to_string(height));
    if (format == GL_BGRA && type == GL_UNSIGNED_BYTE)
        memset(pixels, 0x5A, size_t(width) * height * 4);
    g_pendingError = g_readError;
}
void APIENTRY fakeReadBuffer(GLenum buffer) {
    g_glCalls.push_back("readbuffer " + std::to_string(buffer));
}
void APIENTRY fakeClear(GLbitfield mask) {
    g_glCalls.push_back("clear " + std::to_string(mask));
}

class BackEndOglTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::close();  // the next line opens debug.log in this test's folder
        dglResetAll();
        glExtensions = {};
        g_rendererString = nullptr;
        g_readError = GL_NO_ERROR;
        g_pendingError = GL_NO_ERROR;
        g_glCalls.clear();
    }
    void TearDown() override {
        interpreter.reset();
        delete parser;
        dglResetAll();
        glExtensions = {};
        DebugLog::close();
    }

    // Parses the script and binds a renderer on the fake to a new interpreter.
    void load(const char* script) {
        ASSERT_EQ(vnt_parse(&parser, script), 0) << script;
        interpreter = std::make_unique<CInterpreter>(parser);
        backEnd = new CBackEndOGL(&system);
        // After the constructor, whose load of the library (on Windows) binds the real ones.
        gl.glGetString = fakeGetString;
        gl.glGetError = fakeGetError;
        gl.glReadPixels = fakeReadPixels;
        gl.glReadBuffer = fakeReadBuffer;
        gl.glClear = fakeClear;
        interpreter->SetBackEnd(backEnd);  // the interpreter deletes it
    }
    void run(const char* script) {
        load(script);
        interpreter->Run();
    }
    CVariable* variable(const char* name) { return parser->variable(name); }

    TempFolder folder;  // the destructor's log line lands here
    FakeWindowSystem system;
    CParser* parser = nullptr;
    std::unique_ptr<CInterpreter> interpreter;
    CBackEndOGL* backEnd = nullptr;
};

const char* const kResources =
    "INT n;\n"
    "FUNCTION(\"main\") { n = 1; }\n"
    "OBJECT(\"Shape\") { BEGIN(TRIANGLES); VERTEX3F(0, 0, 0); VERTEX3F(1, 0, 0);\n"
    "    VERTEX3F(0, 1, 0); END(); }\n"
    "TEXTURE(\"shape\") { TEXSIZE(4, 2); }\n"
    "TEXTURE(\"SHAPE\") { TEXSIZE(8, 8); }\n"
    "MATERIAL(\"m\") { }\n"
    "LIGHT(\"l\") { }\n"
    "PIXELPROGRAM(\"p\") { PIXELPROGRAMTEXT(\"!!ARBfp1.0 END\"); }\n"
    "VERTEXPROGRAM(\"v\") { }\n"
    "FUNCTION(\"other\") { }\n";

TEST_F(BackEndOglTest, CreateResourcesListsEveryKindApartWithoutBuildingIt) {
    run(kResources);
    EXPECT_EQ(backEnd->FunctionCount(), 2);
    EXPECT_EQ(backEnd->objects.count, 1);
    EXPECT_EQ(backEnd->textures.count, 2);
    EXPECT_EQ(backEnd->MaterialCount(), 1);
    EXPECT_EQ(backEnd->lights.count, 1);
    EXPECT_EQ(backEnd->pixelPrograms.count, 1);
    EXPECT_EQ(backEnd->vertexPrograms.count, 1);
    // A texture and an object may share a name; of two textures the first one wins.
    ASSERT_NE(backEnd->FindObject("SHAPE"), nullptr);
    CTextureOGL* texture = backEnd->FindTexture("Shape");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->origin.name.text, "shape");
    EXPECT_EQ(backEnd->FindTexture("SHAPE"), texture);
    EXPECT_EQ(backEnd->FindTexture("missing"), nullptr);
    EXPECT_EQ(backEnd->FindObject(nullptr), nullptr);
    // No WINDOW: nothing was built.
    EXPECT_FALSE(backEnd->FindObject("shape")->IsFrozen());
    EXPECT_EQ(texture->width, 0u);
    EXPECT_TRUE(system.calls.empty());
}

TEST_F(BackEndOglTest, WindowBuildsEveryResourceOnceWithItsOwnBlock) {
    std::string script = kResources;
    script.replace(script.find("{ n = 1; }"), 10,
                   "{ COLORDEPTH(32); ZBUFFERDEPTH(24); STENCILDEPTH(8); WINDOW(320, 200);\n"
                   "  WINDOW(640, 480); }");
    run(script.c_str());
    EXPECT_EQ(system.calls, (std::vector<std::string>{"create 1 320x200 32", "context 32 24 8"}));
    EXPECT_EQ(backEnd->GetWidth(), 320);
    EXPECT_EQ(backEnd->GetHeight(), 200);
    CObjectOGL* object = backEnd->FindObject("shape");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsFrozen());
    EXPECT_EQ(object->vertexCount, 3);
    EXPECT_EQ(backEnd->FindTexture("shape")->width, 4u);
    EXPECT_EQ(backEnd->textures[1]->width, 8u);
    ASSERT_NE(backEnd->pixelPrograms[0]->text, nullptr);
    EXPECT_STREQ(backEnd->pixelPrograms[0]->text, "!!ARBfp1.0 END");
    // Every block ran against its resource: the renderer is the current target again.
    EXPECT_EQ(interpreter->CurrentTarget(), backEnd);
}

TEST_F(BackEndOglTest, FullScreenHidesTheCursorAndCloseShowsItAndRestoresTheMode) {
    run("FUNCTION(\"main\") { FULLSCREEN(800, 600); CLOSE(); }");
    EXPECT_EQ(system.calls, (std::vector<std::string>{"create 0 800x600 16", "context 16 16 0",
                                                      "cursor off", "cursor on", "deletecontext",
                                                      "releasedc", "destroy", "restore"}));
    EXPECT_EQ(backEnd->window, nullptr);
    EXPECT_TRUE(interpreter->QuitRequested());
}

TEST_F(BackEndOglTest, CloseInsideALoopStopsMainAtTheNextStatement) {
    run("INT i; INT after;\n"
        "FUNCTION(\"main\") { WINDOW(64, 64);\n"
        "  WHILE(1) { i = i + 1; IF(i == 3) { CLOSE(); after = 1; } }\n"
        "  after = 2; }");
    EXPECT_EQ(variable("i")->GetInt(0), 3);
    EXPECT_EQ(variable("after")->GetInt(0), 0);
}

TEST_F(BackEndOglTest, CloseWithoutAWindowStillEndsTheRun) {
    run("INT after; FUNCTION(\"main\") { CLOSE(); after = 1; }");
    EXPECT_EQ(variable("after")->GetInt(0), 0);
    EXPECT_EQ(system.calls, (std::vector<std::string>{"cursor on"}));
}

TEST_F(BackEndOglTest, WindowDestroyedFromOutsideReleasesTheContextAndEndsTheRun) {
    run("FUNCTION(\"main\") { WINDOW(64, 64); }");
    system.calls.clear();
    backEnd->WindowDestroyed();
    EXPECT_EQ(system.calls,
              (std::vector<std::string>{"cursor on", "deletecontext", "releasedc", "restore"}));
    EXPECT_EQ(backEnd->window, nullptr);
    EXPECT_EQ(backEnd->context, nullptr);
    EXPECT_EQ(backEnd->objects.count, 0);
    EXPECT_TRUE(interpreter->QuitRequested());
    EXPECT_EQ(backEnd->CaptureImage(), nullptr);
}

// Closed from outside, a full-screen window gives the desktop its display mode back, as CLOSE
// does.
TEST_F(BackEndOglTest, AFullScreenWindowClosedFromOutsideRestoresTheDisplayMode) {
    run("FUNCTION(\"main\") { FULLSCREEN(640, 480); }");
    system.calls.clear();
    backEnd->WindowDestroyed();
    EXPECT_EQ(system.calls,
              (std::vector<std::string>{"cursor on", "deletecontext", "releasedc", "restore"}));
    // Once: the destructor finds no window left to take down.
    system.calls.clear();
    interpreter.reset();
    EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "restore"), 0);
}

// The window must not outlive the renderer its procedure would reach.
TEST_F(BackEndOglTest, DestructorUnhooksAndDestroysAWindowStillOpen) {
    run("FUNCTION(\"main\") { WINDOW(64, 64); }");
    system.calls.clear();
    interpreter.reset();
    EXPECT_EQ(system.calls, (std::vector<std::string>{"cursor on", "deletecontext", "detach",
                                                      "releasedc", "destroy", "restore"}));
    std::string log = folder.read("debug.log");
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());  // a Windows text file
    EXPECT_EQ(log, "CBackEndOGL::~CBackEndOGL()\n");
}

// A size no window can have is refused with its line before anything is made, so the WINDOW
// after it, with a size that can be, opens the window.
TEST_F(BackEndOglTest, WindowSizesBelowOnePixelAreRefusedAndALaterWindowOpens) {
    run("FUNCTION(\"main\") { WINDOW(0, 0); WINDOW(-64, -64); FULLSCREEN(64, 0);"
        " WINDOW(32, 16); }");
    EXPECT_EQ(system.calls, (std::vector<std::string>{"create 1 32x16 16", "context 16 16 0"}));
    EXPECT_EQ(backEnd->GetWidth(), 32);
    EXPECT_EQ(backEnd->GetHeight(), 16);
    std::string log = folder.read("debug.log");
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
    EXPECT_EQ(log,
              "WINDOW: 0 x 0 is smaller than a window may be (1 x 1)\n"
              "WINDOW: -64 x -64 is smaller than a window may be (1 x 1)\n"
              "FULLSCREEN: 64 x 0 is smaller than a window may be (1 x 1)\n");
}

TEST_F(BackEndOglTest, AWindowThatCannotBeMadeLeavesNoContextAndNoPicture) {
    system.makeWindows = false;
    run("FUNCTION(\"main\") { WINDOW(64, 64); CLEAR(1, 0, 0); }");
    EXPECT_EQ(system.calls, (std::vector<std::string>{"create 1 64x64 16"}));
    EXPECT_EQ(backEnd->CaptureImage(), nullptr);
    EXPECT_EQ(variable("vntBACKEND")->GetInt(0), 0);
}

// The limiter itself is tested with the shared shell; here, that every present goes through it.
TEST_F(BackEndOglTest, PresentsWaitForTheFrameLimiterAndClearTheFrameCounts) {
    FakeFrameClock clock;
    load("FUNCTION(\"main\") { }");
    backEnd->frameLimiter.SetClock(&clock);
    backEnd->maxFps = 30;  // 33 ms
    backEnd->frameStats.triangles = 7;
    clock.AdvanceMs(10);
    backEnd->Present(nullptr);
    clock.AdvanceMs(40);
    backEnd->Blit(nullptr);
    backEnd->Swap(nullptr);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{23, 33}));
    EXPECT_EQ(backEnd->frameStats.triangles, 0u);
}

TEST_F(BackEndOglTest, ManyKeyPressesBetweenTwoKeysGiveOneAnswer) {
    load("FUNCTION(\"main\") { }");
    EXPECT_EQ(backEnd->Key(), 0);
    for (int i = 0; i < 3; ++i) backEnd->KeyPressed();
    EXPECT_EQ(backEnd->Key(), 1);
    EXPECT_EQ(backEnd->Key(), 0);
}

TEST_F(BackEndOglTest, CaptionIsPrefixedAndCutToItsBuffer) {
    const std::string longText(300, 'x');
    run(("FUNCTION(\"main\") { CAPTION(\"early\"); WINDOW(64, 64); CAPTION(\"" + longText +
         "\"); }")
            .c_str());
    const std::string prefix = "Vantor OpenGL: ";
    EXPECT_EQ(system.title, prefix + longText.substr(0, 255 - prefix.size()));
}

// The write masks the script left, as the fake driver reports them.
GLboolean g_colourMask[4] = {GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE};
GLboolean g_depthMask = GL_FALSE;
GLint g_stencilMask = 1;

void APIENTRY fakeGetBooleanv(GLenum name, GLboolean* out) {
    if (name == GL_COLOR_WRITEMASK)
        memcpy(out, g_colourMask, sizeof g_colourMask);
    else if (name == GL_DEPTH_WRITEMASK)
        *out = g_depthMask;
}
void APIENTRY fakeGetIntegerv(GLenum name, GLint* out) {
    if (name == GL_STENCIL_WRITEMASK)
        *out = g_stencilMask;
}
void APIENTRY fakeColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    g_glCalls.push_back("colormask " + std::to_string(r) + std::to_string(g) + std::to_string(b) +
                        std::to_string(a));
}
void APIENTRY fakeDepthMask(GLboolean on) {
    g_glCalls.push_back("depthmask " + std::to_string(on));
}
void APIENTRY fakeStencilMask(GLuint mask) {
    g_glCalls.push_back("stencilmask " + std::to_string(mask));
}

struct ClearCase {
    const char* statement;
    std::vector<std::string> calls;
};
void PrintTo(const ClearCase& c, std::ostream* out) {
    *out << c.statement;
}

class ClearMasksTest : public BackEndOglTest, public ::testing::WithParamInterface<ClearCase> {};

// GL's write masks mask glClear too: CLEAR opens the masks of what it names for the clear, so
// that it clears whatever COLORMASK, ZMODE and STENCILMODE left (as Direct3D 9's Clear does),
// and puts them back; the masks of what it does not name are left alone.
TEST_P(ClearMasksTest, ClearsWhatItNamesWhateverTheMasksAndPutsThemBack) {
    load((std::string("FUNCTION(\"main\") { ") + GetParam().statement + " }").c_str());
    gl.glGetBooleanv = fakeGetBooleanv;
    gl.glGetIntegerv = fakeGetIntegerv;
    gl.glColorMask = fakeColorMask;
    gl.glDepthMask = fakeDepthMask;
    gl.glStencilMask = fakeStencilMask;
    interpreter->Run();
    EXPECT_EQ(g_glCalls, GetParam().calls) << GetParam().statement;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ClearMasksTest,
    ::testing::Values(ClearCase{"CLEAR(1, 1, 1);",
                                {"colormask 1111", "depthmask 1", "stencilmask 4294967295",
                                 "clear 17664", "colormask 0101", "depthmask 0", "stencilmask 1"}},
                      ClearCase{"CLEAR(1, 0, 1);",
                                {"colormask 1111", "stencilmask 4294967295", "clear 17408",
                                 "colormask 0101", "stencilmask 1"}},
                      ClearCase{"CLEAR(0, 1, 0);", {"depthmask 1", "clear 256", "depthmask 0"}},
                      // An all-zero mask is still passed.
                      ClearCase{"CLEAR(0, 0, 0);", {"clear 0"}}));

struct VariablesCase {
    const char* extensions;  // which NV vertex program flags are set: "1", "11", "2"
    int nvVertexProgram;
};

class PredefinedVariablesTest : public BackEndOglTest,
                                public ::testing::WithParamInterface<VariablesCase> {};

TEST_P(PredefinedVariablesTest, AreSetFromTheDetectedExtensions) {
    const std::string flags = GetParam().extensions;
    glExtensions.has_GL_NV_vertex_program = flags.find('1') != std::string::npos;
    glExtensions.has_GL_NV_vertex_program1_1 = flags.find("11") != std::string::npos;
    glExtensions.has_GL_NV_vertex_program2 = flags.find('2') != std::string::npos;
    glExtensions.has_GL_ARB_fragment_program = 1;
    glExtensions.has_GL_EXT_vertex_shader = 1;
    // gl.glGetString answers null: no renderer string.
    // The parser predefines the variables; a script need not declare them.
    run("FUNCTION(\"main\") { vntRENDERER = \"unset\"; vntVSVERSION = 3; WINDOW(64, 64); }");
    EXPECT_EQ(variable("vntBACKEND")->GetInt(0), 107);
    EXPECT_EQ(variable("vntPSVERSION")->GetInt(0), 0);
    EXPECT_EQ(variable("vntARB_FRAGMENT_PROGRAM")->GetInt(0), 10);
    EXPECT_EQ(variable("vntARB_VERTEX_PROGRAM")->GetInt(0), 0);
    EXPECT_EQ(variable("vntEXT_VERTEX_SHADER")->GetInt(0), 10);
    EXPECT_EQ(variable("vntNV_VERTEX_PROGRAM")->GetInt(0), GetParam().nvVertexProgram);
    EXPECT_EQ(variable("vntVSVERSION")->GetInt(0), 0);
    EXPECT_STREQ(variable("vntRENDERER")->GetText(0), "");
}

INSTANTIATE_TEST_SUITE_P(NvVertexPrograms, PredefinedVariablesTest,
                         ::testing::Values(VariablesCase{"", 0}, VariablesCase{"1", 10},
                                           VariablesCase{"1 11", 11}, VariablesCase{"1 11 2", 20}));

TEST_F(BackEndOglTest, RendererStringIsCopiedIntoItsVariable) {
    g_rendererString = reinterpret_cast<const GLubyte*>("llvmpipe (test)");
    run("FUNCTION(\"main\") { WINDOW(64, 64); }");
    EXPECT_STREQ(variable("vntRENDERER")->GetText(0), "llvmpipe (test)");
}

TEST_F(BackEndOglTest, CaptureReadsTheWindowBackBufferAtTheWindowSize) {
    run("FUNCTION(\"main\") { WINDOW(12, 5); }");
    std::unique_ptr<Picture> picture(backEnd->CaptureImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 12);
    EXPECT_EQ(picture->height, 5);
    EXPECT_EQ(g_glCalls, (std::vector<std::string>{"readbuffer 1026", "read 12x5"}));
    EXPECT_EQ(picture->pixels[0], 0x5A);
    EXPECT_EQ(picture->pixels[picture->byteCount() - 1], 0x5A);
}

// A read that fails would leave the picture as it was made: no picture instead, and the reason
// said.
TEST_F(BackEndOglTest, CaptureThatTheDriverRefusesGivesNoPicture) {
    run("FUNCTION(\"main\") { WINDOW(12, 5); }");
    g_readError = GL_INVALID_OPERATION;
    EXPECT_EQ(backEnd->CaptureImage(), nullptr);
    EXPECT_NE(
        folder.read("debug.log").find("capture: OpenGL refused to read the frame (error 0x0502)"),
        std::string::npos);
}

// DRAWBUFFER of a name no render target has draws into the window's buffer of the map: the
// dump is the window's frame, read from that buffer.
TEST_F(BackEndOglTest, CaptureAfterDrawBufferOfAnUnknownNameReadsTheWindow) {
    run("FUNCTION(\"main\") { WINDOW(12, 5); DRAWBUFFER(\"nowhere\", FRONT); }");
    ASSERT_EQ(backEnd->drawBuffers[0].target, -1);
    g_glCalls.clear();
    std::unique_ptr<Picture> picture(backEnd->CaptureImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 12);
    EXPECT_EQ(picture->height, 5);
    EXPECT_EQ(g_glCalls, (std::vector<std::string>{"readbuffer 1024", "read 12x5"}));
}

TEST_F(BackEndOglTest, RenderTargetLookupGivesTheWindowForNoNameAndMinusOneWhenUnknown) {
    load("FUNCTION(\"main\") { }");
    EXPECT_EQ(backEnd->FindRenderTarget(nullptr), 0);
    EXPECT_EQ(backEnd->FindRenderTarget(""), 0);
    EXPECT_EQ(backEnd->FindRenderTarget("rt"), -1);
}

}  // namespace
