// The Direct3D 9 text overlay's decisions that need no device: the glyph layout and the size of
// the glyph texture (with a fixed-pitch fake in place of GDI), the alpha texels of the coverage
// and the quads of a text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render_d3d9/font_rules_dx9.h"

namespace {

// Every character `width` x `height` pixels at scale 1, plus a part that does not shrink.
class FixedPitchRaster : public GlyphRasterDX9 {
public:
    FixedPitchRaster(int width, int height, int unscaled = 0)
        : width_(width), height_(height), unscaled_(unscaled) {}
    bool Measure(const char* text, int length, int* width, int* height) override {
        *width = int(std::lround(width_ * scale_)) * length + unscaled_;
        *height = int(std::lround(height_ * scale_)) + unscaled_;
        return true;
    }
    bool Draw(char character, int x, int y) override {
        drawn.push_back({character, x, y});
        return true;
    }
    bool Rescale(float scale) override {
        scale_ = scale;
        scales.push_back(scale);
        return true;
    }
    struct Drawn {
        char character;
        int x, y;
    };
    std::vector<Drawn> drawn;
    std::vector<float> scales;

private:
    int width_, height_, unscaled_;
    float scale_ = 1.0f;
};

TEST(GlyphLayoutDX9, RowsOfPaddedGlyphsAndTheirRectangles) {
    FixedPitchRaster raster(8, 16);
    // 8 + 2 x 5 texels a glyph: 7 in a row of 128, 14 rows of 17 do not fit in 128.
    EXPECT_EQ(layOutGlyphsDX9(raster, 128, 128, true, nullptr, nullptr), kGlyphsNeedMoreRoom);
    GlyphTableDX9 table;
    int spacing = 0;
    ASSERT_EQ(layOutGlyphsDX9(raster, 256, 256, false, &table, &spacing), kGlyphsFit);
    EXPECT_EQ(spacing, 5);  // 16 x 0.3 rounded up
    ASSERT_EQ(raster.drawn.size(), 95u);
    // 14 glyphs a row of 256; 'A' (33rd after the space) in row 2, column 5.
    EXPECT_EQ(raster.drawn[33].character, 'A');
    EXPECT_EQ(raster.drawn[33].x, 5 + 18 * 5);
    EXPECT_EQ(raster.drawn[33].y, 2 * 17);
    const GlyphRectDX9* a = table.Find('A');
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->left, 90.0f / 256);
    EXPECT_FLOAT_EQ(a->right, 108.0f / 256);
    EXPECT_FLOAT_EQ(a->top, 34.0f / 256);
    EXPECT_FLOAT_EQ(a->bottom, 50.0f / 256);
    const GlyphRectDX9* space = table.Find(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_FLOAT_EQ(space->left, 0.0f);
    // 127 and everything outside the printable range have no rectangle.
    for (int code : {0, 10, 31, 127, 128, 200, 255})
        EXPECT_EQ(table.Find((unsigned char)code), nullptr) << code;
}

TEST(GlyphLayoutDX9, MeasuringOnlyDrawsNothing) {
    FixedPitchRaster raster(8, 16);
    GlyphTableDX9 table;
    EXPECT_EQ(layOutGlyphsDX9(raster, 256, 256, true, &table, nullptr), kGlyphsFit);
    EXPECT_TRUE(raster.drawn.empty());
    EXPECT_EQ(table.Find('A'), nullptr);
}

TEST(GlyphTextureSizeDX9, DoublesFrom128UntilTheGlyphsFit) {
    FixedPitchRaster small(8, 16), large(20, 40);
    GlyphTextureSizeDX9 got = chooseGlyphTextureSizeDX9(small, 16384);
    EXPECT_TRUE(got.fits);
    EXPECT_EQ(got.width, 256);
    EXPECT_EQ(got.height, 256);
    EXPECT_FLOAT_EQ(got.scale, 1.0f);
    got = chooseGlyphTextureSizeDX9(large, 16384);
    EXPECT_TRUE(got.fits);
    EXPECT_EQ(got.width, 512);
    EXPECT_TRUE(small.scales.empty());
}

TEST(GlyphTextureSizeDX9, ANarrowDeviceShrinksTheGlyphsByStepsOfNineTenths) {
    // 4 texels of every glyph do not shrink, so max / width alone is not enough.
    FixedPitchRaster raster(8, 16, 4);
    const GlyphTextureSizeDX9 got = chooseGlyphTextureSizeDX9(raster, 128);
    ASSERT_TRUE(got.fits);
    EXPECT_EQ(got.width, 128);
    EXPECT_EQ(got.height, 128);
    ASSERT_GE(raster.scales.size(), 2u);
    EXPECT_FLOAT_EQ(raster.scales[0], 128.0f / 256.0f);
    for (size_t i = 1; i < raster.scales.size(); ++i)
        EXPECT_FLOAT_EQ(raster.scales[i], raster.scales[i - 1] * 0.9f) << i;
    EXPECT_FLOAT_EQ(got.scale, raster.scales.back());
    EXPECT_EQ(layOutGlyphsDX9(raster, 128, 128, true, nullptr, nullptr), kGlyphsFit);
}

TEST(GlyphTextureSizeDX9, GlyphsThatNeverFitEndTheSearch) {
    // Each glyph wider than any texture it may shrink into.
    FixedPitchRaster raster(1, 1, 200);
    const GlyphTextureSizeDX9 got = chooseGlyphTextureSizeDX9(raster, 128);
    EXPECT_FALSE(got.fits);
}

TEST(GlyphTexelDX9, TheTopOfTheBlueByteIsTheAlphaOfAWhiteTexel) {
    EXPECT_EQ(glyphTexelDX9(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(glyphTexelDX9(0x000000F0), 0xFFFF);
    EXPECT_EQ(glyphTexelDX9(0x00000010), 0x1FFF);
    EXPECT_EQ(glyphTexelDX9(0x0000007F), 0x7FFF);
    EXPECT_EQ(glyphTexelDX9(0x0000000F), 0x0000);  // below one alpha step
    EXPECT_EQ(glyphTexelDX9(0x00FFFF00), 0x0000);  // no blue, no coverage

    const uint32_t dib[2 * 3] = {0xF0, 0x00, 0x80, 0x10, 0x00, 0xFF};
    unsigned char texels[3 * 8];
    memset(texels, 0xAB, sizeof texels);
    copyGlyphCoverageDX9(dib, 2, 3, texels, 8);
    const uint16_t* rows = reinterpret_cast<const uint16_t*>(texels);
    EXPECT_EQ(rows[0], 0xFFFF);
    EXPECT_EQ(rows[1], 0x0000);
    EXPECT_EQ(rows[4], 0x8FFF);
    EXPECT_EQ(rows[5], 0x1FFF);
    EXPECT_EQ(rows[8], 0x0000);
    EXPECT_EQ(rows[9], 0xFFFF);
    EXPECT_EQ(rows[2], 0xABAB);  // the pitch's padding stays untouched
}

class TextQuadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FixedPitchRaster raster(8, 16);
        ASSERT_EQ(layOutGlyphsDX9(raster, 256, 256, false, &table, &metrics.spacing), kGlyphsFit);
        metrics.table = &table;
        metrics.textureWidth = metrics.textureHeight = 256;
    }
    // Every vertex of the text, batch after batch of at most `capacity`.
    std::vector<TextVertexDX9> quads(const char* text, int capacity,
                                     std::vector<int>* batches = nullptr) {
        TextQuadsDX9 layout(metrics, 100, 50, 0xFF00FF00, text);
        std::vector<TextVertexDX9> all;
        std::vector<TextVertexDX9> batch(capacity);
        for (int n; (n = layout.Next(batch.data(), capacity)) > 0;) {
            all.insert(all.end(), batch.begin(), batch.begin() + n);
            if (batches)
                batches->push_back(n);
        }
        return all;
    }
    GlyphTableDX9 table;
    FontMetricsDX9 metrics;
};

TEST_F(TextQuadsTest, AGlyphIsTwoTrianglesAtItsPlaceWithItsRectangle) {
    const std::vector<TextVertexDX9> v = quads("A", 300);
    ASSERT_EQ(v.size(), 6u);
    const GlyphRectDX9* a = table.Find('A');
    // The padded quad starts one spacing left of x, half a pixel up and left.
    const float left = 100 - 5 - 0.5f, top = 50 - 0.5f, right = left + 18, bottom = top + 16;
    const float wanted[6][4] = {
        {left, bottom, a->left, a->bottom},   {left, top, a->left, a->top},
        {right, bottom, a->right, a->bottom}, {right, top, a->right, a->top},
        {right, bottom, a->right, a->bottom}, {left, top, a->left, a->top}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, wanted[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, wanted[i][1]);
        EXPECT_FLOAT_EQ(v[i].u, wanted[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, wanted[i][3]);
        EXPECT_FLOAT_EQ(v[i].z, 0.9f);
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }
}

TEST_F(TextQuadsTest, SpacesMoveThePenAndLineFeedsStartALineLower) {
    const std::vector<TextVertexDX9> v = quads("A A\nA", 300);
    ASSERT_EQ(v.size(), 18u);  // the space writes nothing
    EXPECT_FLOAT_EQ(v[1].x, 94.5f);
    EXPECT_FLOAT_EQ(v[7].x, 94.5f + 16);  // a glyph and a space of 8 pixels each
    EXPECT_FLOAT_EQ(v[7].y, 49.5f);
    EXPECT_FLOAT_EQ(v[13].x, 94.5f);       // back at x
    EXPECT_FLOAT_EQ(v[13].y, 49.5f + 16);  // one space glyph lower
}

TEST_F(TextQuadsTest, CharactersWithoutARectangleAreSkippedWithoutMovingThePen) {
    const std::vector<TextVertexDX9> v = quads(
        "\x01"
        "A\x7f\xc8\tA",
        300);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[1].x, 94.5f);
    EXPECT_FLOAT_EQ(v[7].x, 94.5f + 8);
}

TEST_F(TextQuadsTest, LongTextsComeInBatchesOfFiftyGlyphs) {
    std::vector<int> batches;
    const std::vector<TextVertexDX9> v = quads(std::string(60, 'M').c_str(), 300, &batches);
    EXPECT_EQ(v.size(), 360u);
    EXPECT_EQ(batches, (std::vector<int>{300, 60}));
    // A percent sign is a glyph like any other.
    EXPECT_EQ(quads("%d%s", 300).size(), 24u);
    EXPECT_TRUE(quads("", 300).empty());
    EXPECT_TRUE(quads(nullptr, 300).empty());
    EXPECT_TRUE(quads("AB", 5).empty());  // no room for one quad: nothing, and no endless batches
}

}  // namespace
