// The Direct3D 9 spot cone against OpenGL's spot: exact where Direct3D's model can be (no
// exponent, a cut-off of 90), and elsewhere the least-squares fit, whose closeness is held to the
// figures it reaches and, at the angles a script samples, to what it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render_d3d9/spot_cone_dx9.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

// The root mean square difference of the two curves over 0 to 90 degrees.
double rootMeanSquare(float exponent, float cutoff, const SpotConeDX9& cone) {
    const int samples = 9000;
    double sum = 0.0;
    for (int i = 0; i < samples; ++i) {
        const double angle = (i + 0.5) * (kPi / 2.0) / samples;
        const double d =
            openGLSpotFactor(angle, exponent, cutoff) - direct3DSpotFactor(angle, cone);
        sum += d * d;
    }
    return std::sqrt(sum / samples);
}

TEST(SpotConeDX9, WithoutAnExponentBothConesStandAtTheCutoff) {
    for (float cutoff : {0.0f, 10.0f, 30.0f, 89.0f}) {
        SCOPED_TRACE(cutoff);
        const SpotConeDX9 cone = spotConeDX9(0.0f, cutoff);
        EXPECT_FLOAT_EQ(cone.theta, float(2.0 * radians(cutoff)));
        EXPECT_EQ(cone.phi, cone.theta);
        // A hard edge: lit inside, dark outside, on both.
        EXPECT_EQ(direct3DSpotFactor(radians(cutoff) * 0.9, cone), cutoff > 0 ? 1.0 : 0.0);
        EXPECT_EQ(direct3DSpotFactor(radians(cutoff) * 1.1 + 1e-3, cone), 0.0);
    }
}

TEST(SpotConeDX9, ACutoffOf90IsTheCosineToTheExponent) {
    for (float exponent : {0.5f, 4.0f, 128.0f}) {
        SCOPED_TRACE(exponent);
        const SpotConeDX9 cone = spotConeDX9(exponent, 90.0f);
        EXPECT_EQ(cone.theta, 0.0f);
        EXPECT_NEAR(cone.phi, kPi, 1e-6);
        EXPECT_LE(cone.phi, kPi);  // the widest cone Direct3D takes
        EXPECT_EQ(cone.falloff, exponent);
        EXPECT_LT(rootMeanSquare(exponent, 90.0f, cone), 1e-6);
    }
}

struct FitCase {
    float exponent;
    float cutoff;
    double rootMeanSquare;  // what the fit reaches, a little above
    double angle;           // degrees: an angle a script samples
    double tolerance;       // how near Direct3D's factor is to OpenGL's there
};

// The first rows have the picture tolerance (8 of 255) to spare where the corpus samples them;
// the narrow cone of small exponent is the one Direct3D cannot follow: its curve must fall to 0
// at the cut-off where OpenGL's steps down from cos(cut-off)^exponent.
// clang-format off
const FitCase kFits[] = {
    // exponent, cut-off, root mean square, angle, tolerance
    {10,  45, 0.006, 14.04, 0.005},
    {10,  45, 0.006, 26.57, 0.005},
    {4,   60, 0.011, 14.04, 0.005},
    {4,   60, 0.011, 26.57, 0.008},
    {4,   60, 0.011, 36.87, 0.005},
    {20,  45, 0.001, 14.04, 0.002},
    {128, 10, 0.011,  5.0,  0.05},
    {4,   30, 0.034, 15.8,  0.06},
    {1,   45, 0.033, 30.0,  0.05},
};
// clang-format on

TEST(SpotConeDX9, ElsewhereTheConeIsTheClosestFitOfTheCurves) {
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(std::to_string(c.exponent) + " " + std::to_string(c.cutoff) + " at " +
                     std::to_string(c.angle));
        const SpotConeDX9 cone = spotConeDX9(c.exponent, c.cutoff);
        EXPECT_EQ(cone.theta, 0.0f);
        EXPECT_LE(cone.phi, kPi);
        EXPECT_LT(rootMeanSquare(c.exponent, c.cutoff, cone), c.rootMeanSquare);
        EXPECT_NEAR(direct3DSpotFactor(radians(c.angle), cone),
                    openGLSpotFactor(radians(c.angle), c.exponent, c.cutoff), c.tolerance);
        // On the axis the spot is whole on both.
        EXPECT_EQ(direct3DSpotFactor(0.0, cone), 1.0);
        // Far nearer than Falloff = exponent between an inner cone of 0 and an outer one at the
        // cut-off, the mapping before (0.34 against 0.74 at 14 degrees for exponent 10, cut-off
        // 45).
        SpotConeDX9 plain;
        plain.phi = float(2.0 * radians(c.cutoff));
        plain.falloff = c.exponent;
        EXPECT_LT(rootMeanSquare(c.exponent, c.cutoff, cone),
                  rootMeanSquare(c.exponent, c.cutoff, plain));
    }
}

TEST(SpotConeDX9, TheFactorsAreOpenGLsAndDirect3DsCurves) {
    EXPECT_DOUBLE_EQ(openGLSpotFactor(radians(60), 2, 90), 0.25);
    EXPECT_EQ(openGLSpotFactor(radians(31), 2, 30), 0.0);
    SpotConeDX9 cone;
    cone.theta = float(radians(20));
    cone.phi = float(radians(60));
    cone.falloff = 2;
    EXPECT_EQ(direct3DSpotFactor(radians(5), cone), 1.0);
    EXPECT_EQ(direct3DSpotFactor(radians(31), cone), 0.0);
    const double between = (std::cos(radians(20)) - std::cos(radians(30))) /
                           (std::cos(radians(10)) - std::cos(radians(30)));
    EXPECT_NEAR(direct3DSpotFactor(radians(20), cone), between * between, 1e-6);
}

}  // namespace
