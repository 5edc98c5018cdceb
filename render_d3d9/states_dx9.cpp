// The back end's render-state commands (CULLING, ZMODE, ALPHATEST, BLEND, LIGHTING), the
// pixel and vertex modes with program binding and shader constants, and the text colour of
// COLOR3F and COLOR4F. The maps from script constants to Direct3D values are in
// state_rules_dx9.cpp.
#include "foundation/debug_log.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/back_end_rules_dx9.h"
#include "render_d3d9/programs_dx9.h"
#include "render_d3d9/state_rules_dx9.h"
#include "script/expression.h"

void CBackEndDX9::Culling(CStatement* statement) {
    const uint32_t mode = cullModeDX9(GetParamInt(statement, 0));
    if (device != nullptr && mode != kCullUnchanged)
        device->SetRenderState(D3DRS_CULLMODE, mode);
}

void CBackEndDX9::AlphaTest(CStatement* statement) {
    if (device == nullptr)
        return;
    const int function = GetParamInt(statement, 0);
    if (function == 0) {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        return;
    }
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    const uint32_t compare = compareFunctionDX9(function);
    if (compare == 0)
        return;
    device->SetRenderState(D3DRS_ALPHAFUNC, compare);
    // The reference counts from 0 to 255 on both renderers; NEVER and ALWAYS need none.
    if (compare != D3DCMP_NEVER && compare != D3DCMP_ALWAYS)
        device->SetRenderState(D3DRS_ALPHAREF, alphaReferenceDX9(GetParamInt(statement, 1)));
}

void CBackEndDX9::ZMode(CStatement* statement) {
    if (device == nullptr)
        return;
    const int function = GetParamInt(statement, 0);
    if (function == 0) {
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        return;
    }
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    const uint32_t compare = compareFunctionDX9(function);
    if (compare != 0)
        device->SetRenderState(D3DRS_ZFUNC, compare);
    device->SetRenderState(D3DRS_ZWRITEENABLE, GetParamInt(statement, 1) != 0 ? TRUE : FALSE);
}

void CBackEndDX9::Blend(CStatement* statement) {
    if (device == nullptr)
        return;
    const BlendChoiceDX9 choice =
        blendChoiceDX9(GetParamInt(statement, 0), GetParamInt(statement, 1));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, choice.enable ? TRUE : FALSE);
    if (!choice.enable)
        return;
    device->SetRenderState(D3DRS_SRCBLEND, choice.source);
    device->SetRenderState(D3DRS_DESTBLEND, choice.destination);
}

void CBackEndDX9::Lighting(CStatement* statement) {
    // Before the window there is no lighting to switch, as on OpenGL without a context.
    if (device == nullptr)
        return;
    lightingOn = GetParamInt(statement, 0) != 0;
    device->SetRenderState(D3DRS_LIGHTING, lightingOn ? TRUE : FALSE);
}

namespace {

// Whether the device draws with a shader of that kind now (the shader it was given last, which
// a mode change or a bind may have set without the current program's knowing).
template <typename Shader, typename Get>
bool hasShader(IDirect3DDevice9* device, Get get) {
    Shader* shader = nullptr;
    if (device == nullptr || FAILED((device->*get)(&shader)) || shader == nullptr)
        return false;
    shader->Release();
    return true;
}

}  // namespace

bool CBackEndDX9::VertexShaderBound() const {
    return hasShader<IDirect3DVertexShader9>(device, &IDirect3DDevice9::GetVertexShader);
}

bool CBackEndDX9::PixelShaderBound() const {
    return hasShader<IDirect3DPixelShader9>(device, &IDirect3DDevice9::GetPixelShader);
}

void CBackEndDX9::ApplySpecularSum() {
    if (device == nullptr)
        return;
    device->SetRenderState(D3DRS_SPECULARENABLE,
                           specularAddedDX9(lightingOn, VertexShaderBound()) ? TRUE : FALSE);
}

// ---- Programs and constants ----

// A mode change to a fixed-function mode leaves no shader on the device, whatever the current
// program is: a bind by name that found nothing has left the current program null while the
// shader bound before it is still set. A change to a program mode binds the current program when
// there is one. Each program command before the window waits for its device (CBackEnd).
void CBackEndDX9::PixelMode(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    pixelMode = GetParamInt(statement, 0);
    const ProgramModeActionDX9 action = pixelModeActionDX9(pixelMode);
    if (action == kModeUnbindProgram && device != nullptr)
        device->SetPixelShader(nullptr);
    else if (action == kModeBindProgram && currentPixelProgram != nullptr)
        currentPixelProgram->Bind(statement);
}

void CBackEndDX9::VertexMode(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    vertexMode = GetParamInt(statement, 0);
    const ProgramModeActionDX9 action = vertexModeActionDX9(vertexMode);
    if (action == kModeUnbindProgram && device != nullptr)
        device->SetVertexShader(nullptr);
    else if (action == kModeBindProgram && currentVertexProgram != nullptr)
        currentVertexProgram->Bind(statement);
}

void CBackEndDX9::BindPixelProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    const char* name = GetParamText(statement, 0);
    currentPixelProgram = FindPixelProgram(name);
    if (currentPixelProgram == nullptr) {
        DebugLog::print("pixelprogram %s not found\n", name);
        return;
    }
    if (modeBindsProgramDX9(pixelMode))
        currentPixelProgram->Bind(statement);
}

void CBackEndDX9::UnbindPixelProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    if (device != nullptr)
        device->SetPixelShader(nullptr);
}

void CBackEndDX9::BindVertexProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    const char* name = GetParamText(statement, 0);
    currentVertexProgram = FindVertexProgram(name);
    if (currentVertexProgram == nullptr) {
        DebugLog::print("vertexprogram %s not found\n", name);
        return;
    }
    if (modeBindsProgramDX9(vertexMode))
        currentVertexProgram->Bind(statement);
}

void CBackEndDX9::UnbindVertexProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    if (device != nullptr)
        device->SetVertexShader(nullptr);
}

namespace {

void fourFloats(CStatement* statement, float values[4]) {
    for (int i = 0; i < 4; ++i) values[i] = float(GetParamFloat(statement, 1 + i));
}

}  // namespace

void CBackEndDX9::PixelConstant(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    float values[4];
    fourFloats(statement, values);
    // A register the device lacks is refused by the device itself (an invalid call).
    if (FAILED(device->SetPixelShaderConstantF(UINT(GetParamInt(statement, 0)), values, 1)))
        DebugLog::print("PIXELCONSTANT: the device has no register c%d\n",
                        GetParamInt(statement, 0));
}

void CBackEndDX9::VertexConstant(CStatement* statement) {
    if (KeptUntilWindow(statement, device != nullptr))
        return;
    float values[4];
    fourFloats(statement, values);
    if (FAILED(device->SetVertexShaderConstantF(UINT(GetParamInt(statement, 0)), values, 1)))
        DebugLog::print("VERTEXCONSTANT: the device has no register c%d\n",
                        GetParamInt(statement, 0));
}

// ---- The text colour ----

void CBackEndDX9::Color3f(CStatement* statement) {
    textColor = packClearColorDX9(GetParamFloat(statement, 0), GetParamFloat(statement, 1),
                                  GetParamFloat(statement, 2), 1.0);
}

void CBackEndDX9::Color4f(CStatement* statement) {
    textColor = packClearColorDX9(GetParamFloat(statement, 0), GetParamFloat(statement, 1),
                                  GetParamFloat(statement, 2), GetParamFloat(statement, 3));
}
