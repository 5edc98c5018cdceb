#include "render_d3d9/lights_dx9.h"

#include "foundation/debug_log.h"

CLightDX9::CLightDX9(CBackEndDX9* backEnd, CStatement* definition)
    : definition(definition), backEnd(backEnd) {
    name.CopyFrom(definition);
    SetDefaults();
}

void CLightDX9::SetDefaults() {
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    light.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
}

void CLightDX9::Create() {
    DebugLog::print("TRACE ");
    DebugLog::print("CLightDX9::Create");
    DebugLog::print("\n");
}
