/*
 * Tests of the texture resource. Each test builds a CTexture and feeds it statements, either
 * through runScript or by calling its operations directly on statements from makeStatement, then
 * checks the recorded sizes, the settings and the float image. Pictures are TGA files written into
 * the log capture's folder with a colour known for each pixel, so any loaded texel can be compared
 * with pixelOf through bytesOf. The noise tests reseed the shared generator so that a reference
 * NoiseTables can recompute the expected values.
 */
#include "targets/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/float_image.h"
#include "foundation/noise.h"
#include "script/commands.h"
#include "tests/script/script_test_support.h"
#include "tests/targets/target_test_support.h"

namespace {

// An uncompressed TGA file, top row first, whose pixel (x, y) has the colour that pixelOf
// gives: red 4x, green 8y, blue x + y, alpha 255 - x (bytes wrap).
struct Rgba {
    unsigned char r, g, b, a;
};
// Each channel is cast to unsigned char, so sums past 255 wrap. In the 64 x 32 picture red peaks
// at 252 and green at 248, so nothing wraps. The 64 x 64 picture wraps green below row 31, but
// only its top-left 16 x 16 is checked.
Rgba pixelOf(int x, int y) {
    return {static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 8),
            static_cast<unsigned char>(x + y), static_cast<unsigned char>(255 - x)};
}
// The 18-byte header starts zeroed, and width and height go in low byte first. Byte 17 gets the
// top-row-first flag, plus an alpha depth of 8 only for 32-bit pictures. The pixels follow as
// blue, green, red and, at 32 bits only, alpha.
std::string tgaFile(int width, int height, int bits = 32) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(width & 255);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 255);
    bytes[15] = char(height >> 8);
    bytes[16] = char(bits);
    bytes[17] = char(0x20 | (bits == 32 ? 8 : 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixelOf(x, y);
            bytes += char(p.b);
            bytes += char(p.g);
            bytes += char(p.r);
            if (bits == 32)
                bytes += char(p.a);
        }
    }
    return bytes;
}

// Starts with four -1 values, so a texture without an image gives a vector no real texel can
// equal, on top of the failed EXPECT. Otherwise the vector takes the image's channel count before
// GetPixel3D fills it, so a one-channel image yields one value.
std::vector<float> texel(const CTexture& texture, unsigned x, unsigned y, unsigned z = 0) {
    std::vector<float> out(4, -1.0f);
    EXPECT_NE(texture.image, nullptr);
    if (texture.image) {
        out.resize(unsigned(texture.image->channels));
        texture.image->GetPixel3D(x, y, z, out.data());
    }
    return out;
}

// Expected texels go through the same byteToFloat conversion, so the tests can compare with exact
// float equality.
std::vector<float> bytesOf(Rgba p) {
    return {byteToFloat(p.r), byteToFloat(p.g), byteToFloat(p.b), byteToFloat(p.a)};
}

class TextureTest : public ::testing::Test {
protected:
    // The image's sizes and channel count as "w x h x d / c".
    static std::string shape(const CTexture& texture) {
        if (!texture.image)
            return "no image";
        const FloatImage& image = *texture.image;
        return std::to_string(image.width) + " x " + std::to_string(image.height) + " x " +
               std::to_string(image.depth) + " / " + std::to_string(image.channels);
    }
    // Reports the texture's own width, height and depth fields, not its image's; TEXSIZE sets them
    // before any image exists.
    static std::string sizes(const CTexture& texture) {
        return std::to_string(texture.width) + " x " + std::to_string(texture.height) + " x " +
               std::to_string(texture.depth);
    }

    // Captures what the texture logs and supplies the folder that TEXFILE reads from, so each test
    // writes its pictures there.
    LogCapture log;
    CTexture texture;
};

