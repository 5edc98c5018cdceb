#include "render_d3d9/lights_dx9.h"

#include "foundation/debug_log.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/back_end_rules_dx9.h"
#include "targets/target_owner.h"
#include "script/expression.h"
#include "script/records.h"

namespace {

D3DCOLORVALUE colorValue(const float color[4]) {
    return {color[0], color[1], color[2], color[3]};
}

D3DVECTOR vectorValue(const float vector[3]) {
    return {vector[0], vector[1], vector[2]};
}

D3DCOLORVALUE fourColorParams(CStatement* statement) {
    return {float(GetParamFloat(statement, 0)), float(GetParamFloat(statement, 1)),
            float(GetParamFloat(statement, 2)), float(GetParamFloat(statement, 3))};
}

}  // namespace

D3DLIGHT9 toD3DLight(const LightRecordDX9& record) {
    D3DLIGHT9 light = {};
    light.Type = static_cast<D3DLIGHTTYPE>(record.type);
    light.Diffuse = colorValue(record.diffuse);
    light.Specular = colorValue(record.specular);
    light.Ambient = colorValue(record.ambient);
    light.Position = vectorValue(record.position);
    light.Direction = vectorValue(record.direction);
    light.Range = record.range;
    light.Falloff = record.falloff;
    light.Attenuation0 = record.attenuation0;
    light.Attenuation1 = record.attenuation1;
    light.Attenuation2 = record.attenuation2;
    light.Theta = record.theta;
    light.Phi = record.phi;
    return light;
}

CLightDX9::CLightDX9(CBackEndDX9* backEnd, CStatement* definition)
    : definition(definition), backEnd(backEnd) {
    name.CopyFrom(definition);
    SetDefaults();
    // Read now, as CreateResources makes the light, as the OpenGL renderer reads its lights:
    // the block's variables take the values they have before "main" runs on both renderers.
    settings = LightSettingsDX9(readLightSettings(definition));
    LightRecordDX9 record;
    isLight = lightRecordDX9(settings, record);
    light = toD3DLight(record);
}

void CLightDX9::SetDefaults() {
    settings = LightSettingsDX9();
    light = toD3DLight(defaultLightRecordDX9());
    isLight = true;
}

void CLightDX9::Create() {
    DebugLog::print("TRACE ");
    DebugLog::print("CLightDX9::Create");
    DebugLog::print("\n");
}

// ---- Back-end commands: lights ----

namespace {

// The slot of parameter 0, or -1 with a line in the log when it names none of the eight.
int lightSlotOf(CStatement* statement, const char* command) {
    const int index = GetParamInt(statement, 0);
    if (index >= 0 && index < kLightSlotsDX9)
        return index;
    DebugLog::print("%s: light %d is not one of 0 to %d\n", command, index, kLightSlotsDX9 - 1);
    return -1;
}

void threeFloats(CStatement* statement, float vector[3]) {
    for (int i = 0; i < 3; ++i) vector[i] = float(GetParamFloat(statement, 1 + i));
}

}  // namespace

void CBackEndDX9::applyLightSlot(int slot) {
    const D3DLIGHT9 light = toD3DLight(lightRecordOfSlotDX9(lightSlots[slot]));
    device->SetLight(DWORD(slot), &light);
}

void CBackEndDX9::BindLight(CStatement* statement) {
    if (device == nullptr)
        return;
    const int slot = lightSlotOf(statement, "BINDLIGHT");
    if (slot < 0)
        return;
    CLightDX9* record = FindLight(GetParamText(statement, 1));
    // An unknown name leaves the slot dark; so does a type that is no light, after its colours.
    if (record == nullptr) {
        device->LightEnable(DWORD(slot), FALSE);
        return;
    }
    const bool isLight = bindLightSlotDX9(record->settings, world, lightSlots[slot]);
    applyLightSlot(slot);
    device->LightEnable(DWORD(slot), isLight ? TRUE : FALSE);
}

void CBackEndDX9::UnbindLight(CStatement* statement) {
    const int slot = lightSlotOf(statement, "UNBINDLIGHT");
    if (device != nullptr && slot >= 0)
        device->LightEnable(DWORD(slot), FALSE);
}

bool CBackEndDX9::lightVectorCommand(CStatement* statement, const char* command, int& slot,
                                     float vector[3]) {
    slot = lightSlotOf(statement, command);
    if (device == nullptr || slot < 0)
        return false;
    threeFloats(statement, vector);
    return true;
}

void CBackEndDX9::SetLightPos(CStatement* statement) {
    int slot;
    float vector[3];
    if (!lightVectorCommand(statement, "SETLIGHTPOS", slot, vector))
        return;
    setLightSlotPositionDX9(lightSlots[slot], vector, 1.0f, world);
    applyLightSlot(slot);
}

void CBackEndDX9::SetLightDir(CStatement* statement) {
    // A directional light towards (x, y, z), as OpenGL's position of w 0 makes it.
    int slot;
    float vector[3];
    if (!lightVectorCommand(statement, "SETLIGHTDIR", slot, vector))
        return;
    setLightSlotPositionDX9(lightSlots[slot], vector, 0.0f, world);
    applyLightSlot(slot);
}

void CBackEndDX9::SetLightSpotDir(CStatement* statement) {
    int slot;
    float vector[3];
    if (!lightVectorCommand(statement, "SETLIGHTSPOTDIR", slot, vector))
        return;
    setLightSlotSpotDirectionDX9(lightSlots[slot], vector, world);
    applyLightSlot(slot);
}

// ---- Back-end commands: materials ----

void CBackEndDX9::applyLightingDefaults() {
    // The material and the scene's ambient light start as OpenGL's do, so that one script
    // lights alike on both renderers; the vertex colours do not stand in for the material.
    material = {};
    material.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    material.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    material.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Power = 0.0f;
    if (device == nullptr)
        return;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_COLORVALUE(0.2f, 0.2f, 0.2f, 1.0f));
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    // OpenGL's viewer is at infinity: the half-way vector of a highlight is taken towards +z in
    // the eye's space wherever the vertex lies, not towards the eye point (the device's default).
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    // Whether a specular colour is added at all is decided before each draw.
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
}

void CBackEndDX9::setMaterial() {
    if (device != nullptr)
        device->SetMaterial(&material);
}

void CBackEndDX9::MaterialAmbient(CStatement* statement) {
    material.Ambient = fourColorParams(statement);
    setMaterial();
}
void CBackEndDX9::MaterialDiffuse(CStatement* statement) {
    material.Diffuse = fourColorParams(statement);
    setMaterial();
    // OpenGL's MATERIALDIFFUSE sets its current colour too (the first three components, alpha
    // 1), which its text takes: the text colour follows it here.
    textColor = packClearColorDX9(material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, 1.0);
}
void CBackEndDX9::MaterialSpecular(CStatement* statement) {
    material.Specular = fourColorParams(statement);
    setMaterial();
}
void CBackEndDX9::MaterialEmission(CStatement* statement) {
    material.Emissive = fourColorParams(statement);
    setMaterial();
}
void CBackEndDX9::MaterialShininess(CStatement* statement) {
    // OpenGL refuses what lies outside 0 to 128 and keeps its shininess: so does this renderer.
    const double shininess = GetParamFloat(statement, 0);
    if (!shininessAccepted(shininess))
        return;
    material.Power = float(shininess);
    setMaterial();
}

void CBackEndDX9::UseMaterial(CStatement* statement) {
    if (owner == nullptr)
        return;
    CStatement* block = FindMaterial(GetParamText(statement, 0));
    if (block != nullptr)
        RunBlock(block);
    else
        owner->Call(statement);
}
