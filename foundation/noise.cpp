/*
 * Builds lattice tables from one shared linear congruential generator and evaluates value and
 * gradient noise from them. Build shuffles the permutation using whatever generator state is
 * current, then reseeds with kTableSeed before filling the values and again before the gradients,
 * so both tables start from the same draw sequence. The shuffle therefore depends on the draws
 * made before Build, while the values and gradients do not. LatticeIndex hashes a cell through the
 * permutation. GradientNoise blends corner dot products with smoothstep weights, and ValueNoise
 * runs splines over a 4×4×4 block of lattice values.
 */
#include "foundation/noise.h"

#include <cmath>

namespace {

// 1 / 32767: a draw as a fraction of the generator's range.
constexpr double kDrawScale = 3.051850947599719e-05;
// Two pi as the float nearest it.
constexpr double kTwoPi = 6.2831854820251465;
constexpr uint32_t kTableSeed = 665;

// Shared by every table build and every caller of noiseRandomSeed or noiseRandomDraw.
uint32_t generatorState = 1;

double drawFraction() {
    // Ranges over 0 to 1 inclusive: a draw of 32767 gives exactly 1.
    return noiseRandomDraw() * kDrawScale;
}

// One coordinate split into its lattice cell (reduced to -255..255, which the lattice index
// wraps the same way as the full integer) and the offsets to the cell's two corners. A
// coordinate that is not finite counts as 0, so no conversion can leave the integer range.
struct Axis {
    int cell;
    float fromLower;  // offset from the lower corner, 0 to 1
    float fromUpper;  // offset from the upper corner, fromLower - 1
};

Axis splitAxis(float coordinate) {
    double value = std::isfinite(coordinate) ? coordinate : 0.0;
    double lower = std::floor(value);
    Axis axis;
    // fmod keeps the sign. For example, -1.25 floors to -2, giving cell -2, fromLower 0.75 and
    // fromUpper -0.25.
    axis.cell = int(std::fmod(lower, double(NoiseTables::kTableSize)));
    axis.fromLower = float(value - lower);
    axis.fromUpper = float(double(axis.fromLower) - 1.0);
    return axis;
}

}  // namespace

void noiseRandomSeed(uint32_t seed) {
    generatorState = seed;
}

int noiseRandomDraw() {
    // Unsigned wraparound makes this step modulo 2^32; only bits 16 to 30 are returned, so a draw
    // is 0 to 32767.
    generatorState = generatorState * 214013u + 2531011u;
    return int((generatorState >> 16) & 0x7FFF);
}

int noiseShuffleIndex(int draw) {
    // A draw of 0 gives place 0. A draw of 32767 gives kTableSize, which the second check pulls
    // back to the last index.
    double place = std::floor(draw * kDrawScale * NoiseTables::kTableSize);
    if (place < 0)
        return 0;
    if (place > NoiseTables::kTableSize - 1)
        return NoiseTables::kTableSize - 1;
    return int(place);
}

NoiseTables::NoiseTables() {
    Build();
}

void NoiseTables::Build() {
    // Without this guard, a second Build would reshuffle and redraw tables that are already in
    // use.
    if (built)
        return;
    ShufflePermutation();
    FillValues(kTableSeed);
    FillGradients(kTableSeed);
    built = true;
}

void NoiseTables::ShufflePermutation() {
    for (int i = 0; i < kTableSize; ++i) permutation[i] = static_cast<unsigned char>(i);
    // An index pair may repeat or be equal, which leaves the permutation unchanged for that swap.
    for (int swap = 0; swap < 1000; ++swap) {
        int i = noiseShuffleIndex(noiseRandomDraw());
        int j = noiseShuffleIndex(noiseRandomDraw());
        unsigned char kept = permutation[i];
        permutation[i] = permutation[j];
        permutation[j] = kept;
    }
}

void NoiseTables::FillValues(uint32_t seed) {
    noiseRandomSeed(seed);
    for (int i = 0; i < kTableSize; ++i) values[i] = float(1.0 - 2.0 * drawFraction());
}

void NoiseTables::FillGradients(uint32_t seed) {
    noiseRandomSeed(seed);
    for (int i = 0; i < kTableSize; ++i) {
        // Uniform z with a radius of sqrt(1 - z²) puts each gradient on the unit sphere; fmax
        // keeps rounding from taking the root of a negative.
        float z = float(1.0 - 2.0 * drawFraction());
        double radius = std::sqrt(std::fmax(0.0, 1.0 - double(z) * z));
        double angle = drawFraction() * kTwoPi;
        gradients[i][0] = float(std::cos(angle) * radius);
        gradients[i][1] = float(std::sin(angle) * radius);
        gradients[i][2] = z;
    }
}

int NoiseTables::LatticeIndex(int ix, int iy, int iz) const {
    // Unsigned arithmetic: the low 8 bits of a sum are those of the sum of the low 8 bits, and
    // nothing can overflow.
    const unsigned mask = kTableSize - 1;
    // The hash chains z, then y, then x, so adjacent cells on any axis reach unrelated entries.
    unsigned index = permutation[unsigned(iz) & mask];
    index = permutation[(index + unsigned(iy)) & mask];
    return permutation[(index + unsigned(ix)) & mask];
}

