// PRINTXY's bitmap font natively: the glyph cells and texture coordinates, the texels, the glyph
// table's printable characters, and the quads a text lays out (through fake GL slots), with a
// percent sign and characters above 127 drawn as they stand.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/font_ogl.h"
#include "render_gl/render_target_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "tests/support/temp_folder.h"

namespace {

using font_ogl::GlyphQuad;

TEST(FontGlyphs, EachCharacterHasItsOwnCellWithTexCoordsHalfATexelInside) {
    struct Case {
        unsigned char c;
        float left, top;
    };
    const Case cases[] = {{0, 0, 0},   {65, 8, 32},    {31, 248, 0},
                          {32, 0, 16}, {219, 216, 96}, {255, 248, 112}};
    for (const Case& c : cases) {
        const GlyphQuad quad = font_ogl::glyphQuad(16, 32, c.c);
        EXPECT_FLOAT_EQ(quad.s0, (c.left + 0.5f) / 256) << int(c.c);
        EXPECT_FLOAT_EQ(quad.s1, (c.left + 7.5f) / 256) << int(c.c);
        EXPECT_FLOAT_EQ(quad.t0, (c.top + 0.5f) / 256) << int(c.c);
        EXPECT_FLOAT_EQ(quad.t1, (c.top + 15.5f) / 256) << int(c.c);
        EXPECT_FLOAT_EQ(quad.x0, 16.0f);
        EXPECT_FLOAT_EQ(quad.y0, 32.0f);
        EXPECT_FLOAT_EQ(quad.x1, 23.9f);
        EXPECT_FLOAT_EQ(quad.y1, 47.9f);
    }
}

TEST(FontGlyphs, TexelsHoldEachGlyphInItsCellAndNothingBelowRow128) {
    std::vector<unsigned char> texels(font_ogl::kTexelBytes, 0x77);
    font_ogl::buildTexels(texels.data());
    const auto texel = [&](int x, int y) { return texels.data() + 2 * (y * 256 + x); };
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const unsigned char* t = texel(x, y);
            ASSERT_TRUE((t[0] == 0 && t[1] == 0) || (t[0] == 255 && t[1] == 255)) << x << "," << y;
            if (y >= 128) {
                ASSERT_EQ(t[0], 0) << x << "," << y;
            }
        }
    // The full block fills its cell, the space leaves its own empty.
    for (int y = 96; y < 112; ++y)
        for (int x = 216; x < 224; ++x) EXPECT_EQ(texel(x, y)[0], 255) << x << "," << y;
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(texel(x, y)[0], 0) << x << "," << y;
    // The pixels of 'A' (cell at 8, 32) are its glyph rows, bit 7 leftmost.
    const unsigned char* rows = font_ogl::glyphRows('A');
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(texel(8 + x, 32 + y)[0] != 0, (rows[y] & (0x80 >> x)) != 0) << x << "," << y;
}

TEST(FontGlyphs, PrintableCharactersAreDrawnAndTellApart) {
    std::set<std::string> seen;
    for (int c = 33; c < 127; ++c) {
        const unsigned char* rows = font_ogl::glyphRows(static_cast<unsigned char>(c));
        const std::string bitmap(reinterpret_cast<const char*>(rows), 16);
        EXPECT_NE(bitmap, std::string(16, '\0')) << "character " << c << " is empty";
        EXPECT_TRUE(seen.insert(bitmap).second) << "character " << c << " looks like another";
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font_ogl::glyphRows(' ')), 16),
              std::string(16, '\0'));
    // Box drawing joins its neighbours: the horizontal line reaches both edges of the cell, the
    // vertical one the top and the bottom.
    const unsigned char* cross = font_ogl::glyphRows(197);
    EXPECT_EQ(cross[7], 0xFF);
    EXPECT_EQ(cross[0] & 0x10, 0x10);
    EXPECT_EQ(cross[15] & 0x10, 0x10);
    // An accented letter keeps its base below the accent.
    EXPECT_EQ(memcmp(font_ogl::glyphRows(130) + 4, font_ogl::glyphRows('e') + 4, 12), 0);
    EXPECT_NE(memcmp(font_ogl::glyphRows(130), font_ogl::glyphRows('e'), 4), 0);
}

// Every character of code page 437 has a shape but the three blank ones (0, 32 and 255), and no
// two characters look alike.
TEST(FontGlyphs, EveryCharacterButTheBlankOnesIsDrawnAndTellsApart) {
    std::map<std::string, int> seen;
    for (int c = 0; c < 256; ++c) {
        const unsigned char* rows = font_ogl::glyphRows(static_cast<unsigned char>(c));
        const std::string bitmap(reinterpret_cast<const char*>(rows), 16);
        const bool blank = bitmap == std::string(16, '\0');
        EXPECT_EQ(blank, c == 0 || c == 32 || c == 255) << "character " << c;
        if (blank)
            continue;
        const auto inserted = seen.emplace(bitmap, c);
        EXPECT_TRUE(inserted.second)
            << "character " << c << " looks like character " << inserted.first->second;
    }
}

