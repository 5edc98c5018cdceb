#include "render_d3d9/programs_dx9.h"

CPixelProgramDX9::CPixelProgramDX9(CBackEndDX9* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}

CVertexProgramDX9::CVertexProgramDX9(CBackEndDX9* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}
