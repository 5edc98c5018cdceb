/*
 * Tests a noise module whose pseudo-random generator is global state, drawn by noiseRandomDraw and
 * reset by noiseRandomSeed. Constructing NoiseTables builds a permutation, unit gradients and
 * lattice values from that generator and sets built. LatticeIndex hashes integer coordinates
 * through the permutation. GradientNoise and ValueNoise then sample the tables at float points.
 * Each build consumes draws, so what a table holds depends on how many were built before it since
 * the last seed. Scalar helpers for step, pulse, clamp, lerp, smoothstep and a spline are tested
 * on their own.
 */
#include "foundation/noise.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The generator starts every test where a fresh run starts it.
class NoiseTest : public ::testing::Test {
protected:
    // Without the reseed, tables built in earlier tests would have moved the generator, and the
    // fixed permutation entries expected below would shift.
    void SetUp() override { noiseRandomSeed(1); }
};

std::vector<int> permutationOf(const NoiseTables& tables) {
    return std::vector<int>(tables.permutation, tables.permutation + NoiseTables::kTableSize);
}

// Eight by four by four points, compared by their float bit patterns through memcpy, so equal
// vectors mean bit-identical noise rather than merely close values.
std::vector<uint32_t> sampleBits(const NoiseTables& tables) {
    std::vector<uint32_t> bits;
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                float value = tables.GradientNoise(x * 0.37f - 1.1f, y * 0.61f, z * 0.29f + 3.5f);
                uint32_t word;
                memcpy(&word, &value, sizeof(word));
                bits.push_back(word);
            }
    return bits;
}

// From state 1 the draws must follow this fixed sequence, and reseeding restarts it from the new
// state.
TEST_F(NoiseTest, GeneratorGivesTheRuntimeLibrarySequenceFromStateOne) {
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(noiseRandomDraw(), expected[i]) << "draw " << i;
    noiseRandomSeed(665);
    EXPECT_EQ(noiseRandomDraw(), 2210);
}

// Reference values worked out separately from the generator and the table formulas.
TEST_F(NoiseTest, FirstTablesOfARunHaveTheirKnownEntries) {
    NoiseTables tables;
    EXPECT_TRUE(tables.built);
    EXPECT_EQ(std::vector<int>(tables.permutation, tables.permutation + 8),
              (std::vector<int>{237, 241, 35, 57, 100, 42, 49, 63}));
    // Hex float literals pin each value exactly, so the comparison is exact equality.
    const float values[] = {0x1.baef76p-1f, 0x1.12ea26p-2f, 0x1.407e8p-1f, 0x1.48729p-3f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tables.values[i], values[i]) << "value " << i;
}

// The first build draws its permutation from state 1. Values and gradients come from seed 665, and
// the build leaves the generator 512 draws past that seed. Every later build therefore starts its
// permutation from that same state, which is why second and third match.
TEST_F(NoiseTest, LaterTablesShareOnePermutationAndAllShareValuesAndGradients) {
    NoiseTables first;
    NoiseTables second;
    NoiseTables third;
    EXPECT_NE(permutationOf(first), permutationOf(second));
    EXPECT_EQ(permutationOf(second), permutationOf(third));
    EXPECT_EQ(std::vector<int>(second.permutation, second.permutation + 8),
              (std::vector<int>{175, 196, 222, 122, 203, 197, 250, 13}));
    EXPECT_EQ(memcmp(first.values, third.values, sizeof(first.values)), 0);
    EXPECT_EQ(memcmp(first.gradients, third.gradients, sizeof(first.gradients)), 0);
    EXPECT_NE(sampleBits(first), sampleBits(second));
    EXPECT_EQ(sampleBits(second), sampleBits(third));
}

TEST_F(NoiseTest, TablesBuiltFromTheSameStateGiveBitIdenticalNoise) {
    NoiseTables once;
    noiseRandomSeed(1);
    NoiseTables again;
    EXPECT_EQ(sampleBits(once), sampleBits(again));
}

// The draw after a build equals the 513th draw after seeding 665, which fixes where the build
// leaves the generator.
TEST_F(NoiseTest, BuildLeavesTheGeneratorAfterSeed665And512Draws) {
    NoiseTables tables;
    int next = noiseRandomDraw();
    noiseRandomSeed(665);
    for (int i = 0; i < 512; ++i) noiseRandomDraw();
    EXPECT_EQ(next, noiseRandomDraw());
}

// Build returns at once while built is set. Clearing the flag forces a rebuild, and because the
// generator has moved on, the permutation changes.
TEST_F(NoiseTest, BuildRunsOnlyOnce) {
    NoiseTables tables;
    std::vector<int> before = permutationOf(tables);
    tables.Build();
    EXPECT_EQ(permutationOf(tables), before);
    tables.built = false;
    tables.Build();
    EXPECT_NE(permutationOf(tables), before);
}

