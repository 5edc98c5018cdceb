// The resources of the OpenGL renderer as far as the back end needs them: each keeps its
// renderer, its definition statement (whose block builds it when the window opens) and the name
// the lookups find it by. The texture and program objects are command targets built on the
// shared bases; their texture objects and programs are still to come, so ReleaseGL has nothing
// to release yet. Geometry objects and lights have files of their own.
#pragma once

#include "targets/program.h"
#include "targets/resource_name.h"
#include "targets/texture.h"

class CBackEndOGL;

// What every OpenGL resource keeps of where it came from.
struct ResourceOriginOGL {
    ResourceOriginOGL(CBackEndOGL* backEnd, CStatement* definition);

    ResourceName name;
    CBackEndOGL* backEnd = nullptr;
    CStatement* definition = nullptr;
};

class CTextureOGL : public CTexture {
public:
    CTextureOGL(CBackEndOGL* backEnd, CStatement* definition) : origin(backEnd, definition) {}
    void ReleaseGL() {}

    ResourceOriginOGL origin;
};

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
