// The light records of the Direct3D 9 renderer. A LIGHT block's commands change nothing here:
// every light keeps the defaults it was made with (a white point light).
#pragma once

#include <d3d9.h>

#include "targets/resource_name.h"

class CBackEndDX9;
class CStatement;

class CLightDX9 {
public:
    CLightDX9(CBackEndDX9* backEnd, CStatement* definition);

    void SetDefaults();
    // Run for every light when the window opens; the block is not run.
    void Create();

    ResourceName name;
    CStatement* definition = nullptr;
    CBackEndDX9* backEnd = nullptr;
    D3DLIGHT9 light = {};
};