// Every index from 0 to kTableSize - 1 must appear exactly once, and each gradient's length is
// checked in double to within 1e-6.
TEST_F(NoiseTest, TablesAreAPermutationUnitGradientsAndValuesInRange) {
    NoiseTables tables;
    std::vector<int> seen(NoiseTables::kTableSize, 0);
    for (int i = 0; i < NoiseTables::kTableSize; ++i) ++seen[tables.permutation[i]];
    EXPECT_EQ(seen, std::vector<int>(NoiseTables::kTableSize, 1));
    for (int i = 0; i < NoiseTables::kTableSize; ++i) {
        const float* g = tables.gradients[i];
        EXPECT_NEAR(std::sqrt(double(g[0]) * g[0] + double(g[1]) * g[1] + double(g[2]) * g[2]), 1.0,
                    1e-6)
            << "gradient " << i;
        EXPECT_GE(tables.values[i], -1.0f);
        EXPECT_LE(tables.values[i], 1.0f);
    }
    // Both tables start from seed 665: gradient i takes its z from draw 2i, value 2i from the
    // same draw.
    for (int i = 0; i < NoiseTables::kTableSize / 2; ++i)
        EXPECT_EQ(tables.gradients[i][2], tables.values[2 * i]) << i;
}

// Draws 0 to 32767 map to indices 0 to 255; the top draw 32767 lands on 255, the last entry, not
// one past it.
TEST_F(NoiseTest, ShuffleIndexStaysInsideTheTable) {
    const int cases[][2] = {{0, 0}, {127, 0}, {128, 1}, {16384, 128}, {32766, 255}, {32767, 255}};
    for (const auto& c : cases) EXPECT_EQ(noiseShuffleIndex(c[0]), c[1]) << "draw " << c[0];
}

// The two shuffles that a run makes never meet the one draw that would need the clamp.
TEST_F(NoiseTest, NeitherShuffleOfARunDrawsTheTopValue) {
    // Pass 0 checks the draws that follow seed 1, as the first build sees them; pass 1 checks the
    // draws that start 512 past seed 665, as every later build sees them.
    for (int build = 0; build < 2; ++build) {
        if (build == 1) {
            noiseRandomSeed(665);
            for (int i = 0; i < 512; ++i) noiseRandomDraw();
        }
        for (int i = 0; i < 2000; ++i) ASSERT_NE(noiseRandomDraw(), 32767) << build << ", " << i;
    }
}

// Coordinates wrap modulo 256 with negatives folding upward: -1 → 255, and -770 = -4·256 + 254 →
// 254. INT_MIN is a multiple of 256 → 0, and INT_MAX ends in 255.
TEST_F(NoiseTest, LatticeIndexWrapsEveryCoordinateModulo256) {
    NoiseTables tables;
    struct Wrap {
        int a[3];
        int b[3];
    };
    const Wrap wraps[] = {
        {{-1, 0, 0}, {255, 0, 0}},
        {{0, -1, 0}, {0, 255, 0}},
        {{0, 0, -1}, {0, 0, 255}},
        {{256, 513, -770}, {0, 1, 254}},
        {{INT_MIN, INT_MIN, INT_MIN}, {0, 0, 0}},
        {{INT_MAX, INT_MAX, INT_MAX}, {255, 255, 255}},
    };
    for (const Wrap& w : wraps)
        EXPECT_EQ(tables.LatticeIndex(w.a[0], w.a[1], w.a[2]),
                  tables.LatticeIndex(w.b[0], w.b[1], w.b[2]))
            << w.a[0] << "," << w.a[1] << "," << w.a[2];
    // The hash chains z, then y, then x: index = permutation[(permutation[(permutation[7] + 5) &
    // 255] + 3) & 255] for (3, 5, 7).
    int p = tables.permutation[7];
    p = tables.permutation[(p + 5) & 255];
    EXPECT_EQ(tables.LatticeIndex(3, 5, 7), tables.permutation[(p + 3) & 255]);
}

// The result is the dot product of the gradient at that lattice point with the offset, so a zero
// offset gives 0 and unit offsets pick single components.
TEST_F(NoiseTest, GradientLatticeDotsTheGradientWithTheOffset) {
    NoiseTables tables;
    const float* g = tables.gradients[tables.LatticeIndex(2, -3, 9)];
    EXPECT_EQ(tables.GradientLattice(2, -3, 9, 0, 0, 0), 0.0f);
    EXPECT_EQ(tables.GradientLattice(2, -3, 9, 1, 0, 0), g[0]);
    EXPECT_EQ(tables.GradientLattice(2, -3, 9, 0, 1, 0), g[1]);
    EXPECT_EQ(tables.GradientLattice(2, -3, 9, 0, 0, 1), g[2]);
    EXPECT_FLOAT_EQ(tables.GradientLattice(2, -3, 9, 0.5f, -2, 0.25f),
                    0.5f * g[0] - 2 * g[1] + 0.25f * g[2]);
}

