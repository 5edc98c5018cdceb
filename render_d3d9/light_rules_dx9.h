// The light decisions of the Direct3D 9 back end that need no device: the settings a LIGHT
// block gives (read as the OpenGL renderer reads them, plus the exponent and the three
// attenuation factors) and the Direct3D light they make. LightRecordDX9 has the members of
// D3DLIGHT9 in its order; lights_dx9.cpp copies it into the device's structure.
#pragma once

#include <cstdint>

class CStatement;

struct LightSettingsDX9 {
    int type = 79;  // OMNI; DIRECTIONAL 80, SPOT 81
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float cutoff = 180.0f;  // degrees from the axis, as OpenGL counts it
    float exponent = 0.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

// The settings of the statements of a LIGHT block (its body), in order, a later command
// overwriting an earlier one; statements of other commands are skipped.
LightSettingsDX9 readLightBlockDX9(CStatement* body);

// D3DLIGHTTYPE values.
enum : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

struct LightRecordDX9 {
    uint32_t type = kLightPoint;
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

// A white point light at the origin that reaches the whole scene with constant attenuation 1:
// what SETLIGHTPOS and SETLIGHTDIR start from in a slot that holds no light yet.
LightRecordDX9 defaultLightRecordDX9();

// The light of the settings; false for a type that is no light (the slot is then switched
// off). The direction of a directional light names where the light comes from, as on OpenGL,
// so Direct3D's direction of travel is its opposite; a spot's cut-off is half its cone.
bool lightRecordDX9(const LightSettingsDX9& settings, LightRecordDX9& record);
