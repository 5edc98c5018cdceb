// OpenGL textures against the recording function table: uploads of every kind with their level
// chains, formats to internal formats, the filters a texture without levels gets, and the
// binding of units.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "glbinding/gl_extensions.h"
#include "render_gl/textures_ogl.h"
#include "script/commands.h"
#include "tests/render_gl/ogl_call_recorder.h"

namespace {

// Wraps a block's statements in a script that defines texture "t" and a main function. Main opens
// a 64x64 window and calls SYNC before its extra statements, so callsAfterSync shows only what
// those extra statements record.
std::string withTexture(const std::string& block, const std::string& main = "") {
    return "TEXTURE(\"t\") { " + block + " }\nFUNCTION(\"main\") { WINDOW(64, 64); SYNC(); " +
           main + " }";
}

// Fixture for the texture tests. The recorder's setup runs first, then useMesaExtensions sets the
// extension flags the expectations assume. A test that changes glExtensions does so in its body,
// after SetUp, so its change overrides that set for that test alone.
class TextureTest : public OglRecorderTest {
protected:
    void SetUp() override {
        OglRecorderTest::SetUp();
        useMesaExtensions();
    }
    // Returns the recorded uploads of all three dimensions in call order. Each entry reads target,
    // level, internal format, size and pixel format, as in "TexImage2D 0x0DE1 0 0x1908 256x64
    // 0x1908".
    std::vector<std::string> uploads() const {
        return callsStartingWith({"TexImage1D", "TexImage2D", "TexImage3D"});
    }
    // Keeps the TexParameteri calls whose parameter is 0x2801, the minification filter. The spaces
    // on both sides make the match a whole token, so a value that only contains those digits does
    // not count.
    std::vector<std::string> minFilters() const {
        std::vector<std::string> found;
        for (const std::string& call : callsStartingWith({"TexParameteri"}))
            if (call.find(" 0x2801 ") != std::string::npos)
                found.push_back(call);
        return found;
    }
};

// Without the generation extension the chain is built by halving each side and holding it at 1.
// For 256x64 that gives 128x32, 64x16, 32x8, 16x4, 8x2 and 4x1, then 2x1 and 1x1: nine levels in
// all, because the chain ends only once both sides are 1.
TEST_F(TextureTest, MipmapsWithoutTheDriversChainUploadEveryHalfTo1x1) {
    run(
        withTexture("TEXSIZE(256, 64); SETPIXEL2D(0, 0, 1, 0, 0); TEXUPLOAD(TEXTURE_2D, 0, "
                    "MIPMAPS);"));
    expectCallList(uploads(), {
                                  "TexImage2D 0x0DE1 0 0x1908 256x64 0x1908",
                                  "TexImage2D 0x0DE1 1 0x1908 128x32 0x1908",
                                  "TexImage2D 0x0DE1 2 0x1908 64x16 0x1908",
                                  "TexImage2D 0x0DE1 3 0x1908 32x8 0x1908",
                                  "TexImage2D 0x0DE1 4 0x1908 16x4 0x1908",
                                  "TexImage2D 0x0DE1 5 0x1908 8x2 0x1908",
                                  "TexImage2D 0x0DE1 6 0x1908 4x1 0x1908",
                                  "TexImage2D 0x0DE1 7 0x1908 2x1 0x1908",
                                  "TexImage2D 0x0DE1 8 0x1908 1x1 0x1908",
                              });
    // A full chain was given, so a single minification filter is set, and it is a mipmapping one.
    // The texture keeps no image once the chain is uploaded.
    expectCallList(minFilters(), {"TexParameteri 0x0DE1 0x2801 0x2703"});
    EXPECT_EQ(backEnd->FindTexture("t")->image, nullptr);
}

// With the generation flag set, only level 0 goes through TexImage2D, and the driver is asked for
// the levels above it.
TEST_F(TextureTest, MipmapsWithTheDriversChainUploadLevel0AndAskTheDriver) {
    glExtensions.has_GL_SGIS_generate_mipmap = 1;
    run(withTexture("TEXSIZE(16, 16); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0, MIPMAPS);"));
    expectCallList(uploads(), {"TexImage2D 0x0DE1 0 0x1908 16x16 0x1908"});
    // The generation is asked for this upload only: a later upload of level 0 writes level 0.
    expectCallList(callsStartingWith({"TexParameteri 0x0DE1 0x8191"}),
                   {"TexParameteri 0x0DE1 0x8191 0x0001", "TexParameteri 0x0DE1 0x8191 0x0000"});
    // The mipmapping filter is set even though only level 0 came through an upload, because the
    // driver's chain counts as the full set of levels.
    expectCallList(minFilters(), {"TexParameteri 0x0DE1 0x2801 0x2703"});
    // The chain's levels, 0 to 4, are all sampled.
    expectCallList(callsStartingWith({"TexParameteri 0x0DE1 0x813D"}),
                   {"TexParameteri 0x0DE1 0x813D 0x0004"});
}

// A level given into a whole chain replaces that level alone: the levels below it stay sampled,
// whoever made the chain.
TEST_F(TextureTest, ALevelGivenIntoAWholeChainKeepsEveryLevelSampled) {
    glExtensions.has_GL_SGIS_generate_mipmap = 1;
    // Gives level 1 at 8x8, the size level 1 has in a 16x16 chain, and then closes the enclosing
    // TEXTURE block. The same text ends both textures below.
    const std::string level1 = "TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 1); }\n";
    // Texture "driver" gets its chain from the driver's generation, and texture "own" builds its
    // chain with COLORMIPMAPS. Each is then given level 1 on its own.
    run("TEXTURE(\"driver\") { TEXSIZE(16, 16); SETPIXEL2D(0, 0, 1); "
        "TEXUPLOAD(TEXTURE_2D, 0, MIPMAPS); " +
        level1 +
        "TEXTURE(\"own\") { TEXSIZE(16, 16); SETPIXEL2D(0, 0, 1); "
        "TEXUPLOAD(TEXTURE_2D, 0, COLORMIPMAPS); " +
        level1 + "FUNCTION(\"main\") { WINDOW(64, 64); SYNC(); }");
    // Levels 0 to 4 of both chains stay sampled: nothing sets the last level to 1.
    expectCallList(callsStartingWith({"TexParameteri 0x0DE1 0x813D"}),
                   {"TexParameteri 0x0DE1 0x813D 0x0004", "TexParameteri 0x0DE1 0x813D 0x0004"});
    // The driver's chain records no level-1 upload of its own, so the count comes to three, as the
    // note below lists.
    const std::vector<std::string> given = uploads();
    EXPECT_EQ(std::count(given.begin(), given.end(), "TexImage2D 0x0DE1 1 0x1908 8x8 0x1908"),
              3);  // the driver's chain's, the own chain's half and the level given
}

// The driver's generation of a cube face's chain hangs the driver: a cube face and a volume
// halve their own chains even where the driver could generate them.
TEST_F(TextureTest, CubeFacesAndVolumesHalveTheirOwnChainsWithoutTheDriversGeneration) {
    glExtensions.has_GL_SGIS_generate_mipmap = 1;
    run("TEXTURE(\"cube\") {"
        " TEXSIZE(2, 2); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_CUBE_ZPOS, 0, MIPMAPS);"
        " TEXSIZE(2, 2); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_CUBE_XPOS, 0, MIPMAPS); }\n"
        "TEXTURE(\"volume\") {"
        " TEXSIZE(2, 2, 2); SETPIXEL3D(0, 0, 0, 1); TEXUPLOAD(TEXTURE_3D, 0, MIPMAPS); }\n"
        "FUNCTION(\"main\") { WINDOW(64, 64); SYNC(); }");
    // Even with generation available, neither the cube map target nor the 3D target is asked to
    // generate.
    EXPECT_TRUE(callsStartingWith({"TexParameteri 0x8513 0x8191"}).empty());
    EXPECT_TRUE(callsStartingWith({"TexParameteri 0x806F 0x8191"}).empty());
    const std::vector<std::string> given = uploads();
    // Makes sure there are four entries before the slice below reads them.
    ASSERT_GE(given.size(), 4u);
    // The given faces come first, in script order: +Z (0x8519), then +X (0x8515). Each is halved
    // from 2x2 down to 1x1.
    expectCallList(
        std::vector<std::string>(given.begin(), given.begin() + 4),
        {"TexImage2D 0x8519 0 0x1908 2x2 0x1908", "TexImage2D 0x8519 1 0x1908 1x1 0x1908",
         "TexImage2D 0x8515 0 0x1908 2x2 0x1908", "TexImage2D 0x8515 1 0x1908 1x1 0x1908"});
    // Then the four faces not given, each with its two levels, and the volume's chain.
    ASSERT_EQ(given.size(), 14u);
    // The total of 14 is made up of two given faces of two levels each, four filled faces of two
    // levels each, and the volume's two levels. The volume halves 2x2x2 to 1x1x1 and comes last.
    expectCallList(
        std::vector<std::string>(given.end() - 2, given.end()),
        {"TexImage3D 0x806F 0 0x1908 2x2x2 0x1908", "TexImage3D 0x806F 1 0x1908 1x1x1 0x1908"});
}

// With the default mip-mapping filter a texture of one level would be incomplete, and GL would
// sample it as if no texture were bound.
TEST_F(TextureTest, ASingleLevelIsBoundWithTheFilterWithoutMipmapping) {
    // A single level with no chain asked for.
    run(withTexture("TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0);"));
    expectCallList(uploads(), {"TexImage2D 0x0DE1 0 0x1908 8x8 0x1908"});
    // The filter is 0x2601, linear without mipmapping, so the one level is complete on its own.
    expectCallList(minFilters(), {"TexParameteri 0x0DE1 0x2801 0x2601"});
}

// A chain asked for at a level other than 0 is not built. Only level 3 goes up, at the size given,
// and the last sampled level is set to 3.
TEST_F(TextureTest, AnotherLevelIsUploadedAloneAndSampledAsFarAsGiven) {
    run(withTexture("TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 3, MIPMAPS);"));
    expectCallList(uploads(), {"TexImage2D 0x0DE1 3 0x1908 8x8 0x1908"});
    expectCallList(callsStartingWith({"TexParameteri 0x0DE1 0x813D"}),
                   {"TexParameteri 0x0DE1 0x813D 0x0003"});
}

// An 8x8 chain holds levels 0 to 3 (8, 4, 2 and 1), so level 4 lies past it. That upload is
// refused and logged, and the last sampled level stays at 1, the highest level given before it.
TEST_F(TextureTest, ALevelPastTheChainOrOneGLRefusesLeavesTheLevelsGivenInUse) {
    run(
        withTexture("TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0);"
                    "TEXSIZE(4, 4); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 1);"
                    "TEXSIZE(1, 1); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 4);"));
    expectCallList(uploads(), {"TexImage2D 0x0DE1 0 0x1908 8x8 0x1908",
                               "TexImage2D 0x0DE1 1 0x1908 4x4 0x1908"});
    expectCallList(callsStartingWith({"TexParameteri 0x0DE1 0x813D"}),
                   {"TexParameteri 0x0DE1 0x813D 0x0001"});
    EXPECT_EQ(logText(), "TEXUPLOAD: texture t has no level 4\n");
}

// The first upload fixes the texture's kind. The cube-face upload is logged and skipped, and the
// later 2D upload still goes through.
TEST_F(TextureTest, AnUploadOfAnotherKindIsRefusedAndTheFirstKindStays) {
    run(
        withTexture("TEXSIZE(1, 1); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0);"
                    "SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_CUBE_XPOS, 0);"
                    "SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0);"));
    expectCallList(uploads(), {"TexImage2D 0x0DE1 0 0x1908 1x1 0x1908",
                               "TexImage2D 0x0DE1 0 0x1908 1x1 0x1908"});
    // The bind target stays the one of the first upload.
    EXPECT_EQ(backEnd->FindTexture("t")->bindTarget, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(backEnd->FindTexture("t")->image, nullptr);
    EXPECT_EQ(logText(), "TEXUPLOAD: texture t is a 2D texture, not a cubemap one\n");
}

// A block with no upload still gets a texture object. Its minification filter is linear without
// mipmapping, so the empty texture does not wait on a chain. The magnification filter is nearest,
// as asked, and the S and T wraps take the repeat value 0x2901.
TEST_F(TextureTest, ABlockWithoutUploadGetsAnEmptyTextureWithoutMipmapping) {
    run(withTexture("MAGFILTER(NEAREST);"));
    expectCallList(callsStartingWith({"GenTextures", "BindTexture", "TexParameteri"}),
                   {"GenTextures 1", "BindTexture 0x0DE1 1", "TexParameteri 0x0DE1 0x2801 0x2601",
                    "TexParameteri 0x0DE1 0x2800 0x2600", "TexParameteri 0x0DE1 0x2802 0x2901",
                    "TexParameteri 0x0DE1 0x2803 0x2901"});
}

// The +X and -Z faces are given. The other four are filled in target order (-X, +Y, -Y, +Z) after
// them.
TEST_F(TextureTest, CubeFacesGoToTheirOwnTargetsOfOneCubeTexture) {
    run(
        withTexture("TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_CUBE_XPOS, 0);"
                    "SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_CUBE_ZNEG, 0);"
                    "ADDRESSMODE(WRAP_R, CLAMP_TO_EDGE);"));
    // The faces the block did not give are filled when it ends (transparent black), so the cube
    // is complete.
    expectCallList(
        uploads(),
        {"TexImage2D 0x8515 0 0x1908 8x8 0x1908", "TexImage2D 0x851A 0 0x1908 8x8 0x1908",
         "TexImage2D 0x8516 0 0x1908 8x8 0x1908", "TexImage2D 0x8517 0 0x1908 8x8 0x1908",
         "TexImage2D 0x8518 0 0x1908 8x8 0x1908", "TexImage2D 0x8519 0 0x1908 8x8 0x1908"});
    // All bindings use the cube map target and object 1.
    expectCallList(
        callsStartingWith({"BindTexture", "GenTextures"}),
        {"GenTextures 1", "BindTexture 0x8513 1", "BindTexture 0x8513 1", "BindTexture 0x8513 1"});
    // The R wrap is set twice, both times to the repeat value. The CLAMP_TO_EDGE given after the
    // uploads is not among these calls, since such a late setting reaches the texture at its next
    // binding.
    expectCallList(callsStartingWith({"TexParameteri 0x8513 0x8072"}),
                   {"TexParameteri 0x8513 0x8072 0x2901", "TexParameteri 0x8513 0x8072 0x2901"});
}

// Each side of 4x2x3 halves on its own and is held at 1. That gives 2x1x1 (3/2 truncates to 1) and
// then 1x1x1, three levels in all.
TEST_F(TextureTest, AVolumeUploadsAsOne3DImageWithThreeWrapModes) {
    run(
        withTexture("TEXSIZE(4, 2, 3); ADDRESSMODE(WRAP_R, MIRROR_REPEAT); "
                    "SETPIXEL3D(1, 1, 1, 0.5); TEXUPLOAD(TEXTURE_3D, 0, MIPMAPS);"));
    expectCallList(uploads(), {"TexImage3D 0x806F 0 0x1908 4x2x3 0x1908",
                               "TexImage3D 0x806F 1 0x1908 2x1x1 0x1908",
                               "TexImage3D 0x806F 2 0x1908 1x1x1 0x1908"});
    // The R wrap given before the upload is set once, with the mirrored-repeat value that the wrap
    // table below also maps MIRROR_REPEAT to.
    expectCallList(callsStartingWith({"TexParameteri 0x806F 0x8072"}),
                   {"TexParameteri 0x806F 0x8072 0x8370"});
}

TEST_F(TextureTest, AVolumeWithoutTheExtensionSaysWhatIsMissing) {
    // Clearing the flag after SetUp stops the 3D upload before any TexImage call, and the log
    // names the missing extension.
    glExtensions.has_GL_EXT_texture3D = 0;
    run(withTexture("TEXSIZE(2, 2, 2); SETPIXEL3D(1, 1, 1, 0.5); TEXUPLOAD(TEXTURE_3D, 0);"));
    EXPECT_TRUE(uploads().empty());
    EXPECT_EQ(logText(),
              "TEXUPLOAD(TEXTURE_3D) needs GL_EXT_texture3D, which this OpenGL driver does not "
              "have\n");
}

// A line has only an S coordinate. Its size is written with one number, and no T wrap is set on
// the 1D target.
TEST_F(TextureTest, ALineUploadsAs1DWithoutTheTWrap) {
    run(withTexture("TEXSIZE(8); SETPIXEL1D(3, 0.5); TEXUPLOAD(TEXTURE_1D, 0);"));
    expectCallList(uploads(), {"TexImage1D 0x0DE0 0 0x1908 8 0x1908"});
    EXPECT_TRUE(callsStartingWith({"TexParameteri 0x0DE0 0x2803"}).empty());
}

// One row of the format table: the FORMAT name in the script and the tail of the expected upload,
// meaning internal format, size and pixel format.
struct FormatCase {
    const char* format;
    std::string upload;
};

// Lets gtest print a case by its format name when a test instance fails.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    return out << c.format;
}

class FormatUpload : public TextureTest, public ::testing::WithParamInterface<FormatCase> {};

// Every case uploads a 2x2 level 0, so only the internal and pixel formats differ between the
// expected strings.
TEST_P(FormatUpload, GivesItsInternalAndPixelFormat) {
    run(withTexture(std::string("FORMAT(") + GetParam().format +
                    "); TEXSIZE(2, 2); SETPIXEL2D(0, 0, 1, 1, 1); TEXUPLOAD(TEXTURE_2D, 0);"));
    expectCallList(uploads(), {"TexImage2D 0x0DE1 0 " + GetParam().upload});
}

// RGB555 and RGB565 share an internal format. BGRA and BGR names share their RGBA and RGB
// counterparts' formats, DXT2 goes as DXT3 and DXT4 as DXT5. "32849" is 0x8051 written in decimal;
// it takes that internal format with an RGBA pixel format.
const FormatCase kFormats[] = {
    {"LUM8", "0x8040 2x2 0x1909"},         {"LUM16", "0x8042 2x2 0x1909"},
    {"LUMH", "0x881E 2x2 0x1909"},         {"LUMF", "0x8818 2x2 0x1909"},
    {"RGBA4444", "0x8056 2x2 0x1908"},     {"RGBA8888", "0x8058 2x2 0x1908"},
    {"RGBA16161616", "0x805B 2x2 0x1908"}, {"RGBAHHHH", "0x881A 2x2 0x1908"},
    {"RGBAFFFF", "0x8814 2x2 0x1908"},     {"RGB555", "0x8050 2x2 0x1907"},
    {"RGB565", "0x8050 2x2 0x1907"},       {"RGB888", "0x8051 2x2 0x1907"},
    {"RGB161616", "0x8054 2x2 0x1907"},    {"RGBHHH", "0x881B 2x2 0x1907"},
    {"RGBFFF", "0x8815 2x2 0x1907"},       {"BGRA8888", "0x8058 2x2 0x1908"},
    {"BGRA16161616", "0x805B 2x2 0x1908"}, {"BGRAFFFF", "0x8814 2x2 0x1908"},
    {"BGR888", "0x8051 2x2 0x1907"},       {"BGR161616", "0x8054 2x2 0x1907"},
    {"BGRFFF", "0x8815 2x2 0x1907"},       {"DXT1", "0x83F0 2x2 0x1907"},
    {"DXT1A", "0x83F1 2x2 0x1908"},        {"DXT2", "0x83F2 2x2 0x1908"},
    {"DXT3", "0x83F2 2x2 0x1908"},         {"DXT4", "0x83F3 2x2 0x1908"},
    {"DXT5", "0x83F3 2x2 0x1908"},         {"32849", "0x8051 2x2 0x1908"},
};
INSTANTIATE_TEST_SUITE_P(Table, FormatUpload, ::testing::ValuesIn(kFormats));

// A plain TEST with no fixture sets the extensions it needs itself. glExtensions is shared by
// every test, so it is reset to all zeros before and after.
TEST(TextureFormats, CompressedFormatsFollowTheS3tcExtensionsThereAre) {
    glExtensions = {};
    glExtensions.has_GL_S3_s3tc = 1;
    // With GL_S3_s3tc, DXT1 and DXT5 take that extension's internal formats.
    EXPECT_EQ(internalFormatOfScriptFormat(CONST_DXT1), 0x83A0u);
    EXPECT_EQ(internalFormatOfScriptFormat(CONST_DXT5), 0x83A2u);
    glExtensions.has_GL_S3_s3tc = 0;
    // Without it, the DXT formats fall back to uncompressed RGB8 or RGBA8, keeping whether the
    // format has alpha.
    EXPECT_EQ(internalFormatOfScriptFormat(CONST_DXT1), GLenum(GL_RGB8));
    EXPECT_EQ(internalFormatOfScriptFormat(CONST_DXT3), GLenum(GL_RGBA8));
    glExtensions = {};
}

TEST(TextureFormats, FiltersAndWrapModesMapAsTables) {
    // min is the script's minification constant, and mip is its mip filter, where 0 means no
    // mipmapping.
    const struct {
        int min, mip;
        GLenum filter;
    } filters[] = {
        {CONST_NEAREST, 0, GL_NEAREST},
        {CONST_LINEAR, 0, GL_LINEAR},
        {CONST_NEAREST, CONST_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {CONST_LINEAR, CONST_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
        {CONST_NEAREST, CONST_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
        {CONST_LINEAR, CONST_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        // Other values take what Direct3D 9 makes of them: a minification other than NEAREST is
        // (anisotropic, so at least) linear, a mip filter other than 0 and NEAREST is linear.
        {5, 0, GL_LINEAR},
        {0, 0, GL_LINEAR},
        {5, CONST_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
        {CONST_LINEAR, 5, GL_LINEAR_MIPMAP_LINEAR},
        {CONST_NEAREST, 5, GL_NEAREST_MIPMAP_LINEAR},
        {5, 5, GL_LINEAR_MIPMAP_LINEAR},
    };
    // The failure message prints both inputs, so a failing row can be told apart from the others.
    for (const auto& c : filters)
        EXPECT_EQ(minificationFilter(c.min, c.mip), c.filter) << c.min << " " << c.mip;
    const struct {
        int mode;
        GLenum wrap;
    } wraps[] = {
        {CONST_REPEAT, GL_REPEAT},
        {CONST_CLAMP, GL_CLAMP},
        {CONST_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {CONST_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER},
        {CONST_MIRROR_CLAMP, 0x8742},
        {CONST_MIRROR_CLAMP_TO_EDGE, 0x8743},
        {CONST_MIRROR_REPEAT, 0x8370},
        {12345, GL_REPEAT},
    };
    // Unknown modes, such as 12345, fall back to repeat.
    for (const auto& c : wraps) EXPECT_EQ(wrapModeOfAddressMode(c.mode), c.wrap) << c.mode;
}

TEST_F(TextureTest, AnUploadGLRefusesIsLoggedOnceWithTheTexturesName) {
    // The fake driver reports this error after each upload.
    fakeDriver().errorAfterUpload = GL_INVALID_VALUE;
    run(
        withTexture("FORMAT(BGRA8888); TEXSIZE(4, 4); SETPIXEL2D(0, 0, 1);"
                    "TEXUPLOAD(TEXTURE_2D, 0, MIPMAPS);"
                    "TEXSIZE(4, 4); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0);"));
    // The chain stops at the refused level.
    EXPECT_EQ(uploads().size(), 2u);
    // Both refused uploads are at level 0, yet the log has one line. It names the texture, the GL
    // error, BGRA8888's internal format and the size with a depth of 1.
    EXPECT_EQ(logText(),
              "texture t: OpenGL refused the upload of level 0 (error 0x0501, internal format "
              "0x8058, 4 x 4 x 1)\n");
}

// With the Mesa extensions, units 0 to 15 are valid. Units 16, 64 and -1, and the unbinding of 17,
// are each logged and record no call. Only the binding of unit 7 reaches GL, selecting unit 7,
// enabling 2D and binding, then going back to unit 0.
TEST_F(TextureTest, UnitsOutsideTheSlotsAndTheDriversUnitsAreRefused) {
    run(withTexture("TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0);",
                    "BINDTEXTURE(16, \"t\"); BINDTEXTURE(64, \"t\"); BINDTEXTURE(-1, \"t\");"
                    "UNBINDTEXTURE(17); BINDTEXTURE(7, \"t\");"));
    expectCallList(callsAfterSync(), {"ActiveTexture 0x84C7", "Enable 0x0DE1",
                                      "BindTexture 0x0DE1 1", "ActiveTexture 0x84C0"});
    EXPECT_EQ(logText(),
              "BINDTEXTURE: texture unit 16 is outside 0 to 15\n"
              "BINDTEXTURE: texture unit 64 is outside 0 to 15\n"
              "BINDTEXTURE: texture unit -1 is outside 0 to 15\n"
              "UNBINDTEXTURE: texture unit 17 is outside 0 to 15\n");
    // The back end keeps, for each unit, the texture bound there.
    EXPECT_EQ(backEnd->boundTextures[7], backEnd->FindTexture("t"));
}

struct UnitCase {
    // Decides whether units 8 to 15 exist. calls are the expected calls after SYNC, and log is the
    // expected log text.
    bool fragmentPrograms;  // the driver has ARB fragment programs and their image units
    const char* statements;
    std::vector<std::string> calls;
    const char* log;
};
// Prints a case by its statements when gtest reports a failure.
void PrintTo(const UnitCase& c, std::ostream* out) {
    *out << c.statements;
}

class ImageUnitTest : public TextureTest, public ::testing::WithParamInterface<UnitCase> {};

// Units past the fixed-function ones (8 here) feed fragment programs, which sample 16: they take
// a texture without the enable that GL refuses there, and give it up the same way.
TEST_P(ImageUnitTest, UnitsPastTheFixedFunctionOnesBindForProgramsWithoutAnEnable) {
    const UnitCase& c = GetParam();
    // Set after the fixture's SetUp, so this case's value decides it.
    glExtensions.has_GL_ARB_fragment_program = c.fragmentPrograms;
    run(withTexture("TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0);", c.statements));
    expectCallList(callsAfterSync(), c.calls);
    EXPECT_EQ(logText(), c.log);
}

// In the first case, units 8 and 15 bind with no Enable. UNBINDTEXTURE(8) binds 0 to the 1D, 2D,
// 3D and cube targets with no Disable. The empty name on unit 9 clears the same four targets and,
// unlike an empty name on a fixed-function unit, enables nothing.
INSTANTIATE_TEST_SUITE_P(
    Units, ImageUnitTest,
    ::testing::Values(
        UnitCase{true,
                 "BINDTEXTURE(8, \"t\"); BINDTEXTURE(15, \"t\"); UNBINDTEXTURE(8);"
                 " BINDTEXTURE(9, \"\");",
                 {"ActiveTexture 0x84C8", "BindTexture 0x0DE1 1", "ActiveTexture 0x84C0",
                  "ActiveTexture 0x84CF", "BindTexture 0x0DE1 1", "ActiveTexture 0x84C0",
                  "ActiveTexture 0x84C8", "BindTexture 0x0DE0 0", "BindTexture 0x0DE1 0",
                  "BindTexture 0x806F 0", "BindTexture 0x8513 0", "ActiveTexture 0x84C0",
                  "ActiveTexture 0x84C9", "BindTexture 0x0DE0 0", "BindTexture 0x0DE1 0",
                  "BindTexture 0x806F 0", "BindTexture 0x8513 0", "ActiveTexture 0x84C0"},
                 ""},
        // Without fragment programs only the fixed-function units are there.
        UnitCase{false,
                 "BINDTEXTURE(8, \"t\"); UNBINDTEXTURE(8);",
                 {},
                 "BINDTEXTURE: texture unit 8 is outside 0 to 7\n"
                 "UNBINDTEXTURE: texture unit 8 is outside 0 to 7\n"}));

// DRAWBUFFER and PRINTXY let go of every unit that can hold a texture, the program ones too.
TEST_F(TextureTest, ReleasingEveryUnitReachesTheProgramUnits) {
    // The texture is bound to unit 12, a program unit, and then DRAWBUFFER releases every unit.
    run(withTexture("TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0);",
                    "BINDTEXTURE(12, \"t\"); SYNC(); DRAWBUFFER(\"\", BACK);"));
    EXPECT_EQ(backEnd->boundTextures[12], nullptr);
    const std::vector<std::string> calls = callsAfterSync();
    // The release selects unit 15, so it goes on past the fixed-function units to the last program
    // unit.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ActiveTexture 0x84CF"), calls.end());
    // Nothing is disabled, because unit 12 was never enabled and no fixed-function unit held a
    // texture.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Disable 0x0DE1"), 0);
}

// Without a context a binding reaches nothing and the units are not asked yet.
TEST_F(TextureTest, BindingBeforeTheWindowDoesNothingAndKeepsEveryUnit) {
    // The first BINDTEXTURE comes before WINDOW. The only calls after SYNC are the second
    // binding's, with no Disable before them.
    run("TEXTURE(\"t\") { TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0); }\n"
        "FUNCTION(\"main\") { BINDTEXTURE(3, \"t\"); WINDOW(64, 64); SYNC();"
        " BINDTEXTURE(3, \"t\"); }");
    expectCallList(callsAfterSync(), {"ActiveTexture 0x84C3", "Enable 0x0DE1",
                                      "BindTexture 0x0DE1 1", "ActiveTexture 0x84C0"});
    EXPECT_EQ(logText(), "");
}

// A second binding undoes the first; UNBINDTEXTURE also takes the texture object off the unit,
// so a program reading the unit finds no texture there, as on Direct3D 9.
TEST_F(TextureTest, BindingAgainUndoesTheFirstBindingAndUnbindingLeavesNoTextureObject) {
    // The second binding of the same texture disables 2D and enables it again before binding.
    // UNBINDTEXTURE disables and then binds 0 to all four targets.
    run(withTexture("TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0);",
                    "BINDTEXTURE(0, \"t\"); BINDTEXTURE(0, \"t\"); UNBINDTEXTURE(0);"));
    expectCallList(
        callsAfterSync(),
        {"ActiveTexture 0x84C0", "Enable 0x0DE1", "BindTexture 0x0DE1 1", "ActiveTexture 0x84C0",
         "ActiveTexture 0x84C0", "Disable 0x0DE1", "Enable 0x0DE1", "BindTexture 0x0DE1 1",
         "ActiveTexture 0x84C0", "ActiveTexture 0x84C0", "Disable 0x0DE1", "BindTexture 0x0DE0 0",
         "BindTexture 0x0DE1 0", "BindTexture 0x806F 0", "BindTexture 0x8513 0",
         "ActiveTexture 0x84C0"});
    EXPECT_EQ(backEnd->boundTextures[0], nullptr);
}

TEST_F(TextureTest, ChoosingADrawBufferUnbindsEveryTextureOnItsOwnUnit) {
    run(withTexture("TEXSIZE(2, 2); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0);",
                    "BINDTEXTURE(3, \"t\"); SYNC(); DRAWBUFFER(\"\", BACK);"));
    // Keeps only the unit selections and disables from the calls after SYNC.
    std::vector<std::string> calls;
    for (const std::string& call : callsAfterSync())
        if (call.rfind("ActiveTexture", 0) == 0 || call.rfind("Disable", 0) == 0)
            calls.push_back(call);
    const auto disable = std::find(calls.begin(), calls.end(), "Disable 0x0DE1");
    ASSERT_NE(disable, calls.end());
    ASSERT_NE(disable, calls.begin());
    // The disable comes right after selecting unit 3, the unit the texture was bound on.
    EXPECT_EQ(*(disable - 1), "ActiveTexture 0x84C3");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Disable 0x0DE1"), 1);
    // The release ends with unit 0 selected.
    EXPECT_EQ(calls.back(), "ActiveTexture 0x84C0");
    EXPECT_EQ(backEnd->boundTextures[3], nullptr);
}

// An empty name enables the unit with no texture object on it, so the unit draws untextured
// (as Direct3D 9's null texture does) instead of with whatever it held; nothing is recorded, so
// UNBINDTEXTURE leaves the enable.
TEST_F(TextureTest, AnEmptyNameEnablesTheUnitWithNoTextureAndRecordsNothing) {
    // The block is empty, so texture t has no upload. On unit 1 the empty name enables 2D and
    // clears all four targets. "nope" is logged and only selects unit 2 and then unit 0.
    run(withTexture("", "BINDTEXTURE(1, \"\"); UNBINDTEXTURE(1); BINDTEXTURE(2, \"nope\");"));
    expectCallList(callsAfterSync(),
                   {"ActiveTexture 0x84C1", "Enable 0x0DE1", "BindTexture 0x0DE0 0",
                    "BindTexture 0x0DE1 0", "BindTexture 0x806F 0", "BindTexture 0x8513 0",
                    "ActiveTexture 0x84C0", "ActiveTexture 0x84C1", "BindTexture 0x0DE0 0",
                    "BindTexture 0x0DE1 0", "BindTexture 0x806F 0", "BindTexture 0x8513 0",
                    "ActiveTexture 0x84C0", "ActiveTexture 0x84C2", "ActiveTexture 0x84C0"});
    EXPECT_EQ(logText(), "cannot find texture nope\n");
    EXPECT_EQ(backEnd->boundTextures[1], nullptr);
}

// The texture the unit held is let go, and its object too: an empty name after a texture draws
// untextured, even after UNBINDTEXTURE.
TEST_F(TextureTest, AnEmptyNameAfterATextureLeavesNoTextureObjectOnTheUnit) {
    // The 2D enable that "t" left on unit 0 is disabled, and then the empty name enables 2D and
    // clears all four targets. UNBINDTEXTURE clears them again with no Disable.
    run(withTexture("TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0);",
                    "BINDTEXTURE(0, \"t\"); SYNC(); BINDTEXTURE(0, \"\"); UNBINDTEXTURE(0);"));
    expectCallList(callsAfterSync(),
                   {"ActiveTexture 0x84C0", "Disable 0x0DE1", "Enable 0x0DE1",
                    "BindTexture 0x0DE0 0", "BindTexture 0x0DE1 0", "BindTexture 0x806F 0",
                    "BindTexture 0x8513 0", "ActiveTexture 0x84C0", "ActiveTexture 0x84C0",
                    "BindTexture 0x0DE0 0", "BindTexture 0x0DE1 0", "BindTexture 0x806F 0",
                    "BindTexture 0x8513 0", "ActiveTexture 0x84C0"});
}

struct LateSettingCase {
    const char* setting;  // given after TEXUPLOAD in the block
    // The TexParameteri call the setting must cause.
    std::string parameter;
};
// Prints a case by its setting when gtest reports a failure.
void PrintTo(const LateSettingCase& c, std::ostream* out) {
    *out << c.setting;
}

class LateSettingTest : public TextureTest,
                        public ::testing::WithParamInterface<LateSettingCase> {};

// Filters, anisotropy and address modes given after TEXUPLOAD reach the texture at its next
// binding, as they do on Direct3D 9; a binding with nothing changed sets nothing.
TEST_P(LateSettingTest, ASettingAfterTheUploadTakesEffectAtTheNextBinding) {
    // Needed by the ANISOTROPY case; the other cases do not depend on it.
    glExtensions.has_GL_EXT_texture_filter_anisotropic = 1;
    run(withTexture(std::string("TEXSIZE(2, 2); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0); ") +
                        GetParam().setting + ";",
                    "BINDTEXTURE(0, \"t\"); BINDTEXTURE(0, \"t\");"));
    const std::vector<std::string> calls = callsAfterSync();
    // The setting must be applied between the first and second bindings of object 1 to the 2D
    // target.
    const auto first = std::find(calls.begin(), calls.end(), "BindTexture 0x0DE1 1");
    ASSERT_NE(first, calls.end());
    const auto second = std::find(first + 1, calls.end(), "BindTexture 0x0DE1 1");
    ASSERT_NE(second, calls.end());
    const std::vector<std::string> afterFirst(first + 1, second);
    EXPECT_NE(std::find(afterFirst.begin(), afterFirst.end(), GetParam().parameter),
              afterFirst.end())
        << GetParam().parameter << " after the first binding";
    // After the second binding there is no TexParameteri at all, because nothing changed after the
    // first.
    for (auto call = second; call != calls.end(); ++call)
        EXPECT_NE(call->rfind("TexParameteri", 0), 0u) << *call << " after the second binding";
}

// MINFILTER(0, NEAREST) gives nearest, ANISOTROPY(4) passes 4, and WRAP_T with CLAMP_TO_EDGE gives
// 0x812F.
INSTANTIATE_TEST_SUITE_P(
    Settings, LateSettingTest,
    ::testing::Values(LateSettingCase{"MINFILTER(0, NEAREST)",
                                      "TexParameteri 0x0DE1 0x2801 0x2600"},
                      LateSettingCase{"MAGFILTER(NEAREST)", "TexParameteri 0x0DE1 0x2800 0x2600"},
                      LateSettingCase{"ANISOTROPY(4)", "TexParameteri 0x0DE1 0x84FE 0x0004"},
                      LateSettingCase{"ADDRESSMODE(WRAP_T, CLAMP_TO_EDGE)",
                                      "TexParameteri 0x0DE1 0x2803 0x812F"}));

TEST_F(TextureTest, ASecondRenderTargetNameReplacesTheFirst) {
    run(
        withTexture("TEXBINDTORENDERTARGET(\"first\", BACK); "
                    "TEXBINDTORENDERTARGET(\"second\", BUFFER2);"));
    // The second TEXBINDTORENDERTARGET replaces both the name and the buffer.
    CTextureOGL* texture = backEnd->FindTexture("t");
    ASSERT_NE(texture->renderTargetName, nullptr);
    EXPECT_STREQ(texture->renderTargetName, "second");
    // The buffer is the one that BUFFER2, from the second call, gives.
    EXPECT_EQ(texture->renderTargetBuffer, 0x2089);
}

}  // namespace
