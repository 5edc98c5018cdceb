// The geometry objects of the Direct3D 9 renderer: the shared mesh builder of an OBJECT block,
// with the name the back end finds it by. The vertex and index buffers are still to come.
#pragma once

#include "render_d3d9/resource_name_dx9.h"
#include "targets/object.h"

class CBackEndDX9;

class CObjectDX9 : public CObject {
public:
    CObjectDX9(CBackEndDX9* backEnd, CStatement* definition);

    ResourceNameDX9 name;
    CBackEndDX9* backEnd = nullptr;
    CStatement* definition = nullptr;
};
