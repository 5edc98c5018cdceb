/*
 * Turns a LIGHT block's settings into the OpenGL-style light slot that the bind and set commands
 * change, and turns a slot into the Direct3D light record the device takes. bindLightSlotDX9 first
 * resets every slot parameter to its default, copies the colours, then fills what the light's type
 * uses. The position and direction setters transform their vector by a row-vector world matrix,
 * and lightRecordOfSlotDX9 reads the slot back as a directional, point or spot light. The view and
 * projection helpers flip z between the two eye spaces.
 */
#include "render_d3d9/light_rules_dx9.h"

#include "script/commands.h"

namespace {

// Far enough for any scene, and below the largest range Direct3D accepts (the square root of
// the largest float).
constexpr float kLightRange = 1.0e18f;

void copy(const float* from, float* to, int count) {
    for (int i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

// The cone is worked out once here, from the exponent and cut-off; any other light keeps the
// default cone.
LightSettingsDX9::LightSettingsDX9(const LightSettings& settings) : LightSettings(settings) {
    // Only a spot's cut-off below 180 makes a cone.
    if (type == CONST_SPOT && cutoff < 180.0f)
        cone = spotConeDX9(exponent, cutoff);
}

LightRecordDX9 defaultLightRecordDX9() {
    LightRecordDX9 record;
    record.range = kLightRange;
    record.attenuation0 = 1.0f;
    return record;
}

namespace {

// (x, y, z, w) times the row-vector matrix; without the translation for w 0.
void transform(const float vector[3], float w, const float world[16], float out[4]) {
    // Row vectors: out = (x, y, z, w) × M, so the translation is world[12..14] and drops out for w
    // 0; e.g. the direction (0, 0, 1) stays (0, 0, 1) under a pure translation.
    for (int column = 0; column < 4; ++column)
        out[column] = vector[0] * world[column] + vector[1] * world[4 + column] +
                      vector[2] * world[8 + column] + w * world[12 + column];
}

void attenuations(const LightSettings& settings, LightSlotDX9& slot) {
    slot.constantAttenuation = settings.constantAttenuation;
    slot.linearAttenuation = settings.linearAttenuation;
    slot.quadraticAttenuation = settings.quadraticAttenuation;
}

}  // namespace

bool bindLightSlotDX9(const LightSettingsDX9& settings, const float world[16], LightSlotDX9& slot) {
    // Every parameter of the slot, whatever the type: nothing of a light bound there before may
    // come back when SETLIGHTPOS later makes a directional light a point light. What a type
    // does not use is OpenGL's default (no cone, no exponent, no attenuation).
    const LightSlotDX9 unused;
    copy(unused.spotDirection, slot.spotDirection, 3);
    slot.cutoff = unused.cutoff;
    slot.exponent = unused.exponent;
    slot.cone = unused.cone;
    slot.constantAttenuation = unused.constantAttenuation;
    slot.linearAttenuation = unused.linearAttenuation;
    slot.quadraticAttenuation = unused.quadraticAttenuation;
    copy(settings.diffuse, slot.diffuse, 4);
    copy(settings.specular, slot.specular, 4);
    copy(settings.ambient, slot.ambient, 4);
    // Only a spot copies the cone; omni and directional lights keep the default one.
    switch (settings.type) {
        case CONST_OMNI:
            setLightSlotPositionDX9(slot, settings.position, 1.0f, world);
            attenuations(settings, slot);
            return true;
        case CONST_SPOT:
            setLightSlotPositionDX9(slot, settings.position, 1.0f, world);
            setLightSlotSpotDirectionDX9(slot, settings.direction, world);
            slot.exponent = settings.exponent;
            slot.cutoff = settings.cutoff;
            slot.cone = settings.cone;
            attenuations(settings, slot);
            return true;
        case CONST_DIRECTIONAL:
            // The direction is stored as a position with w 0, which lightRecordOfSlotDX9 reads
            // back as a directional light; the attenuations keep their defaults.
            setLightSlotPositionDX9(slot, settings.direction, 0.0f, world);
            return true;
        default:
            // The slot keeps only the reset defaults and the copied colours.
            return false;
    }
}

void setLightSlotPositionDX9(LightSlotDX9& slot, const float vector[3], float w,
                             const float world[16]) {
    transform(vector, w, world, slot.position);
}

void setLightSlotSpotDirectionDX9(LightSlotDX9& slot, const float vector[3],
                                  const float world[16]) {
    float turned[4];
    transform(vector, 0.0f, world, turned);
    copy(turned, slot.spotDirection, 3);
}

LightRecordDX9 lightRecordOfSlotDX9(const LightSlotDX9& slot) {
    LightRecordDX9 record = defaultLightRecordDX9();
    copy(slot.diffuse, record.diffuse, 4);
    copy(slot.specular, record.specular, 4);
    copy(slot.ambient, record.ambient, 4);
    record.attenuation0 = slot.constantAttenuation;
    record.attenuation1 = slot.linearAttenuation;
    record.attenuation2 = slot.quadraticAttenuation;
    const float w = slot.position[3];
    // For w 0 the light comes from the position's direction, so the Direct3D direction, which is
    // where the light travels, is its negation; e.g. (0, 0, 1, 0) gives (0, 0, -1).
    if (w == 0.0f) {
        record.type = kLightDirectional;
        for (int i = 0; i < 3; ++i) record.direction[i] = -slot.position[i];
        return record;
    }
    // Homogeneous divide: e.g. (2, 4, 6, 2) gives the position (1, 2, 3).
    for (int i = 0; i < 3; ++i) record.position[i] = slot.position[i] / w;
    // Written as a negation so that a NaN cut-off also counts as a point light with no cone.
    if (!(slot.cutoff < 180.0f)) {
        record.type = kLightPoint;
        return record;
    }
    record.type = kLightSpot;
    copy(slot.spotDirection, record.direction, 3);
    record.theta = slot.cone.theta;
    record.phi = slot.cone.phi;
    record.falloff = slot.cone.falloff;
    return record;
}

bool lightRecordDX9(const LightSettingsDX9& settings, LightRecordDX9& record) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LightSlotDX9 slot;
    // The record is built even for a type that is no light, from the reset slot, so the caller
    // always gets a complete record.
    const bool isLight = bindLightSlotDX9(settings, kIdentity, slot);
    record = lightRecordOfSlotDX9(slot);
    return isLight;
}

void deviceViewDX9(const float view[16], float out[16]) {
    // Negates column 2 (i % 4 == 2); e.g. an identity view gives out[10] = -1 and every other
    // entry unchanged.
    for (int i = 0; i < 16; ++i) out[i] = i % 4 == 2 ? -view[i] : view[i];
}

void deviceProjectionDX9(const float projection[16], float out[16]) {
    // Negates row 2 (i / 4 == 2), entries 8 to 11, which undoes the view's flip before projecting.
    for (int i = 0; i < 16; ++i) out[i] = i / 4 == 2 ? -projection[i] : projection[i];
}
