// Render targets and frame capture of the Direct3D 9 renderer. CREATERENDERTARGET makes a named
// colour texture that can be drawn into (with a depth-stencil surface of its own size when it
// asks for depth bits); DRAWBUFFER and DRAWBUFFERS choose what the device's four render-target
// slots draw into; a TEXTURE bound to a target by TEXBINDTORENDERTARGET samples it in a later
// pass. The back end keeps the targets in a list for the lookups by name, one a name (made again
// in place when CREATERENDERTARGET asks for another under it), and lets their device objects go
// before the device. The capture reads the window's back buffer through a
// system-memory copy before the frame is presented, whatever the slots draw into.
#pragma once

#include <d3d9.h>

#include "render_d3d9/render_target_rules_dx9.h"
#include "targets/resource_name.h"

class CBackEndDX9;
class CStatement;

class CRenderTargetDX9 {
public:
    CRenderTargetDX9(CBackEndDX9* backEnd, CStatement* definition);
    ~CRenderTargetDX9();
    CRenderTargetDX9(const CRenderTargetDX9&) = delete;
    CRenderTargetDX9& operator=(const CRenderTargetDX9&) = delete;

    // Makes the colour texture and the depth-stencil surface; a failure is logged and leaves
    // the target without them (drawing into it then draws into nothing).
    void Create(IDirect3DDevice9* device);
    // Lets the texture, its surface and the depth-stencil surface go.
    void ReleaseObjects();
    void SetAsRenderTarget(DWORD slot);

    ResourceName name;
    RenderTargetRequestDX9 request;
    // Level 0 of the texture, null when no texture was made.
    IDirect3DSurface9* surface = nullptr;
    IDirect3DTexture9* texture = nullptr;
    // Null without depth bits or when it could not be made.
    IDirect3DSurface9* depthSurface = nullptr;
    CStatement* definition = nullptr;
    CBackEndDX9* backEnd = nullptr;
};
