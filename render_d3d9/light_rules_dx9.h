// The light decisions of the Direct3D 9 back end that need no device: the light slots that
// BINDLIGHT and the SETLIGHT commands change, from a LIGHT block's settings (read as the OpenGL
// renderer reads them, targets/light_settings.h), as OpenGL changes its lights, and the
// Direct3D light a slot makes. LightRecordDX9 has the
// members of D3DLIGHT9 in its order; lights_dx9.cpp copies it into the device's structure.
#pragma once

#include <cstdint>

#include "render_d3d9/spot_cone_dx9.h"
#include "targets/light_settings.h"

// A LIGHT block's settings with the Direct3D spot cone that lights as its OpenGL spot does,
// worked out once, when the light is made (spot_cone_dx9.h).
struct LightSettingsDX9 : LightSettings {
    LightSettingsDX9() = default;
    explicit LightSettingsDX9(const LightSettings& settings);
    SpotConeDX9 cone;
};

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

// A white point light at the origin that reaches the whole scene with constant attenuation 1.
LightRecordDX9 defaultLightRecordDX9();

// One of the device's light slots as OpenGL keeps a light, so that the commands mean what they
// mean there: a position whose w of 0 makes a directional light towards (x, y, z), a spot axis
// that counts only with a cut-off below 180, the colours and the attenuations. Positions and
// directions are kept as the modelview matrix in force when they were set made them; on this
// renderer that is the world matrix, since the device takes lights in world space and applies
// the view itself, as it does to vertices. The defaults are OpenGL's (a light towards +z).
struct LightSlotDX9 {
    float position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float spotDirection[3] = {0.0f, 0.0f, -1.0f};
    float cutoff = 180.0f;
    float exponent = 0.0f;
    SpotConeDX9 cone;  // the Direct3D cone of the cut-off and exponent
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};
// OpenGL has eight lights; the slots past them are refused on both renderers.
constexpr int kLightSlotsDX9 = 8;

// BINDLIGHT: the colours of the settings, then by type: an omni light's position and
// attenuations, a spot's position, axis, exponent, cut-off and attenuations, a directional
// light's direction as a position of w 0; what the type does not use gets OpenGL's default
// (axis (0, 0, -1), cut-off 180, exponent 0, attenuations 1, 0, 0), so nothing of an earlier
// light stays. False for a type that is no light (the slot is then switched off). `world` is a
// row-vector matrix.
bool bindLightSlotDX9(const LightSettingsDX9& settings, const float world[16], LightSlotDX9& slot);
// SETLIGHTPOS (w 1) and SETLIGHTDIR (w 0): the slot's position.
void setLightSlotPositionDX9(LightSlotDX9& slot, const float vector[3], float w,
                             const float world[16]);
// SETLIGHTSPOTDIR: the spot's axis, turned by the matrix without its translation.
void setLightSlotSpotDirectionDX9(LightSlotDX9& slot, const float vector[3], const float world[16]);
// The Direct3D light of a slot: directional (travelling away from the position's direction) for
// w 0, else a point light at the position, or a spot of the slot's cone when the cut-off is
// below 180.
LightRecordDX9 lightRecordOfSlotDX9(const LightSlotDX9& slot);

// The light of a LIGHT block's settings bound under an identity matrix; false for a type that
// is no light.
bool lightRecordDX9(const LightSettingsDX9& settings, LightRecordDX9& record);

// The device lights in its own eye space, which Direct3D takes as left-handed: its viewer at
// infinity (D3DRS_LOCALVIEWER FALSE) stands on -z, the device looking along +z. The script's
// matrices make OpenGL's right-handed eye space, whose viewer at infinity stands on +z. So the
// view the device gets turns z round after the script's view, and the projection it gets turns
// it back first: vertices reach the same clip coordinates, and highlights fall where OpenGL puts
// them. Row-vector matrices; what the back end keeps (and tracks for programs) is the script's.
void deviceViewDX9(const float view[16], float out[16]);              // view x diag(1, 1, -1, 1)
void deviceProjectionDX9(const float projection[16], float out[16]);  // diag(1, 1, -1, 1) x it
