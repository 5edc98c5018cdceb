/*
 * Tests FloatImage, an array of width by height by depth texels with one to four float channels
 * each. The size cases check when the array is made: a zero dimension or an out-of-range channel
 * count leaves it null silently, while an oversized request also writes to debug.log. Further
 * tests pin the slice-row-column layout, how the four setter inputs map onto fewer channels, that
 * coordinates outside the image are ignored, byte-to-float conversion, the 2x2 or 2x2x2 gather of
 * source texels, and HalfSize's averaging. Helpers fill every channel with a marker encoding its
 * position, so gathered places and means can be traced back to their source texels.
 */
#include "foundation/float_image.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "tests/support/temp_folder.h"

namespace {

// memcpy reads the float's bits without breaking aliasing rules, so exact bit patterns can be
// compared.
uint32_t bitsOf(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Every channel c of texel (x, y, z) set to a value that tells where it came from.
float marker(unsigned x, unsigned y, unsigned z, int c) {
    // Each coordinate keeps its own decimal digit while it stays below 10. For example, texel (2,
    // 1, 0) channel 1 gives 2 + 10 + 0 + 1000 = 1012.
    return float(x + 10 * y + 100 * z + 1000 * c);
}

void fillWithMarkers(FloatImage& image) {
    for (unsigned z = 0; z < image.depth; ++z)
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x) {
                // The offset in floats is ((z × height + y) × width + x) × channels, the layout
                // the layout test below confirms.
                float* texel = image.texels + ((z * image.height + y) * image.width + x) *
                                                  unsigned(image.channels);
                for (int c = 0; c < image.channels; ++c) texel[c] = marker(x, y, z, c);
            }
}

std::vector<float> texelOf(const FloatImage& image, unsigned x, unsigned y, unsigned z) {
    // Prefilled with -1 so any channel the getter leaves unwritten stands out.
    std::vector<float> out(size_t(image.channels), -1.0f);
    image.GetPixel3D(x, y, z, out.data());
    return out;
}

std::vector<float> allFloats(const FloatImage& image) {
    // floatCount is 0 when no array was made, as the size cases require, so this yields an empty
    // vector then.
    return std::vector<float>(image.texels, image.texels + image.floatCount());
}

struct SizeCase {
    unsigned width, height, depth;
    int channels;
    size_t expectedFloats;  // 0: no texel array
    bool logged;            // refused as too large
};

class FloatImageSizeTest : public ::testing::TestWithParam<SizeCase> {
protected:
    // Closing before the test makes the checked debug.log this test's own. Closing after it lets
    // the next test start clean.
    void SetUp() override { DebugLog::close(); }
    void TearDown() override { DebugLog::close(); }
    TempFolder folder;
};

TEST_P(FloatImageSizeTest, KeepsTheSizesAndMakesTexelsOnlyForASoundSize) {
    const SizeCase& size = GetParam();
    FloatImage image(size.width, size.height, size.depth, size.channels);
    EXPECT_EQ(image.width, size.width);
    EXPECT_EQ(image.height, size.height);
    EXPECT_EQ(image.depth, size.depth);
    EXPECT_EQ(image.channels, size.channels);
    EXPECT_EQ(image.floatCount(), size.expectedFloats);
    EXPECT_EQ(image.texels != nullptr, size.expectedFloats != 0);
    // A newly made array starts zeroed.
    for (size_t i = 0; i < image.floatCount(); ++i) ASSERT_EQ(image.texels[i], 0.0f) << i;
    // Writes and reads anywhere stay inside whatever was made.
    image.SetPixel3D(0, 0, 0, 1, 2, 3, 4);
    // A zero dimension makes size - 1 wrap to UINT_MAX, which lies outside any image. The UINT_MAX
    // sizes put this corner at UINT_MAX - 1 in each coordinate.
    image.SetPixel3D(size.width - 1, size.height - 1, size.depth - 1, 1, 2, 3, 4);
    float out[4] = {-1, -1, -1, -1};
    image.GetPixel3D(size.width - 1, size.height - 1, size.depth - 1, out);
    // Closing releases debug.log before the folder is checked for it.
    DebugLog::close();
    EXPECT_EQ(folder.exists("debug.log"), size.logged);
    if (size.logged) {
        EXPECT_NE(folder.read("debug.log").find("too large"), std::string::npos);
    }
}

// Columns are width, height, depth, channels, expected floats and whether a refusal was logged.
// Channels outside 1 to 4 and zero dimensions give no array without a log entry. The smallest
// logged size, 8193×8192×4, is just one row of 32,768 floats over 8192×8192×4 = 268,435,456.
const SizeCase kSizes[] = {
    {1, 1, 1, 1, 1, false},
    {3, 2, 1, 4, 24, false},
    {4, 2, 8, 2, 128, false},
    {5, 1, 1, 3, 15, false},
    {3, 2, 1, 0, 0, false},
    {3, 2, 1, 5, 0, false},
    {3, 2, 1, -1, 0, false},
    {0, 5, 1, 4, 0, false},
    {5, 0, 1, 4, 0, false},
    {5, 5, 0, 4, 0, false},
    {65536, 65536, 1, 1, 0, true},
    {4096, 4096, 4096, 4, 0, true},
    {UINT_MAX, UINT_MAX, UINT_MAX, 4, 0, true},
    {UINT_MAX, 1, 1, 1, 0, true},
    {8193, 8192, 1, 4, 0, true},
    {16384, 16384, 1, 2, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Sizes, FloatImageSizeTest, ::testing::ValuesIn(kSizes));

TEST(FloatImageTest, FlatConstructorMakesDepthOne) {
    // The three-argument constructor takes width, height and channels, giving 3×2×1×4 = 24 floats.
    FloatImage image(3, 2, 4);
    EXPECT_EQ(image.depth, 1u);
    EXPECT_EQ(image.floatCount(), 24u);
}

TEST(FloatImageTest, TexelsAreLaidOutSliceRowColumnWithChannelsTogether) {
    FloatImage image(3, 2, 2, 2);
    image.SetPixel3D(2, 1, 1, 7.0f, 0.0f, 0.0f, 8.0f);
    // ((1×2+1)×3+2)×2 = 22 is the start of the last of 12 two-float texels. With two channels, the
    // first and fourth inputs, 7 and 8, are the ones stored.
    size_t start = ((1 * 2 + 1) * 3 + 2) * 2;
    EXPECT_EQ(start, image.floatCount() - 2);
    EXPECT_EQ(image.texels[start], 7.0f);
    EXPECT_EQ(image.texels[start + 1], 8.0f);
}

struct ChannelCase {
    int channels;
    std::vector<float> stored;
};

class FloatImageChannelTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(FloatImageChannelTest, SetPixelKeepsTheChannelsTheImageHas) {
    const ChannelCase& channelCase = GetParam();
    FloatImage flat(2, 2, channelCase.channels);
    // Four inputs are always passed. kChannels lists what remains: the first for one channel, the
    // first and fourth for two, the first three for three, all four for four.
    flat.SetPixel(1, 1, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(texelOf(flat, 1, 1, 0), channelCase.stored);
    FloatImage volume(2, 2, 2, channelCase.channels);
    volume.SetPixel3D(1, 0, 1, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(texelOf(volume, 1, 0, 1), channelCase.stored);
    // Only that texel changed.
    std::vector<float> expected(volume.floatCount(), 0.0f);
    // Texel (1, 0, 1) of a 2×2×2 image starts at ((1×2+0)×2+1) × channels = 5 × channels.
    size_t start = ((1 * 2 + 0) * 2 + 1) * size_t(channelCase.channels);
    std::copy(channelCase.stored.begin(), channelCase.stored.end(), expected.begin() + start);
    EXPECT_EQ(allFloats(volume), expected);
}

const ChannelCase kChannels[] = {
    {1, {0.25f}},
    {2, {0.25f, 1.0f}},
    {3, {0.25f, 0.5f, 0.75f}},
    {4, {0.25f, 0.5f, 0.75f, 1.0f}},
};
INSTANTIATE_TEST_SUITE_P(Channels, FloatImageChannelTest, ::testing::ValuesIn(kChannels));

TEST(FloatImageTest, CoordinatesOutsideTheImageWriteAndReadNothing) {
    struct Place {
        unsigned x, y, z;
    };
    // Each place lies past the edge in at least one coordinate. The UINT_MAX entries reach as far
    // beyond the edge as an unsigned coordinate can.
    const Place outside[] = {
        {4, 0, 0},        {0, 3, 0},        {0, 0, 2}, {UINT_MAX, 0, 0},
        {0, UINT_MAX, 0}, {0, 0, UINT_MAX}, {4, 3, 2},
    };
    FloatImage image(4, 3, 2, 4);
    fillWithMarkers(image);
    std::vector<float> before = allFloats(image);
    for (const Place& place : outside) {
        image.SetPixel3D(place.x, place.y, place.z, -5, -5, -5, -5);
        image.SetPixel3DBytes(place.x, place.y, place.z, 9, 9, 9, 9);
        // The flat setters and getter take only x and y, so they are tried only where z is 0.
        if (place.z == 0) {
            image.SetPixel(place.x, place.y, -5, -5, -5, -5);
            image.SetPixelBytes(place.x, place.y, 9, 9, 9, 9);
        }
        float out[4] = {-1, -1, -1, -1};
        image.GetPixel3D(place.x, place.y, place.z, out);
        if (place.z == 0)
            image.GetPixel(place.x, place.y, out);
        EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, -1.0f))
            << place.x << ", " << place.y << ", " << place.z;
    }
    EXPECT_EQ(allFloats(image), before);
}

TEST(FloatImageTest, ImageWithoutTexelsIgnoresEveryCall) {
    // Seven channels is outside 1 to 4, so no array is made. HalfSize still halves the sizes and
    // keeps the channel count.
    FloatImage image(4, 4, 7);
    ASSERT_EQ(image.texels, nullptr);
    image.SetPixel(0, 0, 1, 2, 3, 4);
    image.SetPixel3DBytes(0, 0, 0, 1, 2, 3, 4);
    // {-1} sets only the first element and the rest start at 0, which is why only out[0] is
    // checked.
    float out[8] = {-1};
    image.GetPixel(0, 0, out);
    EXPECT_EQ(out[0], -1.0f);
    const float* places[8] = {};
    EXPECT_FALSE(image.GatherTexels(0, 0, places));
    EXPECT_FALSE(image.GatherTexels(0, 0, 0, places));
    std::unique_ptr<FloatImage> half(image.HalfSize());
    EXPECT_EQ(half->width, 2u);
    EXPECT_EQ(half->channels, 7);
    EXPECT_EQ(half->texels, nullptr);
}

TEST(FloatImageTest, ByteToFloatUsesTheFloatNearestOneOver255) {
    EXPECT_EQ(byteToFloat(0), 0.0f);
    // Compared bit for bit, so a result one step away from the expected float fails.
    EXPECT_EQ(bitsOf(byteToFloat(1)), 0x3B808081u);
    float full = byteToFloat(255);
    // The bound is the float spacing just above 1.0, so byteToFloat(255) may sit at most one such
    // step from 1.
    EXPECT_LE(std::fabs(full - 1.0f), std::nextafter(1.0f, 2.0f) - 1.0f) << full;
    for (int value = 0; value < 256; ++value)
        EXPECT_NEAR(byteToFloat(static_cast<unsigned char>(value)), value / 255.0, 1e-7) << value;
}

TEST(FloatImageTest, ByteSettersConvertEachChannel) {
    FloatImage volume(2, 2, 2, 4);
    volume.SetPixel3DBytes(1, 1, 1, 0, 51, 128, 255);
    std::vector<float> expected = {byteToFloat(0), byteToFloat(51), byteToFloat(128),
                                   byteToFloat(255)};
    EXPECT_EQ(texelOf(volume, 1, 1, 1), expected);
    // Three arguments make a flat image of 2×2 texels with two channels, so SetPixelBytes keeps
    // the first and fourth bytes, 51 and 255.
    FloatImage greyAlpha(2, 2, 2);
    greyAlpha.SetPixelBytes(0, 1, 51, 1, 2, 255);
    EXPECT_EQ(texelOf(greyAlpha, 0, 1, 0), (std::vector<float>{byteToFloat(51), byteToFloat(255)}));
}

// Where each gathered place points, as (column, row, slice) of the source.
struct Coordinates {
    unsigned x, y, z;
    bool operator==(const Coordinates& other) const {
        return x == other.x && y == other.y && z == other.z;
    }
};

std::ostream& operator<<(std::ostream& stream, const Coordinates& place) {
    return stream << "(" << place.x << "," << place.y << "," << place.z << ")";
}

std::vector<Coordinates> decode(const FloatImage& image, const float* const* places, int count) {
    std::vector<Coordinates> result;
    for (int i = 0; i < count; ++i) {
        // The pointer difference is a float index, and dividing by channels gives the texel index,
        // which splits into x, y and z by the slice-row-column layout. In a 6×4 image with two
        // channels, a place 32 floats in is texel 16: x = 16 % 6 = 4, y = 16 / 6 % 4 = 2, z = 0.
        size_t offset = size_t(places[i] - image.texels) / unsigned(image.channels);
        unsigned x = unsigned(offset % image.width);
        unsigned y = unsigned(offset / image.width % image.height);
        unsigned z = unsigned(offset / image.width / image.height);
        result.push_back({x, y, z});
    }
    return result;
}

TEST(FloatImageTest, GatherGivesTheFourSourceTexelsInOrder) {
    FloatImage image(6, 4, 2);
    const float* places[4];
    // Destination (2, 1) gathers columns 4 and 5 of rows 2 and 3. The order is (2x, 2y), (2x+1,
    // 2y), (2x, 2y+1), (2x+1, 2y+1).
    ASSERT_TRUE(image.GatherTexels(2, 1, places));
    EXPECT_EQ(decode(image, places, 4),
              (std::vector<Coordinates>{{4, 2, 0}, {5, 2, 0}, {4, 3, 0}, {5, 3, 0}}));
}

TEST(FloatImageTest, GatherRepeatsCoordinateZeroOfADimensionOfOne) {
    FloatImage row(4, 1, 1);
    const float* places[4];
    // Height 1 has no row 1, so both rows of the pair are row 0 and the top two places repeat.
    ASSERT_TRUE(row.GatherTexels(1, 0, places));
    EXPECT_EQ(decode(row, places, 4),
              (std::vector<Coordinates>{{2, 0, 0}, {3, 0, 0}, {2, 0, 0}, {3, 0, 0}}));

    FloatImage flatVolume(2, 2, 1, 1);
    const float* places8[8];
    // Depth 1 has only slice 0, so the second four of the eight places repeat the first four.
    ASSERT_TRUE(flatVolume.GatherTexels(0, 0, 0, places8));
    EXPECT_EQ(decode(flatVolume, places8, 8), (std::vector<Coordinates>{{0, 0, 0},
                                                                        {1, 0, 0},
                                                                        {0, 1, 0},
                                                                        {1, 1, 0},
                                                                        {0, 0, 0},
                                                                        {1, 0, 0},
                                                                        {0, 1, 0},
                                                                        {1, 1, 0}}));
}

TEST(FloatImageTest, VolumeGatherTakesBothSlices) {
    FloatImage volume(4, 2, 8, 1);
    const float* places[8];
    // Destination (1, 0, 3) reads columns 2 and 3, rows 0 and 1, and slices 6 and 7, with the four
    // places of slice 6 first.
    ASSERT_TRUE(volume.GatherTexels(1, 0, 3, places));
    EXPECT_EQ(decode(volume, places, 8), (std::vector<Coordinates>{{2, 0, 6},
                                                                   {3, 0, 6},
                                                                   {2, 1, 6},
                                                                   {3, 1, 6},
                                                                   {2, 0, 7},
                                                                   {3, 0, 7},
                                                                   {2, 1, 7},
                                                                   {3, 1, 7}}));
}

TEST(FloatImageTest, GatherRefusesATexelWithoutAFullNeighbourhood) {
    struct Refused {
        unsigned width, height, depth, x, y, z;
    };
    // The last entries are the odd dimensions' final row, column and slice: their pair would
    // reach one past the image.
    const Refused refused[] = {
        {4, 4, 4, 2, 0, 0}, {4, 4, 4, 0, 2, 0}, {4, 4, 4, 0, 0, 2}, {1, 4, 1, 1, 0, 0},
        {4, 1, 1, 0, 1, 0}, {4, 4, 1, 0, 0, 1}, {5, 4, 4, 2, 0, 0}, {4, 5, 4, 0, 2, 0},
        {4, 4, 5, 0, 0, 2}, {5, 5, 5, 2, 2, 2},
    };
    for (const Refused& r : refused) {
        FloatImage image(r.width, r.height, r.depth, 1);
        // places start null, so a refused gather is seen to leave places[0] unwritten.
        const float* places[8] = {};
        EXPECT_FALSE(image.GatherTexels(r.x, r.y, r.z, places))
            << r.width << "x" << r.height << "x" << r.depth << " at " << r.x << "," << r.y << ","
            << r.z;
        EXPECT_EQ(places[0], nullptr);
        // The flat gather applies only to a single-slice image, and is tried where the case is at
        // z 0.
        if (r.z == 0 && r.depth == 1) {
            EXPECT_FALSE(image.GatherTexels(r.x, r.y, places));
        }
    }
}

TEST(FloatImageTest, GatherValuesCopiesTheChannelsOfTheSameNeighbourhood) {
    FloatImage image(4, 2, 2);
    fillWithMarkers(image);
    float values[8];
    // With two channels, values hold the four gathered texels' channels one texel after another, 2
    // × 4 = 8 floats, in GatherTexels' place order.
    ASSERT_TRUE(image.GatherValues(1, 0, values));
    const float expected[8] = {marker(2, 0, 0, 0), marker(2, 0, 0, 1), marker(3, 0, 0, 0),
                               marker(3, 0, 0, 1), marker(2, 1, 0, 0), marker(2, 1, 0, 1),
                               marker(3, 1, 0, 0), marker(3, 1, 0, 1)};
    EXPECT_EQ(std::vector<float>(values, values + 8), std::vector<float>(expected, expected + 8));

    FloatImage volume(2, 2, 2, 1);
    fillWithMarkers(volume);
    float volumeValues[8];
    ASSERT_TRUE(volume.GatherValues(0, 0, 0, volumeValues));
    // With one channel the markers are x + 10y + 100z, so 0, 1, 10, 11, 100, 101, 110, 111 trace
    // the places in x, then y, then z order.
    EXPECT_EQ(std::vector<float>(volumeValues, volumeValues + 8),
              (std::vector<float>{0, 1, 10, 11, 100, 101, 110, 111}));
    float untouched[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // x = 1 of width 2 has no pair, so the gather fails and leaves the output as it was.
    EXPECT_FALSE(volume.GatherValues(1, 0, 0, untouched));
    EXPECT_EQ(untouched[0], -1.0f);
}

struct HalfCase {
    const char* name;
    unsigned width, height, depth;
    int channels;
    unsigned halfWidth, halfHeight, halfDepth;
};

class FloatImageHalfSizeTest : public ::testing::TestWithParam<HalfCase> {};

// Each result texel must be the mean of the source texels that it covers, found here
// independently of the gather: columns 2x and 2x + 1 (0 twice for a width of 1), and so on.
TEST_P(FloatImageHalfSizeTest, EachTexelIsTheMeanOfTheTexelsItCovers) {
    const HalfCase& halfCase = GetParam();
    FloatImage source(halfCase.width, halfCase.height, halfCase.depth, halfCase.channels);
    fillWithMarkers(source);
    std::unique_ptr<FloatImage> half(source.HalfSize());
    ASSERT_EQ(half->width, halfCase.halfWidth);
    ASSERT_EQ(half->height, halfCase.halfHeight);
    ASSERT_EQ(half->depth, halfCase.halfDepth);
    ASSERT_EQ(half->channels, halfCase.channels);
    // pair maps a destination coordinate and step to a source coordinate. It uses 0 for both steps
    // where the source size is 1, the same repeat the gather shows.
    auto pair = [](unsigned coordinate, unsigned size, int step) {
        return size == 1 ? 0u : 2 * coordinate + unsigned(step);
    };
    // Only a source with depth of 2 or more averages across two slices. A flat source averages
    // four texels.
    const bool volume = halfCase.depth >= 2;
    for (unsigned z = 0; z < half->depth; ++z)
        for (unsigned y = 0; y < half->height; ++y)
            for (unsigned x = 0; x < half->width; ++x)
                for (int c = 0; c < halfCase.channels; ++c) {
                    double sum = 0;
                    int count = 0;
                    for (int dz = 0; dz < (volume ? 2 : 1); ++dz)
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx, ++count)
                                sum += marker(pair(x, halfCase.width, dx),
                                              pair(y, halfCase.height, dy),
                                              volume ? 2 * z + unsigned(dz) : 0, c);
                    // Compared exactly: the markers are whole numbers, so the sum is exact in
                    // double and only the division rounds.
                    EXPECT_EQ(texelOf(*half, x, y, z)[size_t(c)], float(sum / count))
                        << halfCase.name << " texel " << x << "," << y << "," << z << " channel "
                        << c;
                }
}

// Columns are name, source width, height, depth and channels, then the expected half sizes. A size
// of 1 stays 1, odd sizes round down (5 gives 2), and 3×3×3 halves to 1×1×1.
const HalfCase kHalves[] = {
    {"1x1", 1, 1, 1, 4, 1, 1, 1},
    {"4x1", 4, 1, 1, 1, 2, 1, 1},
    {"1x4", 1, 4, 1, 3, 1, 2, 1},
    {"5x5", 5, 5, 1, 1, 2, 2, 1},
    {"6x4 grey-alpha", 6, 4, 1, 2, 3, 2, 1},
    {"4x2x8", 4, 2, 8, 1, 2, 1, 4},
    {"3x3x3", 3, 3, 3, 4, 1, 1, 1},
    {"1x1x2", 1, 1, 2, 2, 1, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Halves, FloatImageHalfSizeTest, ::testing::ValuesIn(kHalves),
                         [](const ::testing::TestParamInfo<HalfCase>& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_', turning "6x4 grey-alpha" into
                             // "6x4_grey_alpha".
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(FloatImageTest, HalfOfAOneByOneImageIsTheSameTexel) {
    FloatImage image(1, 1, 4);
    image.SetPixel(0, 0, 0.1f, 0.2f, 0.3f, 0.4f);
    std::unique_ptr<FloatImage> half(image.HalfSize());
    EXPECT_EQ(texelOf(*half, 0, 0, 0), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(FloatImageTest, HalfOfTwoChannelsPutsTheSecondMeanIntoAlpha) {
    FloatImage image(2, 1, 2);
    // With two channels the texels store (1, 3) and (2, 5), the first and fourth inputs. Their
    // means, 1.5 and 4, fill the two channels of the half.
    image.SetPixel(0, 0, 1.0f, 50.0f, 60.0f, 3.0f);
    image.SetPixel(1, 0, 2.0f, 50.0f, 60.0f, 5.0f);
    std::unique_ptr<FloatImage> half(image.HalfSize());
    EXPECT_EQ(texelOf(*half, 0, 0, 0), (std::vector<float>{1.5f, 4.0f}));
}

TEST(FloatImageTest, ZeroSizedImagesHalveToZeroSizedImagesWithoutTexels) {
    const unsigned sizes[][3] = {{0, 0, 0}, {0, 4, 1}, {4, 0, 1}, {4, 4, 0}, {0, 1, 1}};
    for (const auto& size : sizes) {
        FloatImage image(size[0], size[1], size[2], 4);
        std::unique_ptr<FloatImage> half(image.HalfSize());
        // A dimension of 0 or 1 is kept as it is; only larger ones are halved.
        EXPECT_EQ(half->width, size[0] > 1 ? size[0] / 2 : size[0]);
        EXPECT_EQ(half->height, size[1] > 1 ? size[1] / 2 : size[1]);
        EXPECT_EQ(half->depth, size[2] > 1 ? size[2] / 2 : size[2]);
        EXPECT_EQ(half->texels, nullptr);
    }
}

// A renderer halves until every dimension is at most 1; that must end for any start.
TEST(FloatImageTest, RepeatedHalvingReachesOneByOneByOne) {
    std::unique_ptr<FloatImage> image(new FloatImage(37, 5, 9, 3));
    fillWithMarkers(*image);
    int levels = 0;
    while (image->width > 1 || image->height > 1 || image->depth > 1) {
        image.reset(image->HalfSize());
        ASSERT_NE(image->texels, nullptr);
        // Ten levels bound the loop, so a size that never shrinks fails instead of hanging.
        ASSERT_LT(++levels, 10);
    }
    // Width goes 37, 18, 9, 4, 2, 1 over five levels. Height (5, 2, 1) and depth (9, 4, 2, 1)
    // reach 1 sooner and then stay there.
    EXPECT_EQ(levels, 5);
}

}  // namespace
