// The pixel and vertex programs of the Direct3D 9 renderer: the program text of a PIXELPROGRAM
// or VERTEXPROGRAM block, made into a shader when the block ends. ARB fragment programs go
// through the program's own parser and pixel shader 2.0 translator, and the translation is
// checked against the profile's limits before the device sees it; every other text is Direct3D
// shader assembly for D3DXAssembleShader. Binding sets the shader on the device.
#pragma once

#include <d3d9.h>

#include "targets/program.h"
#include "targets/resource_name.h"

class CBackEndDX9;

class CPixelProgramDX9 : public CProgram {
public:
    CPixelProgramDX9(CBackEndDX9* backEnd, CStatement* definition);
    ~CPixelProgramDX9() override;

    void Bind(CStatement* statement) override;
    void Unbind(CStatement* statement) override;
    void EndDefinition() override;
    IDirect3DDevice9* GetDevice() const;

    ResourceName name;
    CBackEndDX9* backEnd = nullptr;
    IDirect3DPixelShader9* shader = nullptr;
    CStatement* definition = nullptr;

private:
    void translateArbProgram(IDirect3DDevice9* device);
    void assembleProgram(IDirect3DDevice9* device);
};

class CVertexProgramDX9 : public CProgram {
public:
    CVertexProgramDX9(CBackEndDX9* backEnd, CStatement* definition);
    ~CVertexProgramDX9() override;

    void Bind(CStatement* statement) override;
    void Unbind(CStatement* statement) override;
    void EndDefinition() override;
    IDirect3DDevice9* GetDevice() const;

    ResourceName name;
    CBackEndDX9* backEnd = nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    CStatement* definition = nullptr;
};
