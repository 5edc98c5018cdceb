// Loading libraries that lack symbols (test DLLs built beside this program): one line on the
// standard error stream per missing name, and the rest still binds.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/glbinding/gl_test_fixture.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

class GlPartialLibraryTest : public GlBindingTest {
protected:
    void TearDown() override {
        dglUnload();
        GlBindingTest::TearDown();
    }

    // Loads the library and returns what the loader wrote to standard error.
    std::string load(const char* name) {
        testing::internal::CaptureStderr();
        result_ = dglLoad(name);
        return testing::internal::GetCapturedStderr();
    }

    std::string missingLine(const char* name) const {
        char line[256];
        std::snprintf(line, sizeof(line),
                      "DGL: cannot find symbol %s, address 00000000, hGLDLL: %08X", name,
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(hGLDLL)));
        return line;
    }

    int result_ = -1;
};

TEST_F(GlPartialLibraryTest, EachMissingNameIsReportedOnceAndLoadingGoesOn) {
    std::vector<std::string> lines = linesOf(load("partial_gl.dll"));
    ASSERT_EQ(result_, 0);
    ASSERT_NE(hGLDLL, nullptr);
    // 11 WGL and 336 OpenGL 1.1 names are looked up; the library has 4 of them.
    EXPECT_EQ(lines.size(), 11u + 336u - 4u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("DGL: cannot find symbol ", 0), 0u) << line;
    }
    EXPECT_EQ(lines.front(), missingLine("wglCopyContext"));
    EXPECT_EQ(lines.back(), missingLine("glVertexPointer"));

    HMODULE library = static_cast<HMODULE>(hGLDLL);
    EXPECT_EQ(asGenericFunction(gl.glClear), asGenericFunction(GetProcAddress(library, "glClear")));
    EXPECT_FALSE(slotIsDead("wglGetProcAddress"));
    EXPECT_FALSE(slotIsDead("glAccum"));
    EXPECT_TRUE(slotIsDead("glBegin"));
    // Not the 3dfx driver: the pixel-format and swap slots hold GDI's functions.
    EXPECT_EQ(asGenericFunction(gl.SwapBuffers), asGenericFunction(&::SwapBuffers));
    EXPECT_EQ(asGenericFunction(gl.ChoosePixelFormat), asGenericFunction(&::ChoosePixelFormat));

    gl.glClear(GL_COLOR_BUFFER_BIT);
    auto clearCalls = fromGenericFunction<int (*)()>(
        asGenericFunction(GetProcAddress(library, "partialGlClearCalls")));
    ASSERT_NE(clearCalls, nullptr);
    EXPECT_EQ(clearCalls(), 1);
    // A missing one reaches the stub.
    gl.glBegin(GL_TRIANGLES);
    EXPECT_EQ(debugLines().back(), "GL function called after deintialization\n");

    EXPECT_EQ(dglUnload(), 0);
    EXPECT_TRUE(slotIsDead("glClear"));
}

TEST_F(GlPartialLibraryTest, TheThreeDfxDriverNamedInCapitalsBindsItsOwnSwapFunctions) {
    std::vector<std::string> lines = linesOf(load("PARTIAL_3DFXVGL.DLL"));
    ASSERT_EQ(result_, 0);
    // The four pixel-format functions of its own that it lacks are reported too.
    EXPECT_EQ(lines.size(), 11u + 5u + 336u - 5u);
    for (const char* name : {"wglGetPixelFormat", "wglSetPixelFormat", "wglDescribePixelFormat",
                             "wglChoosePixelFormat"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), missingLine(name)), lines.end()) << name;
    }
    HMODULE library = static_cast<HMODULE>(hGLDLL);
    EXPECT_EQ(asGenericFunction(gl.SwapBuffers),
              asGenericFunction(GetProcAddress(library, "wglSwapBuffers")));
    EXPECT_TRUE(slotIsDead("ChoosePixelFormat"));
}

TEST_F(GlPartialLibraryTest, ALibraryThatDoesNotExistAnswersTwo) {
    EXPECT_EQ(load("no_such_gl_library.dll"), "");
    EXPECT_EQ(result_, 2);
    EXPECT_EQ(hGLDLL, nullptr);
    EXPECT_TRUE(slotIsDead("glClear"));
}

}  // namespace
