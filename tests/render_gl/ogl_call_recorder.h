// The OpenGL renderer against a recording function table: a fake window system opens the window,
// the GL slots that textures, render states and programs call write one text line each
// ("TexImage2D 0x0DE1 level 1 0x8058 128x32 0x1908"), and the driver's answers (errors, the
// program error position, the matrices, glIsEnabled) are set by the test. Scripts run through
// the real interpreter, so every command reads its parameters as it does in a run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_headers.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/window_system_ogl.h"
#include "runner/interpreter.h"
#include "tests/support/temp_folder.h"

class CParser;

// Opens windows that are only pointers, and a clock that stands still.
class RecordingWindowSystem : public OglWindowSystem {
public:
    void* CreateRendererWindow(CBackEndOGL*, int, int, int, int) override { return &window_; }
    HDC GetDeviceContext(void*) override { return reinterpret_cast<HDC>(&dc_); }
    void ReleaseDeviceContext(void*, HDC) override {}
    void DetachWindow(void*) override {}
    void DestroyRendererWindow(void*) override {}
    void SetTitle(void*, const char*) override {}
    void ShowCursor(bool) override {}
    void RestoreDisplayMode() override {}
    HGLRC CreateContext(HDC, int, int, int) override {
        if (extensionsWithContext)
            glExtensions = *extensionsWithContext;
        return reinterpret_cast<HGLRC>(&context_);
    }
    void DeleteContext(HGLRC) override {}

    // Null: the extensions a test set hold from the start. Else these take their place when
    // the window's context is made, and none are known before, as with a real driver.
    const GlExtensionFlags* extensionsWithContext = nullptr;

private:
    int window_ = 0;
    int dc_ = 0;
    int context_ = 0;
};

// What the fake driver answers.
struct FakeDriver {
    std::vector<std::string> calls;
    std::set<GLenum> enabled;         // glEnable/glDisable keep it; glIsEnabled reads it
    GLenum errorAfterUpload = 0;      // glGetError right after a glTexImage*
    GLenum errorAfterProgram = 0;     // glGetError right after glProgramStringARB
    GLenum errorAfterBind = 0;        // glGetError right after glBindProgramARB
    GLint errorPosition = -1;         // GL_PROGRAM_ERROR_POSITION_ARB
    const char* errorString = "";     // GL_PROGRAM_ERROR_STRING_ARB
    GLint maxTextureUnits = 8;        // fixed-function units
    GLint maxTextureImageUnits = 16;  // the image units of fragment programs
    float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLenum pendingError = 0;
    GLuint nextName = 1;  // programs and shaders
    GLuint nextTexture = 1;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};  // glColorMask keeps it
    // A program text that holds this word is refused (glProgramStringARB, glLoadProgramNV).
    const char* refusedWord = nullptr;
    // The name bound on each program target (0x8920 the ZEX shader, 0x8780 the EXT one).
    std::map<GLenum, GLuint> boundPrograms;
};

FakeDriver& fakeDriver();

class OglRecorderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The extensions of the Mesa driver here: ARB programs, multitexture, 3D textures, the
    // texture-env combiner, S3TC; no NV, EXT vertex shader or ZEX extension.
    void useMesaExtensions();
    // Parses the script, binds a renderer on the fakes to a new interpreter and runs "main".
    void run(const std::string& script);
    // The calls made after the last SYNC (glFinish) of the script, which marks where the part a
    // test looks at begins.
    std::vector<std::string> callsAfterSync() const;
    // The calls whose text starts with one of the prefixes, in order.
    std::vector<std::string> callsStartingWith(std::vector<std::string> prefixes) const;
    std::string logText() const;

    TempFolder folder;
    RecordingWindowSystem system;
    // Run once the renderer and the fakes exist, before the script (to add records by hand).
    std::function<void()> beforeRun;
    CParser* parser = nullptr;
    std::unique_ptr<CInterpreter> interpreter;
    CBackEndOGL* backEnd = nullptr;
};

// Prints both lists one a line when they differ.
void expectCallList(const std::vector<std::string>& got, const std::vector<std::string>& wanted);
