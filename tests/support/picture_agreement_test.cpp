#include "tests/support/picture_agreement.h"

#include <gtest/gtest.h>

#include "foundation/picture.h"

namespace {

// A 32 x 32 picture of one colour with a square of another whose corners are given.
void paint(Picture& picture, const unsigned char background[4], const unsigned char square[4],
           int x0, int y0, int x1, int y1) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            unsigned char* p = picture.pixels + (size_t(y) * picture.width + x) * 4;
            for (int c = 0; c < 4; ++c) p[c] = inside ? square[c] : background[c];
        }
}

// Channel c of every pixel from a function of its column: a pattern that varies along x.
template <class Shade>
void shadeColumns(Picture& picture, int channel, Shade shade) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[(size_t(y) * picture.width + x) * 4 + channel] = (unsigned char)shade(x);
}

const unsigned char kBlack[4] = {0, 0, 0, 255};
const unsigned char kRed[4] = {255, 0, 0, 255};
const unsigned char kGreen[4] = {0, 255, 0, 255};

TEST(PictureAgreement, EqualPicturesAgreeAndEveryInnerPixelIsCompared) {
    Picture a(32, 32), b(32, 32);
    paint(a, kBlack, kBlack, 0, 0, 0, 0);
    paint(b, kBlack, kBlack, 0, 0, 0, 0);
    const agreement::Outcome outcome = agreement::comparePictures(a, b);
    EXPECT_TRUE(outcome.agree()) << outcome.describe();
    EXPECT_EQ(outcome.compared, 28 * 28);  // the border of 2 is left out
}

TEST(PictureAgreement, AnEdgeOneShiftedPixelApartIsNotADisagreement) {
    Picture a(32, 32), b(32, 32);
    paint(a, kBlack, kRed, 8, 8, 20, 20);
    paint(b, kBlack, kRed, 9, 8, 21, 20);
    EXPECT_TRUE(agreement::comparePictures(a, b).agree());
}

// A dim square on black, a step of 20: above the tolerance, so it is an edge too, and the same
// square a pixel to the side is no disagreement; a step within the tolerance needs no band.
TEST(PictureAgreement, AnyStepBeyondTheToleranceIsAnEdge) {
    const unsigned char dim[4] = {20, 16, 12, 255};
    Picture a(32, 32), b(32, 32);
    paint(a, kBlack, dim, 8, 8, 20, 20);
    paint(b, kBlack, dim, 9, 9, 21, 21);
    EXPECT_TRUE(agreement::comparePictures(a, b).agree())
        << agreement::comparePictures(a, b).describe();
    agreement::Options looseEdges;
    looseEdges.edgeThreshold = 24;
    EXPECT_FALSE(agreement::comparePictures(a, b, looseEdges).agree());
    agreement::Options wide;
    wide.tolerance = 20;
    EXPECT_EQ(agreement::comparePictures(a, b, wide).compared, 28 * 28);
}

TEST(PictureAgreement, ADifferentColourInsideAFlatAreaIsFoundWithItsExtent) {
    Picture a(32, 32), b(32, 32);
    paint(a, kBlack, kRed, 4, 4, 28, 28);
    paint(b, kBlack, kGreen, 4, 4, 28, 28);
    const agreement::Outcome outcome = agreement::comparePictures(a, b);
    EXPECT_FALSE(outcome.agree());
    // The square less the band of 2 pixels around its edge in either picture.
    EXPECT_EQ(outcome.extent.x, 7);
    EXPECT_EQ(outcome.extent.width, 18);
    EXPECT_EQ(outcome.disagreeing, 18 * 18);
    ASSERT_FALSE(outcome.examples.empty());
    EXPECT_EQ(outcome.examples[0].first[0], 255);
    EXPECT_EQ(outcome.examples[0].second[1], 255);
}

TEST(PictureAgreement, ASquareOnlyOnePictureHasIsFoundAndAMaskHidesIt) {
    Picture a(32, 32), b(32, 32);
    paint(a, kBlack, kRed, 10, 10, 22, 22);
    paint(b, kBlack, kBlack, 0, 0, 0, 0);
    EXPECT_EQ(agreement::comparePictures(a, b).disagreeing, 6 * 6);
    agreement::Options options;
    options.masks.push_back({10, 10, 12, 12});
    EXPECT_TRUE(agreement::comparePictures(a, b, options).agree());
}

TEST(PictureAgreement, SmallDifferencesPassWithinTheToleranceAndAlphaIsLeftOutByDefault) {
    Picture a(32, 32), b(32, 32);
    const unsigned char nearBlack[4] = {6, 6, 6, 0};
    paint(a, kBlack, kBlack, 0, 0, 0, 0);
    paint(b, nearBlack, nearBlack, 0, 0, 0, 0);
    EXPECT_TRUE(agreement::comparePictures(a, b).agree());
    agreement::Options strict;
    strict.tolerance = 2;
    EXPECT_FALSE(agreement::comparePictures(a, b, strict).agree());
    agreement::Options alpha;
    alpha.compareAlpha = true;
    EXPECT_FALSE(agreement::comparePictures(a, b, alpha).agree());
}

