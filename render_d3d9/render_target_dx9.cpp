/*
 * Keeps the named render targets of the Direct3D 9 back end and points the device's render-target
 * slots and depth buffer at them. CreateRenderTarget reads the request and either adds a target to
 * the list or remakes the one of that name. A remake swaps the old device objects into a temporary
 * holder, makes new ones, and moves any slot, depth binding or sampler that used the old objects
 * onto the new ones before the holder releases them. DrawBuffer turns the plan from the
 * device-free rules into SetRenderTarget calls, takes drawTarget from slot 0, and empties any
 * sampler that holds a drawn texture. CaptureImage copies the back buffer into system memory and
 * converts it into a Picture.
 */
#include "render_d3d9/render_target_dx9.h"

#include <dxerr9.h>

#include <utility>

#include "foundation/debug_log.h"
#include "foundation/picture.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/back_end_rules_dx9.h"
#include "script/commands.h"
#include "script/expression.h"

// The request is read from the definition here, so a target carries its parameters even before
// Create runs or when Create is never called.
CRenderTargetDX9::CRenderTargetDX9(CBackEndDX9* backEnd, CStatement* definition)
    : request(readRenderTargetRequestDX9(definition)), definition(definition), backEnd(backEnd) {
    name.CopyFrom(definition);
}

CRenderTargetDX9::~CRenderTargetDX9() {
    ReleaseObjects();
}

// Releases in the reverse order of creation and nulls each pointer, so the destructor after an
// explicit call releases nothing twice.
void CRenderTargetDX9::ReleaseObjects() {
    if (depthSurface)
        depthSurface->Release();
    if (surface)
        surface->Release();
    if (texture)
        texture->Release();
    depthSurface = nullptr;
    surface = nullptr;
    texture = nullptr;
}

// An unknown bit count is only logged: the request already holds A8R8G8B8 for it, so creation goes
// on. A size below 1 makes nothing and leaves the target without a surface, which DRAWBUFFER then
// treats as a target that was not made.
void CRenderTargetDX9::Create(IDirect3DDevice9* device) {
    if (!request.formatKnown)
        DebugLog::print(
            "CREATERENDERTARGET: %d colour bits name no render-target format; %s is made "
            "A8R8G8B8\n",
            request.bits, name.text);
    if (request.width < 1 || request.height < 1)
        return;
    HRESULT result =
        device->CreateTexture(UINT(request.width), UINT(request.height), 1, D3DUSAGE_RENDERTARGET,
                              D3DFORMAT(request.format), D3DPOOL_DEFAULT, &texture, nullptr);
    // The pointer is reset whatever the call left in it, so ReleaseObjects releases only an object
    // that was made.
    if (FAILED(result) || texture == nullptr) {
        texture = nullptr;
        DebugLog::print("CREATERENDERTARGET: cannot make render target %s of %d x %d: %s\n",
                        name.text, request.width, request.height, DXGetErrorDescription9A(result));
        return;
    }
    // surface is a reference to level 0 of its own, released apart from the texture in
    // ReleaseObjects. If this fails, surface stays null and the target counts as not drawable even
    // though the texture exists.
    if (FAILED(texture->GetSurfaceLevel(0, &surface)))
        surface = nullptr;
    // A request without depth bits gets no depth-stencil surface, and DrawBuffer then sets a null
    // depth buffer while this target is on slot 0.
    if (request.depthFormat == kFormatUnknown)
        return;
    // The window's depth buffer has the window's size: a larger target could not use it.
    result = device->CreateDepthStencilSurface(UINT(request.width), UINT(request.height),
                                               D3DFORMAT(request.depthFormat), D3DMULTISAMPLE_NONE,
                                               0, FALSE, &depthSurface, nullptr);
    // A depth failure keeps the colour texture: the target stays drawable without depth, and
    // DrawDepthBits reports 0 for it.
    if (FAILED(result)) {
        depthSurface = nullptr;
        DebugLog::print("CREATERENDERTARGET: render target %s gets no depth buffer: %s\n",
                        name.text, DXGetErrorDescription9A(result));
    }
}

void CRenderTargetDX9::SetAsRenderTarget(DWORD slot) {
    if (backEnd && backEnd->device)
        backEnd->device->SetRenderTarget(slot, surface);
}

