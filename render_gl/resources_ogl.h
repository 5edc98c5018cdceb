// The resources of the OpenGL renderer as far as the back end needs them: each keeps its
// renderer, its definition statement (whose block builds it when the window opens) and the name
// the lookups find it by. Textures and programs have files of their own (textures_ogl.h,
// programs_ogl.h); the geometry object's GL buffers are still to come, so its ReleaseGL has
// nothing to release yet. A light keeps its LIGHT statement; reading the block's settings is
// still to come.
#pragma once

#include "targets/object.h"
#include "targets/resource_name.h"

class CBackEndOGL;

// What every OpenGL resource keeps of where it came from.
struct ResourceOriginOGL {
    ResourceOriginOGL(CBackEndOGL* backEnd, CStatement* definition);

    ResourceName name;
    CBackEndOGL* backEnd = nullptr;
    CStatement* definition = nullptr;
};

class CObjectOGL : public CObject {
public:
    CObjectOGL(CBackEndOGL* backEnd, CStatement* definition) : origin(backEnd, definition) {}
    void ReleaseGL() {}

    ResourceOriginOGL origin;
};

class CLightOGL {
public:
    explicit CLightOGL(CStatement* definition) : origin(nullptr, definition) {}

    ResourceOriginOGL origin;
};