float NoiseTables::ValueLattice(int ix, int iy, int iz) const {
    return values[LatticeIndex(ix, iy, iz)];
}

float NoiseTables::GradientLattice(int ix, int iy, int iz, float fx, float fy, float fz) const {
    const float* gradient = gradients[LatticeIndex(ix, iy, iz)];
    // This is the dot product of the gradient with the offset from the corner, so the contribution
    // is 0 at the corner itself.
    return float(double(gradient[1]) * fy + double(gradient[2]) * fz + double(gradient[0]) * fx);
}

float NoiseTables::GradientNoise(float x, float y, float z) const {
    Axis ax = splitAxis(x);
    Axis ay = splitAxis(y);
    Axis az = splitAxis(z);
    float wx = noiseSmoothstep(ax.fromLower, 0, 1);
    float wy = noiseSmoothstep(ay.fromLower, 0, 1);
    float wz = noiseSmoothstep(az.fromLower, 0, 1);
    float planes[2];
    for (int k = 0; k < 2; ++k) {
        int iz = az.cell + k;
        // The upper z corner is given its offset fromUpper, which is negative, just as the x and y
        // upper corners below are.
        float fz = k ? az.fromUpper : az.fromLower;
        float a =
            noiseLerp(wx, GradientLattice(ax.cell, ay.cell, iz, ax.fromLower, ay.fromLower, fz),
                      GradientLattice(ax.cell + 1, ay.cell, iz, ax.fromUpper, ay.fromLower, fz));
        float b = noiseLerp(
            wx, GradientLattice(ax.cell, ay.cell + 1, iz, ax.fromLower, ay.fromUpper, fz),
            GradientLattice(ax.cell + 1, ay.cell + 1, iz, ax.fromUpper, ay.fromUpper, fz));
        planes[k] = noiseLerp(wy, a, b);
    }
    return noiseLerp(wz, planes[0], planes[1]);
}

float NoiseTables::ValueNoise(float x, float y, float z) const {
    Axis ax = splitAxis(x);
    Axis ay = splitAxis(y);
    Axis az = splitAxis(z);
    float alongZ[4];
    // Four knots per axis, from cell - 1 to cell + 2. With n = 4 the spline has a single span, so
    // its parameter is just fromLower.
    for (int k = -1; k <= 2; ++k) {
        float alongY[4];
        for (int j = -1; j <= 2; ++j) {
            float alongX[4];
            for (int i = -1; i <= 2; ++i)
                alongX[i + 1] = ValueLattice(ax.cell + i, ay.cell + j, az.cell + k);
            alongY[j + 1] = noiseSpline(ax.fromLower, 4, alongX);
        }
        alongZ[k + 1] = noiseSpline(ay.fromLower, 4, alongY);
    }
    // The spline can overshoot its knots, so the result is clamped.
    return noiseClamp(noiseSpline(az.fromLower, 4, alongZ), 0, 1);
}

float noiseStep(float x, float edge) {
    return x >= edge ? 1.0f : 0.0f;
}

float noisePulse(float x, float a, float b) {
    // When a < b the result is 1 on [a, b) and 0 elsewhere.
    return noiseStep(x, a) - noiseStep(x, b);
}

float noiseClamp(float x, float lo, float hi) {
    if (x < lo)
        return lo;
    // A NaN fails both comparisons and comes out as hi.
    if (x <= hi)
        return x;
    return hi;
}

float noiseLerp(float t, float a, float b) {
    return float(a + double(t) * (double(b) - a));
}

float noiseSmoothstep(float x, float a, float b) {
    if (x < a)
        return 0.0f;
    // When a equals b, every x is caught by one of the two tests, so the division below never
    // divides by zero.
    if (x >= b)
        return 1.0f;
    double t = (double(x) - a) / (double(b) - a);
    return float(t * t * (3.0 - 2.0 * t));
}

float noiseSpline(float x, int n, const float* knots) {
    if (n < 4)
        return 0.0f;
    const int spans = n - 3;
    // A NaN clamps to 1, so the span below is always a place in the knots.
    double scaled = double(noiseClamp(x, 0, 1)) * spans;
    // For example, n = 6 gives 3 spans. x = 0.5 yields span 1 with t = 0.5, and x = 1 yields span
    // 2 with t = 1.
    int span = int(scaled);
    if (span > spans - 1)
        span = spans - 1;
    double t = scaled - span;
    const float* k = knots + span;
    // These are Catmull-Rom coefficients: the curve passes through k[1] at t = 0 and k[2] at t =
    // 1.
    double c3 = -0.5 * k[0] + 1.5 * k[1] - 1.5 * k[2] + 0.5 * k[3];
    double c2 = k[0] - 2.5 * k[1] + 2.0 * k[2] - 0.5 * k[3];
    double c1 = 0.5 * k[2] - 0.5 * k[0];
    double c0 = k[1];
    return float(((c3 * t + c2) * t + c1) * t + c0);
}