TEST_F(TextureTest, StartsWithTheScriptDefaults) {
    EXPECT_EQ(texture.image, nullptr);
    EXPECT_EQ(sizes(texture), "0 x 0 x 0");
    EXPECT_EQ(texture.format, CONST_RGBA8888);
    EXPECT_EQ(texture.magFilter, CONST_LINEAR);
    EXPECT_EQ(texture.minFilter, CONST_LINEAR);
    EXPECT_EQ(texture.mipFilter, CONST_LINEAR);
    EXPECT_EQ(texture.anisotropy, 0);
    EXPECT_EQ(texture.addressModeS, CONST_REPEAT);
    EXPECT_EQ(texture.addressModeT, CONST_REPEAT);
    EXPECT_EQ(texture.addressModeR, CONST_REPEAT);
}

// Format values outside the list, here 0, -7 and 1000, fall back to four channels like RGBA8888.
TEST(TextureChannelsTest, EachFormatMakesItsChannelCount) {
    struct Case {
        int format;
        int channels;
    };
    const Case cases[] = {
        {CONST_LUM8, 1},
        {CONST_LUM16, 1},
        {CONST_LUMH, 1},
        {CONST_LUMF, 1},
        {CONST_RGB555, 3},
        {CONST_RGB565, 3},
        {CONST_RGB888, 3},
        {CONST_RGB161616, 3},
        {CONST_RGBHHH, 3},
        {CONST_RGBFFF, 3},
        {CONST_BGR888, 3},
        {CONST_BGR161616, 3},
        {CONST_BGRFFF, 3},
        {CONST_DXT1, 3},
        {CONST_RGBA4444, 4},
        {CONST_RGBA8888, 4},
        {CONST_RGBAFFFF, 4},
        {CONST_BGRA8888, 4},
        {CONST_BGRA16161616, 4},
        {CONST_DXT1A, 4},
        {CONST_DXT5, 4},
        {0, 4},
        {-7, 4},
        {1000, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTexture::ChannelsOfFormat(c.format), c.channels) << "format " << c.format;
}

// MINFILTER with two parameters sets mipFilter from the first and minFilter from the second.
// ADDRESSMODE with axis 99 matches no axis, so S and R keep REPEAT.
TEST_F(TextureTest, SettingsTakeTheirParameters) {
    runScript(texture,
              "MINFILTER(0, NEAREST); MAGFILTER(NEAREST); ANISOTROPY(8);"
              "ADDRESSMODE(WRAP_T, CLAMP); ADDRESSMODE(99, MIRROR_REPEAT); TEXFORMAT(LUM16);");
    EXPECT_EQ(texture.mipFilter, 0);
    EXPECT_EQ(texture.minFilter, CONST_NEAREST);
    EXPECT_EQ(texture.magFilter, CONST_NEAREST);
    EXPECT_EQ(texture.anisotropy, 8);
    EXPECT_EQ(texture.addressModeS, CONST_REPEAT);
    EXPECT_EQ(texture.addressModeT, CONST_CLAMP);
    EXPECT_EQ(texture.addressModeR, CONST_REPEAT);
    EXPECT_EQ(texture.format, CONST_LUM16);
    // The second script adds to the state the first left behind: T keeps its CLAMP.
    runScript(texture, "ADDRESSMODE(WRAP_S, CLAMP_TO_EDGE); ADDRESSMODE(WRAP_R, CLAMP);");
    EXPECT_EQ(texture.addressModeS, CONST_CLAMP_TO_EDGE);
    EXPECT_EQ(texture.addressModeT, CONST_CLAMP);
    EXPECT_EQ(texture.addressModeR, CONST_CLAMP);
    // Settings alone make no image.
    EXPECT_EQ(texture.image, nullptr);
}

// Each case starts from 5 x 6 x 7. One to three parameters set that many sizes and the rest become
// 1, while zero or four parameters leave all three as they were.
TEST(TextureSizeTest, TheParameterCountChoosesTheDimensions) {
    struct Case {
        std::vector<ParamValue> params;
        const char* sizes;
    };
    const Case cases[] = {
        {{32}, "32 x 1 x 1"},
        {{32, 16}, "32 x 16 x 1"},
        {{32, 16, 4}, "32 x 16 x 4"},
        {{}, "5 x 6 x 7"},
        {{1, 2, 3, 4}, "5 x 6 x 7"},
        // A negative size is no size rather than one that wraps to a huge unsigned value.
        {{-4, 8}, "0 x 8 x 1"},
    };
    for (const Case& c : cases) {
        CTexture texture;
        texture.width = 5;
        texture.height = 6;
        texture.depth = 7;
        // Hand-made statements let counts of zero and four, which the parser would refuse, still
        // reach TexSize.
        auto statement = makeStatement(CMD_TEXSIZE, c.params);
        texture.TexSize(statement.get());
        EXPECT_EQ(std::to_string(texture.width) + " x " + std::to_string(texture.height) + " x " +
                      std::to_string(texture.depth),
                  c.sizes);
    }
}

// With no TEXSIZE before it, TEXFILE takes the picture's own 64 x 32 and makes four channels. The
// bottom-right alpha is the byte 255 - 63 = 192.
TEST_F(TextureTest, TexFileAloneTakesThePicturesSizeColoursAndAlpha) {
    log.folder().write("picture.tga", tgaFile(64, 32));
    runScript(texture, "TEXFILE(\"picture.tga\");");
    EXPECT_EQ(sizes(texture), "64 x 32 x 1");
    EXPECT_EQ(shape(texture), "64 x 32 x 1 / 4");
    // ASSERT stops at the first mismatch rather than reporting up to 2048 failures.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(texel(texture, x, y), bytesOf(pixelOf(x, y))) << x << ", " << y;
    EXPECT_EQ(texel(texture, 63, 31)[3], byteToFloat(255 - 63));
    EXPECT_EQ(log.text(), "");
}

// A 24-bit file still gives four channels, with alpha set to 255.
TEST_F(TextureTest, TexFileOfA24BitPictureIsOpaque) {
    log.folder().write("rgb.tga", tgaFile(3, 2, 24));
    runScript(texture, "TEXFILE(\"rgb.tga\");");
    EXPECT_EQ(shape(texture), "3 x 2 x 1 / 4");
    Rgba p = pixelOf(2, 1);
    p.a = 255;
    EXPECT_EQ(texel(texture, 2, 1), bytesOf(p));
    EXPECT_EQ(texel(texture, 2, 1)[3], byteToFloat(255));
}

// TEXSIZE(16, 16) fixes the image at 16 x 16, and only the picture's top-left 16 x 16 is copied,
// as the corner texels and (15, 3) show.
TEST_F(TextureTest, AnEarlierSizeIsKeptAndTheTopLeftCornerTaken) {
    log.folder().write("big.tga", tgaFile(64, 64));
    runScript(texture, "TEXSIZE(16, 16); TEXFILE(\"big.tga\");");
    EXPECT_EQ(shape(texture), "16 x 16 x 1 / 4");
    EXPECT_EQ(texel(texture, 0, 0), bytesOf(pixelOf(0, 0)));
    EXPECT_EQ(texel(texture, 15, 15), bytesOf(pixelOf(15, 15)));
    EXPECT_EQ(texel(texture, 15, 3), bytesOf(pixelOf(15, 3)));
}

// The 2 x 2 picture covers texels 0 and 1 on each axis of the 4 x 4 image, so (2, 0) stays zero.
// The texel set at (3, 3) before the load keeps its grey 0.25 with alpha 1, so the load does not
// clear the image.
TEST_F(TextureTest, ASmallerPictureFillsOnlyItsCorner) {
    log.folder().write("small.tga", tgaFile(2, 2));
    runScript(texture, "TEXSIZE(4, 4); SETPIXEL2D(3, 3, 0.25); TEXFILE(\"small.tga\");");
    EXPECT_EQ(texel(texture, 1, 1), bytesOf(pixelOf(1, 1)));
    EXPECT_EQ(texel(texture, 2, 0), std::vector<float>({0, 0, 0, 0}));
    EXPECT_EQ(texel(texture, 3, 3), std::vector<float>({0.25f, 0.25f, 0.25f, 1}));
}

// FORMAT(RGB888) before the size gives three channels. The second TEXFILE parameter is the layer,
// so only z = 1 gets the picture and layers 0 and 2 stay black.
TEST_F(TextureTest, AVolumeIsFilledLayerByLayer) {
    log.folder().write("a.tga", tgaFile(2, 2));
    runScript(texture, "FORMAT(RGB888); TEXSIZE(2, 2, 3); TEXFILE(\"a.tga\", 1);");
    EXPECT_EQ(shape(texture), "2 x 2 x 3 / 3");
    const Rgba p = pixelOf(1, 0);
    EXPECT_EQ(texel(texture, 1, 0, 1),
              std::vector<float>({byteToFloat(p.r), byteToFloat(p.g), byteToFloat(p.b)}));
    EXPECT_EQ(texel(texture, 1, 0, 0), std::vector<float>({0, 0, 0}));
    EXPECT_EQ(texel(texture, 1, 0, 2), std::vector<float>({0, 0, 0}));
    // A layer outside the volume is dropped.
    runScript(texture, "TEXFILE(\"a.tga\", 3); TEXFILE(\"a.tga\", -1);");
    EXPECT_EQ(texel(texture, 1, 0, 2), std::vector<float>({0, 0, 0}));
}

// The fallback is a 1 x 1 four-channel image at 255 in every channel, and the log line names the
// file as the script gave it.
TEST_F(TextureTest, AMissingFileIsLoggedAndGivesOneWhiteTexel) {
    runScript(texture, "TEXFILE(\"absent.tga\");");
    EXPECT_EQ(shape(texture), "1 x 1 x 1 / 4");
    EXPECT_EQ(texel(texture, 0, 0), std::vector<float>({byteToFloat(255), byteToFloat(255),
                                                        byteToFloat(255), byteToFloat(255)}));
    EXPECT_EQ(log.text(), "cannot open texture file absent.tga\n");
}

// Four bytes cannot hold the 18-byte header. The image keeps the earlier 2 x 2 size with red 255
// at (0, 0), and a later SETPIXEL2D still writes. Only the presence of a log line is checked, not
// its words.
TEST_F(TextureTest, ABrokenFileIsLoggedAndLeavesTheTextureUsable) {
    log.folder().write("short.tga", std::string("\0\0\2\0", 4));
    runScript(texture, "TEXSIZE(2, 2); TEXFILE(\"short.tga\"); SETPIXEL2D(1, 1, 0.5);");
    EXPECT_EQ(shape(texture), "2 x 2 x 1 / 4");
    EXPECT_EQ(texel(texture, 0, 0)[0], byteToFloat(255));
    EXPECT_EQ(texel(texture, 1, 1), std::vector<float>({0.5f, 0.5f, 0.5f, 1}));
    EXPECT_NE(log.text(), "");
}

// One value gives grey with alpha 1, two give grey and alpha, three give a colour with alpha 1,
// and four give full RGBA. Each case uses a fresh 4 x 4 x 2 texture, so no case sees another's
// write.
TEST_F(TextureTest, SetPixelColoursByTheirValueCount) {
    struct Case {
        int command;
        std::vector<ParamValue> params;
        unsigned x, y, z;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {CMD_SETPIXEL1D, {3, 0.5}, 3, 0, 0, {0.5f, 0.5f, 0.5f, 1}},
        {CMD_SETPIXEL2D, {1, 2, 0.25, 0.75}, 1, 2, 0, {0.25f, 0.25f, 0.25f, 0.75f}},
        {CMD_SETPIXEL2D, {2, 1, 0.1, 0.2, 0.3}, 2, 1, 0, {0.1f, 0.2f, 0.3f, 1}},
        {CMD_SETPIXEL3D, {0, 3, 1, 0.1, 0.2, 0.3, 0.4}, 0, 3, 1, {0.1f, 0.2f, 0.3f, 0.4f}},
        // Values past the fourth are ignored.
        {CMD_SETPIXEL2D, {3, 3, 0.1, 0.2, 0.3, 0.4, 0.9}, 3, 3, 0, {0.1f, 0.2f, 0.3f, 0.4f}},
        // Ints are read as floats.
        {CMD_SETPIXEL2D, {0, 0, 1}, 0, 0, 0, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        CTexture texture;
        auto size = makeStatement(CMD_TEXSIZE, {4, 4, 2});
        texture.TexSize(size.get());
        auto statement = makeStatement(c.command, c.params);
        if (c.command == CMD_SETPIXEL1D)
            texture.SetPixel1D(statement.get());
        else if (c.command == CMD_SETPIXEL2D)
            texture.SetPixel2D(statement.get());
        else
            texture.SetPixel3D(statement.get());
        EXPECT_EQ(texel(texture, c.x, c.y, c.z), c.expected) << "case at " << c.x << ", " << c.y;
    }
}

// On the 2 x 2 x 1 image, x = 2, y = -1 and x = -1 all lie outside it, and SETPIXEL3D names layer
// 1 of a single layer. The hand-made SETPIXEL2D has coordinates but no colour. Every float of the
// image must still be zero.
TEST_F(TextureTest, SetPixelOutsideTheImageOrWithoutAColourWritesNothing) {
    runScript(texture,
              "TEXSIZE(2, 2); SETPIXEL2D(2, 0, 1); SETPIXEL2D(0, -1, 1); SETPIXEL1D(-1, 1);"
              "SETPIXEL3D(0, 0, 1, 1);");
    auto noColour = makeStatement(CMD_SETPIXEL2D, {0, 0});
    texture.SetPixel2D(noColour.get());
    ASSERT_EQ(shape(texture), "2 x 2 x 1 / 4");
    for (size_t i = 0; i < texture.image->floatCount(); ++i)
        EXPECT_EQ(texture.image->texels[i], 0.0f) << i;
}

// The image is made by the first texel write, and the format then in force, LUM8, gives it one
// channel. Of a three-value colour only the first value, 0.2, is stored.
TEST_F(TextureTest, TheFormatBeforeTheFirstTexelChoosesTheChannels) {
    runScript(texture, "FORMAT(LUM8); TEXSIZE(4, 4); SETPIXEL2D(1, 1, 0.2, 0.4, 0.6);");
    EXPECT_EQ(shape(texture), "4 x 4 x 1 / 1");
    EXPECT_EQ(texel(texture, 1, 1), std::vector<float>({0.2f}));
    // Later formats are recorded but the image keeps its channels.
    runScript(texture, "FORMAT(RGBA8888); SETPIXEL2D(2, 2, 0.3, 0.5, 0.7);");
    EXPECT_EQ(texture.format, CONST_RGBA8888);
    EXPECT_EQ(shape(texture), "4 x 4 x 1 / 1");
    EXPECT_EQ(texel(texture, 2, 2), std::vector<float>({0.3f}));
}

// TEXCHESS(4, 2) makes a 4 x 4 image of 2-texel cells with black at the origin. Each texel must be
// equal in all four channels.
TEST_F(TextureTest, TexChessAlternatesCellsFromABlackOrigin) {
    runScript(texture, "TEXCHESS(4, 2);");
    EXPECT_EQ(sizes(texture), "4 x 4 x 1");
    ASSERT_EQ(shape(texture), "4 x 4 x 1 / 4");
    const char* rows[] = {"0011", "0011", "1100", "1100"};
    for (unsigned y = 0; y < 4; ++y) {
        std::string row;
        for (unsigned x = 0; x < 4; ++x) {
            const std::vector<float> t = texel(texture, x, y);
            EXPECT_TRUE(t[0] == t[1] && t[1] == t[2] && t[2] == t[3]);
            // Any value other than exactly 0 or 1 shows as '?' and fails its row.
            row += t[0] == 1.0f ? '1' : t[0] == 0.0f ? '0' : '?';
        }
        EXPECT_EQ(row, rows[y]) << "row " << y;
    }
}

// A cell size of 0 is logged and taken as 1, so neighbours alternate: (0, 0) black, (1, 0) white,
// (1, 1) black.
TEST_F(TextureTest, TexChessWithoutACellSizeMakesSingleTexelCells) {
    runScript(texture, "TEXCHESS(3, 0);");
    ASSERT_EQ(shape(texture), "3 x 3 x 1 / 4");
    EXPECT_EQ(texel(texture, 0, 0)[0], 0.0f);
    EXPECT_EQ(texel(texture, 1, 0)[0], 1.0f);
    EXPECT_EQ(texel(texture, 1, 1)[0], 0.0f);
    EXPECT_EQ(log.text(), "chess board cells of 0 texels are taken as 1\n");
}

// TEXATAN(n) makes an n x n one-channel image. At the centre (1, 1) and to its right the angle is
// 0, giving 0.5; to the left it is pi, giving 1. At (2, 2) the angle is pi/4, so the value is
// (0.785 * 0.318 + 1) * 0.5, about 0.625.
TEST_F(TextureTest, TexAtanMapsTheAngleAroundTheCentre) {
    runScript(texture, "TEXATAN(3);");
    ASSERT_EQ(shape(texture), "3 x 3 x 1 / 1");
    EXPECT_FLOAT_EQ(texel(texture, 1, 1)[0], 0.5f);
    EXPECT_FLOAT_EQ(texel(texture, 2, 1)[0], 0.5f);
    EXPECT_NEAR(texel(texture, 0, 1)[0], 1.0f, 1e-6);
    // A quarter turn each way; the factor is 1 / 3.14159, not 1 / pi, hence the tolerance.
    EXPECT_NEAR(texel(texture, 1, 2)[0], 0.75f, 1e-6);
    EXPECT_NEAR(texel(texture, 1, 0)[0], 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(texel(texture, 2, 2)[0],
                    float((std::atan(1.0) * 0.31831015504887655 + 1) * 0.5));
}

// The only texel is the centre, where the angle is 0, so it holds exactly 0.5.
TEST_F(TextureTest, TexAtanOfOneTexelIsTheCentre) {
    runScript(texture, "TEXATAN(1);");
    ASSERT_EQ(shape(texture), "1 x 1 x 1 / 1");
    EXPECT_EQ(texel(texture, 0, 0)[0], 0.5f);
}

// Each generator discards the earlier image and its sizes. TEXNOISE3D takes width, height and
// depth from its first, fourth and seventh parameters.
TEST_F(TextureTest, GeneratorsReplaceAnyImage) {
    runScript(texture, "TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1); TEXCHESS(2, 1);");
    EXPECT_EQ(shape(texture), "2 x 2 x 1 / 4");
    runScript(texture, "TEXATAN(5);");
    EXPECT_EQ(shape(texture), "5 x 5 x 1 / 1");
    runScript(texture, "TEXNOISE3D(2, 0, 1, 3, 0, 1, 4, 0, 1);");
    EXPECT_EQ(sizes(texture), "2 x 3 x 4");
    EXPECT_EQ(shape(texture), "2 x 3 x 4 / 1");
}

// For each axis TEXNOISE3D takes a count, a lower and an upper bound, and texel i samples at lower
// + i * (upper - lower) / count. With 4, 0.5 and 2.5 on x the samples are 0.5, 1.0, 1.5 and 2.0,
// never 2.5. Noise is mapped by (n + 1) * 0.5.
TEST_F(TextureTest, TexNoise3DSamplesFromTheLowerBoundOneStepShortOfTheUpper) {
    noiseRandomSeed(7);
    runScript(texture, "TEXNOISE3D(4, 0.5, 2.5, 3, -1, 2, 2, 0.25, 1.25);");
    ASSERT_EQ(shape(texture), "4 x 3 x 2 / 1");
    // Reseeding with 7 before building the reference lets it draw what the texture's tables drew.
    noiseRandomSeed(7);
    NoiseTables reference;
    for (unsigned z = 0; z < 2; ++z) {
        for (unsigned y = 0; y < 3; ++y) {
            for (unsigned x = 0; x < 4; ++x) {
                const float fx = 0.5f + x * 2.0f / 4;
                const float fy = -1.0f + y * 3.0f / 3;
                const float fz = 0.25f + z * 1.0f / 2;
                const float wanted = (reference.GradientNoise(fx, fy, fz) + 1.0f) * 0.5f;
                EXPECT_FLOAT_EQ(texel(texture, x, y, z)[0], wanted) << x << " " << y << " " << z;
            }
        }
    }
}

// Every TEXNOISE3D builds its tables, so a volume with no texels still moves the generator on
// and the next noise texture comes out as it would after any other.
TEST_F(TextureTest, TexNoise3DWithoutTexelsStillBuildsItsTables) {
    // Each script gives no texels: a zero or negative count on one axis, or 10^15 texels, which
    // the texture refuses as oversized.
    const char* noTexels[] = {
        "TEXNOISE3D(0, 0, 1, 2, 0, 1, 2, 0, 1);",
        "TEXNOISE3D(2, 0, 1, 0, 0, 1, 2, 0, 1);",
        "TEXNOISE3D(2, 0, 1, 2, 0, 1, 0, 0, 1);",
        "TEXNOISE3D(-4, 0, 1, 2, 0, 1, 2, 0, 1);",
        "TEXNOISE3D(100000, 0, 1, 100000, 0, 1, 100000, 0, 1);",
    };
    for (const char* first : noTexels) {
        SCOPED_TRACE(first);
        noiseRandomSeed(7);
        CTexture skipped;
        runScript(skipped, first);
        ASSERT_NE(skipped.image, nullptr);
        ASSERT_EQ(skipped.image->texels, nullptr);
        CTexture later;
        runScript(later, "TEXNOISE3D(3, 0.25, 3.75, 2, 0.5, 2.75, 2, 0.125, 1.875);");
        ASSERT_EQ(shape(later), "3 x 2 x 2 / 1");

        // After reseeding, the first tables built repeat the skipped texture's, and the second
        // repeat those of the later texture. The ASSERT_NE shows the two differ, so a later
        // texture that did not follow a first build would fail the checks.
        noiseRandomSeed(7);
        NoiseTables builtByTheFirst;
        NoiseTables reference;
        ASSERT_NE(std::vector<unsigned char>(reference.permutation, reference.permutation + 256),
                  std::vector<unsigned char>(builtByTheFirst.permutation,
                                             builtByTheFirst.permutation + 256));
        for (unsigned z = 0; z < 2; ++z) {
            for (unsigned y = 0; y < 2; ++y) {
                for (unsigned x = 0; x < 3; ++x) {
                    const float fx = float(0.25 + x * 3.5 / 3);
                    const float fy = 0.5f + y * 2.25f / 2;
                    const float fz = 0.125f + z * 1.75f / 2;
                    const float wanted = (reference.GradientNoise(fx, fy, fz) + 1.0f) * 0.5f;
                    EXPECT_FLOAT_EQ(texel(later, x, y, z)[0], wanted) << x << " " << y << " " << z;
                }
            }
        }
    }
}

// Each axis here steps by exactly 1 from a whole number, so every sample falls on a lattice point,
// where the gradient noise is 0 and the stored value exactly 0.5.
TEST_F(TextureTest, TexNoise3DIsOneHalfOnTheLattice) {
    runScript(texture, "TEXNOISE3D(4, 0, 4, 2, 3, 5, 2, -2, 0);");
    ASSERT_EQ(shape(texture), "4 x 2 x 2 / 1");
    for (size_t i = 0; i < texture.image->floatCount(); ++i)
        EXPECT_EQ(texture.image->texels[i], 0.5f) << i;
}

// The oversized noise and a zero-size TEXCHESS both leave an image with null texels, and
// SETPIXEL2D then writes nothing. TEXATAN(-3) records 0 x 0 with depth 1. TEXUPLOAD and FreeImage
// then run on this state, and FreeImage leaves no image.
TEST_F(TextureTest, OversizedOrEmptyRequestsLeaveAnImageWithoutTexels) {
    runScript(texture, "TEXNOISE3D(100000, 0, 1, 100000, 0, 1, 100000, 0, 1);");
    ASSERT_NE(texture.image, nullptr);
    EXPECT_EQ(texture.image->texels, nullptr);
    runScript(texture, "TEXCHESS(0, 4); SETPIXEL2D(0, 0, 1);");
    ASSERT_NE(texture.image, nullptr);
    EXPECT_EQ(texture.image->texels, nullptr);
    runScript(texture, "TEXATAN(-3);");
    EXPECT_EQ(sizes(texture), "0 x 0 x 1");
    runScript(texture, "TEXUPLOAD(0);");
    texture.FreeImage();
    EXPECT_EQ(texture.image, nullptr);
}

}  // namespace
