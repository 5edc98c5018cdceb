// The pixel and vertex programs of the Direct3D 9 renderer: the program text of a PIXELPROGRAM
// or VERTEXPROGRAM block, with the name the back end finds it by. Assembling and translating the
// text into shaders is still to come.
#pragma once

#include "targets/resource_name.h"
#include "targets/program.h"

class CBackEndDX9;

class CPixelProgramDX9 : public CProgram {
public:
    CPixelProgramDX9(CBackEndDX9* backEnd, CStatement* definition);

    ResourceName name;
    CBackEndDX9* backEnd = nullptr;
    CStatement* definition = nullptr;
};

class CVertexProgramDX9 : public CProgram {
public:
    CVertexProgramDX9(CBackEndDX9* backEnd, CStatement* definition);

    ResourceName name;
    CBackEndDX9* backEnd = nullptr;
    CStatement* definition = nullptr;
};
