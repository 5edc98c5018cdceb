/*
 * Turns the parameters of CREATERENDERTARGET and DRAWBUFFER(S) into plain requests and slot plans
 * without touching the device. readRenderTargetRequestDX9 reads the fixed parameters and the
 * options, then derives the colour and depth-stencil formats, which renderTargetObjectsServeDX9
 * compares between two requests. planDrawBuffersDX9 maps the parameters onto four slots through a
 * lookup the caller provides. keepSlotZeroAloneForSizesDX9 then empties the other slots when their
 * sizes differ from slot 0's.
 */
#include "render_d3d9/render_target_rules_dx9.h"

#include "render_d3d9/back_end_rules_dx9.h"
#include "script/commands.h"
#include "script/expression.h"
#include "targets/statement_params.h"

// known is set before the switch and cleared only in default; a null known is accepted. Example:
// 64 bits give A16B16G16R16F with floatFlag and A16B16G16R16 without it.
uint32_t renderTargetFormatDX9(int bits, bool floatFlag, bool* known) {
    if (known)
        *known = true;
    switch (bits) {
        case 15:
            return kFormatX1R5G5B5;
        case 16:
            return kFormatR5G6B5;
        case 24:
            return kFormatX8R8G8B8;
        case 32:
            return kFormatA8R8G8B8;
        case 48:
        case 64:
            return floatFlag ? kFormatA16B16G16R16F : kFormatA16B16G16R16;
        case 96:
        case 128:
            return kFormatA32B32G32R32F;
        default:
            if (known)
                *known = false;
            return kFormatA8R8G8B8;
    }
}

// Bits and stencil bits count only through the formats they give, so a change of stencil bits that
// leaves the depth-stencil format as it was keeps the objects.
bool renderTargetObjectsServeDX9(const RenderTargetRequestDX9& made,
                                 const RenderTargetRequestDX9& asked) {
    return made.width == asked.width && made.height == asked.height &&
           made.format == asked.format && made.depthFormat == asked.depthFormat;
}

RenderTargetRequestDX9 readRenderTargetRequestDX9(CStatement* statement) {
    RenderTargetRequestDX9 request;
    // Parameter 0 is the name, which the callers read themselves.
    request.width = GetParamInt(statement, 1);
    request.height = GetParamInt(statement, 2);
    request.bits = GetParamInt(statement, 3);
    request.depthBits = GetParamInt(statement, 4);
    request.stencilBits = GetParamInt(statement, 5);
    // This is only the starting value; the last FLOAT or INT among the options overrides it.
    request.floatFlag = request.bits == 96 || request.bits == 128;
    const int count = paramCountOf(statement);
    for (int i = 6; i < count; ++i) {
        switch (GetParamInt(statement, i)) {
            case CONST_TEXTURE_2D:
                request.textureFlag = true;
                break;
            case CONST_FLOAT:
                request.floatFlag = true;
                break;
            case CONST_INT:
                request.floatFlag = false;
                break;
            case CONST_AUXBUFFERS:
                ++i;  // its count means nothing here
                break;
            default:
                break;
        }
    }
    request.format = renderTargetFormatDX9(request.bits, request.floatFlag, &request.formatKnown);
    request.depthFormat = depthStencilFormatDX9(request.depthBits, request.stencilBits);
    return request;
}

DrawBufferPlanDX9 planDrawBuffersDX9(CStatement* statement, FindRenderTargetDX9 find,
                                     void* context) {
    DrawBufferPlanDX9 plan;
    const int count = paramCountOf(statement);
    int slot = 0;
    for (int i = 0; i < count && slot < DrawBufferPlanDX9::kSlots; ++i) {
        CParam* parameter = GetParam(statement, i);
        Evaluate(parameter);
        DrawSlotDX9& chosen = plan.slots[slot];
        // A missing parameter counts as an int.
        const int type = parameter ? parameter->EffectiveType() : kParamInt;
        if (type == kParamText) {
            const TargetLookupDX9 found =
                find ? find(GetParamText(statement, i), context) : TargetLookupDX9();
            // Example: DRAWBUFFERS("a", 1, "b", 0) puts target a on slot 0 and nothing on slot 1;
            // a lone "a" at the end takes flag 1.
            const bool flag = i + 1 < count ? GetParamInt(statement, i + 1) != 0 : true;
            ++i;  // the flag is taken even when it is missing
            if (!flag)
                chosen.kind = kDrawIntoNothing;
            else if (found.index < 0)
                chosen.kind = kDrawIntoBackBuffer;
            else if (found.drawable) {
                chosen.kind = kDrawIntoTarget;
                chosen.target = found.index;
                chosen.width = found.width;
                chosen.height = found.height;
            } else {
                chosen.kind = kDrawIntoBackBuffer;
                chosen.notMadeTarget = found.index;
            }
        } else if (type == kParamInt) {
            chosen.kind = GetParamInt(statement, i) != 0 ? kDrawIntoBackBuffer : kDrawIntoNothing;
        } else {
            // continue skips the ++slot, so the next parameter fills the same slot.
            continue;  // a float takes no slot
        }
        ++slot;
    }
    // This is checked after the walk, so a statement with no parameters also ends with slot 0 on
    // the back buffer and the flag set.
    if (plan.slots[0].kind == kDrawIntoNothing) {
        plan.slots[0].kind = kDrawIntoBackBuffer;
        plan.slotZeroKeptOnBackBuffer = true;
    }
    return plan;
}

// The sizes of slots that draw into nothing stay 0 and are never compared. Only slots below
// slotCount are checked, but once one differs every slot above 0 is cleared, even those past
// slotCount.
int keepSlotZeroAloneForSizesDX9(DrawBufferPlanDX9& plan, int slotCount, int backWidth,
                                 int backHeight) {
    int widths[DrawBufferPlanDX9::kSlots] = {};
    int heights[DrawBufferPlanDX9::kSlots] = {};
    for (int slot = 0; slot < DrawBufferPlanDX9::kSlots; ++slot) {
        const DrawSlotDX9& chosen = plan.slots[slot];
        if (chosen.kind == kDrawIntoBackBuffer) {
            widths[slot] = backWidth;
            heights[slot] = backHeight;
        } else if (chosen.kind == kDrawIntoTarget) {
            widths[slot] = chosen.width;
            heights[slot] = chosen.height;
        }
    }
    int other = -1;
    for (int slot = 1; slot < slotCount && slot < DrawBufferPlanDX9::kSlots && other < 0; ++slot)
        if (plan.slots[slot].kind != kDrawIntoNothing &&
            (widths[slot] != widths[0] || heights[slot] != heights[0]))
            other = slot;
    if (other >= 0)
        for (int slot = 1; slot < DrawBufferPlanDX9::kSlots; ++slot) plan.slots[slot] = {};
    return other;
}
