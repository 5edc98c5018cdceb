#include "render_d3d9/objects_dx9.h"

#include "foundation/debug_log.h"
#include "foundation/string_helpers.h"
#include "render_d3d9/back_end_dx9.h"
#include "targets/material_filter.h"
#include "targets/target_owner.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/parser.h"

CObjectDX9::CObjectDX9(CBackEndDX9* backEnd, CStatement* definition)
    : definition(definition), backEnd(backEnd) {
    name.CopyFrom(definition);
}

CObjectDX9::CObjectDX9(const CObjectDX9* source, const char* newName)
    : CObject(source), backEnd(source->backEnd) {
    snprintf(name.text, sizeof name.text, "%s", newName ? newName : "");
    if (backEnd != nullptr) {
        ComputeBounds();
        CreateBuffers();
    }
}

CObjectDX9::~CObjectDX9() {
    releaseBuffers();
}

void CObjectDX9::releaseBuffers() {
    if (vertexBuffer)
        vertexBuffer->Release();
    if (indexBuffer)
        indexBuffer->Release();
    if (declaration)
        declaration->Release();
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    declaration = nullptr;
}

IDirect3DDevice9* CObjectDX9::GetDevice() const {
    return backEnd ? backEnd->device : nullptr;
}

void CObjectDX9::EndDefinition() {
    CObject::EndDefinition();
    CreateBuffers();
}

void CObjectDX9::CreateBuffers() {
    // A second build (an object recorded again) must not leave the first buffers behind.
    releaseBuffers();
    buildDeclaration();
    uploadBuffers();
}

void CObjectDX9::buildDeclaration() {
    layout = vertexLayoutDX9(positionSize, normalSize, colorSize, specularSize, texCoordSizes);
    for (int i = 0; i < layout.count; ++i) {
        const VertexElementDX9& element = layout.elements[i];
        elements[i] = {0,
                       WORD(element.offset),
                       BYTE(element.type),
                       D3DDECLMETHOD_DEFAULT,
                       BYTE(element.usage),
                       BYTE(element.usageIndex)};
    }
    elements[layout.count] = D3DDECL_END();
    stride = layout.stride;
    vertexBytes = UINT(vertexCount) * stride;
    indexFormat = static_cast<D3DFORMAT>(indexFormatDX9(indices, indexCount));
    indexBytes = UINT(indexCount) * (indexFormat == D3DFMT_INDEX32 ? 4u : 2u);
}

void CObjectDX9::uploadBuffers() {
    IDirect3DDevice9* device = GetDevice();
    // Direct3D makes no buffer of 0 bytes: an object without vertices or indices draws nothing.
    if (device == nullptr || vertexBytes == 0 || indexBytes == 0)
        return;
    if (FAILED(device->CreateVertexBuffer(vertexBytes, 0, 0, D3DPOOL_MANAGED, &vertexBuffer,
                                          nullptr))) {
        vertexBuffer = nullptr;
        return;
    }
    if (FAILED(device->CreateIndexBuffer(indexBytes, 0, indexFormat, D3DPOOL_MANAGED, &indexBuffer,
                                         nullptr))) {
        indexBuffer = nullptr;
        releaseBuffers();
        return;
    }
    void* bits = nullptr;
    if (SUCCEEDED(vertexBuffer->Lock(0, 0, &bits, 0)) && bits != nullptr) {
        fillVerticesDX9(layout, vertices, vertexCount, static_cast<unsigned char*>(bits),
                        vertexBytes);
        vertexBuffer->Unlock();
    }
    bits = nullptr;
    if (SUCCEEDED(indexBuffer->Lock(0, 0, &bits, 0)) && bits != nullptr) {
        fillIndicesDX9(uint32_t(indexFormat), indices, indexCount,
                       static_cast<unsigned char*>(bits), indexBytes);
        indexBuffer->Unlock();
    }
    if (FAILED(device->CreateVertexDeclaration(elements, &declaration)))
        declaration = nullptr;
}

void CObjectDX9::Bind(CStatement* statement) {
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr)
        return;
    device->SetStreamSource(0, vertexBuffer, 0, stride);
    device->SetIndices(indexBuffer);
    device->SetVertexDeclaration(declaration);
}

void CObjectDX9::Unbind(CStatement* statement) {
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr)
        return;
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
}

