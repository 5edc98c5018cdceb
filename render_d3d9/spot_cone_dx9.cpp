#include "render_d3d9/spot_cone_dx9.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kQuarterTurn = kPi / 2.0;
// The widest outer cone Direct3D takes is pi; the float nearest pi lies above it.
constexpr float kWidestPhi = 3.1415925f;
// Angles the curves are compared at: the middles of equal steps from 0 to 90 degrees.
constexpr int kSamples = 256;
// Bounds of the natural logarithm of the Falloff the search may try.
constexpr double kLowestLogFalloff = -12.0;
constexpr double kHighestLogFalloff = 8.0;

struct Samples {
    double cosine[kSamples];
    double wanted[kSamples];  // OpenGL's factor
};

// The outer half-angle and the logarithm of the Falloff, kept within their bounds.
struct Candidate {
    double halfPhi;
    double logFalloff;
};

Candidate bounded(Candidate c) {
    c.halfPhi = std::min(std::max(c.halfPhi, 0.0), kQuarterTurn);
    c.logFalloff = std::min(std::max(c.logFalloff, kLowestLogFalloff), kHighestLogFalloff);
    return c;
}

// The mean square of the difference of the two curves over the samples; no inner cone.
double squaredError(const Samples& samples, Candidate c) {
    c = bounded(c);
    const double outer = std::cos(c.halfPhi);
    const double span = 1.0 - outer;
    const double falloff = std::exp(c.logFalloff);
    double sum = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        double got = 0.0;
        if (samples.cosine[i] > outer && span > 0.0)
            got = std::pow((samples.cosine[i] - outer) / span, falloff);
        const double difference = samples.wanted[i] - got;
        sum += difference * difference;
    }
    return sum / kSamples;
}

// Nelder and Mead's downhill simplex in the two parameters, from a start and a step of each.
Candidate downhill(const Samples& samples, Candidate start, double stepPhi, double stepFalloff,
                   double& error) {
    Candidate point[3] = {start,
                          {start.halfPhi + stepPhi, start.logFalloff},
                          {start.halfPhi, start.logFalloff + stepFalloff}};
    double value[3];
    for (int i = 0; i < 3; ++i) value[i] = squaredError(samples, point[i]);
    const auto along = [](const Candidate& from, const Candidate& to, double t) {
        return Candidate{from.halfPhi + t * (to.halfPhi - from.halfPhi),
                         from.logFalloff + t * (to.logFalloff - from.logFalloff)};
    };
    for (int iteration = 0; iteration < 400; ++iteration) {
        // Best first, worst last.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2 - i; ++j)
                if (value[j + 1] < value[j]) {
                    std::swap(value[j], value[j + 1]);
                    std::swap(point[j], point[j + 1]);
                }
        if (value[2] - value[0] < 1e-13)
            break;
        const Candidate centre = along(point[0], point[1], 0.5);
        const Candidate reflected = along(point[2], centre, 2.0);
        const double reflectedValue = squaredError(samples, reflected);
        if (reflectedValue < value[0]) {
            const Candidate expanded = along(point[2], centre, 3.0);
            const double expandedValue = squaredError(samples, expanded);
            const bool expand = expandedValue < reflectedValue;
            point[2] = expand ? expanded : reflected;
            value[2] = expand ? expandedValue : reflectedValue;
        } else if (reflectedValue < value[1]) {
            point[2] = reflected;
            value[2] = reflectedValue;
        } else {
            const Candidate contracted = along(point[2], centre, 0.5);
            const double contractedValue = squaredError(samples, contracted);
            if (contractedValue < value[2]) {
                point[2] = contracted;
                value[2] = contractedValue;
            } else {
                for (int i = 1; i < 3; ++i) {
                    point[i] = along(point[0], point[i], 0.5);
                    value[i] = squaredError(samples, point[i]);
                }
            }
        }
    }
    const int best = int(std::min_element(value, value + 3) - value);
    error = value[best];
    return bounded(point[best]);
}

}  // namespace

double openGLSpotFactor(double angle, double exponent, double cutoffDegrees) {
    if (angle > cutoffDegrees * kPi / 180.0)
        return 0.0;
    return std::pow(std::max(std::cos(angle), 0.0), exponent);
}

double direct3DSpotFactor(double angle, const SpotConeDX9& cone) {
    const double cosine = std::cos(angle);
    const double inner = std::cos(cone.theta / 2.0);
    const double outer = std::cos(cone.phi / 2.0);
    if (cosine > inner)
        return 1.0;
    if (cosine <= outer)
        return 0.0;
    return std::pow((cosine - outer) / (inner - outer), double(cone.falloff));
}

SpotConeDX9 spotConeDX9(float exponent, float cutoffDegrees) {
    const double cutoff = std::min(std::max(double(cutoffDegrees), 0.0), 90.0) * kPi / 180.0;
    SpotConeDX9 cone;
    // No exponent: a hard edge, which both models draw alike.
    if (!(exponent > 0.0f) || cutoff == 0.0) {
        cone.theta = cone.phi = std::min(float(2.0 * cutoff), kWidestPhi);
        return cone;
    }
    // A half space: Direct3D's factor is then the cosine to the Falloff, OpenGL's curve itself.
    if (cutoff == kQuarterTurn) {
        cone.phi = kWidestPhi;
        cone.falloff = exponent;
        return cone;
    }
    Samples samples;
    for (int i = 0; i < kSamples; ++i) {
        const double angle = (i + 0.5) * kQuarterTurn / kSamples;
        samples.cosine[i] = std::cos(angle);
        samples.wanted[i] = openGLSpotFactor(angle, exponent, cutoffDegrees);
    }
    // Starts: the outer cone at the cut-off with the curvature on the axis matched (the factor
    // near the axis goes as 1 - exponent a^2 / 2 on OpenGL, 1 - Falloff a^2 / phi^2 on
    // Direct3D); the half space with the exponent as Falloff, exact for a cut-off of 90; and a
    // cone half as wide again.
    const double wider = std::min(1.5 * cutoff, kQuarterTurn);
    const Candidate starts[3] = {{cutoff, std::log(exponent * cutoff * cutoff / 2.0)},
                                 {kQuarterTurn, std::log(double(exponent))},
                                 {wider, std::log(exponent * wider * wider / 2.0)}};
    double bestError = 0.0;
    Candidate best = starts[0];
    for (int i = 0; i < 3; ++i) {
        double error = 0.0;
        const Candidate found =
            downhill(samples, bounded(starts[i]), 0.1 * cutoff + 0.01, 0.5, error);
        if (i == 0 || error < bestError) {
            best = found;
            bestError = error;
        }
    }
    cone.theta = 0.0f;
    cone.phi = std::min(float(2.0 * best.halfPhi), kWidestPhi);
    cone.falloff = float(std::exp(best.logFalloff));
    return cone;
}