// Ink of a text: glyphs of other shapes and sizes still agree; a text that one picture lacks,
// while the other shows it, does not; a region where neither shows it agrees.
TEST(PictureAgreement, ATextIsFoundLostOnlyWhenOnePictureShowsItAndTheOtherDoesNot) {
    const agreement::Region region = {4, 4, 24, 24};
    struct Case {
        int firstSquare, secondSquare;  // the side of a red square at (8, 8), 0 for none
        bool agree;
    } cases[] = {
        {6, 10, true},  // both show it, with glyphs of their own
        {6, 0, false},  // the second lost it
        {0, 6, false},  // the first lost it
        {0, 0, true},   // neither shows it (covered by something drawn later, say)
        {2, 0, true},   // too little ink to call it a text
    };
    for (const Case& c : cases) {
        Picture a(32, 32), b(32, 32);
        paint(a, kBlack, kRed, 8, 8, 8 + c.firstSquare, 8 + c.firstSquare);
        paint(b, kBlack, kRed, 8, 8, 8 + c.secondSquare, 8 + c.secondSquare);
        const agreement::InkOutcome outcome = agreement::compareInk(a, b, region, kRed);
        EXPECT_EQ(outcome.agree(), c.agree)
            << c.firstSquare << " / " << c.secondSquare << ": " << outcome.describe();
    }
}

// A gradient moved by a fraction of a pixel differs at every pixel by part of its slope: with a
// shift radius of 1 it agrees, while a gradient of another colour still does not.
TEST(PictureAgreement, AGradientMovedByAPixelAgreesWithinTheShiftRadius) {
    Picture a(32, 32), b(32, 32), other(32, 32);
    shadeColumns(a, 0, [](int x) { return x * 16; });
    shadeColumns(b, 0, [](int x) { return x * 16 + 9; });  // 0.56 pixels along
    shadeColumns(other, 0, [](int x) { return x * 16; });
    shadeColumns(other, 1, [](int) { return 60; });
    agreement::Options options;
    options.edgeThreshold = 40;  // a slope of 16 is no edge
    EXPECT_FALSE(agreement::comparePictures(a, b, options).agree());  // 9 apart
    options.shiftRadius = 1;
    EXPECT_TRUE(agreement::comparePictures(a, b, options).agree());
    EXPECT_FALSE(agreement::comparePictures(a, other, options).agree());
}

// With areas only, a line of disagreeing pixels agrees and a square of them does not (unless it
// is smaller than the minimum area).
TEST(PictureAgreement, WithAreasOnlyALineAgreesAndASquareDoesNot) {
    Picture a(32, 32), line(32, 32), square(32, 32);
    const unsigned char grey[4] = {100, 100, 100, 255}, lighter[4] = {112, 112, 112, 255};
    paint(a, grey, grey, 0, 0, 0, 0);
    paint(line, grey, lighter, 4, 10, 28, 11);
    paint(square, grey, lighter, 10, 10, 13, 13);
    agreement::Options options;
    options.edgeThreshold = 24;  // a step of 12 is no edge
    EXPECT_FALSE(agreement::comparePictures(a, line, options).agree());
    options.areasOnly = true;
    EXPECT_TRUE(agreement::comparePictures(a, line, options).agree());
    const agreement::Outcome outcome = agreement::comparePictures(a, square, options);
    EXPECT_FALSE(outcome.agree());
    EXPECT_EQ(outcome.inAreas, 1);
    // A speck of one such pixel is below a minimum area of two.
    options.minimumArea = 2;
    EXPECT_TRUE(agreement::comparePictures(a, square, options).agree());
}

// Stripes a pixel wide that the two pictures catch half a pixel apart differ at every pixel;
// compared as means over 3 x 3 pixels they agree, and a square of another colour still does not.
TEST(PictureAgreement, AFinePatternCaughtApartAgreesWhenSmoothed) {
    Picture a(32, 32), b(32, 32), other(32, 32);
    shadeColumns(a, 1, [](int x) { return x % 2 ? 120 : 100; });  // a soft pattern, no edge
    shadeColumns(b, 1, [](int) { return 110; });  // the same pattern sampled between its stripes
    const unsigned char flat[4] = {0, 110, 0, 0}, reddish[4] = {40, 110, 0, 0};
    paint(other, flat, reddish, 10, 10, 20, 20);
    agreement::Options options;
    options.edgeThreshold = 24;  // a step of 20 is no edge
    EXPECT_FALSE(agreement::comparePictures(a, b, options).agree());
    options.smoothRadius = 1;
    EXPECT_TRUE(agreement::comparePictures(a, b, options).agree());
    EXPECT_FALSE(agreement::comparePictures(b, other, options).agree());
}

TEST(PictureAgreement, PicturesOfDifferentSizesNeverAgree) {
    Picture a(32, 32), b(16, 32);
    EXPECT_FALSE(agreement::comparePictures(a, b).agree());
    EXPECT_FALSE(agreement::comparePictures(a, b).sameSize);
}

}  // namespace
