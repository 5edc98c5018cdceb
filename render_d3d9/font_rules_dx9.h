// The decisions of the Direct3D 9 text overlay that need no device: where each printable
// character lies in the glyph texture, how large that texture must be, how the GDI coverage
// becomes alpha texels, and the screen-space quads a text is drawn with. The GDI calls sit
// behind GlyphRasterDX9, so the layout is tested natively with a fake; font_dx9.cpp gives it
// the real device context and hands the quads to the device.
#pragma once

#include <cstdint>

// The characters with a place in the glyph texture: 32 (space) to 126. 127 has none.
constexpr int kFirstGlyphDX9 = 32;
constexpr int kLastGlyphDX9 = 126;

// A character's rectangle in texture coordinates (0 to 1), its spacing included.
struct GlyphRectDX9 {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool laidOut = false;
};

struct GlyphTableDX9 {
    GlyphRectDX9 glyphs[kLastGlyphDX9 - kFirstGlyphDX9 + 1];
    // The rectangle of a character, null for one that has none.
    const GlyphRectDX9* Find(unsigned char character) const;
};

// What the layout needs of GDI: the extent of a text in the current font, drawing one character
// at a place of the bitmap, and making the font again at a scale of its size.
class GlyphRasterDX9 {
public:
    virtual ~GlyphRasterDX9() = default;
    virtual bool Measure(const char* text, int length, int* width, int* height) = 0;
    virtual bool Draw(char character, int x, int y) = 0;
    virtual bool Rescale(float scale) = 0;
};

enum GlyphLayoutDX9 { kGlyphsFit, kGlyphsNeedMoreRoom, kGlyphsFailed };

// Lays the characters out row by row in a texture of that size, each padded by the spacing on
// both sides (spacing = the height of "x" times 0.3, rounded up). Measuring only leaves the
// table alone and draws nothing.
GlyphLayoutDX9 layOutGlyphsDX9(GlyphRasterDX9& raster, int textureWidth, int textureHeight,
                               bool measureOnly, GlyphTableDX9* table, int* spacing);

struct GlyphTextureSizeDX9 {
    int width = 0, height = 0;
    float scale = 1.0f;  // below 1 when the glyphs had to shrink to fit the device's widest texture
    bool fits = false;
};
// The smallest square power of two from 128 up that holds every glyph; when that is wider than
// the device's widest texture, that width with the glyphs shrunk (scale max / width, then by
// steps of 0.9) until they fit.
GlyphTextureSizeDX9 chooseGlyphTextureSizeDX9(GlyphRasterDX9& raster, int maxTextureWidth);

// A D3DFMT_A4R4G4B4 texel of a coverage pixel of the white-on-black DIB (B, G, R, X in memory):
// white with the top four bits of blue as alpha, 0 where nothing is covered.
uint16_t glyphTexelDX9(uint32_t dibPixel);
// Every pixel of a width x height DIB (rows top first, densely packed) into 16-bit texels whose
// rows lie pitch bytes apart.
void copyGlyphCoverageDX9(const uint32_t* dib, int width, int height, unsigned char* texels,
                          int pitch);

// One vertex of D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct TextVertexDX9 {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TextVertexDX9) == 28, "the vertex buffer's stride");

struct FontMetricsDX9 {
    const GlyphTableDX9* table = nullptr;
    int textureWidth = 0, textureHeight = 0;
    float scale = 1.0f;
    int spacing = 0;
};

// The quads of a text drawn with its top-left corner at (x, y), taken a batch at a time. A line
// feed starts a new line one space height lower at x; characters without a rectangle are
// skipped and do not move the pen; a space moves the pen and writes nothing. The text is drawn
// as it stands (no formatting).
class TextQuadsDX9 {
public:
    TextQuadsDX9(const FontMetricsDX9& metrics, float x, float y, uint32_t colour,
                 const char* text);
    // Writes whole quads (six vertices, two triangles each) until `capacity` vertices are
    // written or the text ends; returns the number written, 0 when the text is done.
    int Next(TextVertexDX9* out, int capacity);

private:
    FontMetricsDX9 metrics_;
    float lineStart_, penX_, penY_;
    uint32_t colour_;
    const unsigned char* next_;
};
