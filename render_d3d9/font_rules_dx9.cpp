/*
 * Implements the text rules that need no device. The row-by-row layout measures and, if asked,
 * draws through a GlyphRasterDX9; chooseGlyphTextureSizeDX9 runs it in measuring mode, possibly
 * rescaling the raster, and the caller then lays out again for real at the size it returns, so the
 * raster must keep the scale the search ended with. The table the layout fills gives TextQuadsDX9
 * its texture rectangles, and TextQuadsDX9 removes the layout's padding and scale again when it
 * places quads. The coverage helpers turn the GDI bitmap into A4R4G4B4 texels.
 */
#include "render_d3d9/font_rules_dx9.h"

#include <cmath>
#include <cstddef>

const GlyphRectDX9* GlyphTableDX9::Find(unsigned char character) const {
    // Characters outside 32 to 126, and any that the layout never reached, have no rectangle.
    if (character < kFirstGlyphDX9 || character > kLastGlyphDX9)
        return nullptr;
    const GlyphRectDX9& glyph = glyphs[character - kFirstGlyphDX9];
    return glyph.laidOut ? &glyph : nullptr;
}

GlyphLayoutDX9 layOutGlyphsDX9(GlyphRasterDX9& raster, int textureWidth, int textureHeight,
                               bool measureOnly, GlyphTableDX9* table, int* spacing) {
    int width = 0, height = 0;
    // The height of "x" sets the padding; a texture side of zero or less fails at once.
    if (textureWidth <= 0 || textureHeight <= 0 || !raster.Measure("x", 1, &width, &height))
        return kGlyphsFailed;
    // E.g. a height of 16 gives ceil(4.8) = 5 pixels of padding on each side.
    const int padding = int(std::ceil(height * 0.3));
    if (spacing)
        *spacing = padding;
    // x starts at the padding so that the first glyph's left padding stays inside the texture;
    // rows have no vertical padding, only a one-pixel gap.
    int x = padding, y = 0;
    for (int code = kFirstGlyphDX9; code <= kLastGlyphDX9; ++code) {
        const char character = char(code);
        if (!raster.Measure(&character, 1, &width, &height))
            return kGlyphsFailed;
        // Wraps when the glyph and its right padding would pass the texture's right edge.
        if (x + width + padding > textureWidth) {
            x = padding;
            y += height + 1;
        }
        // Checked after the wrap, so a row that would cross the bottom asks for a larger texture
        // instead of being cut off.
        if (y + height > textureHeight)
            return kGlyphsNeedMoreRoom;
        if (!measureOnly) {
            if (!raster.Draw(character, x, y))
                return kGlyphsFailed;
            if (table) {
                GlyphRectDX9& glyph = table->glyphs[code - kFirstGlyphDX9];
                // The rectangle includes the padding on both sides; e.g. x 5, width 8 and padding
                // 5 in a texture 128 wide give left 0/128 and right 18/128.
                glyph.left = float(x - padding) / float(textureWidth);
                glyph.top = float(y) / float(textureHeight);
                glyph.right = float(x + width + padding) / float(textureWidth);
                glyph.bottom = float(y + height) / float(textureHeight);
                glyph.laidOut = true;
            }
        }
        // Skips this glyph's right padding and the next glyph's left padding.
        x += width + 2 * padding;
    }
    return kGlyphsFit;
}

GlyphTextureSizeDX9 chooseGlyphTextureSizeDX9(GlyphRasterDX9& raster, int maxTextureWidth) {
    // Far beyond any device's texture, so a raster that never fits cannot keep doubling.
    constexpr int kLargestTried = 1 << 15;
    GlyphTextureSizeDX9 size;
    // Starts at 128 × 128 and doubles both sides while the layout runs out of room; e.g. glyphs
    // that need 300 rows end at 512.
    size.width = size.height = 128;
    GlyphLayoutDX9 layout =
        layOutGlyphsDX9(raster, size.width, size.height, true, nullptr, nullptr);
    while (layout == kGlyphsNeedMoreRoom) {
        // At the cap the size goes back with fits still false.
        if (size.width >= kLargestTried)
            return size;
        size.width *= 2;
        size.height *= 2;
        layout = layOutGlyphsDX9(raster, size.width, size.height, true, nullptr, nullptr);
    }
    if (layout != kGlyphsFit) {
        return size;
    }
    // When the fitting size is wider than the device allows, the size becomes the device's width
    // and the font shrinks: first max / fitting, e.g. 2048 / 4096 = 0.5, then 0.45, 0.405 and so
    // on until the layout fits.
    if (maxTextureWidth > 0 && size.width > maxTextureWidth) {
        const int fitting = size.width;
        size.width = size.height = maxTextureWidth;
        size.scale = float(maxTextureWidth) / float(fitting);
        for (bool first = true;; first = false) {
            if (!first)
                size.scale *= 0.9f;
            // Glyphs of a hundredth of their size are no text any more.
            if (size.scale < 0.01f || !raster.Rescale(size.scale))
                return size;
            layout = layOutGlyphsDX9(raster, size.width, size.height, true, nullptr, nullptr);
            if (layout == kGlyphsFit)
                break;
            if (layout == kGlyphsFailed)
                return size;
        }
    }
    size.fits = true;
    return size;
}