// The name is parameter 0. These checks come first so that no list entry is added before the
// device exists or for a name that could never be drawn into.
void CBackEndDX9::CreateRenderTarget(CStatement* statement) {
    if (device == nullptr) {
        DebugLog::print("CREATERENDERTARGET: render target %s needs the window's device\n",
                        GetParamText(statement, 0));
        return;
    }
    // The empty name stands for the window in DRAWBUFFER: a target of that name could never be
    // drawn into, and would take the window's place.
    if (*GetParamText(statement, 0) == '\0') {
        DebugLog::print(
            "CREATERENDERTARGET: an empty name stands for the window; no render target is "
            "made\n");
        return;
    }
    // One target a name: a script may run CREATERENDERTARGET every frame.
    if (CRenderTargetDX9* existing = FindRenderTarget(GetParamText(statement, 0))) {
        remakeRenderTarget(existing, statement);
        return;
    }
    // The target is stored before makeRenderTarget runs, so a refused or failed creation still
    // leaves a named entry, which DRAWBUFFER reports as not made and replaces with the back
    // buffer.
    CRenderTargetDX9* target = new CRenderTargetDX9(this, statement);
    CRenderTargetDX9** place = renderTargets.At(renderTargetCount);
    // When At gives no place, the new target is deleted and renderTargetCount is unchanged.
    if (place == nullptr) {
        delete target;
        return;
    }
    *place = target;
    ++renderTargetCount;
    makeRenderTarget(target);
}

// A request refused on its name, size or stencil bits leaves the target without device objects, so
// it is listed but not drawable.
void CBackEndDX9::makeRenderTarget(CRenderTargetDX9* target) {
    const RenderTargetRequestDX9& request = target->request;
    if (!RenderTargetRequestRefused(target->name.text, request.width, request.height,
                                    request.stencilBits))
        target->Create(device);
}

void CBackEndDX9::remakeRenderTarget(CRenderTargetDX9* target, CStatement* statement) {
    const RenderTargetRequestDX9 request = readRenderTargetRequestDX9(statement);
    const bool serves = renderTargetObjectsServeDX9(target->request, request);
    target->request = request;
    target->definition = statement;
    // The request and definition are replaced even when the objects serve. Example: a script that
    // runs CREATERENDERTARGET(t, 256, 256, 32, 24, 8) every frame finds the same size and formats
    // each time and returns here with no device call.
    if (serves)
        return;
    // The old objects go with this holder once nothing draws into them or samples them.
    CRenderTargetDX9 old(this, statement);
    std::swap(old.surface, target->surface);
    std::swap(old.texture, target->texture);
    std::swap(old.depthSurface, target->depthSurface);
    makeRenderTarget(target);
    // What drew into the old target draws into the new one, and what sampled it samples the new
    // texture; slot 0 cannot draw into nothing, so a target that could not be made leaves it on
    // the back buffer.
    const int deviceSlots =
        deviceCaps.NumSimultaneousRTs > 0 ? int(deviceCaps.NumSimultaneousRTs) : 1;
    // Only the slots the device has are asked, and slot 0 alone when the caps report none.
    for (int slot = 0; slot < DrawBufferPlanDX9::kSlots && slot < deviceSlots; ++slot) {
        IDirect3DSurface9* drawn = nullptr;
        if (FAILED(device->GetRenderTarget(DWORD(slot), &drawn)) || drawn == nullptr)
            continue;
        // Example: slot 0 drew into the old surface and the new target could not be made, so slot
        // 0 goes to the back buffer; slot 1 in the same case is given null.
        if (drawn == old.surface)
            device->SetRenderTarget(
                DWORD(slot), target->surface || slot > 0 ? target->surface : defaultColorSurface);
        // GetRenderTarget added a reference, which is released for every slot that returned a
        // surface.
        drawn->Release();
    }
    // drawTarget is cleared when the remade target has no surface, since slot 0 was moved to the
    // back buffer; the depth buffer then follows the window's.
    if (drawTarget == target) {
        if (target->surface == nullptr)
            drawTarget = nullptr;
        device->SetDepthStencilSurface(drawTarget ? target->depthSurface : defaultDepthSurface);
    }
    replaceSampledTexture(old.texture, target->texture);
}

// Only the first 16 units are looked at. A null from ends the loop at once, so a target that never
// had a texture changes no sampler.
void CBackEndDX9::replaceSampledTexture(IDirect3DBaseTexture9* from, IDirect3DBaseTexture9* to) {
    constexpr DWORD kSamplers = 16;
    for (DWORD unit = 0; from && unit < kSamplers; ++unit) {
        IDirect3DBaseTexture9* bound = nullptr;
        if (FAILED(device->GetTexture(unit, &bound)) || bound == nullptr)
            continue;
        if (bound == from)
            SetStageTexture(unit, to);
        bound->Release();
    }
}

