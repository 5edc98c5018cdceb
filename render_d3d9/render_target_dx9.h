// Render targets and frame capture of the Direct3D 9 renderer. The back end keeps its render
// targets in a list for the lookups by name; making them (CREATERENDERTARGET) and drawing into
// them (DRAWBUFFER) are still to come. The capture reads the window's back buffer through a
// system-memory copy before the frame is presented.
#pragma once

#include <d3d9.h>

#include "targets/resource_name.h"

class CRenderTargetDX9 {
public:
    CRenderTargetDX9() = default;
    ~CRenderTargetDX9();
    CRenderTargetDX9(const CRenderTargetDX9&) = delete;
    CRenderTargetDX9& operator=(const CRenderTargetDX9&) = delete;

    ResourceName name;
    // Level 0 of the texture, null when no texture was made.
    IDirect3DSurface9* surface = nullptr;
    IDirect3DTexture9* texture = nullptr;
};
