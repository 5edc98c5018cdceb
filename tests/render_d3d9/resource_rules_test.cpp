// The Direct3D 9 texture and object decisions that need no device: format choice against a
// device's answers, sampler states, upload targets, vertex layouts, index formats and the
// triangles a group counts.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "render_d3d9/resource_rules_dx9.h"
#include "render_d3d9/texel_convert_dx9.h"
#include "script/commands.h"
#include "targets/object.h"

namespace {

// A device that takes exactly the listed formats.
struct FakeDevice {
    // The formats this fake device reports as supported; an empty list makes it refuse every
    // format.
    std::vector<uint32_t> formats;
};

// Matches the callback shape chooseTextureFormatDX9 takes: context must point to a FakeDevice, and
// the answer comes from a linear scan of its list, true at the first equal entry.
bool fakeTakes(uint32_t format, void* context) {
    for (uint32_t taken : static_cast<FakeDevice*>(context)->formats)
        if (taken == format)
            return true;
    return false;
}

// A broad set of formats to take. It holds no R8G8B8 and no DXT formats, so RGB888 falls through
// to X8R8G8B8 and DXT1 to A8R8G8B8 in the cases below.
const std::vector<uint32_t> kWineFormats = {
    kTexelA8R8G8B8, kTexelX8R8G8B8,      kTexelR5G6B5,       kTexelX1R5G5B5,     kTexelA4R4G4B4,
    kTexelA8B8G8R8, kTexelX8B8G8R8,      kTexelA16B16G16R16, kTexelL8,           kTexelL16,
    kTexelR16F,     kTexelA16B16G16R16F, kTexelR32F,         kTexelA32B32G32R32F};

// current is the format passed in as the previous choice; the last two cases show it is returned
// unchanged when the device takes no candidate.
struct FormatCase {
    int scriptFormat;
    std::vector<uint32_t> taken;
    uint32_t current;
    uint32_t wanted;
};

// The rows also reveal candidate order: with {R32F, A16B16G16R16F, A8R8G8B8} CONST_LUMF picks
// A16B16G16R16F, and with {R32F, R16F, L16, A8R8G8B8} it picks L16, so L16 is tried before
// A8R8G8B8.
const std::vector<FormatCase> kFormatCases = {
    // Float luminance takes a four-channel float format, which samples the grey alike in
    // red, green and blue; the one-channel float formats would read as (r, 1, 1).
    {CONST_LUMF, kWineFormats, 0, kTexelA32B32G32R32F},
    {CONST_LUMF, {kTexelR32F, kTexelA16B16G16R16F, kTexelA8R8G8B8}, 0, kTexelA16B16G16R16F},
    {CONST_LUMF, {kTexelR32F, kTexelR16F, kTexelL16, kTexelA8R8G8B8}, 0, kTexelL16},
    {CONST_LUMH, kWineFormats, 0, kTexelA16B16G16R16F},
    {CONST_LUMH, {kTexelR16F, kTexelL8}, 0, kTexelL8},
    {CONST_LUM8, {kTexelA8B8G8R8}, 0, kTexelA8B8G8R8},  // no candidate: the default stays
    {CONST_RGBA4444, {}, 0, kTexelA4R4G4B4},            // taken without asking
    {CONST_RGBA8888, kWineFormats, 0, kTexelA8R8G8B8},
    {CONST_BGRA8888, {kTexelA8B8G8R8}, 0, kTexelA8B8G8R8},
    {CONST_RGB888, kWineFormats, 0, kTexelX8R8G8B8},  // R8G8B8 refused: the next candidate
    {CONST_BGR888, {kTexelX8B8G8R8}, 0, kTexelX8B8G8R8},
    {CONST_RGBFFF, kWineFormats, 0, kTexelA32B32G32R32F},
    {CONST_RGBHHH, kWineFormats, 0, kTexelA16B16G16R16F},
    {CONST_BGR161616, kWineFormats, 0, kTexelA16B16G16R16},
    {CONST_RGB555, kWineFormats, 0, kTexelX1R5G5B5},
    {CONST_RGB565, kWineFormats, 0, kTexelR5G6B5},
    {CONST_DXT1, kWineFormats, 0, kTexelA8R8G8B8},
    {CONST_RGBA8888, {}, kTexelL8, kTexelL8},  // nothing supported: the last choice stays
    {CONST_RGBA8888, {}, 0, 0},
};

// Each case gets its own FakeDevice built from its taken list and handed over as the callback's
// context.
TEST(TextureRulesDX9, FormatIsTheFirstCandidateTheDeviceTakes) {
    for (const FormatCase& c : kFormatCases) {
        FakeDevice device{c.taken};
        EXPECT_EQ(chooseTextureFormatDX9(c.scriptFormat, c.current, fakeTakes, &device), c.wanted)
            << "script format " << c.scriptFormat;
    }
}

// Walks every integer from CONST_LUM8 to CONST_DXT5 inclusive. A zero texelBytesDX9 for a chosen
// format would leave the upload with no texel size.
TEST(TextureRulesDX9, EveryChosenFormatHasAConverter) {
    FakeDevice device{kWineFormats};
    for (int scriptFormat = CONST_LUM8; scriptFormat <= CONST_DXT5; ++scriptFormat) {
        const uint32_t chosen = chooseTextureFormatDX9(scriptFormat, 0, fakeTakes, &device);
        EXPECT_GT(texelBytesDX9(chosen), 0)
            << "script format " << scriptFormat << " chose " << chosen;
    }
}

// A zero mip filter means no mip filtering, while a zero filter for filterToD3D yields anisotropic
// filtering.
TEST(TextureRulesDX9, FiltersAndAddressModes) {
    EXPECT_EQ(mipFilterToD3D(0), kFilterNone);
    EXPECT_EQ(mipFilterToD3D(CONST_NEAREST), kFilterPoint);
    EXPECT_EQ(mipFilterToD3D(CONST_LINEAR), kFilterLinear);
    EXPECT_EQ(filterToD3D(CONST_NEAREST), kFilterPoint);
    EXPECT_EQ(filterToD3D(CONST_LINEAR), kFilterLinear);
    EXPECT_EQ(filterToD3D(0), kFilterAnisotropic);
    // The device applies the maximum anisotropy with the anisotropic filter only, where OpenGL
    // applies it with any minification filter: above 1, the minification becomes anisotropic.
    const struct {
        // filter is the requested minification, maxAnisotropy the sampler's maximum, sampled the
        // filter the device should be given.
        uint32_t filter, maxAnisotropy, sampled;
    } minifications[] = {
        {kFilterLinear, 1, kFilterLinear},           {kFilterLinear, 0, kFilterLinear},
        {kFilterLinear, 2, kFilterAnisotropic},      {kFilterLinear, 16, kFilterAnisotropic},
        {kFilterPoint, 16, kFilterAnisotropic},      {kFilterPoint, 1, kFilterPoint},
        {kFilterAnisotropic, 1, kFilterAnisotropic},
    };
    // Worked example: linear with 2 becomes anisotropic, linear with 0 or 1 stays linear, and
    // anisotropic stays anisotropic even at 1.
    for (const auto& c : minifications)
        EXPECT_EQ(sampledMinFilterDX9(c.filter, c.maxAnisotropy), c.sampled)
            << c.filter << " with " << c.maxAnisotropy;
    // CLAMP and CLAMP_TO_EDGE share 3, both mirror-clamp modes share 5, and unknown values such as
    // 0 and 999 fall back to 1, the same as REPEAT.
    const std::pair<int, uint32_t> modes[] = {{CONST_REPEAT, 1},
                                              {CONST_CLAMP, 3},
                                              {CONST_CLAMP_TO_EDGE, 3},
                                              {CONST_CLAMP_TO_BORDER, 4},
                                              {CONST_MIRROR_CLAMP, 5},
                                              {CONST_MIRROR_CLAMP_TO_EDGE, 5},
                                              {CONST_MIRROR_REPEAT, 2},
                                              {0, 1},
                                              {999, 1}};
    for (const auto& mode : modes)
        EXPECT_EQ(addressModeToD3D(mode.first), mode.second) << "mode " << mode.first;
    // The border reads as OpenGL's: transparent black, opaque where the format has no alpha.
    EXPECT_EQ(borderColourDX9(1), 0xFF000000u);
    EXPECT_EQ(borderColourDX9(3), 0xFF000000u);
    // Arguments 2 and 4 give all-zero, transparent black, whereas 1 and 3 give 0xFF000000, black
    // with a full alpha byte.
    EXPECT_EQ(borderColourDX9(2), 0u);
    EXPECT_EQ(borderColourDX9(4), 0u);
}

// 1D uploads go into a 2D texture; the six cube targets give faces 0 to 5 in the order +X, -X, +Y,
// -Y, +Z, -Z.
TEST(TextureRulesDX9, UploadTargetsNameKindAndFace) {
    const struct {
        int target;
        TextureKindDX9 kind;
        uint32_t face;
    } cases[] = {
        {CONST_TEXTURE_2D, kTexture2D, 0},          {CONST_TEXTURE_1D, kTexture2D, 0},
        {CONST_TEXTURE_3D, kTextureVolume, 0},      {CONST_TEXTURE_CUBE_XPOS, kTextureCube, 0},
        {CONST_TEXTURE_CUBE_XNEG, kTextureCube, 1}, {CONST_TEXTURE_CUBE_YPOS, kTextureCube, 2},
        {CONST_TEXTURE_CUBE_YNEG, kTextureCube, 3}, {CONST_TEXTURE_CUBE_ZPOS, kTextureCube, 4},
        {CONST_TEXTURE_CUBE_ZNEG, kTextureCube, 5},
    };
    for (const auto& c : cases) {
        const UploadTargetDX9 got = uploadTargetDX9(c.target);
        EXPECT_EQ(got.kind, c.kind) << "target " << c.target;
        EXPECT_EQ(got.face, c.face) << "target " << c.target;
    }
}

TEST(ObjectRulesDX9, LayoutPacksThePresentAttributesWithoutGaps) {
    const int twoSets[8] = {2, 2, 0, 0, 0, 0, 0, 0};
    VertexLayoutDX9 layout = vertexLayoutDX9(3, 3, 0, 0, twoSets);
    ASSERT_EQ(layout.count, 13);
    // Worked stride: position 12, normal 12, two 2-float sets 8 each reach 40; the shared default
    // coordinate adds 16 (56), default colour 16 (72), default secondary colour 16 (88) and fog 4,
    // giving 92. Count: 4 present, 6 default sets and 3 tail elements make 13.
    EXPECT_EQ(layout.stride, 92u);
    EXPECT_EQ(layout.elements[1].usage, kUsageNormal);
    EXPECT_EQ(layout.elements[1].offset, 12u);
    EXPECT_EQ(layout.elements[2].offset, 24u);
    EXPECT_EQ(layout.elements[3].offset, 32u);
    EXPECT_EQ(layout.elements[3].usageIndex, 1u);
    // Sets 2 to 7 read one default coordinate after the present attributes.
    for (int i = 4; i < 10; ++i) {
        EXPECT_EQ(layout.elements[i].attribute, kAttributeDefaultTexCoord) << "element " << i;
        EXPECT_EQ(layout.elements[i].offset, 40u) << "element " << i;
        EXPECT_EQ(layout.elements[i].type, kDeclFloat4) << "element " << i;
        EXPECT_EQ(layout.elements[i].usage, kUsageTexCoord) << "element " << i;
        EXPECT_EQ(layout.elements[i].usageIndex, uint32_t(i - 2)) << "element " << i;
    }
    // Then OpenGL's default colour and secondary colour, which the object lacks, and the fog
    // coordinate: what a vertex shader reads of them is what an OpenGL program reads.
    const struct {
        VertexAttributeDX9 attribute;
        uint32_t offset, type, usage, usageIndex;
    } tail[] = {{kAttributeDefaultColor, 56, kDeclFloat4, kUsageColor, 0},
                {kAttributeDefaultSpecular, 72, kDeclFloat4, kUsageColor, 1},
                {kAttributeFog, 88, kDeclFloat1, kUsageFog, 0}};
    for (int i = 0; i < 3; ++i) {
        const VertexElementDX9& element = layout.elements[10 + i];
        EXPECT_EQ(element.attribute, tail[i].attribute) << "element " << 10 + i;
        EXPECT_EQ(element.offset, tail[i].offset) << "element " << 10 + i;
        EXPECT_EQ(element.type, tail[i].type) << "element " << 10 + i;
        EXPECT_EQ(element.usage, tail[i].usage) << "element " << 10 + i;
        EXPECT_EQ(element.usageIndex, tail[i].usageIndex) << "element " << 10 + i;
    }

    // A VERTEX2F position goes as three floats; an object without normals gets the default one.
    const int gapped[8] = {3, 0, 4, 0, 0, 0, 0, 1};
    layout = vertexLayoutDX9(2, 0, 4, 3, gapped);
    ASSERT_EQ(layout.count, 13);
    // Offsets trace as position 12, default normal 12 (24), colour 16 (40), secondary colour 12
    // (52), set 0 of 3 floats (64), set 2 of 4 floats (80), set 7 of 1 float (84). No default
    // colours are added because both colours are present.
    const uint32_t offsets[] = {0, 12, 24, 40, 52, 64, 80};
    const uint32_t types[] = {kDeclFloat3, kDeclFloat3, kDeclFloat4, kDeclFloat3,
                              kDeclFloat3, kDeclFloat4, kDeclFloat1};
    const uint32_t usages[] = {kUsagePosition, kUsageNormal,   kUsageColor,   kUsageColor,
                               kUsageTexCoord, kUsageTexCoord, kUsageTexCoord};
    const uint32_t indices[] = {0, 0, 0, 1, 0, 2, 7};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(layout.elements[i].offset, offsets[i]) << "element " << i;
        EXPECT_EQ(layout.elements[i].type, types[i]) << "element " << i;
        EXPECT_EQ(layout.elements[i].usage, usages[i]) << "element " << i;
        EXPECT_EQ(layout.elements[i].usageIndex, indices[i]) << "element " << i;
    }
    EXPECT_EQ(layout.elements[1].attribute, kAttributeDefaultNormal);
    const uint32_t defaultSets[] = {1, 3, 4, 5, 6};
    // The five absent sets all share one default coordinate at 84, then fog sits at 100, so the
    // stride is 104.
    for (int i = 7; i < 12; ++i) {
        EXPECT_EQ(layout.elements[i].offset, 84u) << "element " << i;
        EXPECT_EQ(layout.elements[i].usageIndex, defaultSets[i - 7]) << "element " << i;
    }
    EXPECT_EQ(layout.elements[12].attribute, kAttributeFog);
    EXPECT_EQ(layout.elements[12].offset, 100u);
    EXPECT_EQ(layout.stride, 104u);

