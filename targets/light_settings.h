// What one LIGHT block sets, read the same way by both renderers when CreateResources makes the
// light, before "main" runs: script variables in the block take the values they have then, on
// either renderer. Each renderer then turns the settings into its own light when BINDLIGHT names
// it (render_gl/lights_ogl.cpp, render_d3d9/light_rules_dx9.cpp).
//
// The values OpenGL refuses (it would drop them with GL_INVALID_VALUE and keep what it had) are
// refused here for both renderers, with a line in the log: a spot cut-off outside 0 to 90 that
// is not 180, a spot exponent outside 0 to 128, a negative attenuation, all three attenuations 0
// (the block's attenuations then give way to the defaults), and, for
// MATERIALSHININESS, a shininess outside 0 to 128. So one script lights alike on both.
#pragma once

class CStatement;

struct LightSettings {
    int type = 79;  // OMNI; DIRECTIONAL 80, SPOT 81
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float cutoff = 180.0f;  // degrees from the axis; 180 is no spot at all
    float exponent = 0.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

// The defaults, then the statements of the LIGHT statement's block in order, a later command
// overwriting an earlier one; statements of other commands are skipped. A refused value leaves
// the setting as the block had it before (the default at first), said in the log with the
// light's name. A null definition gives the defaults.
LightSettings readLightSettings(CStatement* definition);

// MATERIALSHININESS: true for a shininess OpenGL takes (0 to 128); otherwise a line in the log,
// and the renderer keeps the shininess it had.
bool shininessAccepted(double shininess);
