// The decisions of the Direct3D 9 render targets that need no device: the colour format of a
// CREATERENDERTARGET's bits and options, the depth-stencil format of its depth and stencil bits,
// and what DRAWBUFFER and DRAWBUFFERS make of the device's four render-target slots. Plain
// numbers of the Direct3D enumerations, so they build and are tested natively;
// render_target_dx9.cpp hands them to the device.
#pragma once

#include <cstdint>

class CStatement;

// Values of the Direct3D 9 formats used here (d3d9types.h) beyond back_end_rules_dx9.h's.
enum : uint32_t {
    kFormatA16B16G16R16 = 36,
    kFormatA16B16G16R16F = 113,
    kFormatA32B32G32R32F = 116,
};

// CREATERENDERTARGET(name, width, height, bits, depth bits, stencil bits, options...) as this
// renderer reads it.
struct RenderTargetRequestDX9 {
    int width = 0;
    int height = 0;
    int bits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    bool textureFlag = false;  // TEXTURE_2D: every target here can be sampled anyway
    bool floatFlag = false;    // set for 96 and 128 bits, then by FLOAT and cleared by INT
    uint32_t format = 0;       // the colour format
    bool formatKnown = true;   // false when the bits are none of the table's: A8R8G8B8 then
    uint32_t depthFormat = 0;  // 0 (no depth-stencil surface) for 0 depth bits
};
RenderTargetRequestDX9 readRenderTargetRequestDX9(CStatement* statement);

// Whether the device objects made for one request serve another: the same size, colour format
// and depth-stencil format. A CREATERENDERTARGET of a name that exists keeps such a target as it
// is and makes any other again in its place, so a script that runs it every frame has one.
bool renderTargetObjectsServeDX9(const RenderTargetRequestDX9& made,
                                 const RenderTargetRequestDX9& asked);

// The colour format of a render target: 15 X1R5G5B5, 16 R5G6B5, 24 X8R8G8B8, 32 A8R8G8B8, 48 and
// 64 A16B16G16R16F with the float flag or A16B16G16R16 without, 96 and 128 A32B32G32R32F. Any
// other depth gives A8R8G8B8 with *known false.
uint32_t renderTargetFormatDX9(int bits, bool floatFlag, bool* known);

// What one of the device's render-target slots draws into.
enum DrawSlotKindDX9 { kDrawIntoNothing, kDrawIntoBackBuffer, kDrawIntoTarget };
struct DrawSlotDX9 {
    DrawSlotKindDX9 kind = kDrawIntoNothing;
    int target = -1;  // the render target's index for kDrawIntoTarget
    int width = 0;    // and its size
    int height = 0;
    // The index of a target named with its flag set that could not be made: the slot draws into
    // the back buffer instead, as for a name no target has (and as on OpenGL).
    int notMadeTarget = -1;
};

// The answer of a lookup by name: the index in the render-target list, or -1 when no target has
// the name; drawable is false for a target whose texture could not be made.
struct TargetLookupDX9 {
    int index = -1;
    bool drawable = false;
    int width = 0;  // the target's size, for a drawable one
    int height = 0;
};
using FindRenderTargetDX9 = TargetLookupDX9 (*)(const char* name, void* context);

struct DrawBufferPlanDX9 {
    static constexpr int kSlots = 4;
    DrawSlotDX9 slots[kSlots];
    // Slot 0 was asked to draw into nothing (a 0, a name with the flag 0, or a target without a
    // surface): it draws into the back buffer instead, since the device refuses an empty slot 0.
    bool slotZeroKeptOnBackBuffer = false;
};

// Walks the parameters: a text names a render target and is followed by its flag (a missing
// flag counts as 1): flag 0 draws into nothing, an unknown or empty name, or a target that could
// not be made, into the back buffer. An int is the back buffer when non-zero, nothing when zero.
// Anything else (a float) is skipped without taking a slot. The slots that no parameter reached
// draw into nothing.
DrawBufferPlanDX9 planDrawBuffersDX9(CStatement* statement, FindRenderTargetDX9 find,
                                     void* context);

// The device draws into several slots only when their surfaces have one size: a draw into
// surfaces of different sizes reaches none of them. When a slot below slotCount draws into a
// surface of another size than slot 0's, every slot but 0 is made to draw into nothing. Returns
// that slot (the first one found), or -1 when the sizes agree. The back buffer is backWidth x
// backHeight.
int keepSlotZeroAloneForSizesDX9(DrawBufferPlanDX9& plan, int slotCount, int backWidth,
                                 int backHeight);
