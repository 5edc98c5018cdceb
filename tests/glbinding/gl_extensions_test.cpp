// Extension detection with the driver's glGetString and wglGetProcAddress replaced by doubles:
// which flags a string sets, what is echoed, and what lands in the extension slots.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/glbinding/gl_test_fixture.h"

namespace {

// What the fake glGetString returns; null stands for a driver that gives no string at all.
const char* g_glString = nullptr;
const char* g_wglString = nullptr;
bool g_hasWglExtensionsString = true;
// Names that fakeGetProcAddress answers null for, so a found extension reports them on a "broken:"
// line and leaves their slots as the stub.
std::set<std::string> g_missingEntryPoints;

// The one address handed out for every entry point that is found, so a slot that holds it is known
// to have been bound by the detection.
extern "C" void driverEntryPoint() {}

// The detection asks the OpenGL string only for GL_EXTENSIONS; a call with any other name fails
// the test.
const GLubyte* APIENTRY fakeGetString(GLenum name) {
    EXPECT_EQ(name, static_cast<GLenum>(GL_EXTENSIONS));
    return reinterpret_cast<const GLubyte*>(g_glString);
}

const char* WINAPI fakeGetExtensionsString(HDC) {
    return g_wglString;
}

// Hands out the WGL string function only while g_hasWglExtensionsString is set, null for names in
// g_missingEntryPoints, and driverEntryPoint for every other name.
PROC WINAPI fakeGetProcAddress(LPCSTR name) {
    std::string wanted = name;
    if (wanted == "wglGetExtensionsStringARB") {
        return g_hasWglExtensionsString
                   ? fromGenericFunction<PROC>(asGenericFunction(&fakeGetExtensionsString))
                   : nullptr;
    }
    if (g_missingEntryPoints.count(wanted))
        return nullptr;
    return fromGenericFunction<PROC>(asGenericFunction(&driverEntryPoint));
}

class GlExtensionsTest : public GlBindingTest {
protected:
    // The base fixture's state comes first; then the two driver calls are replaced and the flags
    // and the doubles' settings are cleared, so no test sees what another left behind.
    void SetUp() override {
        GlBindingTest::SetUp();
        gl.glGetString = fakeGetString;
        gl.wglGetProcAddress = fakeGetProcAddress;
        glExtensions = {};
        g_glString = nullptr;
        g_wglString = nullptr;
        g_hasWglExtensionsString = true;
        g_missingEntryPoints.clear();
    }

