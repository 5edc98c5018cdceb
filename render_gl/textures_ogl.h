// The textures of the OpenGL renderer: the shared texture settings and image of a TEXTURE block,
// with the renderer, the definition statement and the name the lookups find it by. Its GL
// texture object is still to come, so ReleaseGL has nothing to release yet.
#pragma once

#include "render_gl/back_end_ogl.h"
#include "targets/texture.h"

class CTextureOGL : public CTexture {
public:
    CTextureOGL(CBackEndOGL* backEnd, CStatement* definition) : origin(backEnd, definition) {}
    void ReleaseGL() {}

    ResourceOriginOGL origin;
};
