#include "render_d3d9/textures_dx9.h"

CTextureDX9::CTextureDX9(CBackEndDX9* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}
