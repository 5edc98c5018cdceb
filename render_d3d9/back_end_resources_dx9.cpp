// The back end's commands that draw geometry objects and bind textures by name.
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/objects_dx9.h"
#include "render_d3d9/textures_dx9.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/parser.h"

namespace {

// RENDEROBJECT and RENDEROBJECTMATERIAL reach the same operation; the command tells them apart.
void renderNamedObject(CBackEndDX9& backEnd, CStatement* statement, int materialCommand) {
    CObjectDX9* object = backEnd.FindObject(GetParamText(statement, 0));
    if (object == nullptr)
        return;
    object->RenderGroups(statement->id == materialCommand ? GetParamText(statement, 1) : nullptr);
}

}  // namespace

void CBackEndDX9::RenderObject(CStatement* statement) {
    renderNamedObject(*this, statement, CMD_RENDEROBJECTMATERIAL);
}

void CBackEndDX9::RenderSortedObject(CStatement* statement) {
    // Nothing is sorted: the groups are drawn in their recorded order.
    renderNamedObject(*this, statement, CMD_RENDERSORTEDOBJECTMATERIAL);
}

void CBackEndDX9::RenderObjectImmediate(CStatement* statement) {
    // Only the visibility test would run, and it always passes: nothing is drawn or counted.
}

void CBackEndDX9::Tesselate(CStatement* statement) {
    CObjectDX9* source = FindObject(GetParamText(statement, 0));
    // The copy splits the frozen triangles: a source still recording has none to give.
    if (source == nullptr || !source->IsFrozen())
        return;
    CObjectDX9** place = objects.At(objectCount);
    if (place == nullptr)
        return;
    *place = new CObjectDX9(source, GetParamText(statement, 1));
    ++objectCount;
}

void CBackEndDX9::BindTexture(CStatement* statement) {
    if (device == nullptr)
        return;
    CTextureDX9* texture = FindTexture(GetParamText(statement, 1));
    if (texture != nullptr)
        texture->Bind(statement);
    else
        device->SetTexture(DWORD(GetParamInt(statement, 0)), nullptr);
}

void CBackEndDX9::UnbindTexture(CStatement* statement) {
    if (device != nullptr)
        device->SetTexture(DWORD(GetParamInt(statement, 0)), nullptr);
}
