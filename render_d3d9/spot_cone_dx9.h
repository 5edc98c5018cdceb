// The Direct3D 9 spot cone that lights as OpenGL's spot does, as near as Direct3D's spot model
// comes. OpenGL's spot factor is cos(a)^exponent for an angle a off the axis up to the cut-off,
// and 0 beyond it: a curve with a hard edge. Direct3D's is 1 inside the inner cone (half-angle
// Theta / 2), 0 outside the outer one (Phi / 2), and between them
// ((cos a - cos(Phi / 2)) / (cos(Theta / 2) - cos(Phi / 2)))^Falloff. The two agree exactly for a
// hard edge (no exponent: both cones at the cut-off) and for a cut-off of 90 (no inner cone, the
// outer one a half space, Falloff the exponent); otherwise Direct3D's curve cannot step down at
// the cut-off, and the cone is the least-squares fit of the two curves over the angles 0 to 90
// degrees, outside OpenGL's cut-off included (where it is 0). The inner cone stays 0: it never
// brings the curves closer (checked over exponents 0.1 to 128 and cut-offs 5 to 90).
#pragma once

struct SpotConeDX9 {
    float theta = 0.0f;    // the whole inner cone, radians
    float phi = 0.0f;      // the whole outer cone, radians, at most pi
    float falloff = 1.0f;  // Direct3D's Falloff
};

// The cone for OpenGL's exponent (0 to 128) and cut-off (degrees, 0 to 90); about a millisecond,
// so it is worked out once for a LIGHT block, not at every BINDLIGHT.
SpotConeDX9 spotConeDX9(float exponent, float cutoffDegrees);

// The two spot factors at an angle off the axis (radians): OpenGL's, and Direct3D's for a cone.
double openGLSpotFactor(double angle, double exponent, double cutoffDegrees);
double direct3DSpotFactor(double angle, const SpotConeDX9& cone);