// 16777216 is 2^24, the largest range where floats still hold every integer exactly, so these
// points are true lattice points.
TEST_F(NoiseTest, GradientNoiseIsZeroAtEveryLatticePoint) {
    NoiseTables tables;
    const float points[][3] = {{0, 0, 0},       {1, 2, 3},      {-1, -2, -3},
                               {255, 256, 257}, {-1000, 77, 5}, {16777216, -16777216, 0}};
    for (const auto& p : points)
        EXPECT_EQ(tables.GradientNoise(p[0], p[1], p[2]), 0.0f)
            << p[0] << "," << p[1] << "," << p[2];
}

// Adding or removing 256 or 512 leaves these fractions exact in float and wraps the lattice to the
// same cells, so the results must be bit-equal.
TEST_F(NoiseTest, GradientNoiseRepeatsEvery256UnitsAlongEachAxis) {
    NoiseTables tables;
    const float samples[][3] = {{0.25f, 0.5f, 0.75f}, {3.125f, -7.5f, 100.375f}};
    for (const auto& s : samples) {
        float value = tables.GradientNoise(s[0], s[1], s[2]);
        EXPECT_NE(value, 0.0f);
        EXPECT_EQ(tables.GradientNoise(s[0] + 256, s[1], s[2]), value);
        EXPECT_EQ(tables.GradientNoise(s[0], s[1] - 256, s[2]), value);
        EXPECT_EQ(tables.GradientNoise(s[0], s[1], s[2] - 512), value);
        EXPECT_EQ(tables.ValueNoise(s[0] - 256, s[1], s[2] + 256),
                  tables.ValueNoise(s[0], s[1], s[2]));
    }
}

// A step of 0.001 may change the value by under 0.01. Values stay within ±1.5, yet go past ±0.2 in
// both directions, so the output is not flat.
TEST_F(NoiseTest, GradientNoiseIsSmoothAndBounded) {
    NoiseTables tables;
    double lowest = 0, highest = 0;
    for (int i = 0; i < 4000; ++i) {
        float x = i * 0.0137f - 20, y = i * 0.0071f, z = i * 0.0293f - 50;
        float value = tables.GradientNoise(x, y, z);
        lowest = std::fmin(lowest, value);
        highest = std::fmax(highest, value);
        float step = 1e-3f;
        EXPECT_NEAR(tables.GradientNoise(x + step, y, z), value, 0.01) << x << "," << y << "," << z;
    }
    EXPECT_GE(lowest, -1.5);
    EXPECT_LE(highest, 1.5);
    EXPECT_LT(lowest, -0.2);
    EXPECT_GT(highest, 0.2);
    // Across a cell face the two cells meet.
    EXPECT_NEAR(tables.GradientNoise(0.999999f, 0.3f, 0.6f), tables.GradientNoise(1.0f, 0.3f, 0.6f),
                1e-5);
}

