// The pixel and vertex programs of the OpenGL renderer: the program text of a PIXELPROGRAM or
// VERTEXPROGRAM block, with the name the back end finds it by. Their GL programs are still to
// come, so ReleaseGL has nothing to release yet.
#pragma once

#include "render_gl/back_end_ogl.h"
#include "targets/program.h"

class CPixelProgramOGL : public CProgram {
public:
    CPixelProgramOGL(CBackEndOGL* backEnd, CStatement* definition) : origin(backEnd, definition) {}
    void ReleaseGL() {}

    ResourceOriginOGL origin;
};

class CVertexProgramOGL : public CProgram {
public:
    CVertexProgramOGL(CBackEndOGL* backEnd, CStatement* definition) : origin(backEnd, definition) {}
    void ReleaseGL() {}

    ResourceOriginOGL origin;
};
