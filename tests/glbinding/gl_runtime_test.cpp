// The binding against the real opengl32.dll (Wine's, over Mesa's software renderer): load,
// context, detection and unload, and the pixel format that a context asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "glbinding/gl_context.h"
#include "tests/glbinding/gl_test_fixture.h"
#include "tests/glbinding/gl_test_window.h"

namespace {

class GlRuntimeTest : public GlBindingTest {
protected:
    void SetUp() override {
        GlBindingTest::SetUp();
        // Each test expects a fresh dglLoad to return 0, so it must start with no library handle
        // and no counted contexts.
        ASSERT_EQ(hGLDLL, nullptr);
        ASSERT_EQ(dglContextCount, 0);
    }
    void TearDown() override {
        // A failed test may leave the library loaded; free it so the next one starts clean.
        dglContextCount = 0;
        // The count is zeroed first so dglUnload frees the library; while a context is counted it
        // returns 2 and keeps it.
        dglUnload();
        GlBindingTest::TearDown();
    }

    // Copies every table slot in index order so a table can be compared before and after a call.
    std::vector<GlGenericFunction> snapshot() const {
        std::vector<GlGenericFunction> slots;
        for (int i = 0; i < kGlSlotCount; ++i) slots.push_back(glSlot(i));
        return slots;
    }

    // Matches whole lines, the trailing '\n' included, as the collector keeps it.
    bool wrote(const std::string& line) const {
        return std::find(debugLines().begin(), debugLines().end(), line) != debugLines().end();
    }
};

TEST_F(GlRuntimeTest, LoadsOpenGlMakesAContextDetectsItsExtensionsAndUnloads) {
    // 0 means the library was loaded by this call.
    ASSERT_EQ(dglLoad("opengl32.dll"), 0);
    ASSERT_NE(hGLDLL, nullptr);
    std::vector<GlGenericFunction> loaded = snapshot();
    // Loading again while loaded returns 1 and must leave every slot as it was.
    EXPECT_EQ(dglLoad("opengl32.dll"), 1);
    EXPECT_EQ(snapshot(), loaded);
    for (const char* name :
         {"wglGetProcAddress", "wglCreateContext", "wglMakeCurrent", "glAccum", "glClear",
          "glGetString", "glViewport", "SwapBuffers", "ChoosePixelFormat"}) {
        EXPECT_FALSE(slotIsDead(name)) << name;
    }
    // Extension functions are still unbound before any context exists; after creation this one
    // becomes live.
    EXPECT_TRUE(slotIsDead("glActiveTextureARB"));

    GlTestWindow window;
    ASSERT_NE(window.dc(), nullptr);
    // Colour, depth and stencil bits; creating a context counts it and makes it current.
    HGLRC context = dglCreateContext(window.dc(), 32, 24, 8);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(dglContextCount, 1);
    EXPECT_EQ(gl.wglGetCurrentContext(), context);

    const char* renderer = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    // The renderer string names the software renderer, so the test ran against the intended
    // driver.
    EXPECT_NE(std::strstr(renderer, "llvmpipe"), nullptr) << "GL_RENDERER is " << renderer;

    // The context answers through the table.
    gl.glViewport(0, 0, 1, 1);
    // Clearing to red and reading back the corner pixel shows the calls reach a live context: red
    // 255, green and blue 0.
    gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    gl.glReadBuffer(GL_BACK);
    gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);

    // Creating the context ran detection, which set each flag to 1 or 0 by what the driver
    // reports.
    const GlExtensionFlags& flags = glExtensions;
    EXPECT_EQ(flags.has_GL_ARB_vertex_program, 1);
    EXPECT_EQ(flags.has_GL_ARB_fragment_program, 1);
    EXPECT_EQ(flags.has_GL_ARB_vertex_buffer_object, 1);
    EXPECT_EQ(flags.has_GL_EXT_texture3D, 1);
    EXPECT_EQ(flags.has_GL_ARB_texture_cube_map, 1);
    EXPECT_EQ(flags.has_GL_SGIS_generate_mipmap, 1);
    EXPECT_EQ(flags.has_GL_ARB_multitexture, 1);
    EXPECT_EQ(flags.has_GL_EXT_fog_coord, 1);
    EXPECT_EQ(flags.has_GL_EXT_secondary_color, 1);
    EXPECT_EQ(flags.has_WGL_ARB_pbuffer, 1);
    EXPECT_EQ(flags.has_WGL_ARB_pixel_format, 1);
    EXPECT_EQ(flags.has_WGL_ARB_render_texture, 1);
    EXPECT_EQ(flags.has_GL_EXT_vertex_shader, 0);
    EXPECT_EQ(flags.has_GL_NV_vertex_program, 0);
    EXPECT_EQ(flags.has_GL_NV_fragment_program, 0);
    // Every extension whose name holds "_ZEX_" stays undetected with this driver.
    for (const GlExtensionInfo& extension : kGlExtensions) {
        if (std::strstr(extension.name, "_ZEX_")) {
            EXPECT_EQ(*findGlExtensionFlag(extension.name), 0) << extension.name;
        }
    }