namespace {

// The list is scanned for the pointer that FindRenderTarget returned to get its index, the index
// that the plan and DrawBuffer use into renderTargets.data; a name without a target leaves index
// -1.
TargetLookupDX9 findTargetForSlot(const char* name, void* context) {
    CBackEndDX9* backEnd = static_cast<CBackEndDX9*>(context);
    CRenderTargetDX9* target = backEnd->FindRenderTarget(name);
    TargetLookupDX9 found;
    for (int i = 0; target && i < backEnd->renderTargetCount; ++i)
        if (backEnd->renderTargets.data[i] == target) {
            found.index = i;
            found.drawable = target->surface != nullptr;
            found.width = target->request.width;
            found.height = target->request.height;
        }
    return found;
}

const char* drawBufferCommand(const CStatement* statement) {
    return statement && statement->id == CMD_DRAWBUFFERS ? "DRAWBUFFERS" : "DRAWBUFFER";
}

}  // namespace

void CBackEndDX9::DrawBuffer(CStatement* statement) {
    if (device == nullptr)
        return;
    // The plan is made without the device; only the logging, the slot limit and the size check
    // below depend on it.
    DrawBufferPlanDX9 plan = planDrawBuffersDX9(statement, findTargetForSlot, this);
    if (plan.slotZeroKeptOnBackBuffer)
        DebugLog::print(
            "%s: slot 0 cannot draw into nothing; it draws into the window's back "
            "buffer\n",
            drawBufferCommand(statement));
    for (const DrawSlotDX9& chosen : plan.slots)
        if (chosen.notMadeTarget >= 0)
            DebugLog::print(
                "%s: the render target %s was not made; it draws into the window's back "
                "buffer\n",
                drawBufferCommand(statement), renderTargets.data[chosen.notMadeTarget]->name.text);
    const int deviceSlots =
        deviceCaps.NumSimultaneousRTs > 0 ? int(deviceCaps.NumSimultaneousRTs) : 1;
    // Without a back buffer the description stays zeroed, so the back buffer counts as 0 x 0 in
    // the size check.
    D3DSURFACE_DESC backBuffer = {};
    if (defaultColorSurface)
        defaultColorSurface->GetDesc(&backBuffer);
    // Example: slot 0 into a 512 x 512 target and slot 1 into a 1024 x 768 back buffer, with four
    // device slots: otherSize is 1, and slots 1 to 3 are made to draw into nothing.
    const int otherSize = keepSlotZeroAloneForSizesDX9(plan, deviceSlots, int(backBuffer.Width),
                                                       int(backBuffer.Height));
    if (otherSize >= 0)
        DebugLog::print(
            "%s: slot %d is not the size of slot 0; the device draws into surfaces of one "
            "size only, so slot 0 alone is drawn into\n",
            drawBufferCommand(statement), otherSize);
    // drawTarget is cleared first and set from slot 0 only after every slot has been set.
    drawTarget = nullptr;
    CRenderTargetDX9* selected[DrawBufferPlanDX9::kSlots] = {};
    for (int slot = 0; slot < DrawBufferPlanDX9::kSlots; ++slot) {
        const DrawSlotDX9& chosen = plan.slots[slot];
        IDirect3DSurface9* surface = nullptr;
        if (chosen.kind == kDrawIntoBackBuffer)
            surface = defaultColorSurface;
        else if (chosen.kind == kDrawIntoTarget) {
            selected[slot] = renderTargets.data[chosen.target];
            surface = selected[slot]->surface;
        }
        // Slots past the device's count are never set; a request that would draw into one is only
        // logged.
        if (slot >= deviceSlots) {
            if (surface != nullptr)
                DebugLog::print(
                    "%s: the device draws into %d render targets at once; slot %d "
                    "draws into nothing\n",
                    drawBufferCommand(statement), deviceSlots, slot);
            continue;
        }
        device->SetRenderTarget(DWORD(slot), surface);
    }
    drawTarget = selected[0];
    // The depth buffer follows slot 0: the target's own (none when it asked for no depth) or the
    // window's.
    device->SetDepthStencilSurface(drawTarget ? drawTarget->depthSurface : defaultDepthSurface);
    stopSamplingDrawTargets(selected);
}

