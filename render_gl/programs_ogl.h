// The OpenGL programs of PIXELPROGRAM and VERTEXPROGRAM blocks. When the block ends, the text's
// header decides how it compiles: an ARB program, an NV program, or (any other text) the
// extension route, the fragment shader text assembler for GL_ZEX_fragment_shader or the vertex
// shader language for GL_EXT_vertex_shader. The kind found is kept, whether or not its extension
// is present, and decides how the program binds and is released; a kind whose extension is
// missing compiles nothing and says so, each program once.
#pragma once

#include "glbinding/gl_headers.h"
#include "render_gl/back_end_ogl.h"
#include "targets/program.h"

// Program and shader targets that the platform headers do not name (or name by another maker).
constexpr GLenum kFragmentShaderZex = 0x8920;
constexpr GLenum kFragmentProgramNv = 0x8870;
constexpr GLenum kVertexProgramTarget = 0x8620;  // GL_VERTEX_PROGRAM_ARB and _NV alike

// What the header of a program text asks for.
enum class ProgramKindOGL {
    Extension = 0,  // the ZEX fragment shader or the EXT vertex shader
    Arb = 1,
    Nv = 2,
};

// The header tests: a search anywhere in the text, in the order the kinds are tried.
ProgramKindOGL pixelProgramKind(const char* text);
ProgramKindOGL vertexProgramKind(const char* text);

// The line (counted from 1) of a character position of the text that GL reports; a position
// past the end counts the whole text.
int lineOfPosition(const char* text, int position);
// The line (from 1, 0 for none known) of a program's compile error: the one the driver's message
// names ("line N, char M"), else the line of the position it reports.
int programErrorLine(const char* text, const char* message, int position);

// Row `row` (0 to 3) of a matrix as vertex programs read it (the row of the transform written
// for column vectors, which DP4 with a position needs), after the modifier (TRANSPOSE, INVERSE,
// INVERSE_TRANSPOSE as script constants; any other value: none). `matrix` is in GL's element
// order. False, with zeros written, when an inverse is asked of a singular matrix.
bool trackedMatrixRow(const float matrix[16], int modifier, int row, float out[4]);

// What both program classes keep: where they came from, the GL name of the program or shader (0
// when none), the kind its header gave and whether the driver took its text.
class CProgramOGL : public CProgram {
public:
    CProgramOGL(CBackEndOGL* backEnd, CStatement* definition) : origin(backEnd, definition) {}

    virtual void Release() = 0;
    void ReleaseGL() { Release(); }

    ResourceOriginOGL origin;
    GLuint id = 0;
    ProgramKindOGL kind = ProgramKindOGL::Extension;
    // The program compiled into its name: only then does its target draw with it. A program
    // that failed (or that has no text or no extension) draws fixed function when bound, as
    // Direct3D 9 draws with the null shader of a failed build.
    bool compiled = false;
};

class CPixelProgramOGL : public CProgramOGL {
public:
    using CProgramOGL::CProgramOGL;

    void Bind(CStatement* statement) override;
    void EndDefinition() override;
    void Release() override;
};

class CVertexProgramOGL : public CProgramOGL {
public:
    using CProgramOGL::CProgramOGL;

    void Bind(CStatement* statement) override;
    void EndDefinition() override;
    void Release() override;
};
