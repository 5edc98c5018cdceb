// CREATERENDERTARGET, DRAWBUFFER and DRAWBUFFERS natively: the pixel format and pbuffer a target
// asks for and the order of its context calls; which (render target, buffer) pairs a
// statement's parameters give, which GL draw-buffer call follows, which context each change of
// pair 0 makes current; and the fixed stencil set-up of CUSTOM. The GL and WGL slots are fakes;
// the drawing tests put render-target records in the renderer's list by hand, with made-up
// handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/render_target_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> g_calls;
GLint g_auxBuffers = 0;

std::string hex(unsigned value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%X", value);
    return text;
}
void APIENTRY fakeDrawBuffer(GLenum buffer) {
    g_calls.push_back("DrawBuffer " + hex(buffer));
}
void APIENTRY fakeDrawBuffersZex(GLsizei count, const GLenum* buffers) {
    std::string text = "DrawBuffersZEX " + std::to_string(count);
    for (int i = 0; i < count; ++i) text += " " + hex(buffers[i]);
    g_calls.push_back(text);
}
void APIENTRY fakeAttachMemZex(GLenum buffer, GLuint memory) {
    g_calls.push_back("AttachMemZEX " + hex(buffer) + " " + std::to_string(memory));
}
GLenum APIENTRY fakeGetError() {
    return GL_NO_ERROR;
}
void APIENTRY fakeGetIntegerv(GLenum name, GLint* value) {
    *value = name == GL_AUX_BUFFERS ? g_auxBuffers : 0;
}
// Handles are small made-up numbers: dc 10 + n and context 20 + n for target n, 1 and 2 for
// the window's.
BOOL WINAPI fakeMakeCurrent(HDC dc, HGLRC context) {
    g_calls.push_back("MakeCurrent " + std::to_string(reinterpret_cast<intptr_t>(dc)) + " " +
                      std::to_string(reinterpret_cast<intptr_t>(context)));
    return 1;
}
void APIENTRY fakeStencilFunc(GLenum function, GLint reference, GLuint mask) {
    g_calls.push_back("StencilFunc " + hex(function) + " " + std::to_string(reference) + " " +
                      hex(mask));
}
void APIENTRY fakeStencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    g_calls.push_back("StencilOp " + hex(fail) + " " + hex(depthFail) + " " + hex(pass));
}
void APIENTRY fakeEnable(GLenum capability) {
    g_calls.push_back("Enable " + hex(capability));
}
void APIENTRY fakeStencilMask(GLuint mask) {
    g_calls.push_back("StencilMask " + hex(mask));
}

void APIENTRY fakeClipControl(GLenum origin, GLenum depth) {
    g_calls.push_back("ClipControl " + hex(origin) + " " + hex(depth));
}
bool g_clipControlListed = true;  // the extension string names GL_ARB_clip_control
const GLubyte* APIENTRY fakeGetString(GLenum) {
    return reinterpret_cast<const GLubyte*>(g_clipControlListed
                                                ? "GL_ARB_multitexture GL_ARB_clip_control"
                                                : "GL_ARB_multitexture GL_ARB_clip_control_x");
}
PROC WINAPI fakeGetProcAddress(LPCSTR name) {
    return strcmp(name, "glClipControl") == 0
               ? fromGenericFunction<PROC>(asGenericFunction(&fakeClipControl))
               : nullptr;
}

template <typename T>
T handle(intptr_t value) {
    return reinterpret_cast<T>(value);
}

class DrawBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("target.log");
        dglResetAll();
        glExtensions = {};
        g_calls.clear();
        g_auxBuffers = 0;
    }
    void TearDown() override {
        interpreter.reset();
        delete parser;
        parser = nullptr;
        backEnd = nullptr;
        dglResetAll();
        glExtensions = {};
        DebugLog::close();
    }

    // Parses "main"'s body, makes the renderer with targets named by names ("u..." an uber
    // buffer), and runs it.
    void run(const std::string& body, const std::vector<std::string>& names = {"rt", "other"},
             const std::string& declarations = "") {
        const std::string script = declarations + "FUNCTION(\"main\") { " + body + " }\n";
        ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0) << script;
        interpreter = std::make_unique<CInterpreter>(parser);
        backEnd = new CBackEndOGL();
        gl.glDrawBuffer = fakeDrawBuffer;
        gl.glDrawBuffersZEX = fakeDrawBuffersZex;
        gl.glAttachMemZEX = fakeAttachMemZex;
        gl.glGetError = fakeGetError;
        gl.glGetIntegerv = fakeGetIntegerv;
        gl.wglMakeCurrent = fakeMakeCurrent;
        gl.glStencilFunc = fakeStencilFunc;
        gl.glStencilOp = fakeStencilOp;
        gl.glEnable = fakeEnable;
        gl.glStencilMask = fakeStencilMask;
        if (beforeRun)
            beforeRun();
        for (const std::string& name : names) {
            CRenderTargetOGL* target = new CRenderTargetOGL();
            snprintf(target->name, sizeof(target->name), "%s", name.c_str());
            const int index = backEnd->renderTargetCount;
            if (name[0] == 'u') {
                target->uberMemory = GLuint(100 + index);
            } else if (name[0] != 'x') {  // "x..." could not be made
                target->pbufferDC = handle<HDC>(10 + index);
                target->pbufferContext = handle<HGLRC>(20 + index);
            }
            *backEnd->renderTargets.At(index) = target;
            ++backEnd->renderTargetCount;
        }
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
    }

    std::string pairs() const {
        std::string text;
        for (const CBackEndOGL::DrawBufferPair& pair : backEnd->drawBuffers)
            text += "(" + std::to_string(pair.target) + " " + hex(pair.buffer) + ")";
        return text;
    }

    TempFolder folder;
    CParser* parser = nullptr;
    std::unique_ptr<CInterpreter> interpreter;
    CBackEndOGL* backEnd = nullptr;
    // More fakes, set once the renderer exists.
    std::function<void()> beforeRun;
};

struct PairCase {
    const char* body;
    const char* pairs;
    const char* drawCall;
};

TEST_F(DrawBufferTest, ParametersGiveTheirPairsAndOneDrawBufferCall) {
    const PairCase cases[] = {
        {"DRAWBUFFER(BUFFER1);", "(0 0x40A)(-1 0x402)(-1 0x402)(-1 0x402)", "DrawBuffer 0x40A"},
        {"DRAWBUFFER(FRONT);", "(0 0x400)(-1 0x402)(-1 0x402)(-1 0x402)", "DrawBuffer 0x400"},
        {"DRAWBUFFER(BACK);", "(0 0x402)(-1 0x402)(-1 0x402)(-1 0x402)", "DrawBuffer 0x402"},
        // Values outside the map draw into the back buffer.
        {"DRAWBUFFER(7);", "(0 0x402)(-1 0x402)(-1 0x402)(-1 0x402)", "DrawBuffer 0x402"},
        {"DRAWBUFFER(\"\", BUFFER3);", "(0 0x40C)(-1 0x402)(-1 0x402)(-1 0x402)",
         "DrawBuffer 0x40C"},
        {"DRAWBUFFER(\"nosuch\", FRONT);", "(-1 0x400)(-1 0x402)(-1 0x402)(-1 0x402)",
         "DrawBuffer 0x400"},
        // A float is skipped; the name's buffer is consumed even when it is a float.
        {"DRAWBUFFERS(2.5, \"OTHER\", BUFFER0, FRONT);", "(2 0x409)(0 0x400)(-1 0x402)(-1 0x402)",
         "DrawBuffer 0x409"},
        // Five buffers: the first four.
        {"DRAWBUFFERS(FRONT, BUFFER0, BUFFER1, BUFFER2, BUFFER3);",
         "(0 0x400)(0 0x409)(0 0x40A)(0 0x40B)", "DrawBuffer 0x400"},
        // Only a float: nothing filled, pair 0 the back buffer of no target.
        {"DRAWBUFFERS(1.5);", "(-1 0x402)(-1 0x402)(-1 0x402)(-1 0x402)", "DrawBuffer 0x402"},
        {"STRING s; INT b; s = \"rt\"; b = FRONT; DRAWBUFFER(s, b);",
         "(1 0x400)(-1 0x402)(-1 0x402)(-1 0x402)", "DrawBuffer 0x400"},
    };
    for (const PairCase& c : cases) {
        g_calls.clear();
        run(c.body);
        EXPECT_EQ(pairs(), c.pairs) << c.body;
        ASSERT_FALSE(g_calls.empty()) << c.body;
        EXPECT_EQ(g_calls.back(), c.drawCall) << c.body;
        TearDown();
        SetUp();
    }
}

