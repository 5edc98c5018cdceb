/*
 * Maps script constants for culling, compare functions, the alpha reference, blending, program
 * modes and texture stages to Direct3D 9 render-state numbers. Each function is a pure lookup or
 * clamp with no shared state, and a return value of 0 marks a script value with no Direct3D
 * counterpart.
 */
#include "render_d3d9/state_rules_dx9.h"

#include "script/commands.h"

uint32_t cullModeDX9(int scriptMode) {
    switch (scriptMode) {
        case 0:
            return kCullNone;
        case CONST_CW:
            return kCullCounterClockwise;
        case CONST_CCW:
            return kCullClockwise;
        default:
            return kCullUnchanged;
    }
}

uint32_t compareFunctionDX9(int scriptFunction) {
    // NEVER to ALWAYS follow each other in both enumerations.
    if (scriptFunction >= CONST_NEVER && scriptFunction <= CONST_ALWAYS)
        return uint32_t(scriptFunction - CONST_NEVER + 1);
    return 0;
}

uint32_t alphaReferenceDX9(int scriptReference) {
    if (scriptReference < 0)
        return 0;
    // Example: -5 gives 0, 300 gives 255, and 128 stays 128.
    return scriptReference > 255 ? 255u : uint32_t(scriptReference);
}

bool specularAddedDX9(bool lighting, bool vertexShader) {
    return lighting && !vertexShader;
}

uint32_t blendFactorDX9(int scriptFactor) {
    struct Row {
        int script;
        uint32_t d3d;
    };
    // Script factors not in this table, such as SRC_ALPHA_SATURATE, get 0.
    static const Row kFactors[] = {
        {CONST_ZERO, 1},          {CONST_ONE, 2},           {CONST_SRC_COLOR, 3},
        {CONST_INV_SRC_COLOR, 4}, {CONST_DST_COLOR, 9},     {CONST_INV_DST_COLOR, 10},
        {CONST_SRC_ALPHA, 5},     {CONST_INV_SRC_ALPHA, 6}, {CONST_DST_ALPHA, 7},
        {CONST_INV_DST_ALPHA, 8},
    };
    for (const Row& row : kFactors)
        if (row.script == scriptFactor)
            return row.d3d;
    return 0;
}

BlendChoiceDX9 blendChoiceDX9(int scriptSource, int scriptDestination) {
    BlendChoiceDX9 choice;
    // Only the exact pair ONE, ZERO leaves blending off. Example: SRC_ALPHA, INV_SRC_ALPHA enables
    // blending with source 5 and destination 6.
    if (scriptSource == CONST_ONE && scriptDestination == CONST_ZERO)
        return choice;
    choice.enable = true;
    const uint32_t source = blendFactorDX9(scriptSource);
    const uint32_t destination = blendFactorDX9(scriptDestination);
    if (source != 0)
        choice.source = source;
    if (destination != 0)
        choice.destination = destination;
    return choice;
}

ProgramModeActionDX9 pixelModeActionDX9(int scriptMode) {
    switch (scriptMode) {
        case CONST_FIXED:
        case CONST_COMBINER:
        case CONST_PROGRAMNV:
            return kModeUnbindProgram;
        case CONST_SHADER:
        case CONST_PROGRAM:
            return kModeBindProgram;
        default:
            return kModeLeaveProgram;
    }
}

ProgramModeActionDX9 vertexModeActionDX9(int scriptMode) {
    switch (scriptMode) {
        case CONST_FIXED:
        case CONST_PROGRAMNV:
            return kModeUnbindProgram;
        case CONST_SHADER:
        case CONST_PROGRAM:
            return kModeBindProgram;
        default:
            return kModeLeaveProgram;
    }
}

bool modeBindsProgramDX9(int scriptMode) {
    return scriptMode == CONST_SHADER || scriptMode == CONST_PROGRAM;
}

void textureStageOpsDX9(const bool* textured, int count, TextureStageOpsDX9* stages) {
    int last = -1;
    for (int i = 0; i < count; ++i)
        if (textured[i])
            last = i;
    for (int i = 0; i < count; ++i) {
        TextureStageOpsDX9& stage = stages[i];
        stage = TextureStageOpsDX9();
        if (i > last)
            continue;
        // Example: textured {false, true, false} gives last 1. Stage 0 selects the current colour,
        // stage 1 modulates it by the texture, and stage 2 stays disabled. Each stage is reset to
        // the defaults first, so none keeps a value from an earlier call.
        const uint32_t op = textured[i] ? kStageModulate : kStageSelectArg1;
        const uint32_t first = textured[i] ? kStageArgTexture : kStageArgCurrent;
        stage.colorOp = stage.alphaOp = op;
        stage.colorArg1 = stage.alphaArg1 = first;
    }
}