uint16_t glyphTexelDX9(uint32_t dibPixel) {
    // Bits 4 to 7 of the pixel (the top four bits of blue) become the alpha nibble, and the colour
    // is full white, so modulating with the vertex colour gives that colour; e.g. blue 0xB7 gives
    // the texel 0xBFFF.
    const uint16_t alpha = uint16_t((dibPixel >> 4) & 0x0F);
    return alpha == 0 ? 0 : uint16_t(alpha << 12 | 0x0FFF);
}

void copyGlyphCoverageDX9(const uint32_t* dib, int width, int height, unsigned char* texels,
                          int pitch) {
    for (int y = 0; y < height; ++y) {
        // Texture rows lie pitch bytes apart, which can be more than width × 2; DIB rows lie
        // exactly width pixels apart.
        uint16_t* row = reinterpret_cast<uint16_t*>(texels + ptrdiff_t(y) * pitch);
        const uint32_t* source = dib + ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x) row[x] = glyphTexelDX9(source[x]);
    }
}

// The pen starts one spacing left of x because each rectangle begins one padding left of its
// glyph; a null text becomes an empty one, and a scale of zero or less becomes 1 so the later
// divisions stay finite.
TextQuadsDX9::TextQuadsDX9(const FontMetricsDX9& metrics, float x, float y, uint32_t colour,
                           const char* text)
    : metrics_(metrics),
      lineStart_(x - float(metrics.spacing)),
      penX_(lineStart_),
      penY_(y),
      colour_(colour),
      next_(reinterpret_cast<const unsigned char*>(text ? text : "")) {
    if (metrics_.scale <= 0.0f)
        metrics_.scale = 1.0f;
}

int TextQuadsDX9::Next(TextVertexDX9* out, int capacity) {
    // Without a table, no quads are written and the text counts as done.
    if (metrics_.table == nullptr)
        return 0;
    const float scale = metrics_.scale;
    const float textureWidth = float(metrics_.textureWidth);
    const float textureHeight = float(metrics_.textureHeight);
    int written = 0;
    // next_ persists between calls, so the next batch resumes at the character where the last one
    // stopped.
    for (; *next_ != 0; ++next_) {
        const unsigned char character = *next_;
        if (character == '\n') {
            penX_ = lineStart_;
            // The glyphs are drawn at 1 / scale of their texture size, so the lines are too.
            if (const GlyphRectDX9* space = metrics_.table->Find(' '))
                penY_ += (space->bottom - space->top) * textureHeight / scale;
            continue;
        }
        const GlyphRectDX9* glyph = metrics_.table->Find(character);
        if (glyph == nullptr)
            continue;
        // Texture sizes are divided by the scale, so glyphs that were shrunk are drawn at full
        // size; e.g. a rectangle 20 texels wide at scale 0.5 covers 40 pixels.
        const float w = (glyph->right - glyph->left) * textureWidth / scale;
        const float h = (glyph->bottom - glyph->top) * textureHeight / scale;
        if (character != ' ') {
            // Only whole quads are written: the loop breaks before it moves past this character,
            // so the next call draws it.
            if (written + 6 > capacity)
                break;
            // Texel centres on pixel centres.
            const float left = penX_ - 0.5f, top = penY_ - 0.5f;
            const float right = left + w, bottom = top + h;
            auto vertex = [&](float x, float y, float u, float v) {
                // z 0.9 and rhw 1 for a vertex that is already in screen space.
                out[written++] = TextVertexDX9{x, y, 0.9f, 1.0f, colour_, u, v};
            };
            // Two triangles: (left-bottom, left-top, right-bottom) and (right-top, right-bottom,
            // left-top).
            vertex(left, bottom, glyph->left, glyph->bottom);
            vertex(left, top, glyph->left, glyph->top);
            vertex(right, bottom, glyph->right, glyph->bottom);
            vertex(right, top, glyph->right, glyph->top);
            vertex(right, bottom, glyph->right, glyph->bottom);
            vertex(left, top, glyph->left, glyph->top);
        }
        // The width w includes both paddings, so the advance removes them; e.g. w 18 with spacing
        // 5 moves the pen 8.
        penX_ += w - 2.0f * float(metrics_.spacing);
    }
    return written;
}