    // Functions of detected extensions were bound during detection.
    for (const char* name :
         {"glActiveTextureARB", "glMultiTexCoord4fARB", "glProgramStringARB", "glBindProgramARB",
          "glProgramLocalParameter4fARB", "glBindBufferARB", "glTexImage3DEXT", "glFogCoordfEXT",
          "glSecondaryColor3fEXT", "wglChoosePixelFormatARB", "wglCreatePbufferARB",
          "wglGetPbufferDCARB", "wglBindTexImageARB", "wglReleaseTexImageARB"}) {
        EXPECT_FALSE(slotIsDead(name)) << name;
    }
    // Functions of undetected extensions keep the dead function.
    for (const char* name : {"glBeginVertexShaderEXT", "glBindProgramNV", "glGenFragmentShadersZEX",
                             "glNewObjectBufferZEX", "glAllocMem2DZEX", "glDrawBuffersZEX"}) {
        EXPECT_TRUE(slotIsDead(name)) << name;
    }
    // Bound, so the WGL extension list could be read, which the "WGL extensions:" line below
    // confirms.
    EXPECT_FALSE(slotIsDead("wglGetExtensionsStringARB"));
    EXPECT_TRUE(wrote("GL_ARB_vertex_program FOUND\n"));
    EXPECT_TRUE(wrote("WGL extensions:\n"));
    EXPECT_TRUE(wrote("WGL_ARB_pbuffer FOUND\n"));
    // Lines starting "broken: " are printed for the log rather than failed on; the offset 8 skips
    // that prefix.
    for (const std::string& line : debugLines()) {
        if (line.rfind("broken: ", 0) == 0)
            std::printf("driver lacks: %s", line.c_str() + 8);
    }

    // With one context counted, unload returns 2 and leaves the table alone, as glClear's slot
    // shows.
    EXPECT_EQ(dglUnload(), 2);
    EXPECT_EQ(snapshot()[findGlSlot("glClear")], loaded[findGlSlot("glClear")]);
    // Deleting the only context drops the count to 0 and leaves none current, so the next unload
    // returns 0, frees the library and sets every slot back to the dead function.
    dglDeleteContext(context);
    EXPECT_EQ(dglContextCount, 0);
    EXPECT_EQ(gl.wglGetCurrentContext(), nullptr);
    EXPECT_EQ(dglUnload(), 0);
    EXPECT_EQ(hGLDLL, nullptr);
    for (int i = 0; i < kGlSlotCount; ++i) EXPECT_TRUE(isDead(glSlot(i))) << kGlSlots[i].name;
}

TEST_F(GlRuntimeTest, TwoContextsCountTwiceAndHoldTheLibraryUntilBothAreDeleted) {
    ASSERT_EQ(dglLoad("opengl32.dll"), 0);
    GlTestWindow first, second;
    HGLRC one = dglCreateContext(first.dc(), 32, 16, 0);
    HGLRC two = dglCreateContext(second.dc(), 32, 16, 0);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Each creation counts once, and each runs detection again.
    EXPECT_EQ(dglContextCount, 2);
    // The second creation detected again.
    EXPECT_EQ(std::count(debugLines().begin(), debugLines().end(), "WGL extensions:\n"), 2);
    dglDeleteContext(two);
    // One context is still counted, so the library stays.
    EXPECT_EQ(dglUnload(), 2);
    dglDeleteContext(one);
    EXPECT_EQ(dglUnload(), 0);
}

// The pixel format requests that dglCreateContext makes, seen through the table's slot.
struct ChooseRecorder {
    // The table's own ChoosePixelFormat, to which accepted requests are passed.
    decltype(gl.ChoosePixelFormat) system = nullptr;
    // A copy of every descriptor asked for, in call order.
    std::vector<PIXELFORMATDESCRIPTOR> requests;
    int rejections = 0;  // how many of the first requests are refused
};
// A plain function pointer carries no state, so the hook reaches the recorder through this global,
// set in SetUp and cleared in TearDown.
ChooseRecorder* g_recorder = nullptr;

// With rejections 1, the first call is refused with 0 and the second is passed to the system
// function.
int WINAPI recordingChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    g_recorder->requests.push_back(*request);
    if (static_cast<int>(g_recorder->requests.size()) <= g_recorder->rejections)
        return 0;
    return g_recorder->system(dc, request);
}

