#include "render_d3d9/lights_dx9.h"

#include "foundation/debug_log.h"
#include "render_d3d9/back_end_dx9.h"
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
}

void CLightDX9::SetDefaults() {
    light = toD3DLight(defaultLightRecordDX9());
    isLight = true;
}

void CLightDX9::Create() {
    DebugLog::print("TRACE ");
    DebugLog::print("CLightDX9::Create");
    DebugLog::print("\n");
    LightRecordDX9 record;
    isLight = lightRecordDX9(readLightBlockDX9(definition ? definition->body : nullptr), record);
    light = toD3DLight(record);
}

// ---- Back-end commands: lights ----

void CBackEndDX9::BindLight(CStatement* statement) {
    if (device == nullptr)
        return;
    const DWORD slot = DWORD(GetParamInt(statement, 0));
    CLightDX9* record = FindLight(GetParamText(statement, 1));
    // An unknown name, like a type that is no light, leaves the slot dark.
    if (record == nullptr || !record->isLight) {
        device->LightEnable(slot, FALSE);
        return;
    }
    device->SetLight(slot, &record->light);
    device->LightEnable(slot, TRUE);
}

void CBackEndDX9::UnbindLight(CStatement* statement) {
    if (device != nullptr)
        device->LightEnable(DWORD(GetParamInt(statement, 0)), FALSE);
}

void CBackEndDX9::changeLight(CStatement* statement, bool position) {
    if (device == nullptr)
        return;
    const DWORD slot = DWORD(GetParamInt(statement, 0));
    // A slot that holds no light yet starts from the default light, not from an unset record.
    D3DLIGHT9 light = {};
    if (FAILED(device->GetLight(slot, &light)))
        light = toD3DLight(defaultLightRecordDX9());
    const D3DVECTOR vector = {float(GetParamFloat(statement, 1)),
                              float(GetParamFloat(statement, 2)),
                              float(GetParamFloat(statement, 3))};
    if (position)
        light.Position = vector;
    else
        light.Direction = vector;
    device->SetLight(slot, &light);
}

void CBackEndDX9::SetLightDir(CStatement* statement) {
    changeLight(statement, false);
}
void CBackEndDX9::SetLightSpotDir(CStatement* statement) {
    changeLight(statement, false);
}
void CBackEndDX9::SetLightPos(CStatement* statement) {
    changeLight(statement, true);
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
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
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
    material.Power = float(GetParamFloat(statement, 0));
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
