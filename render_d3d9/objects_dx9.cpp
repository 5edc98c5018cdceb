#include "render_d3d9/objects_dx9.h"

CObjectDX9::CObjectDX9(CBackEndDX9* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}