TEST_F(DrawBufferTest, SeveralBuffersGoToTheDriversMultipleDrawBufferCallWhenItHasOne) {
    glExtensions.has_GL_ZEX_draw_buffers = 1;
    run("DRAWBUFFERS(BACK, BUFFER0);");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"DrawBuffersZEX 2 0x402 0x409"}));
}

TEST_F(DrawBufferTest, AnUberBufferTargetDrawsIntoTheAuxiliaryBufferOfItsPair) {
    glExtensions.has_GL_ZEX_uber_buffers = 1;
    run("DRAWBUFFERS(BACK, \"uber\", FRONT); DRAWBUFFER(BACK);", {"uber"});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"AttachMemZEX 0x40A 101", "DrawBuffer 0x402",
                                                 "AttachMemZEX 0x40A 0", "DrawBuffer 0x402"}));
}

TEST_F(DrawBufferTest, PairZeroDecidesWhichContextIsCurrent) {
    run("DRAWBUFFER(\"rt\", BACK); DRAWBUFFER(\"rt\", FRONT); DRAWBUFFER(\"other\", BACK);"
        "DRAWBUFFER(BACK); DRAWBUFFERS(BACK, \"rt\", BACK); DRAWBUFFER(\"nosuch\", BACK);");
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "MakeCurrent 11 21", "DrawBuffer 0x402",      // window to rt
                           "DrawBuffer 0x400",                           // rt again: no switch
                           "MakeCurrent 12 22",                          // rt to other, with
                           "StencilFunc 0x0 0 0x0", "StencilMask 0x0",   // the states of the
                           "StencilOp 0x0 0x0 0x0", "DrawBuffer 0x402",  // context it leaves
                           "MakeCurrent 0 0", "DrawBuffer 0x402",        // back to the window
                           "DrawBuffer 0x402",                           // pair 0 stays the window
                           "DrawBuffer 0x402",                           // an unknown name: window
                       }));
}

// A pbuffer's context draws with the origin at the upper left, so that its first row is the top
// of its picture; a target that could not be made draws into the window's back buffer, with a
// line, whatever buffer was asked for.
TEST_F(DrawBufferTest, APbufferDrawsTopRowFirstAndATargetNotMadeDrawsIntoTheWindow) {
    beforeRun = [&] { backEnd->clipControl = fakeClipControl; };
    run("DRAWBUFFER(\"rt\", BACK); DRAWBUFFER(\"xbad\", FRONT); DRAWBUFFER(\"rt\", FRONT);"
        "DRAWBUFFER(BACK);",
        {"rt", "xbad"});
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "MakeCurrent 11 21",
                           "ClipControl 0x8CA2 0x935E",
                           "DrawBuffer 0x402",
                           "MakeCurrent 0 0",
                           "DrawBuffer 0x402",  // xbad: the window's back
                           "MakeCurrent 11 21",
                           "ClipControl 0x8CA2 0x935E",
                           "DrawBuffer 0x400",
                           "MakeCurrent 0 0",
                           "DrawBuffer 0x402",
                       }));
    DebugLog::close();
    std::string text = folder.read("target.log");
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(text,
              "DRAWBUFFER: the render target xbad was not made; it draws into the window's back "
              "buffer\n");
}

void APIENTRY fakeLightModeli(GLenum name, GLint value) {
    g_calls.push_back("LightModeli " + hex(name) + " " + hex(unsigned(value)));
}

// A pbuffer's context starts with GL's light model: the renderer's (the specular added after
// texturing) goes with the drawing into every context.
TEST_F(DrawBufferTest, EveryContextDrawnInGetsTheRenderersLightModel) {
    beforeRun = [] { gl.glLightModeli = fakeLightModeli; };
    run("DRAWBUFFER(\"rt\", BACK); DRAWBUFFER(\"other\", BACK);");
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{
                  "MakeCurrent 11 21", "LightModeli 0x81F8 0x81FA", "DrawBuffer 0x402",
                  "MakeCurrent 12 22", "LightModeli 0x81F8 0x81FA", "StencilFunc 0x0 0 0x0",
                  "StencilMask 0x0", "StencilOp 0x0 0x0 0x0", "DrawBuffer 0x402"}));
}

