// The geometry objects of the Direct3D 9 renderer: the shared mesh builder of an OBJECT block,
// packed when the block ends into one interleaved managed vertex buffer, one index buffer and a
// vertex declaration, and drawn group by group with one indexed draw call each.
#pragma once

#include <d3d9.h>

#include "targets/resource_name.h"
#include "render_d3d9/resource_rules_dx9.h"
#include "targets/object.h"

class CBackEndDX9;

class CObjectDX9 : public CObject {
public:
    CObjectDX9(CBackEndDX9* backEnd, CStatement* definition);
    // The tessellating copy of a frozen source under a new name, built at once.
    CObjectDX9(const CObjectDX9* source, const char* newName);
    // Releases the buffers and the declaration; the base frees the arrays.
    ~CObjectDX9() override;

    void Bind(CStatement* statement) override;
    void Unbind(CStatement* statement) override;
    void EndDefinition() override;
    const char* ObjectName() const override { return name.text; }
    void CreateBuffers() override;

    // Draws every group, or with a material name only the groups under that material; material
    // switches on the way run their MATERIAL blocks.
    void RenderGroups(const char* materialFilter);
    bool IsVisible() const { return true; }
    IDirect3DDevice9* GetDevice() const;

    ResourceName name;
    CStatement* definition = nullptr;
    CBackEndDX9* backEnd = nullptr;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    UINT stride = 0;
    UINT vertexBytes = 0;
    D3DFORMAT indexFormat = D3DFMT_INDEX16;
    UINT indexBytes = 0;
    D3DVERTEXELEMENT9 elements[65] = {};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    VertexLayoutDX9 layout;
    // How many RenderGroups of this object are running (a MATERIAL block may draw again).
    int drawing = 0;

private:
    void buildDeclaration();
    void uploadBuffers();
    void releaseBuffers();
    // A material switch: the material becomes the current one and its block runs when the filter
    // lets it, after which this object is bound again; false when the draw must stop (the block
    // ended the run or nested too deeply).
    bool applyMaterial(const char* material, const char* filter, const char*& current);
    // Binds the buffers, matches the texture matrices to this object's coordinates and decides
    // whether a specular colour is added.
    void bindForDrawing();
};