    // The flags that are 1 among those of one string, in detection order.
    static std::vector<std::string> setFlags(GlExtensionString string) {
        std::vector<std::string> names;
        // The result follows kGlExtensions, not the string, so the expected lists in the tables
        // keep that order: "GL_ARB_fragment_program GL_ARB_vertex_program" gives the vertex
        // program first.
        for (const GlExtensionInfo& extension : kGlExtensions) {
            if (extension.string == string && *findGlExtensionFlag(extension.name)) {
                names.push_back(extension.name);
            }
        }
        return names;
    }
};

// The expected debug lines are first every blank-separated word echoed on its own line, then one
// FOUND line for each flag set, in the same order as flagsSet.
struct DetectionCase {
    const char* label;
    const char* extensions;  // null: the driver gives no string
    std::vector<std::string> flagsSet;
    std::vector<std::string> debugOutput;
};

// Names match only where a blank or the string's end follows, so a prefix of a longer word does
// not count, while a name ending a longer word (XGL_EXT_bgra) does; fragment programs are flagged
// only together with vertex programs, and each extra blank echoes one empty line.
const DetectionCase kDetectionCases[] = {
    {"a name that is the prefix of a longer one is found as itself",
     "GL_NV_vertex_program1_1 GL_NV_vertex_program",
     {"GL_NV_vertex_program", "GL_NV_vertex_program1_1"},
     {"GL_NV_vertex_program1_1\n", "GL_NV_vertex_program\n", "GL_NV_vertex_program FOUND\n",
      "GL_NV_vertex_program1_1 FOUND\n"}},
    {"only the longer name is listed",
     "GL_NV_vertex_program2",
     {"GL_NV_vertex_program2"},
     {"GL_NV_vertex_program2\n", "GL_NV_vertex_program2 FOUND\n"}},
    {"fragment programs without vertex programs",
     "GL_ARB_fragment_program GL_EXT_bgra",
     {"GL_EXT_bgra"},
     {"GL_ARB_fragment_program\n", "GL_EXT_bgra\n", "GL_EXT_bgra FOUND\n"}},
    {"fragment programs with vertex programs",
     "GL_ARB_fragment_program GL_ARB_vertex_program",
     {"GL_ARB_vertex_program", "GL_ARB_fragment_program"},
     {"GL_ARB_fragment_program\n", "GL_ARB_vertex_program\n", "GL_ARB_vertex_program FOUND\n",
      "GL_ARB_fragment_program FOUND\n"}},
    {"a name at the very end",
     "GL_EXT_abgr GL_SGIS_generate_mipmap",
     {"GL_EXT_abgr", "GL_SGIS_generate_mipmap"},
     {"GL_EXT_abgr\n", "GL_SGIS_generate_mipmap\n", "GL_EXT_abgr FOUND\n",
      "GL_SGIS_generate_mipmap FOUND\n"}},
    {"a last word with one more letter",
     "GL_EXT_abgr GL_EXT_bgrax",
     {"GL_EXT_abgr"},
     {"GL_EXT_abgr\n", "GL_EXT_bgrax\n", "GL_EXT_abgr FOUND\n"}},
    {"a name that ends a longer word counts",
     "XGL_EXT_bgra",
     {"GL_EXT_bgra"},
     {"XGL_EXT_bgra\n", "GL_EXT_bgra FOUND\n"}},
    {"two blanks in a row echo an empty line",
     "GL_EXT_abgr  GL_EXT_bgra",
     {"GL_EXT_abgr", "GL_EXT_bgra"},
     {"GL_EXT_abgr\n", "\n", "GL_EXT_bgra\n", "GL_EXT_abgr FOUND\n", "GL_EXT_bgra FOUND\n"}},
    {"each search starts at the start of the string",
     "GL_EXT_abgr GL_EXT_fog_coordX GL_EXT_fog_coord",
     {"GL_EXT_fog_coord", "GL_EXT_abgr"},
     {"GL_EXT_abgr\n", "GL_EXT_fog_coordX\n", "GL_EXT_fog_coord\n", "GL_EXT_fog_coord FOUND\n",
      "GL_EXT_abgr FOUND\n"}},
    {"a trailing blank",
     "GL_EXT_bgra ",
     {"GL_EXT_bgra"},
     {"GL_EXT_bgra\n", "\n", "GL_EXT_bgra FOUND\n"}},
    {"the 3dfx gamma control is looked up in the OpenGL string",
     "WGL_3DFX_gamma_control",
     {"WGL_3DFX_gamma_control"},
     {"WGL_3DFX_gamma_control\n", "WGL_3DFX_gamma_control FOUND\n"}},
    {"an empty string", "", {}, {"\n"}},
    {"only blanks", "  ", {}, {"\n", "\n", "\n"}},
    {"a partial match as the very last word", "GL_EXT_bgra_", {}, {"GL_EXT_bgra_\n"}},
    {"no string at all", nullptr, {}, {"\n"}},
};

TEST_F(GlExtensionsTest, TheOpenGlStringSetsTheFlagsOfTheNamesItHolds) {
    for (const DetectionCase& row : kDetectionCases) {
        SCOPED_TRACE(row.label);
        // Flags and captured lines are reset for each row so that one row's result cannot satisfy
        // the next.
        glExtensions = {};
        glExtensions.has_GL_EXT_texture3D = 1;  // every detection rewrites every flag
        debugLines().clear();
        g_glString = row.extensions;
        dglDetectExtensions();
        EXPECT_EQ(setFlags(GlExtensionString::Gl), row.flagsSet);
        EXPECT_EQ(debugLines(), row.debugOutput);
    }
}

TEST_F(GlExtensionsTest, AFoundExtensionBindsItsEntryPointsAndOneTheDriverLacksIsReported) {
    // Only glFogCoordfvEXT is missing: the flag is still 1, the loss is written after the FOUND
    // line, and the other fog-coordinate slots are bound.
    g_glString = "GL_EXT_fog_coord";
    g_missingEntryPoints = {"glFogCoordfvEXT"};
    dglDetectExtensions();
    EXPECT_EQ(glExtensions.has_GL_EXT_fog_coord, 1);
    EXPECT_EQ(debugLines(),
              (std::vector<std::string>{"GL_EXT_fog_coord\n", "GL_EXT_fog_coord FOUND\n",
                                        "broken: glFogCoordfvEXT\n"}));
    EXPECT_EQ(asGenericFunction(gl.glFogCoordfEXT), &driverEntryPoint);
    EXPECT_TRUE(isDead(asGenericFunction(gl.glFogCoordfvEXT)));
    EXPECT_EQ(asGenericFunction(gl.glFogCoordPointerEXT), &driverEntryPoint);
    // Another extension's slots are not touched.
    EXPECT_TRUE(isDead(asGenericFunction(gl.glSecondaryColor3fEXT)));
}

// Exactly the slots whose extension is named are bound. wglAllocateMemoryNV belongs to
// GL_NV_vertex_array_range, so it is bound by the OpenGL string even though its name is a WGL one.
TEST_F(GlExtensionsTest, EveryEntryPointOfAFoundExtensionIsLookedUpAndBound) {
    g_glString = "GL_ARB_vertex_program GL_EXT_texture3D GL_NV_vertex_array_range";
    dglDetectExtensions();
    for (int i = 0; i < kGlSlotCount; ++i) {
        std::string extension = kGlSlots[i].extension;
        bool bound = extension == "GL_ARB_vertex_program" || extension == "GL_EXT_texture3D" ||
                     extension == "GL_NV_vertex_array_range";
        EXPECT_EQ(glSlot(i) == &driverEntryPoint, bound) << kGlSlots[i].name;
    }
    EXPECT_EQ(asGenericFunction(gl.wglAllocateMemoryNV), &driverEntryPoint);
}

// A later detection without GL_ARB_multitexture clears its flag but does not reset
// glActiveTextureARB, which still holds what the first detection bound.
TEST_F(GlExtensionsTest, SlotsOfAnExtensionThatIsNotFoundKeepWhatTheyHeld) {
    g_glString = "GL_ARB_multitexture";
    dglDetectExtensions();
    ASSERT_EQ(asGenericFunction(gl.glActiveTextureARB), &driverEntryPoint);
    g_glString = "GL_EXT_bgra";
    dglDetectExtensions();
    EXPECT_EQ(glExtensions.has_GL_ARB_multitexture, 0);
    EXPECT_EQ(asGenericFunction(gl.glActiveTextureARB), &driverEntryPoint);
}

// A 403-character word is echoed as its first 254 characters plus a newline, and the name after it
// is still matched and flagged.
TEST_F(GlExtensionsTest, AnEchoedWordIsCutToTheLineBuffer) {
    std::string longWord = "GL_" + std::string(400, 'x');
    std::string text = longWord + " GL_EXT_bgra";
    g_glString = text.c_str();
    dglDetectExtensions();
    ASSERT_GE(debugLines().size(), 2u);
    EXPECT_EQ(debugLines()[0], longWord.substr(0, 254) + "\n");
    EXPECT_EQ(debugLines()[1], "GL_EXT_bgra\n");
    EXPECT_EQ(glExtensions.has_GL_EXT_bgra, 1);
}

std::vector<std::string> g_rawOutput;
void collectRawOutput(const char* text) {
    g_rawOutput.push_back(text);
}

// Output is caught at glSystem().debugOutput, before any splitting into lines, so the number and
// size of the writes can be seen. Every chunk must end in a newline and stay under 4000 bytes, and
// the chunks joined must equal every echo line followed by the single FOUND line.
TEST_F(GlExtensionsTest, ALongEchoIsWrittenInChunksOfWholeLinesBelowFourKilobytes) {
    // 600 words of 20 to 69 characters, well over 4 KB, with one known extension last.
    std::string text;
    std::string lines;
    for (int i = 0; i < 600; ++i) {
        // For example, i = 7 gives "GL_X7" followed by 16 + 7 = 23 letters w, 28 characters in
        // all.
        const std::string word = "GL_X" + std::to_string(i) + std::string(16 + i % 50, 'w');
        text += word + " ";
        lines += word + "\n";
    }
    text += "GL_EXT_bgra";
    lines += "GL_EXT_bgra\nGL_EXT_bgra FOUND\n";
    g_glString = text.c_str();
    g_rawOutput.clear();
    glSystem().debugOutput = collectRawOutput;
    dglDetectExtensions();
    // About 26 KB: a handful of calls, not one a line.
    ASSERT_GT(g_rawOutput.size(), 1u);
    EXPECT_LE(g_rawOutput.size(), 10u);
    std::string joined;
    for (const std::string& chunk : g_rawOutput) {
        EXPECT_LT(chunk.size(), 4000u);
        ASSERT_FALSE(chunk.empty());
        EXPECT_EQ(chunk.back(), '\n');
        joined += chunk;
    }
    EXPECT_EQ(joined, lines);
    EXPECT_EQ(glExtensions.has_GL_EXT_bgra, 1);
}

// Outside dglDetectExtensions there is no string to search, so dglHasExtension answers 0 and
// echoes nothing.
TEST_F(GlExtensionsTest, TheSearchAnswersZeroOutsideADetection) {
    EXPECT_EQ(dglHasExtension("GL_EXT_bgra"), 0);
    EXPECT_TRUE(debugLines().empty());
}

// The OpenGL detection binds wglGetExtensionsStringARB, and dglDetectWglExtensions then calls it:
// a header line, the echoed words, the FOUND lines, and last the entry point the driver lacks.
TEST_F(GlExtensionsTest, TheWglStringSetsTheWglFlags) {
    g_glString = "GL_EXT_bgra";
    g_wglString = "WGL_ARB_pixel_format WGL_ARB_pbuffer WGL_ARB_render_texture";
    g_missingEntryPoints = {"wglReleaseTexImageARB"};
    dglDetectExtensions();
    ASSERT_EQ(gl.wglGetExtensionsStringARB, &fakeGetExtensionsString);
    debugLines().clear();
    dglDetectWglExtensions(nullptr);
    EXPECT_EQ(setFlags(GlExtensionString::Wgl),
              (std::vector<std::string>{"WGL_ARB_pixel_format", "WGL_ARB_pbuffer",
                                        "WGL_ARB_render_texture"}));
    EXPECT_EQ(debugLines(), (std::vector<std::string>{
                                "WGL extensions:\n", "WGL_ARB_pixel_format\n", "WGL_ARB_pbuffer\n",
                                "WGL_ARB_render_texture\n", "WGL_ARB_pixel_format FOUND\n",
                                "WGL_ARB_pbuffer FOUND\n", "WGL_ARB_render_texture FOUND\n",
                                "broken: wglReleaseTexImageARB\n"}));
    EXPECT_EQ(asGenericFunction(gl.wglCreatePbufferARB), &driverEntryPoint);
    EXPECT_EQ(asGenericFunction(gl.wglBindTexImageARB), &driverEntryPoint);
    EXPECT_TRUE(isDead(asGenericFunction(gl.wglReleaseTexImageARB)));
    EXPECT_TRUE(isDead(asGenericFunction(gl.wglMakeContextCurrentARB)));
    // The OpenGL flags are the OpenGL detection's alone.
    EXPECT_EQ(glExtensions.has_GL_EXT_bgra, 1);
}

// The flag is preset to 1 to show that the WGL detection clears it when there is no WGL string to
// read.
TEST_F(GlExtensionsTest, WithoutTheWglStringFunctionEveryWglFlagIsClear) {
    glExtensions.has_WGL_ARB_pbuffer = 1;
    g_hasWglExtensionsString = false;
    g_glString = "WGL_ARB_pbuffer";  // in the wrong string: not a WGL extension here
    dglDetectExtensions();
    // With no driver function to find, the slot gets dglEmptyExtensionsString, so the WGL
    // detection echoes only the header and one empty line.
    EXPECT_EQ(gl.wglGetExtensionsStringARB, &dglEmptyExtensionsString);
    debugLines().clear();
    dglDetectWglExtensions(nullptr);
    EXPECT_TRUE(setFlags(GlExtensionString::Wgl).empty());
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"WGL extensions:\n", "\n"}));
}