// What the old context holds: clear colour (0.25, 0.5, 0.75, 1), a projection scaling x by 2, a
// modelview moving x by 3, a texture matrix scaling s by 5, and blending on.
void APIENTRY fakeGetFloatvOfOldContext(GLenum name, GLfloat* value) {
    static const GLfloat colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    if (name == GL_COLOR_CLEAR_VALUE)
        memcpy(value, colour, sizeof(colour));
    if (name == GL_PROJECTION_MATRIX || name == GL_MODELVIEW_MATRIX || name == GL_TEXTURE_MATRIX) {
        for (int i = 0; i < 16; ++i) value[i] = i % 5 == 0 ? 1.0f : 0.0f;
        if (name == GL_PROJECTION_MATRIX)
            value[0] = 2;
        else if (name == GL_TEXTURE_MATRIX)
            value[0] = 5;
        else
            value[12] = 3;
    }
}
GLboolean APIENTRY fakeIsEnabledOfOldContext(GLenum capability) {
    return capability == GL_BLEND ? GL_TRUE : GL_FALSE;
}
void APIENTRY fakeClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    char text[64];
    snprintf(text, sizeof(text), "ClearColor %.2f %.2f %.2f %.2f", r, g, b, a);
    g_calls.push_back(text);
}
void APIENTRY fakeLoadMatrixf(const GLfloat* m) {
    g_calls.push_back("LoadMatrix " + std::to_string(int(m[0])) + " " + std::to_string(int(m[12])));
}
void APIENTRY fakeColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    char text[64];
    snprintf(text, sizeof(text), "Color %.2f %.2f %.2f %.2f", r, g, b, a);
    g_calls.push_back(text);
}

// Each pbuffer has a context of its own: what the script set goes along into it, the current
// colour too (the text and immediate mode draw with it), so that the target draws as the window
// would.
TEST_F(DrawBufferTest, WhatTheScriptSetGoesWithTheDrawingIntoAnotherContext) {
    beforeRun = [this] {
        gl.glGetFloatv = fakeGetFloatvOfOldContext;
        gl.glIsEnabled = fakeIsEnabledOfOldContext;
        gl.glClearColor = fakeClearColor;
        gl.glLoadMatrixf = fakeLoadMatrixf;
        gl.glColor4f = fakeColor4f;
        backEnd->context = handle<HGLRC>(2);
        backEnd->deviceContext = handle<HDC>(1);
    };
    run("COLOR4F(1, 0, 0, 0.5); DRAWBUFFER(\"rt\", BACK); DRAWBUFFER(\"rt\", FRONT);");
    backEnd->context = nullptr;
    backEnd->deviceContext = nullptr;
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "Color 1.00 0.00 0.00 0.50", "MakeCurrent 11 21",
                           "ClearColor 0.25 0.50 0.75 1.00", "Enable 0xBE2",
                           "StencilFunc 0x0 0 0x0", "StencilMask 0x0", "StencilOp 0x0 0x0 0x0",
                           "LoadMatrix 5 0", "LoadMatrix 2 0", "LoadMatrix 1 3",
                           "Color 1.00 0.00 0.00 0.50", "DrawBuffer 0x402", "DrawBuffer 0x400"}));
}

TEST_F(DrawBufferTest, AnAuxiliaryBufferTheWindowLacksIsSaid) {
    g_auxBuffers = 1;
    const std::string script = "FUNCTION(\"main\") { DRAWBUFFER(BUFFER0); DRAWBUFFER(BUFFER2); }";
    ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0);
    interpreter = std::make_unique<CInterpreter>(parser);
    backEnd = new CBackEndOGL();
    gl.glDrawBuffer = fakeDrawBuffer;
    gl.glGetError = fakeGetError;
    gl.glGetIntegerv = fakeGetIntegerv;
    backEnd->context = handle<HGLRC>(2);
    interpreter->SetBackEnd(backEnd);
    interpreter->Run();
    backEnd->context = nullptr;
    DebugLog::close();
    std::string log = folder.read("target.log");
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
    EXPECT_EQ(log, "DRAWBUFFER: BUFFER2: the window has 1 auxiliary buffers\n");
}