// The quads PRINTXY sends: one glBegin a glyph, its first vertex and first texture coordinate.
struct DrawnGlyph {
    float x, y, s, t;
};
std::vector<DrawnGlyph> g_glyphs;
std::vector<std::string> g_calls;
int g_vertexInGlyph = 0;
float g_s = 0, g_t = 0;

void APIENTRY fakeBegin(GLenum mode) {
    EXPECT_EQ(mode, GLenum(GL_QUADS));
    g_vertexInGlyph = 0;
}
void APIENTRY fakeTexCoord2f(GLfloat s, GLfloat t) {
    g_s = s;
    g_t = t;
}
void APIENTRY fakeVertex2f(GLfloat x, GLfloat y) {
    if (g_vertexInGlyph++ == 0)
        g_glyphs.push_back({x, y, g_s, g_t});
}
void APIENTRY fakeEnd() {
    EXPECT_EQ(g_vertexInGlyph, 4);
}
void APIENTRY fakeGenTextures(GLsizei, GLuint* names) {
    names[0] = 5;
}
void APIENTRY fakeBindTexture(GLenum target, GLuint name) {
    g_calls.push_back("BindTexture " + std::to_string(target) + " " + std::to_string(name));
}
void APIENTRY fakeTexImage2D(GLenum, GLint, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint, GLenum format, GLenum, const void*) {
    g_calls.push_back("TexImage2D " + std::to_string(internalFormat) + " " + std::to_string(width) +
                      "x" + std::to_string(height) + " " + std::to_string(format));
}
void APIENTRY fakeOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble,
                        GLdouble) {
    g_calls.push_back("Ortho " + std::to_string(int(left)) + " " + std::to_string(int(right)) +
                      " " + std::to_string(int(bottom)) + " " + std::to_string(int(top)));
}
void APIENTRY fakeDisable(GLenum capability) {
    g_calls.push_back("Disable " + std::to_string(capability));
}
void APIENTRY fakeGetIntegerv(GLenum name, GLint* value) {
    // A driver that claims more units than the renderer keeps slots for.
    *value = name == GL_MAX_TEXTURE_UNITS_ARB ? 100 : 0;
}
int g_highestUnit = 0;
void APIENTRY fakeActiveTexture(GLenum unit) {
    g_highestUnit = std::max(g_highestUnit, int(unit - GL_TEXTURE0_ARB));
}
GLboolean APIENTRY fakeIsEnabled(GLenum) {
    return GL_FALSE;
}

class PrintXYTest : public ::testing::Test {
protected:
    void SetUp() override {
        dglResetAll();
        glExtensions = {};
        g_glyphs.clear();
        g_calls.clear();
        g_highestUnit = 0;
    }
    void TearDown() override {
        if (backEnd)
            backEnd->context = nullptr;
        interpreter.reset();
        delete parser;
        dglResetAll();
        glExtensions = {};
    }
    void run(const char* body) {
        const std::string script = std::string("FUNCTION(\"main\") { ") + body + " }";
        ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0);
        interpreter = std::make_unique<CInterpreter>(parser);
        backEnd = new CBackEndOGL();
        gl.glBegin = fakeBegin;
        gl.glTexCoord2f = fakeTexCoord2f;
        gl.glVertex2f = fakeVertex2f;
        gl.glEnd = fakeEnd;
        gl.glGenTextures = fakeGenTextures;
        gl.glTexImage2D = fakeTexImage2D;
        gl.glBindTexture = fakeBindTexture;
        gl.glOrtho = fakeOrtho;
        gl.glDisable = fakeDisable;
        gl.glGetIntegerv = fakeGetIntegerv;
        gl.glActiveTextureARB = fakeActiveTexture;
        gl.glIsEnabled = fakeIsEnabled;
        // Drawing needs a context; this one is never handed to GL.
        backEnd->context = reinterpret_cast<HGLRC>(intptr_t(1));
        if (beforeRun)
            beforeRun();
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
    }

    TempFolder folder;
    CParser* parser = nullptr;
    std::unique_ptr<CInterpreter> interpreter;
    CBackEndOGL* backEnd = nullptr;
    std::function<void()> beforeRun;  // more set-up, once the renderer exists
};

TEST_F(PrintXYTest, FormatCharactersAreDrawnAsTheyStandFromTheTopLeftCell) {
    run("PRINTXY(0, 0, \"%s%n\");");
    ASSERT_EQ(g_glyphs.size(), 4u);
    const unsigned char text[] = {'%', 's', '%', 'n'};
    for (int i = 0; i < 4; ++i) {
        const GlyphQuad quad = font_ogl::glyphQuad(8 * i, 0, text[i]);
        EXPECT_FLOAT_EQ(g_glyphs[i].x, float(8 * i));
        EXPECT_FLOAT_EQ(g_glyphs[i].y, 0.0f);
        EXPECT_FLOAT_EQ(g_glyphs[i].s, quad.s0) << i;
        EXPECT_FLOAT_EQ(g_glyphs[i].t, quad.t0) << i;
    }
    // The font texture, the text projection with y downwards over the window.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(),
                        "TexImage2D 4 256x256 " + std::to_string(GL_LUMINANCE_ALPHA)),
              g_calls.end());
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "Ortho 0 640 480 0"), g_calls.end());
    // Lighting is off afterwards.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "Disable " + std::to_string(GL_LIGHTING)),
              g_calls.end());
}