    const int all[8] = {4, 4, 4, 4, 4, 4, 4, 4};
    const VertexLayoutDX9 largest = vertexLayoutDX9(4, 3, 4, 3, all);
    // 16 + 12 + 16 + 12 + 8 sets of 16 + 4 fog = 188; with every set present no default coordinate
    // element is added.
    EXPECT_EQ(largest.stride, 188u);
    EXPECT_EQ(largest.count, VertexLayoutDX9::kMaxElements);
}

TEST(ObjectRulesDX9, VerticesAreWrittenAtTheirOffsetsAndNeverPastTheBuffer) {
    ObjectVertex vertices[2];
    for (int v = 0; v < 2; ++v) {
        for (int i = 0; i < 4; ++i) vertices[v].position[i] = float(10 * v + i);
        vertices[v].color[0] = 0.5f + v;
        vertices[v].texCoords[1][0] = 7.0f + v;
        vertices[v].texCoords[1][1] = 8.0f + v;
        vertices[v].fog = 0.75f;
    }
    const int sets[8] = {0, 2, 0, 0, 0, 0, 0, 0};
    // 12 + 12 + 12 + 8 + 16 + 16 + 4: without normals of its own, the object faces +z in every
    // vertex, as OpenGL's default normal makes it, its missing sets read (0, 0, 0, 1), its
    // missing secondary colour (0, 0, 0, 1), and its fog coordinate goes along.
    const VertexLayoutDX9 layout = vertexLayoutDX9(3, 0, 3, 0, sets);
    // Float order: position 0 to 2, default normal 3 to 5, colour 6 to 8, set 1 at 9 to 10,
    // default coordinate 11 to 14, default secondary colour 15 to 18, fog 19.
    ASSERT_EQ(layout.stride, 80u);
    // The size passed is 30 floats, which fits one 20-float vertex but not the second, and floats
    // 30 to 33 lie beyond it; all of floats 20 to 33 must keep -1.
    std::vector<float> buffer(34, -1.0f);  // room for one vertex and a half
    fillVerticesDX9(layout, vertices, 2, reinterpret_cast<unsigned char*>(buffer.data()),
                    30 * sizeof(float));
    const float wanted[] = {0, 1, 2, 0, 0, 1, 0.5f, 1, 1, 7, 8, 0, 0, 0, 1, 0, 0, 0, 1, 0.75f};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], wanted[i]) << "float " << i;
    for (size_t i = 20; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], -1.0f) << "float " << i << ": a vertex that does not fit was written";
}

