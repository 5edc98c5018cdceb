// The render-state decisions of the Direct3D 9 back end that need no device: the cull mode of
// CULLING, the compare functions of ALPHATEST and ZMODE, the blend factors of BLEND, what
// PIXELMODE and VERTEXMODE do with the current program, and the operations of the
// fixed-function texture stages.
// Plain numbers of the Direct3D enumerations, so they build and are tested natively;
// states_dx9.cpp hands them to the device.
#pragma once

#include <cstdint>

// D3DCULL values; 0 means CULLING leaves the cull mode as it is.
enum : uint32_t {
    kCullUnchanged = 0,
    kCullNone = 1,
    kCullClockwise = 2,
    kCullCounterClockwise = 3
};
// CULLING(0) culls nothing; CULLING(CW) culls what Direct3D calls counter-clockwise and
// CULLING(CCW) what it calls clockwise; any other value changes nothing.
uint32_t cullModeDX9(int scriptMode);

// D3DCMPFUNC of NEVER to ALWAYS (1 to 8); 0 for any other value.
uint32_t compareFunctionDX9(int scriptFunction);

// ALPHATEST's reference as D3DRS_ALPHAREF takes it: 0 to 255, values outside clamped.
uint32_t alphaReferenceDX9(int scriptReference);

// Whether a specular colour is added to what is drawn: only the one that fixed-function lighting
// computes, as on OpenGL, which adds no secondary colour of its own (its colour sum is never
// switched on): not a vertex's SPECULAR3F colour with lighting off, nor a vertex program's.
bool specularAddedDX9(bool lighting, bool vertexShader);

// D3DBLEND of a script factor; 0 for a value that has none.
uint32_t blendFactorDX9(int scriptFactor);
struct BlendChoiceDX9 {
    bool enable = false;
    uint32_t source = 2;       // D3DBLEND_ONE
    uint32_t destination = 1;  // D3DBLEND_ZERO
};
// BLEND(ONE, ZERO) switches blending off; a factor without a value counts as ONE for the
// source and ZERO for the destination.
BlendChoiceDX9 blendChoiceDX9(int scriptSource, int scriptDestination);

// What a mode change does: bind the current program, or leave no shader on the device whatever
// the current program is (a bind by name that found nothing leaves the shader bound before it).
enum ProgramModeActionDX9 { kModeLeaveProgram = 0, kModeBindProgram, kModeUnbindProgram };
// FIXED, COMBINER and PROGRAMNV unbind the pixel shader; SHADER and PROGRAM bind the program.
ProgramModeActionDX9 pixelModeActionDX9(int scriptMode);
// FIXED and PROGRAMNV unbind the vertex shader; SHADER and PROGRAM bind the program.
ProgramModeActionDX9 vertexModeActionDX9(int scriptMode);
// Whether a program bound by name in this mode goes to the device at once.
bool modeBindsProgramDX9(int scriptMode);

// D3DTEXTUREOP and D3DTA values of the fixed-function texture stages.
enum : uint32_t {
    kStageDisable = 1,
    kStageSelectArg1 = 2,
    kStageModulate = 4,
    kStageArgCurrent = 1,
    kStageArgTexture = 2,
};
struct TextureStageOpsDX9 {
    uint32_t colorOp = kStageDisable;
    uint32_t colorArg1 = kStageArgTexture;
    uint32_t colorArg2 = kStageArgCurrent;
    uint32_t alphaOp = kStageDisable;
    uint32_t alphaArg1 = kStageArgTexture;
    uint32_t alphaArg2 = kStageArgCurrent;
};
// The operations of `count` stages, of which those marked hold a texture, as OpenGL's texture
// units with GL_MODULATE combine: a stage with a texture multiplies colour and alpha by it, one
// without passes on what it is given, and the stages after the last texture are switched off
// (with no texture at all stage 0 is off too, which draws the vertex colour).
void textureStageOpsDX9(const bool* textured, int count, TextureStageOpsDX9* stages);