// Nothing wraps: the glyph across the right edge is drawn where it stands, in part off the
// frame, and the ones wholly past the edge are off the frame and not sent.
TEST_F(PrintXYTest, CharactersAbove127AreTheirOwnGlyphsAndTheTextRunsPastTheEdge) {
    run("PRINTXY(626, 100, \"\xDB\xB0"
        "AB\");");
    ASSERT_EQ(g_glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(g_glyphs[0].s, font_ogl::glyphQuad(0, 0, 219).s0);
    EXPECT_FLOAT_EQ(g_glyphs[0].t, font_ogl::glyphQuad(0, 0, 219).t0);
    EXPECT_FLOAT_EQ(g_glyphs[1].t, font_ogl::glyphQuad(0, 0, 176).t0);
    EXPECT_FLOAT_EQ(g_glyphs[1].x, 634.0f);
    EXPECT_FLOAT_EQ(g_glyphs[1].y, 100.0f);
}

// A pen that would pass the largest int stops at the frame's edge instead (glyphs there are off
// the frame anyway); one far left of it draws only the glyphs that reach the frame.
TEST_F(PrintXYTest, PositionsFarOffTheFrameDrawOnlyWhatReachesIt) {
    run("PRINTXY(2147483600, 100, \"abcdefghijklmnopqrstuvwxy\");"
        "PRINTXY(-2147483647, 100, \"abcdefghijklmnopqrstuvwxy\");"
        "PRINTXY(-12, 20, \"abc\");");
    ASSERT_EQ(g_glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(g_glyphs[0].x, -4.0f);
    EXPECT_FLOAT_EQ(g_glyphs[0].s, font_ogl::glyphQuad(0, 0, 'b').s0);
    EXPECT_FLOAT_EQ(g_glyphs[1].x, 4.0f);
    EXPECT_FLOAT_EQ(g_glyphs[1].s, font_ogl::glyphQuad(0, 0, 'c').s0);
}

// Text into a render target is laid out in the target's pixels, as Direct3D 9 draws it: the
// projection spans the target that draw-buffer pair 0 draws into, not the window.
TEST_F(PrintXYTest, TheTextProjectionSpansTheTargetBeingDrawnInto) {
    beforeRun = [this] {
        CRenderTargetOGL* target = new CRenderTargetOGL();
        snprintf(target->name, sizeof(target->name), "rt");
        target->width = 128;
        target->height = 96;
        // Made (a target that was not made draws into the window); an uber-buffer target needs
        // no context switch and nothing of WGL at the end.
        target->uberMemory = 1;
        *backEnd->renderTargets.At(1) = target;
        backEnd->renderTargetCount = 2;
        backEnd->drawBuffers[0].target = 1;
    };
    run("PRINTXY(100, 10, \"abcdef\");");
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "Ortho 0 128 96 0"), g_calls.end());
    // Glyphs at 100, 108, 116 and 124 reach the target; 132 and 140 lie past it.
    EXPECT_EQ(g_glyphs.size(), 4u);
    backEnd->drawBuffers[0].target = 0;
}

// The font is bound only while the text is drawn: afterwards unit 0's 2D target holds no texture
// object, so a later enable without a binding (or a program reading unit 0) finds none.
TEST_F(PrintXYTest, TheTextLeavesNoTextureObjectOfItsOwnBound) {
    run("PRINTXY(0, 0, \"A\");");
    std::vector<std::string> binds;
    for (const std::string& call : g_calls)
        if (call.rfind("BindTexture ", 0) == 0)
            binds.push_back(call);
    const std::string font = "BindTexture " + std::to_string(GL_TEXTURE_2D) + " 5";
    ASSERT_NE(std::find(binds.begin(), binds.end(), font), binds.end());
    EXPECT_EQ(binds.back(), "BindTexture " + std::to_string(GL_TEXTURE_2D) + " 0");
}

TEST_F(PrintXYTest, TextureUnitsAreUnboundOnlyWithinTheRenderersSlots) {
    glExtensions.has_GL_ARB_multitexture = 1;
    run("PRINTXY(0, 0, \"x\");");
    EXPECT_EQ(g_highestUnit, CBackEndOGL::kTextureSlots - 1);
    EXPECT_EQ(backEnd->frustumValid, 0);
}

TEST_F(PrintXYTest, NothingIsDrawnWithoutAContext) {
    const std::string script = "FUNCTION(\"main\") { PRINTXY(0, 0, \"abc\"); }";
    ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0);
    interpreter = std::make_unique<CInterpreter>(parser);
    backEnd = new CBackEndOGL();
    gl.glBegin = fakeBegin;
    gl.glVertex2f = fakeVertex2f;
    interpreter->SetBackEnd(backEnd);
    interpreter->Run();
    EXPECT_TRUE(g_glyphs.empty());
}

}  // namespace
