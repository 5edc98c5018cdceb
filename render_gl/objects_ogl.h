// The geometry objects of the OpenGL renderer: the shared mesh builder of an OBJECT block, with
// the renderer, the definition statement and the name the lookups find it by. Its GL buffers are
// still to come, so ReleaseGL has nothing to release yet.
#pragma once

#include "render_gl/back_end_ogl.h"
#include "targets/object.h"

class CObjectOGL : public CObject {
public:
    CObjectOGL(CBackEndOGL* backEnd, CStatement* definition) : origin(backEnd, definition) {}
    void ReleaseGL() {}

    ResourceOriginOGL origin;
};
