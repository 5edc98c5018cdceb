// Float texels into the bytes of each Direct3D 9 surface format, checked as a table of format,
// source texel and the bytes a device reads; then the walk over rows, slices and pitches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "render_d3d9/texel_convert_dx9.h"

namespace {

std::string hex(const unsigned char* bytes, size_t count) {
    std::string text;
    char two[4];
    for (size_t i = 0; i < count; ++i) {
        snprintf(two, sizeof two, "%02X", bytes[i]);
        text += (i ? " " : "") + std::string(two);
    }
    return text;
}

std::vector<unsigned char> floatBytes(std::initializer_list<float> values) {
    std::vector<unsigned char> bytes;
    for (float value : values) {
        unsigned char four[4];
        memcpy(four, &value, 4);
        bytes.insert(bytes.end(), four, four + 4);
    }
    return bytes;
}

struct TexelCase {
    uint32_t format;
    int channels;
    float texel[4];
    std::vector<unsigned char> wanted;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::vector<TexelCase> kTexelCases = {
    // 8-bit channels: below 0 and NaN give 0, above 1 gives 255, else truncated.
    {kTexelA8R8G8B8, 4, {0.5f, 1.5f, -0.2f, 1.0f}, {0x00, 0xFF, 0x7F, 0xFF}},
    {kTexelA8R8G8B8, 4, {kNaN, 0.25f, 0.999f, 0.0f}, {0xFE, 0x3F, 0x00, 0x00}},
    {kTexelA8R8G8B8, 3, {0.2f, 0.4f, 0.6f}, {0x99, 0x66, 0x33, 0xFF}},
    {kTexelA8R8G8B8, 1, {0.5f}, {0x7F, 0x7F, 0x7F, 0xFF}},
    {kTexelA8R8G8B8, 2, {0.5f, 0.25f}, {0x7F, 0x7F, 0x7F, 0x3F}},
    {kTexelA8B8G8R8, 4, {0.5f, 1.5f, -0.2f, 1.0f}, {0x7F, 0xFF, 0x00, 0xFF}},
    {kTexelA8B8G8R8, 1, {0.5f}, {0x7F, 0x7F, 0x7F, 0xFF}},
    {kTexelX8R8G8B8, 4, {1.0f, 0.5f, 0.0f, 0.0f}, {0x00, 0x7F, 0xFF, 0xFF}},
    {kTexelX8B8G8R8, 3, {1.0f, 0.5f, 0.0f}, {0xFF, 0x7F, 0x00, 0xFF}},
    {kTexelR8G8B8, 3, {1.0f, 0.5f, 0.0f}, {0x00, 0x7F, 0xFF}},
    // Packed 16-bit words, little-endian; 4-, 5- and 6-bit channels take the nearest code, as
    // OpenGL's conversion does (truncated, RGBA4444 would lose up to 17 levels of 255).
    {kTexelR5G6B5, 3, {1.0f, 0.0f, 0.0f}, {0x00, 0xF8}},
    {kTexelR5G6B5, 3, {0.0f, 1.0f, 0.0f}, {0xE0, 0x07}},
    {kTexelR5G6B5, 3, {0.0f, 0.0f, 1.0f}, {0x1F, 0x00}},
    {kTexelR5G6B5, 3, {0.5f, 0.5f, 0.5f}, {0x10, 0x84}},             // 16, 32, 16
    {kTexelR5G6B5, 3, {0.25f, 0.25f, 0.75f}, {0x17, 0x42}},          // 8, 16, 23
    {kTexelR5G6B5, 3, {0.016f, 0.007f, 0.984f}, {0x1F, 0x00}},       // 0, 0, 31
    {kTexelX1R5G5B5, 3, {1.0f, 0.0f, 0.5f}, {0x10, 0xFC}},           // 31, 0, 16
    {kTexelX1R5G5B5, 3, {0.25f, 0.5f, 0.75f}, {0x17, 0xA2}},         // 8, 16, 23
    {kTexelA4R4G4B4, 4, {1.0f, 0.5f, 0.0f, 0.5f}, {0x80, 0x8F}},     // A8 RF G8 B0
    {kTexelA4R4G4B4, 4, {0.25f, 0.5f, 0.75f, 0.4f}, {0x8B, 0x64}},   // A6 R4 G8 BB
    {kTexelA4R4G4B4, 4, {0.03f, -1.0f, 0.97f, kNaN}, {0x0F, 0x00}},  // A0 R0 G0 BF
    {kTexelA4R4G4B4, 3, {0.0f, 0.0f, 1.0f}, {0x0F, 0xF0}},
    // 16-bit channels.
    {kTexelL16, 1, {0.5f}, {0xFF, 0x7F}},
    {kTexelL16, 1, {1.0f}, {0xFF, 0xFF}},
    {kTexelL16, 1, {-1.0f}, {0x00, 0x00}},
    {kTexelL16, 4, {0.25f, 0.9f, 0.9f, 0.9f}, {0xFF, 0x3F}},
    {kTexelA16B16G16R16, 4, {1.0f, 0.5f, 0.0f, 2.0f}, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0xFF, 0xFF}},
    {kTexelA16B16G16R16, 1, {0.0f}, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
    {kTexelL8, 1, {0.5f}, {0x7F}},
    {kTexelL8, 3, {0.25f, 1.0f, 1.0f}, {0x3F}},
    // Floats copy without clamping.
    {kTexelR32F, 1, {1.5f}, floatBytes({1.5f})},
    {kTexelR32F, 1, {-3.25f}, floatBytes({-3.25f})},
    {kTexelA32B32G32R32F, 4, {0.1f, -2.0f, 3.0f, 0.5f}, floatBytes({0.1f, -2.0f, 3.0f, 0.5f})},
    {kTexelA32B32G32R32F, 3, {0.1f, 0.2f, 7.0f}, floatBytes({0.1f, 0.2f, 7.0f, 1.0f})},
    {kTexelR16F, 1, {1.0f}, {0x00, 0x3C}},
    {kTexelR16F, 1, {-2.0f}, {0x00, 0xC0}},
    {kTexelR16F, 1, {0.5f}, {0x00, 0x38}},
    {kTexelR16F, 1, {70000.0f}, {0x00, 0x7C}},  // beyond the largest half: infinity
    {kTexelA16B16G16R16F, 4, {1.0f, 0.0f, -1.0f, 2.0f}, {0x00, 0x3C, 0, 0, 0x00, 0xBC, 0x00, 0x40}},
    {kTexelA16B16G16R16F, 1, {0.5f}, {0x00, 0x38, 0x00, 0x38, 0x00, 0x38, 0x00, 0x3C}},
};

TEST(TexelConvertDX9, EachFormatWritesTheBytesTheDeviceReads) {
    for (const TexelCase& c : kTexelCases) {
        unsigned char out[32];
        memset(out, 0xCD, sizeof out);
        TexelDestinationDX9 destination;
        destination.bits = out;
        destination.rowPitch = sizeof out;
        destination.width = destination.height = 1;
        TexelSourceDX9 source;
        source.texels = c.texel;
        source.channels = c.channels;
        source.width = source.height = 1;
        ASSERT_TRUE(convertTexelsDX9(c.format, destination, source)) << "format " << c.format;
        const size_t bytes = size_t(texelBytesDX9(c.format));
        EXPECT_EQ(bytes, c.wanted.size()) << "format " << c.format;
        EXPECT_EQ(hex(out, c.wanted.size()), hex(c.wanted.data(), c.wanted.size()))
            << "format " << c.format << ", " << c.channels << " channels, texel " << c.texel[0]
            << " " << c.texel[1] << " " << c.texel[2] << " " << c.texel[3];
        EXPECT_EQ(out[bytes], 0xCD) << "format " << c.format << " wrote past its texel";
    }
}

// A luminance texture shows luminance whatever surface stands in for it and whatever the image
// holds: the first channel goes into red, green and blue and the alpha is 1, as OpenGL's
// luminance formats keep it, so a colour texel gives the bytes of its red channel alone.
TEST(TexelConvertDX9, LuminanceTakesTheFirstChannelIntoEverySurface) {
    const float colour[4] = {0.3f, 0.9f, 0.1f, 0.5f};
    const float grey[1] = {0.3f};
    for (uint32_t format : {kTexelA8R8G8B8, kTexelX8R8G8B8, kTexelA8B8G8R8, kTexelA4R4G4B4,
                            kTexelR5G6B5, kTexelA16B16G16R16, kTexelL8, kTexelL16, kTexelR16F,
                            kTexelA16B16G16R16F, kTexelR32F, kTexelA32B32G32R32F}) {
        for (int channels : {1, 2, 3, 4}) {
            unsigned char got[16] = {};
            unsigned char wanted[16] = {};
            TexelDestinationDX9 destination{got, sizeof got, 0, 1, 1, 1};
            TexelSourceDX9 source{colour, channels, 1, 1, 1};
            source.luminance = true;
            ASSERT_TRUE(convertTexelsDX9(format, destination, source)) << format;
            destination.bits = wanted;
            ASSERT_TRUE(convertTexelsDX9(format, destination, {grey, 1, 1, 1, 1})) << format;
            EXPECT_EQ(hex(got, sizeof got), hex(wanted, sizeof wanted))
                << "format " << format << ", " << channels << " channels";
        }
    }
}

TEST(TexelConvertDX9, UnknownFormatsAndChannelCountsWriteNothing) {
    unsigned char out[16];
    memset(out, 0xCD, sizeof out);
    const float texel[4] = {1, 1, 1, 1};
    TexelDestinationDX9 destination;
    destination.bits = out;
    destination.rowPitch = sizeof out;
    destination.width = destination.height = 1;
    TexelSourceDX9 source;
    source.texels = texel;
    source.channels = 4;
    source.width = source.height = 1;
    for (uint32_t format : {0u, 25u, 51u, 0x31545844u /* DXT1 */}) {
        EXPECT_FALSE(convertTexelsDX9(format, destination, source)) << "format " << format;
        EXPECT_EQ(texelBytesDX9(format), 0) << "format " << format;
    }
    for (int channels : {0, 5, -1}) {
        source.channels = channels;
        EXPECT_FALSE(convertTexelsDX9(kTexelA8R8G8B8, destination, source)) << channels;
    }
    for (unsigned char byte : out) EXPECT_EQ(byte, 0xCD);
}

TEST(TexelConvertDX9, HalfFloatsRoundToNearestAndKeepSpecialValues) {
    EXPECT_EQ(floatToHalfDX9(0.0f), 0x0000);
    EXPECT_EQ(floatToHalfDX9(-0.0f), 0x8000);
    EXPECT_EQ(floatToHalfDX9(65504.0f), 0x7BFF);
    EXPECT_EQ(floatToHalfDX9(1.0f + 1.0f / 2048.0f), 0x3C00);  // a tie goes to the even code
    EXPECT_EQ(floatToHalfDX9(1.0f + 3.0f / 2048.0f), 0x3C02);
    EXPECT_EQ(floatToHalfDX9(std::ldexp(1.0f, -24)), 0x0001);  // the smallest subnormal
    EXPECT_EQ(floatToHalfDX9(std::ldexp(1.0f, -14)), 0x0400);  // the smallest normal
    EXPECT_EQ(floatToHalfDX9(std::ldexp(1.0f, -26)), 0x0000);
    EXPECT_EQ(floatToHalfDX9(std::numeric_limits<float>::infinity()), 0x7C00);
    EXPECT_EQ(floatToHalfDX9(-std::numeric_limits<float>::infinity()), 0xFC00);
    const uint16_t nan = floatToHalfDX9(kNaN);
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0) << "a NaN must not become an infinity";
}

// A level of 3 x 2 x 2 texels with padded rows and slices, filled from a source whose texel
// (x, y, z) holds x / 8, y / 8, z / 8 and 1.
TEST(TexelConvertDX9, RowsAndSlicesStartAtTheirPitches) {
    const unsigned width = 3, height = 2, depth = 2;
    std::vector<float> texels;
    for (unsigned z = 0; z < depth; ++z)
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                texels.insert(texels.end(), {x / 8.0f, y / 8.0f, z / 8.0f, 1.0f});
    const size_t rowPitch = 16, slicePitch = 40;
    std::vector<unsigned char> level(slicePitch * depth, 0xCD);
    TexelDestinationDX9 destination{level.data(), rowPitch, slicePitch, width, height, depth};
    TexelSourceDX9 source{texels.data(), 4, width, height, depth};
    ASSERT_TRUE(convertTexelsDX9(kTexelA8B8G8R8, destination, source));
    for (size_t offset = 0; offset < level.size(); ++offset) {
        const size_t z = offset / slicePitch, y = offset % slicePitch / rowPitch;
        const size_t x = offset % slicePitch % rowPitch / 4, channel = offset % 4;
        unsigned char wanted = 0xCD;
        if (y < height && x < width)
            wanted = channel == 3 ? 255
                                  : (unsigned char)((channel == 0   ? x
                                                     : channel == 1 ? y
                                                                    : z) *
                                                    255 / 8);
        EXPECT_EQ(level[offset], wanted) << "byte " << offset << " (x " << x << ", y " << y
                                         << ", z " << z << ", channel " << channel << ")";
    }
}

// The image and the level may differ in size: only the texels both have are written, and a row
// never runs past a pitch narrower than the level's width.
TEST(TexelConvertDX9, OnlyTheOverlapIsWrittenAndRowsStayInsideThePitch) {
    struct SizeCase {
        unsigned sourceWidth, sourceHeight, levelWidth, levelHeight;
        size_t rowPitch;
        unsigned wantedColumns, wantedRows;
    };
    const SizeCase cases[] = {
        {4, 4, 2, 2, 2, 2, 2},  // a larger image into a smaller level
        {1, 1, 4, 4, 4, 1, 1},  // a smaller image into a larger level
        {8, 2, 8, 2, 5, 5, 2},  // a pitch narrower than the row
        {4, 4, 4, 4, 0, 0, 0},  // no room at all
    };
    for (const SizeCase& c : cases) {
        std::vector<float> texels(size_t(c.sourceWidth) * c.sourceHeight, 1.0f);
        const size_t rows = c.levelHeight + 1;
        std::vector<unsigned char> level(c.rowPitch * rows + 8, 0);
        TexelDestinationDX9 destination{level.data(), c.rowPitch,    0,
                                        c.levelWidth, c.levelHeight, 1};
        TexelSourceDX9 source{texels.data(), 1, c.sourceWidth, c.sourceHeight, 1};
        ASSERT_TRUE(convertTexelsDX9(kTexelL8, destination, source));
        size_t written = 0;
        for (unsigned char byte : level) written += byte == 0xFF;
        EXPECT_EQ(written, size_t(c.wantedColumns) * c.wantedRows)
            << "image " << c.sourceWidth << "x" << c.sourceHeight << " into " << c.levelWidth << "x"
            << c.levelHeight << " pitch " << c.rowPitch;
        for (unsigned y = 0; y < c.wantedRows; ++y)
            for (unsigned x = 0; x < c.wantedColumns; ++x)
                EXPECT_EQ(level[y * c.rowPitch + x], 0xFF) << "texel " << x << ", " << y;
    }
}

}  // namespace