TEST_F(DrawBufferTest, CustomCountsEveryDrawInAllStencilBits) {
    run("CUSTOM();", {});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"StencilFunc 0x207 0 0xFF",
                                                 "StencilOp 0x1E00 0x1E00 0x1E02", "Enable 0xB90",
                                                 "StencilMask 0xFF"}));
}

}  // namespace

namespace {

// CREATERENDERTARGET's WGL calls: the attribute lists as text ("name value" pairs by number),
// what the pbuffer is made with and the order of the context calls.
std::string g_formatAttributes;
std::string g_pbufferAttributes;
BOOL g_shareResult = 1;
BOOL g_chooseResult = 1;        // what wglChoosePixelFormatARB returns
UINT g_offeredFormats = 3;      // how many formats it offers
bool g_pbufferRefused = false;  // wglCreatePbufferARB makes none

std::string attributeText(const int* list) {
    std::string text;
    for (; list && list[0]; list += 2)
        text += (text.empty() ? "" : " ") + hex(unsigned(list[0])) + "=" + std::to_string(list[1]);
    return text;
}
BOOL WINAPI fakeChoosePixelFormat(HDC, const int* attributes, const FLOAT*, UINT maxFormats,
                                  int* formats, UINT* count) {
    g_formatAttributes = attributeText(attributes);
    const int offered[] = {7, 3, 5};
    *count = g_offeredFormats;
    for (UINT i = 0; i < g_offeredFormats && i < 3 && i < maxFormats; ++i) formats[i] = offered[i];
    return g_chooseResult;
}
HPBUFFERARB WINAPI fakeCreatePbuffer(HDC, int format, int width, int height,
                                     const int* attributes) {
    g_pbufferAttributes = attributeText(attributes);
    g_calls.push_back("CreatePbuffer " + std::to_string(format) + " " + std::to_string(width) +
                      "x" + std::to_string(height));
    return g_pbufferRefused ? nullptr : handle<HPBUFFERARB>(40);
}
HDC WINAPI fakeGetPbufferDC(HPBUFFERARB) {
    return handle<HDC>(50);
}
HGLRC WINAPI fakeCreateContext(HDC dc) {
    g_calls.push_back("CreateContext " + std::to_string(reinterpret_cast<intptr_t>(dc)));
    return handle<HGLRC>(60);
}
BOOL WINAPI fakeShareLists(HGLRC first, HGLRC second) {
    g_calls.push_back("ShareLists " + std::to_string(reinterpret_cast<intptr_t>(first)) + " " +
                      std::to_string(reinterpret_cast<intptr_t>(second)));
    return g_shareResult;
}

// What CREATERENDERTARGET runs without.
struct Lacks {
    bool window = false;
    bool pixelFormat = false;
    bool pbuffer = false;
    bool clipControl = false;
};

class CreateRenderTargetTest : public DrawBufferTest {
protected:
    // Runs the statement with a window's context and every extension a pbuffer needs (or
    // without the window, or without one of the extensions).
    void create(const std::string& statement, Lacks lacks = {}) {
        const std::string script = "FUNCTION(\"main\") { " + statement + " }";
        ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0) << script;
        interpreter = std::make_unique<CInterpreter>(parser);
        backEnd = new CBackEndOGL();
        glExtensions.has_WGL_ARB_pixel_format = lacks.pixelFormat ? 0 : 1;
        glExtensions.has_WGL_ARB_pbuffer = lacks.pbuffer ? 0 : 1;
        gl.wglChoosePixelFormatARB = fakeChoosePixelFormat;
        gl.wglCreatePbufferARB = fakeCreatePbuffer;
        gl.wglGetPbufferDCARB = fakeGetPbufferDC;
        gl.wglCreateContext = fakeCreateContext;
        gl.wglShareLists = fakeShareLists;
        gl.wglMakeCurrent = fakeMakeCurrent;
        g_clipControlListed = !lacks.clipControl;
        g_formatAttributes.clear();
        gl.glGetString = fakeGetString;
        gl.wglGetProcAddress = fakeGetProcAddress;
        backEnd->context = lacks.window ? nullptr : handle<HGLRC>(2);
        backEnd->deviceContext = lacks.window ? nullptr : handle<HDC>(1);
        // The renderer has loaded the library, whose WGL functions a test may replace now.
        if (beforeRun)
            beforeRun();
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
        // The records' handles are made up: nothing may hand them to WGL at the end.
        for (int i = 1; i < backEnd->renderTargetCount; ++i) {
            CRenderTargetOGL* target = backEnd->RenderTarget(i);
            target->pbuffer = nullptr;
            target->pbufferDC = nullptr;
            target->pbufferContext = nullptr;
        }
        backEnd->context = nullptr;
        backEnd->deviceContext = nullptr;
    }
    std::string log() {
        DebugLog::close();
        std::string text = folder.read("target.log");
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
};

struct FormatCase {
    const char* statement;
    const char* formatAttributes;
    const char* pbufferAttributes;
};

TEST_F(CreateRenderTargetTest, AsksForADoubleBufferedFormatOfTheSizesAndOptionsGiven) {
    g_shareResult = 1;
    const FormatCase cases[] = {
        {"CREATERENDERTARGET(\"rt\", 256, 256, 32, 24, 0, TEXTURE_2D);",
         "0x2010=1 0x202D=1 0x2003=8231 0x2011=1 0x2013=8235 0x2071=1 0x2014=24 0x201B=8 "
         "0x2022=24",
         "0x2072=8310 0x2073=8314 0x2074=0"},
        {"CREATERENDERTARGET(\"rt\", 64, 32, 24, 16, 8);",
         "0x2010=1 0x202D=1 0x2003=8231 0x2011=1 0x2013=8235 0x2014=24 0x2022=16 0x2023=8", ""},
        {"CREATERENDERTARGET(\"rt\", 64, 64, 24, 0, 0, MIPMAPS, TEXTURE_2D);",
         "0x2010=1 0x202D=1 0x2003=8231 0x2011=1 0x2013=8235 0x2070=1 0x2014=24 0x2022=0",
         "0x2072=8309 0x2073=8314 0x2074=1"},
        {"CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0, AUXBUFFERS, 2, 77);",
         "0x2010=1 0x202D=1 0x2003=8231 0x2011=1 0x2013=8235 0x2014=24 0x201B=8 0x2022=0 "
         "0x2024=2",
         ""},
    };
    for (const FormatCase& c : cases) {
        g_calls.clear();
        create(c.statement);
        EXPECT_EQ(g_formatAttributes, c.formatAttributes) << c.statement;
        EXPECT_EQ(g_pbufferAttributes, c.pbufferAttributes) << c.statement;
        // The smallest format offered; shared before the new context is ever current.
        EXPECT_EQ(g_calls.size(), 3u) << c.statement;
        if (g_calls.size() == 3) {
            EXPECT_EQ(g_calls[0].rfind("CreatePbuffer 3 ", 0), 0u) << g_calls[0];
            EXPECT_EQ(g_calls[1], "CreateContext 50");
            EXPECT_EQ(g_calls[2], "ShareLists 2 60");
        }
        EXPECT_EQ(log(), "") << c.statement;
        TearDown();
        SetUp();
    }
}

BOOL WINAPI fakeDeleteContext(HGLRC context) {
    g_calls.push_back("DeleteContext " + std::to_string(reinterpret_cast<intptr_t>(context)));
    return 1;
}
int WINAPI fakeReleasePbufferDC(HPBUFFERARB pbuffer, HDC dc) {
    g_calls.push_back("ReleasePbufferDC " + std::to_string(reinterpret_cast<intptr_t>(pbuffer)) +
                      " " + std::to_string(reinterpret_cast<intptr_t>(dc)));
    return 1;
}
BOOL WINAPI fakeDestroyPbuffer(HPBUFFERARB pbuffer) {
    g_calls.push_back("DestroyPbuffer " + std::to_string(reinterpret_cast<intptr_t>(pbuffer)));
    return 1;
}

// The WGL calls that let a pbuffer go, recorded.
void fakePbufferRelease() {
    g_shareResult = 1;
    gl.wglDeleteContext = fakeDeleteContext;
    gl.wglReleasePbufferDCARB = fakeReleasePbufferDC;
    gl.wglDestroyPbufferARB = fakeDestroyPbuffer;
}

// A script may run CREATERENDERTARGET every frame: a name that exists keeps its target when
// the request is the same, and is made again in place (the old pbuffer let go first) when it
// is not, so the list and the pbuffers stay one a name.
TEST_F(CreateRenderTargetTest, ANameThatExistsIsKeptOrMadeAgainInPlace) {
    beforeRun = fakePbufferRelease;
    create(
        "INT i; FOR(i = 0; i < 50; i = i + 1) { CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0); }\n"
        "CREATERENDERTARGET(\"RT\", 32, 16, 32, 0, 0);");
    EXPECT_EQ(backEnd->renderTargetCount, 2);
    EXPECT_EQ(backEnd->RenderTarget(1)->width, 32);
    EXPECT_EQ(backEnd->RenderTarget(1)->height, 16);
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "CreatePbuffer 3 64x64", "CreateContext 50", "ShareLists 2 60",
                           "DeleteContext 60", "ReleasePbufferDC 40 50", "DestroyPbuffer 40",
                           "CreatePbuffer 3 32x16", "CreateContext 50", "ShareLists 2 60"}));
    EXPECT_EQ(log(), "");
}