TEST(ObjectRulesDX9, IndicesAreSixteenBitUnlessOneIsAbove0xFFFF) {
    // 0xFFFF still fits 16-bit indices, while 0x10000 forces 32-bit; an empty list stays 16-bit.
    const uint32_t small[] = {0, 0xFFFF, 3};
    const uint32_t large[] = {0, 0x10000, 3};
    EXPECT_EQ(indexFormatDX9(small, 3), kFormatIndex16);
    EXPECT_EQ(indexFormatDX9(large, 3), kFormatIndex32);
    EXPECT_EQ(indexFormatDX9(nullptr, 0), kFormatIndex16);
    unsigned char out[8];
    memset(out, 0xCD, sizeof out);
    // Three 16-bit indices fill exactly 6 bytes, low byte first, so bytes 6 and 7 keep their 0xCD
    // fill.
    fillIndicesDX9(kFormatIndex16, small, 3, out, 6);
    const unsigned char wanted16[] = {0, 0, 0xFF, 0xFF, 3, 0, 0xCD, 0xCD};
    EXPECT_EQ(memcmp(out, wanted16, 8), 0);
    memset(out, 0xCD, sizeof out);
    // With 8 bytes only indices 0 and 0x10000 fit, written as 00 00 00 00 and 00 00 01 00; the
    // third index, 3, is dropped rather than written past the end.
    fillIndicesDX9(kFormatIndex32, large, 3, out, 8);  // room for two
    const unsigned char wanted32[] = {0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(memcmp(out, wanted32, 8), 0);
}

TEST(ObjectRulesDX9, GroupsCountTrianglesNeverBelowZero) {
    const struct {
        // triangles is the primitive count expected for the given number of indices, primitive the
        // device primitive the type maps to.
        int type, indices;
        uint32_t triangles, primitive;
    } cases[] = {
        {CONST_TRIANGLE_STRIP, 6, 4, kPrimitiveTriangleStrip},
        {CONST_TRIANGLE_FAN, 5, 3, kPrimitiveTriangleFan},
        {CONST_TRIANGLES, 7, 2, kPrimitiveTriangleList},
        {CONST_TRIANGLE_STRIP, 2, 0, kPrimitiveTriangleStrip},
        {CONST_TRIANGLE_FAN, 1, 0, kPrimitiveTriangleFan},
        {CONST_TRIANGLE_STRIP, 0, 0, kPrimitiveTriangleStrip},
        {CONST_TRIANGLES, 2, 0, kPrimitiveTriangleList},
        {CONST_LINES, 6, 0, kPrimitiveLineList},
        {CONST_LINE_LOOP, 6, 0, kPrimitiveLineStrip},
        {CONST_QUADS, 8, 0, kPrimitivePointList},
        {CONST_POINTS, 8, 0, kPrimitivePointList},
    };
    // Worked counts: a strip of 6 gives 4, a fan of 5 gives 3, a list of 7 gives 2 with the spare
    // index ignored; fewer than 3 indices give 0. Lines, line loops, quads and points all count 0
    // here, and quads map to a point list.
    for (const auto& c : cases) {
        EXPECT_EQ(primitiveCountDX9(c.type, c.indices), c.triangles)
            << "type " << c.type << " with " << c.indices << " indices";
        EXPECT_EQ(primitiveTypeToD3D(c.type), c.primitive) << "type " << c.type;
    }
}

}  // namespace
