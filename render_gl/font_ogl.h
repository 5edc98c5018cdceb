// The text of the OpenGL renderer: PRINTXY's built-in 8 x 16 bitmap font of the 256 characters
// of code page 437, held as one 256 x 256 luminance-alpha texture (glyph c in the cell whose
// left column is (c mod 32) * 8 and top row (c div 32) * 16), each character drawn as a textured
// quad in a pixel-aligned projection with the origin at the top-left corner of the frame drawn
// into (the window or a render target). The glyph table, the texels and the quads are plain
// functions, so they are tested without a context.
#pragma once

#include <cstdint>

#include "glbinding/gl_headers.h"

namespace font_ogl {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kTextureSize = 256;
constexpr int kGlyphsPerRow = kTextureSize / kGlyphWidth;  // 32

// The sixteen rows of glyph c from the top, bit 7 the leftmost pixel.
const unsigned char* glyphRows(unsigned char c);

// The texture's texels, two bytes (luminance, alpha) each, rows from the top: 255, 255 where a
// glyph pixel is set, else 0, 0; rows 128 to 255, which no glyph uses, are 0.
constexpr int kTexelBytes = kTextureSize * kTextureSize * 2;
void buildTexels(unsigned char* texels);

// Where glyph c lands when drawn at (x, y) (window pixels, y downwards) and which part of the
// texture it shows: texture coordinates half a texel inside the cell, so nearest sampling stays
// in it, and the far edges a tenth of a pixel short, so a quad covers exactly its 8 x 16 pixels.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};
GlyphQuad glyphQuad(int x, int y, unsigned char c);

}  // namespace font_ogl

class CFontOGL {
public:
    // Needs a current context: makes the font texture.
    CFontOGL();
    CFontOGL(const CFontOGL&) = delete;
    CFontOGL& operator=(const CFontOGL&) = delete;

    // The text projection for a frame of that size (the window or the render target drawn
    // into), the font texture bound and enabled, blending on and the depth test off.
    void Begin(int width, int height);
    // The text as it stands, one glyph each 8 pixels to the right of x, no wrapping; characters
    // above 127 are their own glyphs. Glyphs wholly outside the frame's width are off the frame
    // and are not sent, so the pen never runs past the int range.
    void Print(int x, int y, const char* text, int frameWidth);
    void DrawGlyph(int x, int y, unsigned char c);

    GLuint texture = 0;
    int32_t glyphWidth = font_ogl::kGlyphWidth;
    int32_t glyphHeight = font_ogl::kGlyphHeight;
};