// Made again while it is drawn into: the window's context is current while the old pbuffer
// goes, and the new one is made current after it, so drawing goes on into the target.
TEST_F(CreateRenderTargetTest, ATargetMadeAgainWhileDrawnIntoStaysTheOneDrawnInto) {
    beforeRun = fakePbufferRelease;
    create(
        "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0); DRAWBUFFER(\"rt\", BACK);\n"
        "CREATERENDERTARGET(\"rt\", 32, 32, 32, 0, 0);");
    EXPECT_EQ(backEnd->renderTargetCount, 2);
    EXPECT_EQ(backEnd->drawBuffers[0].target, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "CreatePbuffer 3 64x64", "CreateContext 50", "ShareLists 2 60",
                           "MakeCurrent 50 60", "ClipControl 0x8CA2 0x935E",  // DRAWBUFFER
                           "MakeCurrent 1 2", "DeleteContext 60", "ReleasePbufferDC 40 50",
                           "DestroyPbuffer 40", "CreatePbuffer 3 32x32", "CreateContext 50",
                           "ShareLists 2 60", "MakeCurrent 50 60", "ClipControl 0x8CA2 0x935E"}));
}

TEST_F(CreateRenderTargetTest, TheRecordKeepsItsRequestAndAuxiliaryCountPlusOne) {
    create("CREATERENDERTARGET(\"Target\", 128, 64, 32, 24, 8, AUXBUFFERS, 3, TEXTURE_2D);");
    ASSERT_EQ(backEnd->renderTargetCount, 2);
    const CRenderTargetOGL* target = backEnd->RenderTarget(1);
    EXPECT_STREQ(target->name, "Target");
    EXPECT_EQ(target->width, 128);
    EXPECT_EQ(target->height, 64);
    EXPECT_EQ(target->auxBuffers, 4);
    EXPECT_EQ(target->textureFlag, 1);
    EXPECT_EQ(target->pixelFormat, 3);
    EXPECT_EQ(backEnd->FindRenderTarget("TARGET"), 1);
}