// The driver's function returns null here, and the detection treats that as an empty string: the
// header, then one empty line.
TEST_F(GlExtensionsTest, ADriverThatGivesNoWglStringCountsAsEmpty) {
    g_wglString = nullptr;
    dglDetectExtensions();
    debugLines().clear();
    dglDetectWglExtensions(nullptr);
    EXPECT_TRUE(setFlags(GlExtensionString::Wgl).empty());
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"WGL extensions:\n", "\n"}));
}

// SetUp replaced glGetString and wglGetProcAddress with the doubles, so the fixture is torn down
// and set up again to put every slot back as it is with no library loaded.
TEST_F(GlExtensionsTest, BeforeAnyLibraryDetectionFindsNothingAndDoesNotCrash) {
    // Every slot is the stub: it answers null for the string and the entry points.
    GlBindingTest::TearDown();
    GlBindingTest::SetUp();
    glExtensions = {};
    dglDetectExtensions();
    dglDetectWglExtensions(nullptr);
    EXPECT_TRUE(setFlags(GlExtensionString::Gl).empty());
    EXPECT_TRUE(setFlags(GlExtensionString::Wgl).empty());
    EXPECT_EQ(gl.wglGetExtensionsStringARB, &dglEmptyExtensionsString);
}

}  // namespace
