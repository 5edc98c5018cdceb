// Lattice noise for procedural textures: gradient noise (TEXNOISE3D), value noise and a few
// shaping helpers. The tables come from the C runtime's classic linear congruential generator,
// reproduced here so that a script makes the same noise texture on every run, on both renderers
// and on every build of the runner.
#pragma once

#include <cstdint>

// The generator the tables are drawn from: one process-wide 32-bit state, 1 at start-up; each
// draw steps state = state * 214013 + 2531011 and gives bits 16 to 30 (0 to 32767).
void noiseRandomSeed(uint32_t seed);
int noiseRandomDraw();

class NoiseTables {
public:
    // Builds the tables. The shuffle continues from the generator's current state, so the
    // first tables of a run differ from every later one (which all come out alike).
    NoiseTables();
    ~NoiseTables() = default;
    NoiseTables(const NoiseTables&) = delete;
    NoiseTables& operator=(const NoiseTables&) = delete;

    // Fills the three tables unless they are built already.
    void Build();
    void ShufflePermutation();
    void FillValues(uint32_t seed);
    void FillGradients(uint32_t seed);

    // Perlin-style gradient noise, about -1 to 1; 0 at every lattice point.
    float GradientNoise(float x, float y, float z) const;
    // Catmull-Rom interpolated lattice values, clamped to 0 to 1.
    float ValueNoise(float x, float y, float z) const;
    // The lattice gradient at (ix, iy, iz) dotted with the offset (fx, fy, fz).
    float GradientLattice(int ix, int iy, int iz, float fx, float fy, float fz) const;
    float ValueLattice(int ix, int iy, int iz) const;
    // P(P(P(iz) + iy) + ix) with P(v) = permutation[v mod 256]; negative coordinates wrap.
    int LatticeIndex(int ix, int iy, int iz) const;

    static constexpr int kTableSize = 256;
    unsigned char permutation[kTableSize] = {};
    float values[kTableSize] = {};
    float gradients[kTableSize][3] = {};
    bool built = false;
};

// The swap place of a shuffle draw: r / 32767 scaled to the table, the one draw of 32767 kept on
// the last entry instead of one past it.
int noiseShuffleIndex(int draw);

float noiseStep(float x, float edge);
float noisePulse(float x, float a, float b);
float noiseClamp(float x, float lo, float hi);
float noiseLerp(float t, float a, float b);
float noiseSmoothstep(float x, float a, float b);
// Catmull-Rom spline through n knots (n - 3 spans) at x in 0 to 1; 0 with fewer than 4 knots.
float noiseSpline(float x, int n, const float* knots);