TEST_F(CreateRenderTargetTest, AFailedShareIsSaid) {
    g_shareResult = 0;
    create("CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0);");
    g_shareResult = 1;
    EXPECT_EQ(log(),
              "createpbuffer: wglShareLists failed: the window's textures, programs and buffers "
              "cannot be used while drawing into rt\n");
}

TEST_F(CreateRenderTargetTest, FloatTargetsWithoutAFloatFormatExtensionAreSaidAndListed) {
    create(
        "CREATERENDERTARGET(\"f\", 64, 64, 128, 0, 0); CREATERENDERTARGET(\"i\", 64, 64, 128, "
        "0, 0, INT);");
    EXPECT_EQ(backEnd->renderTargetCount, 3);
    EXPECT_EQ(log(),
              "createpbuffer: wglChoosePixelFormat failed! (float components need "
              "WGL_ZEX_pixel_format_float or WGL_NV_float_buffer, which this driver lacks)\n");
    // INT after the size: an integer format of 96 colour and 32 alpha bits.
    EXPECT_EQ(g_formatAttributes,
              "0x2010=1 0x202D=1 0x2003=8231 0x2011=1 0x2013=8235 0x2014=96 0x201B=32 0x2022=0");
}

// A step of the pbuffer's making that fails, or that cannot be taken, is said in the words
// users' tools match on for that step, with the reason after them; the record stays listed.
TEST_F(CreateRenderTargetTest, ADriverWithoutClipControlIsSaidOnce) {
    Lacks lacks;
    lacks.clipControl = true;
    create(
        "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0); CREATERENDERTARGET(\"two\", 8, 8, 32, "
        "0, 0);",
        lacks);
    EXPECT_EQ(backEnd->clipControl, nullptr);
    EXPECT_EQ(log(),
              "createpbuffer: this driver lacks glClipControl (GL_ARB_clip_control): render "
              "targets are drawn with their first row at the bottom and show upside down as "
              "textures\n");
}