class GlContextRequestTest : public GlRuntimeTest {
protected:
    void SetUp() override {
        GlRuntimeTest::SetUp();
        // The slot is filled by loading, so the hook must go in after it; TearDown's restored
        // table takes it out again.
        ASSERT_EQ(dglLoad("opengl32.dll"), 0);
        recorder_.system = gl.ChoosePixelFormat;
        g_recorder = &recorder_;
        gl.ChoosePixelFormat = recordingChoosePixelFormat;
    }
    void TearDown() override {
        // Deleted before the base TearDown unloads, so the unload can free the library.
        if (context_)
            dglDeleteContext(context_);
        g_recorder = nullptr;
        GlRuntimeTest::TearDown();
    }

    // Remembers the context so TearDown deletes it even when an assertion stops the test.
    HGLRC create(int colour, int depth, int stencil) {
        context_ = dglCreateContext(window_.dc(), colour, depth, stencil);
        return context_;
    }

    ChooseRecorder recorder_;
    GlTestWindow window_;
    HGLRC context_ = nullptr;
};

TEST_F(GlContextRequestTest, TheRequestAsksForAnAcceleratedDoubleBufferedRgbaWindowFormat) {
    ASSERT_NE(create(32, 24, 8), nullptr);
    ASSERT_EQ(recorder_.requests.size(), 1u);
    const PIXELFORMATDESCRIPTOR& request = recorder_.requests[0];
    // 40 is sizeof(PIXELFORMATDESCRIPTOR).
    EXPECT_EQ(request.nSize, 40);
    EXPECT_EQ(request.nVersion, 1);
    EXPECT_EQ(request.dwFlags, 0x25u);
    EXPECT_EQ(request.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(request.cColorBits, 32);
    EXPECT_EQ(request.cDepthBits, 24);
    EXPECT_EQ(request.cStencilBits, 8);
    EXPECT_EQ(request.cAlphaBits, 0);
    EXPECT_EQ(request.cAccumBits, 0);
    EXPECT_EQ(request.cAuxBuffers, 0);
    EXPECT_EQ(request.iLayerType, PFD_MAIN_PLANE);
}

TEST_F(GlContextRequestTest, ANegativeDepthAsksForSixteenBitsAndColourZeroForTheDesktopDepth) {
    int desktopBits = 0;
    // Colour 0 asks for the desktop's depth, read here for comparison.
    dglGetDesktopMode(nullptr, nullptr, &desktopBits);
    // Any negative depth becomes 16.
    ASSERT_NE(create(0, -1, 0), nullptr);
    ASSERT_EQ(recorder_.requests.size(), 1u);
    EXPECT_EQ(recorder_.requests[0].cColorBits, desktopBits);
    EXPECT_EQ(recorder_.requests[0].cDepthBits, 16);
}

TEST_F(GlContextRequestTest, OnlyTheLowEightBitsOfEachSizeCount) {
    // Only the low byte is kept: 0x120 becomes 32, 0x118 becomes 24 and 0x100 becomes 0.
    ASSERT_NE(create(0x120, 0x118, 0x100), nullptr);
    ASSERT_EQ(recorder_.requests.size(), 1u);
    EXPECT_EQ(recorder_.requests[0].cColorBits, 0x20);
    EXPECT_EQ(recorder_.requests[0].cDepthBits, 0x18);
    EXPECT_EQ(recorder_.requests[0].cStencilBits, 0);
}

TEST_F(GlContextRequestTest, ARejectedRequestIsRetriedOnceWithSixteenDepthBits) {
    // The first request is refused; the retry keeps colour and stencil but asks for 16 depth bits.
    recorder_.rejections = 1;
    ASSERT_NE(create(24, 32, 8), nullptr);
    ASSERT_EQ(recorder_.requests.size(), 2u);
    EXPECT_EQ(recorder_.requests[1].cColorBits, 24);
    EXPECT_EQ(recorder_.requests[1].cDepthBits, 16);
    EXPECT_EQ(recorder_.requests[1].cStencilBits, 8);
    EXPECT_EQ(dglContextCount, 1);
}

TEST_F(GlContextRequestTest, TwoRejectionsFailWithoutCountingAContext) {
    // Both requests are refused, so no context is counted and unload frees the library with 0.
    recorder_.rejections = 2;
    EXPECT_EQ(create(24, 32, 8), nullptr);
    EXPECT_EQ(recorder_.requests.size(), 2u);
    EXPECT_EQ(dglContextCount, 0);
    EXPECT_EQ(dglUnload(), 0);
}

}  // namespace
