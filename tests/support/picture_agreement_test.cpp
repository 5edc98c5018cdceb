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
        {6, 10, true},   // both show it, with glyphs of their own
        {6, 0, false},   // the second lost it
        {0, 6, false},   // the first lost it
        {0, 0, true},    // neither shows it (covered by something drawn later, say)
        {2, 0, true},    // too little ink to call it a text
    };
    for (const Case& c : cases) {
        Picture a(32, 32), b(32, 32);
        paint(a, kBlack, kRed, 8, 8, 8 + c.firstSquare, 8 + c.firstSquare);
        paint(b, kBlack, kRed, 8, 8, 8 + c.secondSquare, 8 + c.secondSquare);
        const agreement::InkOutcome outcome = agreement::compareInk(a, b, region, kRed);
        EXPECT_EQ(outcome.agree(), c.agree) << c.firstSquare << " / " << c.secondSquare << ": "
                                            << outcome.describe();
    }
}

TEST(PictureAgreement, PicturesOfDifferentSizesNeverAgree) {
    Picture a(32, 32), b(16, 32);
    EXPECT_FALSE(agreement::comparePictures(a, b).agree());
    EXPECT_FALSE(agreement::comparePictures(a, b).sameSize);
}

}  // namespace