TEST_F(CreateRenderTargetTest, AnEmptyNameMakesNoTarget) {
    create("CREATERENDERTARGET(\"\", 64, 64, 32, 0, 0);");
    EXPECT_EQ(backEnd->renderTargetCount, 1);
    EXPECT_EQ(g_formatAttributes, "");
    EXPECT_EQ(log(),
              "createpbuffer: an empty name stands for the window; no render target is made\n");
}

TEST_F(CreateRenderTargetTest, EachFailedStepIsSaidAsThatStepsFailure) {
    const struct {
        const char* why;
        Lacks lacks;
        BOOL chooseResult;
        UINT offeredFormats;
        bool pbufferRefused;
        const char* statement;
        const char* log;
    } cases[] = {
        {"choosing fails",
         {},
         0,
         3,
         false,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0);",
         "createpbuffer: wglChoosePixelFormat failed!\n"},
        {"no format offered",
         {},
         1,
         0,
         false,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0);",
         "createpbuffer: 0 formats returned!\n"},
        {"none with the auxiliary buffers",
         {},
         1,
         0,
         false,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0, AUXBUFFERS, 2);",
         "createpbuffer: 0 formats returned! (no pbuffer format with 2 auxiliary buffers)\n"},
        {"the pbuffer is refused",
         {},
         1,
         3,
         true,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0);",
         "createpbuffer: wglCreatePBuffer failed!\n"},
        {"larger than either renderer makes",
         {},
         1,
         3,
         false,
         "CREATERENDERTARGET(\"rt\", 100000, 64, 32, 0, 0);",
         "CREATERENDERTARGET: cannot make render target rt of 100000 x 64: each side must be 1 "
         "to 16384 pixels\n"},
        {"more stencil bits than either renderer makes",
         {},
         1,
         3,
         false,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 16, 99);",
         "CREATERENDERTARGET: cannot make render target rt with 99 stencil bits: 0 to 8 are "
         "made\n"},
        {"no window",
         {true, false, false},
         1,
         3,
         false,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0);",
         "createpbuffer: wglChoosePixelFormat failed! (no window yet)\n"},
        {"no pixel format extension",
         {false, true, false},
         1,
         3,
         false,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0);",
         "createpbuffer: wglChoosePixelFormat failed! (this driver lacks WGL_ARB_pixel_format)\n"},
        {"no pbuffer extension",
         {false, false, true},
         1,
         3,
         false,
         "CREATERENDERTARGET(\"rt\", 64, 64, 32, 0, 0);",
         "createpbuffer: wglCreatePBuffer failed! (this driver lacks WGL_ARB_pbuffer)\n"},
    };
    for (const auto& c : cases) {
        g_chooseResult = c.chooseResult;
        g_offeredFormats = c.offeredFormats;
        g_pbufferRefused = c.pbufferRefused;
        create(c.statement, c.lacks);
        g_chooseResult = 1;
        g_offeredFormats = 3;
        g_pbufferRefused = false;
        EXPECT_EQ(log(), c.log) << c.why;
        EXPECT_EQ(backEnd->renderTargetCount, 2) << c.why;
        EXPECT_EQ(backEnd->RenderTarget(1)->pbuffer, nullptr) << c.why;
        TearDown();
        SetUp();
    }
}

}  // namespace