bool CObjectDX9::applyMaterial(const char* material, const char* filter, const char*& current) {
    CStatement* block = backEnd->FindMaterial(material);
    if (block == nullptr)
        return true;
    current = material;
    if (filter != nullptr && !equalsIgnoringCase(filter, material))
        return true;
    if (!backEnd->RunBlock(block))
        return false;
    // The block may have drawn another object, which leaves the stream, indices and
    // declaration unbound and the texture matrices set for its own coordinates.
    bindForDrawing();
    return true;
}

void CObjectDX9::bindForDrawing() {
    Bind(nullptr);
    backEnd->MatchProjectionToTarget();
    backEnd->MatchTextureMatrices(texCoordSizes);
    backEnd->ApplySpecularSum();
    // Tracked rows are what their registers hold when an object draws, as on OpenGL: a
    // VERTEXCONSTANT into a tracked register since the last matrix change does not stay.
    backEnd->UploadAllTrackConstants();
}

void CObjectDX9::RenderGroups(const char* materialFilter) {
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr || !IsVisible() || groups == nullptr)
        return;
    bindForDrawing();
    ++drawing;
    const char* currentMaterial = nullptr;
    const bool drawable = vertexBuffer && indexBuffer && declaration;
    for (int i = 0; i < groupCount; ++i) {
        const PrimitiveGroup& group = groups[i];
        if (group.material != nullptr) {
            // A block that ended the run or nested too deeply ends the draw too.
            if (!applyMaterial(group.material, materialFilter, currentMaterial))
                break;
            continue;
        }
        if (group.type == 0)
            continue;
        if (materialFilter != nullptr &&
            (currentMaterial == nullptr || !equalsIgnoringCase(currentMaterial, materialFilter)))
            continue;
        // Every drawing group counts the object's whole vertex count, whatever its type, as on
        // OpenGL; lines, quads and points draw nothing on this renderer.
        const uint32_t triangles = primitiveCountDX9(group.type, group.count);
        backEnd->frameStats.vertices += uint32_t(vertexCount);
        backEnd->frameStats.triangles += triangles;
        if (!drawable || triangles == 0)
            continue;
        device->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(primitiveTypeToD3D(group.type)),
                                     0, 0, UINT(vertexCount), UINT(group.first), triangles);
    }
    --drawing;
    Unbind(nullptr);
}

namespace {

// The object parameter 0 names, or null after the line that says so.
CObjectDX9* objectToDraw(CBackEndDX9& backEnd, CStatement* statement) {
    CObjectDX9* object = backEnd.FindObject(GetParamText(statement, 0));
    if (object == nullptr)
        DebugLog::print("cannot find object %s\n", GetParamText(statement, 0));
    return object;
}

}  // namespace

// RENDEROBJECT and RENDEROBJECTMATERIAL reach the same operation; the command tells them apart.
void CBackEndDX9::RenderObject(CStatement* statement) {
    if (CObjectDX9* object = objectToDraw(*this, statement))
        object->RenderGroups(MaterialFilter(statement, CMD_RENDEROBJECTMATERIAL).text());
}

void CBackEndDX9::RenderSortedObject(CStatement* statement) {
    // Nothing is sorted: the groups are drawn in their recorded order.
    if (CObjectDX9* object = objectToDraw(*this, statement))
        object->RenderGroups(MaterialFilter(statement, CMD_RENDERSORTEDOBJECTMATERIAL).text());
}

void CBackEndDX9::RenderObjectImmediate(CStatement* statement) {
    // Only the visibility test would run, and it always passes: nothing is drawn or counted. A
    // name no object has is said as the other forms say it.
    objectToDraw(*this, statement);
}

void CBackEndDX9::Tesselate(CStatement* statement) {
    CObjectDX9* source = FindObject(GetParamText(statement, 0));
    // The copy splits the frozen triangles: a source still recording has none to give.
    if (source == nullptr || !CObject::CanTessellate(source))
        return;
    const char* newName = GetParamText(statement, 1);
    // A name that exists is replaced, so a TESSELATE in a loop does not pile up copies; an
    // object whose groups are being drawn (from one of its MATERIAL blocks) stays.
    CObjectDX9* existing = FindObject(newName);
    if (existing != nullptr && existing->drawing) {
        DebugLog::print("TESSELATE: object %s is being drawn and is not replaced\n", newName);
        return;
    }
    CObjectDX9* copy = new CObjectDX9(source, newName);
    if (existing != nullptr && objects.Replace(existing, copy)) {
        delete existing;
        return;
    }
    objects.Append(copy);
}
