// The light records of the Direct3D 9 renderer and the back end's light and material commands.
// A light reads its LIGHT block when CreateResources makes it, before "main" runs, as the OpenGL
// renderer does (targets/light_settings.h); the window's opening only says so in the log.
// BINDLIGHT puts it into one of the back end's eight light slots through the world matrix in
// force, as OpenGL does through its modelview matrix, and switches the slot on; the SETLIGHT
// commands change the slot as they change an OpenGL light.
#pragma once

#include <d3d9.h>

#include "render_d3d9/light_rules_dx9.h"
#include "targets/resource_name.h"

class CBackEndDX9;
class CStatement;

class CLightDX9 {
public:
    CLightDX9(CBackEndDX9* backEnd, CStatement* definition);

    // A white point light at the origin that reaches the whole scene.
    void SetDefaults();
    // Run for every light when the window opens: a line in the log (the block was read when the
    // light was made).
    void Create();

    ResourceName name;
    CStatement* definition = nullptr;
    CBackEndDX9* backEnd = nullptr;
    // The block's settings with their spot cone, and the light they make under an identity
    // matrix.
    LightSettingsDX9 settings;
    D3DLIGHT9 light = {};
    // False for a LIGHTTYPE that names no light: binding it switches the slot off.
    bool isLight = true;
};

// The device's structure of a light record.
D3DLIGHT9 toD3DLight(const LightRecordDX9& record);