void CBackEndDX9::stopSamplingDrawTargets(CRenderTargetDX9* const* selected) {
    // A texture read while it is drawn into gives no defined picture: the units that hold a
    // selected target's texture are emptied.
    for (int slot = 0; slot < DrawBufferPlanDX9::kSlots; ++slot)
        if (selected[slot])
            replaceSampledTexture(selected[slot]->texture, nullptr);
}

// With no target, the window's depth bits. A target that got no depth surface reports 0 even when
// it asked for depth bits.
int CBackEndDX9::DrawDepthBits() const {
    if (drawTarget == nullptr)
        return zBufferDepth;
    return drawTarget->depthSurface ? drawTarget->request.depthBits : 0;
}

int CBackEndDX9::DrawStencilBits() const {
    // Only D24S8 carries a stencil: a D16 or D24X8 buffer refuses a stencil clear, and with it
    // the whole CLEAR.
    if (drawTarget == nullptr)
        return depthStencilFormatDX9(zBufferDepth, stencilDepth) == kFormatD24S8 ? stencilDepth : 0;
    return drawTarget->depthSurface && drawTarget->request.depthFormat == kFormatD24S8
               ? drawTarget->request.stencilBits
               : 0;
}

// The loop is bounded by both renderTargetCount and the list's own count. drawTarget is cleared
// first so that nothing points at a deleted target.
void CBackEndDX9::releaseRenderTargets() {
    drawTarget = nullptr;
    for (int i = 0; i < renderTargetCount && unsigned(i) < renderTargets.count; ++i) {
        delete renderTargets.data[i];
        renderTargets.data[i] = nullptr;
    }
    renderTargetCount = 0;
}

namespace {

// Says why the frame could not be read: the step that failed and the device's reason.
Picture* captureFailed(const char* step, HRESULT result) {
    DebugLog::print("capture: %s failed: %s\n", step, DXGetErrorDescription9A(result));
    return nullptr;
}

// The back buffer's pixels through a system-memory copy, or null with the reason in the log.
Picture* readBackBuffer(IDirect3DDevice9* device, IDirect3DSurface9* backBuffer,
                        IDirect3DSurface9** copy) {
    D3DSURFACE_DESC description = {};
    HRESULT result = backBuffer->GetDesc(&description);
    if (FAILED(result))
        return captureFailed("GetDesc of the back buffer", result);
    result =
        device->CreateOffscreenPlainSurface(description.Width, description.Height,
                                            description.Format, D3DPOOL_SYSTEMMEM, copy, nullptr);
    if (FAILED(result) || *copy == nullptr)
        return captureFailed("CreateOffscreenPlainSurface", result);
    // GetRenderTargetData copies the default-pool back buffer into the system-memory surface,
    // which can then be locked for reading.
    result = device->GetRenderTargetData(backBuffer, *copy);
    if (FAILED(result))
        return captureFailed("GetRenderTargetData", result);
    D3DLOCKED_RECT locked = {};
    result = (*copy)->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(result))
        return captureFailed("LockRect of the copy", result);
    Picture* picture = new Picture(int(description.Width), int(description.Height));
    // A frame whose pixels cannot be read gives no picture rather than a blank one that a
    // checksum would take for the frame.
    if (!picture->pixels ||
        !copyFrameToPictureDX9(description.Format, static_cast<const unsigned char*>(locked.pBits),
                               locked.Pitch, *picture)) {
        // A picture without pixels is dropped without a log line here; only a format without a
        // conversion is logged.
        if (picture->pixels)
            DebugLog::print("capture: the back buffer's format %u has no conversion\n",
                            unsigned(description.Format));
        delete picture;
        picture = nullptr;
    }
    (*copy)->UnlockRect();
    return picture;
}

}  // namespace

// The copy surface is owned here rather than by readBackBuffer, so it is released on every path,
// including the failures that come after it was created.
Picture* CBackEndDX9::CaptureImage() {
    if (device == nullptr)
        return nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    const HRESULT result = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    if (FAILED(result) || backBuffer == nullptr)
        return captureFailed("GetBackBuffer", result);
    IDirect3DSurface9* copy = nullptr;
    Picture* picture = readBackBuffer(device, backBuffer, &copy);
    if (copy)
        copy->Release();
    backBuffer->Release();
    return picture;
}
