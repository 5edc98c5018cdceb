// The textures of the Direct3D 9 renderer: the shared texture settings and image of a TEXTURE
// block, with the name the back end finds it by. The device textures are still to come.
#pragma once

#include "render_d3d9/resource_name_dx9.h"
#include "targets/texture.h"

class CBackEndDX9;

class CTextureDX9 : public CTexture {
public:
    CTextureDX9(CBackEndDX9* backEnd, CStatement* definition);

    ResourceNameDX9 name;
    CBackEndDX9* backEnd = nullptr;
    CStatement* definition = nullptr;
};
