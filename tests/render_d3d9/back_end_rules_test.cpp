// The Direct3D 9 back end's decisions that need no device: the options, the present parameters,
// CLEARCOLOR, the shader versions, the frame limiter and the reading of captured frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/picture.h"
#include "render_d3d9/back_end_rules_dx9.h"

namespace {

struct OptionCase {
    const char* deviceType;
    const char* vertexProcessing;
    const char* sync;
    uint32_t wantedType;
    uint32_t wantedFlags;
    uint32_t wantedInterval;
};

const OptionCase kOptionCases[] = {
    {nullptr, nullptr, nullptr, kDeviceTypeHal, kHardwareVertexProcessing, kPresentIntervalDefault},
    {"HAL", nullptr, nullptr, kDeviceTypeHal, kHardwareVertexProcessing, kPresentIntervalDefault},
    {"ref", nullptr, nullptr, kDeviceTypeRef, kSoftwareVertexProcessing, kPresentIntervalDefault},
    {"REF", "MIXED", nullptr, kDeviceTypeRef, kSoftwareVertexProcessing, kPresentIntervalDefault},
    {"Sw", "MIXED", nullptr, kDeviceTypeSoftware, kSoftwareVertexProcessing,
     kPresentIntervalDefault},
    {nullptr, "sw", nullptr, kDeviceTypeHal, kSoftwareVertexProcessing, kPresentIntervalDefault},
    {nullptr, "mixed", nullptr, kDeviceTypeHal, kMixedVertexProcessing, kPresentIntervalDefault},
    {"other", "other", nullptr, kDeviceTypeHal, kHardwareVertexProcessing, kPresentIntervalDefault},
    {nullptr, nullptr, "off", kDeviceTypeHal, kHardwareVertexProcessing, kPresentIntervalImmediate},
    {nullptr, nullptr, "OFF", kDeviceTypeHal, kHardwareVertexProcessing, kPresentIntervalImmediate},
    {nullptr, nullptr, "on", kDeviceTypeHal, kHardwareVertexProcessing, kPresentIntervalDefault},
    {nullptr, nullptr, "", kDeviceTypeHal, kHardwareVertexProcessing, kPresentIntervalDefault},
};

TEST(DeviceOptionsDX9, OptionsSelectTypeProcessingAndInterval) {
    for (const OptionCase& c : kOptionCases) {
        DeviceOptionsDX9 got = chooseDeviceOptionsDX9(c.deviceType, c.vertexProcessing, c.sync);
        SCOPED_TRACE(std::string("-M ") + (c.deviceType ? c.deviceType : "(none)") + " -V " +
                     (c.vertexProcessing ? c.vertexProcessing : "(none)") + " -S " +
                     (c.sync ? c.sync : "(none)"));
        EXPECT_EQ(got.deviceType, c.wantedType);
        EXPECT_EQ(got.behaviourFlags, c.wantedFlags);
        EXPECT_EQ(got.presentationInterval, c.wantedInterval);
    }
}

struct PresentCase {
    bool windowed;
    int colorDepth, zBufferDepth, stencilDepth;
    uint32_t wantedFormat;
    bool wantedDepth;
    uint32_t wantedDepthFormat;
};

const PresentCase kPresentCases[] = {
    {true, 16, 16, 0, kFormatUnknown, true, kFormatD16},
    {true, 32, 24, 8, kFormatUnknown, true, kFormatD24S8},
    {true, 32, 24, 0, kFormatUnknown, true, kFormatD24X8},
    {true, 32, 32, 0, kFormatUnknown, true, kFormatD24X8},
    // Only D24S8 has a stencil: asking for one gets it, whatever depth came with it.
    {true, 32, 16, 8, kFormatUnknown, true, kFormatD24S8},
    {true, 32, 32, 8, kFormatUnknown, true, kFormatD24S8},
    {true, 32, 0, 8, kFormatUnknown, true, kFormatD24S8},
    {false, 16, 16, 0, kFormatR5G6B5, true, kFormatD16},
    {false, 32, 24, 8, kFormatA8R8G8B8, true, kFormatD24S8},
    {false, 24, 0, 0, kFormatA8R8G8B8, false, kFormatUnknown},
};

TEST(PresentParametersDX9, DepthsChooseFormatsAndTheWindowItsSize) {
    for (const PresentCase& c : kPresentCases) {
        SCOPED_TRACE(testing::Message()
                     << "windowed " << c.windowed << " colour " << c.colorDepth << " z "
                     << c.zBufferDepth << " stencil " << c.stencilDepth);
        PresentChoiceDX9 got = choosePresentParametersDX9(c.windowed, 320, 200, c.colorDepth,
                                                          c.zBufferDepth, c.stencilDepth);
        EXPECT_EQ(got.windowed, c.windowed);
        EXPECT_EQ(got.backBufferFormat, c.wantedFormat);
        EXPECT_EQ(got.enableAutoDepthStencil, c.wantedDepth);
        EXPECT_EQ(got.autoDepthStencilFormat, c.wantedDepthFormat);
        // A window's back buffer takes the client area; a full screen has the window's size.
        EXPECT_EQ(got.backBufferWidth, c.windowed ? 0u : 320u);
        EXPECT_EQ(got.backBufferHeight, c.windowed ? 0u : 200u);
        EXPECT_EQ(got.backBufferCount, c.windowed ? 0u : 1u);
    }
}

TEST(ClearColorDX9, ChannelsAreClampedScaledAndTruncated) {
    const struct {
        double red, green, blue, alpha;
        uint32_t wanted;
    } kCases[] = {
        {1, 0, 0, 1, 0xFFFF0000u},
        {0.2, 0.4, 0.6, 1.0, 0xFF336699u},
        {0, 0, 1, 0, 0x000000FFu},
        // 0.999 * 255 = 254.7 truncates to 254.
        {0.999, 0, 0, 0, 0x00FE0000u},
        // Outside 0 to 1 the channel is clamped, as OpenGL clamps: 1.5 is full, not 382's low
        // byte 126; -0.5 and -1 are 0, not 129 and 1.
        {1.5, -0.5, 2.0, 1, 0xFFFF00FFu},
        {0, -1, 0, 0, 0x00000000u},
        {0, 0, 0, 1e300, 0xFF000000u},
        // A NaN is 0; the infinities clamp like any other value.
        {NAN, INFINITY, -INFINITY, 1, 0xFF00FF00u},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(packClearColorDX9(c.red, c.green, c.blue, c.alpha), c.wanted)
            << c.red << " " << c.green << " " << c.blue << " " << c.alpha;
}

TEST(ShaderVersionsDX9, CapsWordsMapToTheScriptsNumbers) {
    const struct {
        uint32_t caps;
        int wanted;
    } kVertex[] = {{0xFFFE0300u, 30}, {0xFFFE0301u, 30}, {0xFFFE0200u, 20}, {0xFFFE0201u, 20},
                   {0xFFFE0101u, 11}, {0xFFFE0100u, 10}, {0xFFFE00FFu, 0},  {0u, 0}};
    for (const auto& row : kVertex)
        EXPECT_EQ(vertexShaderVersionDX9(row.caps), row.wanted) << std::hex << row.caps;
    const struct {
        uint32_t caps;
        int wanted;
    } kPixel[] = {{0xFFFF0300u, 30}, {0xFFFF0200u, 20}, {0xFFFF0104u, 14},
                  {0xFFFF0103u, 13}, {0xFFFF0102u, 12}, {0xFFFF0101u, 11},
                  {0xFFFF0100u, 10}, {0xFFFF0000u, 0},  {0xFFFE0300u, 0}};
    for (const auto& row : kPixel)
        EXPECT_EQ(pixelShaderVersionDX9(row.caps), row.wanted) << std::hex << row.caps;
}

TEST(RendererDescriptionDX9, TheAdaptersTextOrUnknownWhenTheQueryFails) {
    const char named[8] = {'W', 'i', 'n', 'e', 0, 'x', 'x', 'x'};
    EXPECT_EQ(rendererDescriptionDX9(true, named, sizeof named), "Wine");
    // A description that fills its field has no NUL of its own.
    const char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(rendererDescriptionDX9(true, full, sizeof full), "abcd");
    EXPECT_EQ(rendererDescriptionDX9(false, named, sizeof named), "unknown");
    EXPECT_EQ(rendererDescriptionDX9(false, nullptr, 0), "unknown");
}

// A 2 x 2 frame, top row first, in the given bytes per pixel and pitch.
struct FrameCase {
    uint32_t format;
    int bytesPerPixel;
    unsigned char rows[2][8];
    // Wanted picture, bottom row of the frame first: B, G, R, A per pixel.
    unsigned char wanted[16];
};

const FrameCase kFrameCases[] = {
    {kFormatA8R8G8B8,
     4,
     {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
     {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
    {kFormatX8R8G8B8,
     4,
     {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
     {9, 10, 11, 255, 13, 14, 15, 255, 1, 2, 3, 255, 5, 6, 7, 255}},
    {kFormatA8B8G8R8,
     4,
     {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
     {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}},
    {kFormatX8B8G8R8,
     4,
     {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
     {11, 10, 9, 255, 15, 14, 13, 255, 3, 2, 1, 255, 7, 6, 5, 255}},
    // R5G6B5: 0xF800 red, 0x07E0 green, 0x001F blue, 0x0000 black (little-endian words).
    {kFormatR5G6B5,
     2,
     {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0x00, 0x00}},
     {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255}},
    // X1R5G5B5: 0x7C00 red, 0x03E0 green; 0x001F blue, 0x4210 mid grey (16 of 31 -> 132).
    {kFormatX1R5G5B5,
     2,
     {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0x00, 0x10, 0x42}},
     {255, 0, 0, 255, 132, 132, 132, 255, 0, 0, 255, 255, 0, 255, 0, 255}},
    // A1R5G5B5: the top bit is the alpha.
    {kFormatA1R5G5B5,
     2,
     {{0x00, 0xFC, 0xE0, 0x03}, {0x1F, 0x80, 0x10, 0x42}},
     {255, 0, 0, 255, 132, 132, 132, 0, 0, 0, 255, 255, 0, 255, 0, 0}},
};

TEST(CaptureDX9, FramesBecomeBgraPicturesBottomRowFirst) {
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Rows padded to a pitch wider than the pixels, as a locked surface may be.
        const int pitch = 2 * c.bytesPerPixel + 6;
        unsigned char surface[2 * 14] = {};
        for (int y = 0; y < 2; ++y) memcpy(surface + y * pitch, c.rows[y], 2 * c.bytesPerPixel);
        Picture picture(2, 2);
        ASSERT_TRUE(copyFrameToPictureDX9(c.format, surface, pitch, picture));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(int(picture.pixels[i]), int(c.wanted[i])) << "byte " << i;
    }
}

TEST(CaptureDX9, UnreadableFormatsGiveNoPicture) {
    const uint32_t kUnreadable[] = {kFormatUnknown, 36 /* A16B16G16R16 */, 113 /* A16B16G16R16F */,
                                    35 /* A2R10G10B10 */};
    unsigned char surface[64] = {};
    for (uint32_t format : kUnreadable) {
        Picture picture(2, 2);
        EXPECT_FALSE(copyFrameToPictureDX9(format, surface, 16, picture)) << format;
    }
}

}  // namespace