// Counting positive lattice values ensures the clamp to 0 to 1 is not simply giving 0 at every
// point.
TEST_F(NoiseTest, ValueNoiseAtALatticePointIsTheClampedLatticeValue) {
    NoiseTables tables;
    int positive = 0;
    for (int i = 0; i < 40; ++i) {
        int x = i * 7 - 100, y = i * 3, z = 11 - i;
        float lattice = tables.ValueLattice(x, y, z);
        EXPECT_EQ(tables.ValueNoise(float(x), float(y), float(z)), noiseClamp(lattice, 0, 1)) << i;
        positive += lattice > 0;
    }
    EXPECT_GT(positive, 0);
    for (int i = 0; i < 2000; ++i) {
        float value = tables.ValueNoise(i * 0.013f, i * 0.031f - 9, i * 0.007f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

// 2.5e9 exceeds INT_MAX, so the floor to a lattice cell must not overflow. The two-sided check
// also rejects NaN, which fails both comparisons.
TEST_F(NoiseTest, NoiseOfHostileCoordinatesIsFinite) {
    NoiseTables tables;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float hostile[] = {nan, inf, -inf, FLT_MAX, -FLT_MAX, 1e30f, -1e30f, 2.5e9f, -1e-30f};
    for (float h : hostile) {
        const float points[][3] = {{h, 0.5f, 0.5f}, {0.5f, h, 0.5f}, {0.5f, 0.5f, h}, {h, h, h}};
        for (const auto& p : points) {
            EXPECT_TRUE(std::isfinite(tables.GradientNoise(p[0], p[1], p[2]))) << h;
            float value = tables.ValueNoise(p[0], p[1], p[2]);
            EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << h << " gave " << value;
        }
    }
}

// Step is 1 at and above the edge, and pulse covers [start, end). Smoothstep at 0.25 gives
// 3·0.0625 − 2·0.015625 = 0.15625, and an empty range acts as a step.
TEST(NoiseHelpersTest, StepPulseClampLerpAndSmoothstep) {
    struct Case {
        const char* what;
        float got;
        float wanted;
    };
    const Case cases[] = {
        {"step below", noiseStep(0.5f, 1), 0},
        {"step at edge", noiseStep(1, 1), 1},
        {"step above", noiseStep(2, 1), 1},
        {"pulse at start", noisePulse(1, 1, 2), 1},
        {"pulse inside", noisePulse(1.5f, 1, 2), 1},
        {"pulse at end", noisePulse(2, 1, 2), 0},
        {"pulse before", noisePulse(0.5f, 1, 2), 0},
        {"clamp low", noiseClamp(-3, -1, 1), -1},
        {"clamp inside", noiseClamp(0.25f, -1, 1), 0.25f},
        {"clamp high", noiseClamp(3, -1, 1), 1},
        {"lerp start", noiseLerp(0, 2, 6), 2},
        {"lerp middle", noiseLerp(0.25f, 2, 6), 3},
        {"lerp end", noiseLerp(1, 2, 6), 6},
        {"smoothstep half", noiseSmoothstep(0.5f, 0, 1), 0.5f},
        {"smoothstep quarter", noiseSmoothstep(0.25f, 0, 1), 0.15625f},
        {"smoothstep below", noiseSmoothstep(-1, 0, 1), 0},
        {"smoothstep at end", noiseSmoothstep(1, 0, 1), 1},
        {"smoothstep empty range below", noiseSmoothstep(0.5f, 1, 1), 0},
        {"smoothstep empty range at", noiseSmoothstep(1, 1, 1), 1},
        {"smoothstep scaled", noiseSmoothstep(3, 2, 4), 0.5f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.wanted) << c.what;
}

// With n knots the spline runs through knots 1 to n - 2 over t from 0 to 1, using n - 3 equal
// spans. Six knots give three spans, so t = 1/3 lands on knot 2, which is 4.
TEST(NoiseHelpersTest, SplinePassesThroughTheInnerKnots) {
    const float linear[] = {0, 1, 2, 3};
    EXPECT_EQ(noiseSpline(0, 4, linear), 1.0f);
    EXPECT_EQ(noiseSpline(0.5f, 4, linear), 1.5f);
    EXPECT_EQ(noiseSpline(1, 4, linear), 2.0f);
    const float knots[] = {5, -1, 4, 2, 8, 0};  // three spans
    EXPECT_EQ(noiseSpline(0, 6, knots), -1.0f);
    EXPECT_FLOAT_EQ(noiseSpline(1.0f / 3, 6, knots), 4.0f);
    EXPECT_FLOAT_EQ(noiseSpline(2.0f / 3, 6, knots), 2.0f);
    EXPECT_EQ(noiseSpline(1, 6, knots), 8.0f);
    // Outside 0 to 1 the ends hold; a NaN takes the last knot that is passed through.
    EXPECT_EQ(noiseSpline(-5, 6, knots), -1.0f);
    EXPECT_EQ(noiseSpline(5, 6, knots), 8.0f);
    EXPECT_EQ(noiseSpline(std::numeric_limits<float>::quiet_NaN(), 6, knots), 8.0f);
    // The Catmull-Rom tangent at the first inner knot is half the difference of its neighbours.
    const float bump[] = {0, 0, 1, 0};
    // Tangents are 0.5 at knot 1 and 0 at knot 2. The Hermite weights at t = 0.5 (0.5, 0.125, 0.5,
    // −0.125) give 0.125·0.5 + 0.5·1 = 0.5625.
    EXPECT_FLOAT_EQ(noiseSpline(0.5f, 4, bump), 0.5625f);
}

// Fewer than four knots returns 0 without reading the array, so null is accepted with a zero or
// negative count.
TEST(NoiseHelpersTest, SplineWithFewerThanFourKnotsIsZero) {
    const float knots[] = {3, 3, 3};
    EXPECT_EQ(noiseSpline(0.5f, 3, knots), 0.0f);
    EXPECT_EQ(noiseSpline(0.5f, 0, nullptr), 0.0f);
    EXPECT_EQ(noiseSpline(0.5f, -7, nullptr), 0.0f);
}

}  // namespace
