// The programs of the OpenGL renderer and the back end's program commands: binding and
// unbinding (which the back end records, so that a target draws only with a program that
// compiled), the neutral names, constants and the rows of tracked matrices.
#include "render_gl/programs_ogl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/debug_log.h"
#include "foundation/vector_math.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "script/commands.h"
#include "script/expression.h"
#include "shadercomp/fragment_shader_text_assembler.h"
#include "shadercomp/vertex_shader_compiler.h"
#include "targets/statement_params.h"

namespace {

constexpr GLenum kModelviewProjectionNv = 0x8629;
constexpr GLenum kIdentityNv = 0x862A;
constexpr GLenum kInverseNv = 0x862B;
constexpr GLenum kTransposeNv = 0x862C;
constexpr GLenum kInverseTransposeNv = 0x862D;
constexpr GLenum kConstant0Zex = 0x8941;

// The highest register VERTEXTRACKMATRIX accepts: above every driver's parameter count, and a
// bound on the list a script can make.
constexpr int kMaxTrackedRegister = 1023;

// GL's message for the last program error without the line break some drivers end it with;
// empty when the driver gives none.
std::string programErrorString() {
    const GLubyte* message = gl.glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    std::string text = message ? reinterpret_cast<const char*>(message) : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

GLint programErrorPosition() {
    GLint position = -1;
    gl.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    return position;
}

// Which ARB target a program was loaded for decides the words of its error line.
enum class ArbStage { Fragment, Vertex };

// Loads the text into the program name bound to an ARB target. A compile error is logged in the
// words users' tools match on, with the line of the text it is on after "line" and again beside
// the program it is in (`source`, e.g. "PIXELPROGRAM p"), as Direct3D 9 names it. The program
// keeps its name. False when the driver refused the text.
bool loadArbText(GLenum target, GLuint id, const char* text, ArbStage stage, const char* source) {
    gl.glBindProgramARB(target, id);
    // An error left by an earlier command would be taken for this program's.
    ClearGlErrors();
    gl.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(strlen(text)), text);
    if (gl.glGetError() == GL_NO_ERROR)
        return true;
    const std::string message = programErrorString();
    const int line = programErrorLine(text, message.c_str(), programErrorPosition());
    if (stage == ArbStage::Fragment)
        DebugLog::print("Fragment program error line %d : %s (line %d of %s)\n", line,
                        message.c_str(), line, source);
    else
        DebugLog::print("!Vertex program error line %d : %s (line %d of %s)\n", line,
                        message.c_str(), line, source);
    ClearGlErrors();
    return false;
}

// "PIXELPROGRAM name" or "VERTEXPROGRAM name", as an error line names the program.
std::string programSource(const char* command, const char* name) {
    return std::string(command) + " " + name;
}

// A new program name of an ARB target with the program's text loaded into it.
void loadArbProgram(CProgramOGL& program, GLenum target, ArbStage stage, const char* command) {
    gl.glGenProgramsARB(1, &program.id);
    program.compiled = loadArbText(target, program.id, program.text, stage,
                                   programSource(command, program.origin.name.text).c_str());
}

// Every program of a kind the driver cannot run says so: it draws fixed function when bound,
// which a script should not meet without a word.
void logProgramOfAbsentKind(const char* command, const char* name, const char* extension) {
    DebugLog::print("%s %s needs %s, which this OpenGL driver does not have\n", command, name,
                    extension);
}

bool invert(const double in[4][4], double out[4][4]) {
    double work[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            work[r][c] = in[r][c];
            work[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int r = column + 1; r < 4; ++r)
            if (std::fabs(work[r][column]) > std::fabs(work[pivot][column]))
                pivot = r;
        if (std::fabs(work[pivot][column]) < 1e-12)
            return false;
        if (pivot != column)
            for (int c = 0; c < 8; ++c) std::swap(work[pivot][c], work[column][c]);
        const double scale = 1.0 / work[column][column];
        for (int c = 0; c < 8; ++c) work[column][c] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == column || work[r][column] == 0.0)
                continue;
            const double factor = work[r][column];
            for (int c = 0; c < 8; ++c) work[r][c] -= factor * work[column][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = work[r][c + 4];
    return true;
}

bool isTrackedMatrix(int matrix) {
    return matrix == CONST_MODELVIEW || matrix == CONST_PROJECTION ||
           matrix == CONST_MODELVIEW_PROJECTION;
}

// The GL matrix that a tracked script matrix reads, or false for one that is not tracked here.
bool sourceMatrix(int matrix, const Matrix4& modelview, const Matrix4& projection, Matrix4& out) {
    switch (matrix) {
        case CONST_MODELVIEW:
            out = modelview;
            return true;
        case CONST_PROJECTION:
            out = projection;
            return true;
        case CONST_MODELVIEW_PROJECTION:
            // GL's arrays read as row-vector matrices: the modelview applies first.
            out = modelview * projection;
            return true;
        default:
            return false;
    }
}

GLenum nvMatrixOf(int matrix) {
    switch (matrix) {
        case CONST_MODELVIEW:
            return GL_MODELVIEW;
        case CONST_PROJECTION:
            return GL_PROJECTION;
        case CONST_MODELVIEW_PROJECTION:
            return kModelviewProjectionNv;
        default:
            return GL_NONE;
    }
}

GLenum nvTransformOf(int modifier) {
    switch (modifier) {
        case CONST_TRANSPOSE:
            return kTransposeNv;
        case CONST_INVERSE:
            return kInverseNv;
        case CONST_INVERSE_TRANSPOSE:
            return kInverseTransposeNv;
        default:
            return kIdentityNv;
    }
}

}  // namespace

ProgramKindOGL pixelProgramKind(const char* text) {
    if (strstr(text, "!!ARBfp1.0"))
        return ProgramKindOGL::Arb;
    if (strstr(text, "!!FP1.0") || strstr(text, "!!FCP1.0"))
        return ProgramKindOGL::Nv;
    return ProgramKindOGL::Extension;
}

ProgramKindOGL vertexProgramKind(const char* text) {
    if (strstr(text, "!!ARBvp1.0"))
        return ProgramKindOGL::Arb;
    if (strstr(text, "!!VP1.0") || strstr(text, "!!VP1.1") || strstr(text, "!!VP2.0"))
        return ProgramKindOGL::Nv;
    return ProgramKindOGL::Extension;
}

int programErrorLine(const char* text, const char* message, int position) {
    // Mesa says "line N, char M: ..."; its position may lie on an earlier line than the fault
    // (the end of the token before it), so its own line is the one a reader looks at.
    for (const char* at = strstr(message, "line "); at; at = strstr(at + 1, "line ")) {
        int line = 0;
        const char* digit = at + 5;
        while (*digit >= '0' && *digit <= '9' && line < 100000000)
            line = line * 10 + (*digit++ - '0');
        if (line > 0 && digit != at + 5 && *digit == ',')
            return line;
    }
    return lineOfPosition(text, position);
}

int lineOfPosition(const char* text, int position) {
    if (position < 0)
        return 0;
    int line = 1;
    for (int i = 0; i < position && text[i]; ++i)
        if (text[i] == '\n')
            ++line;
    return line;
}

bool trackedMatrixRow(const float matrix[16], int modifier, int row, float out[4]) {
    // m[r][c] of the transform for column vectors; GL stores it column after column.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = matrix[4 * c + r];
    const bool inverse = modifier == CONST_INVERSE || modifier == CONST_INVERSE_TRANSPOSE;
    const bool transpose = modifier == CONST_TRANSPOSE || modifier == CONST_INVERSE_TRANSPOSE;
    double inverted[4][4];
    if (inverse) {
        if (!invert(m, inverted)) {
            for (int i = 0; i < 4; ++i) out[i] = 0.0f;
            return false;
        }
        memcpy(m, inverted, sizeof m);
    }
    for (int i = 0; i < 4; ++i) out[i] = float(transpose ? m[i][row] : m[row][i]);
    return true;
}

void CPixelProgramOGL::EndDefinition() {
    if (ReportMissingText("pixelprogram", origin.name.text))
        return;
    kind = pixelProgramKind(text);
    switch (kind) {
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_fragment_program)
                loadArbProgram(*this, GL_FRAGMENT_PROGRAM_ARB, ArbStage::Fragment, "PIXELPROGRAM");
            else
                logProgramOfAbsentKind("PIXELPROGRAM", origin.name.text, "GL_ARB_fragment_program");
            break;
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_fragment_program)
                loadArbProgram(*this, kFragmentProgramNv, ArbStage::Fragment, "PIXELPROGRAM");
            else
                logProgramOfAbsentKind("PIXELPROGRAM", origin.name.text, "GL_NV_fragment_program");
            break;
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_ZEX_fragment_shader) {
                id = gl.glGenFragmentShadersZEX(1);
                gl.glBindFragmentShaderZEX(id);
                gl.glBeginFragmentShaderZEX();
                // A text the assembler refused emitted nothing: the shader would draw nothing.
                compiled = FragmentShaderTextAssembler(text) == 0;
                gl.glEndFragmentShaderZEX();
            } else {
                logProgramOfAbsentKind("PIXELPROGRAM", origin.name.text, "GL_ZEX_fragment_shader");
            }
            break;
    }
}

void CPixelProgramOGL::Bind(CStatement*) {
    switch (kind) {
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_fragment_program)
                gl.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, id);
            break;
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_fragment_program)
                gl.glBindProgramARB(kFragmentProgramNv, id);
            break;
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_ZEX_fragment_shader)
                gl.glBindFragmentShaderZEX(id);
            break;
    }
}

void CPixelProgramOGL::Release() {
    if (!id)
        return;
    switch (kind) {
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_fragment_program)
                gl.glDeleteProgramsARB(1, &id);
            break;
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_fragment_program)
                gl.glDeleteProgramsARB(1, &id);
            break;
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_ZEX_fragment_shader)
                gl.glDeleteFragmentShaderZEX(id);
            break;
    }
    id = 0;
    compiled = false;
}

void CVertexProgramOGL::EndDefinition() {
    if (ReportMissingText("vertexprogram", origin.name.text))
        return;
    kind = vertexProgramKind(text);
    switch (kind) {
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_vertex_program)
                loadArbProgram(*this, GL_VERTEX_PROGRAM_ARB, ArbStage::Vertex, "VERTEXPROGRAM");
            else
                logProgramOfAbsentKind("VERTEXPROGRAM", origin.name.text, "GL_ARB_vertex_program");
            break;
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_vertex_program) {
                gl.glGenProgramsNV(1, &id);
                gl.glBindProgramNV(GL_VERTEX_PROGRAM_NV, id);
                ClearGlErrors();
                gl.glLoadProgramNV(GL_VERTEX_PROGRAM_NV, id, GLsizei(strlen(text)),
                                   reinterpret_cast<const GLubyte*>(text));
                compiled = gl.glGetError() == GL_NO_ERROR;
                if (!compiled) {
                    const int line = programErrorLine(text, "", programErrorPosition());
                    DebugLog::print("!Vertex program error line %d (line %d of VERTEXPROGRAM %s)\n",
                                    line, line, origin.name.text);
                    ClearGlErrors();
                }
            } else {
                logProgramOfAbsentKind("VERTEXPROGRAM", origin.name.text, "GL_NV_vertex_program");
            }
            break;
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_EXT_vertex_shader) {
                id = gl.glGenVertexShadersEXT(1);
                gl.glBindVertexShaderEXT(id);
                compiled = CompileVertexShader(text) == 0;
            } else {
                logProgramOfAbsentKind("VERTEXPROGRAM", origin.name.text, "GL_EXT_vertex_shader");
            }
            break;
    }
}

void CVertexProgramOGL::Bind(CStatement*) {
    switch (kind) {
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_vertex_program)
                gl.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, id);
            break;
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_vertex_program)
                gl.glBindProgramNV(GL_VERTEX_PROGRAM_NV, id);
            break;
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_EXT_vertex_shader)
                gl.glBindVertexShaderEXT(id);
            break;
    }
}

void CVertexProgramOGL::Release() {
    if (!id)
        return;
    switch (kind) {
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_vertex_program)
                gl.glDeleteProgramsNV(1, &id);
            break;
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_vertex_program)
                gl.glDeleteProgramsARB(1, &id);
            break;
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_EXT_vertex_shader)
                gl.glDeleteVertexShaderEXT(id);
            break;
    }
    id = 0;
    compiled = false;
}

// The four names never receive a text: a target is off whenever its neutral name is bound.
void CBackEndOGL::generateNeutralPrograms() {
    if (glExtensions.has_GL_NV_vertex_program)
        gl.glGenProgramsNV(1, &nvVertexProgram);
    if (glExtensions.has_GL_ARB_vertex_program)
        gl.glGenProgramsARB(1, &arbVertexProgram);
    if (glExtensions.has_GL_NV_fragment_program)
        gl.glGenProgramsARB(1, &nvFragmentProgram);
    if (glExtensions.has_GL_ARB_fragment_program)
        gl.glGenProgramsARB(1, &arbFragmentProgram);
}

void CBackEndOGL::bindNeutralFragmentProgram(int kind) {
    switch (ProgramKindOGL(kind)) {
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_ZEX_fragment_shader)
                gl.glBindFragmentShaderZEX(0);
            break;
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_fragment_program)
                gl.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, arbFragmentProgram);
            break;
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_fragment_program)
                gl.glBindProgramARB(kFragmentProgramNv, nvFragmentProgram);
            break;
    }
}

void CBackEndOGL::bindNeutralVertexProgram(int kind) {
    switch (ProgramKindOGL(kind)) {
        case ProgramKindOGL::Extension:
            if (glExtensions.has_GL_EXT_vertex_shader)
                gl.glBindVertexShaderEXT(0);
            break;
        case ProgramKindOGL::Arb:
            if (glExtensions.has_GL_ARB_vertex_program)
                gl.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, arbVertexProgram);
            break;
        case ProgramKindOGL::Nv:
            if (glExtensions.has_GL_NV_vertex_program)
                gl.glBindProgramNV(GL_VERTEX_PROGRAM_NV, nvVertexProgram);
            break;
    }
}

// One program is bound on each pipeline, as on Direct3D 9: a bind lets go of the program of every
// other kind, so a program that cannot run in the mode (another kind, no text, a refused text)
// draws fixed function rather than leaving the one bound before it drawing. The ARB and NV
// vertex programs share one binding point: the others' neutral names go first.
template <typename Program>
void CBackEndOGL::bindOnPipeline(Program* program, Program* (&bound)[kProgramKinds], int targetKind,
                                 void (CBackEndOGL::*bindNeutral)(int),
                                 void (CBackEndOGL::*setTarget)(int)) {
    const int kind = int(program->kind);
    for (int other = 0; other < kProgramKinds; ++other)
        if (other != kind && bound[other]) {
            (this->*bindNeutral)(other);
            bound[other] = nullptr;
            if (other == targetKind)
                (this->*setTarget)(other);
        }
    program->Bind(nullptr);
    bound[kind] = program;
    if (kind == targetKind)
        (this->*setTarget)(kind);
}

void CBackEndOGL::bindPixelProgram(CPixelProgramOGL* program) {
    bindOnPipeline(program, boundPixelPrograms, pixelTargetKind,
                   &CBackEndOGL::bindNeutralFragmentProgram, &CBackEndOGL::setFragmentTarget);
}

void CBackEndOGL::bindVertexProgram(CVertexProgramOGL* program) {
    bindOnPipeline(program, boundVertexPrograms, vertexTargetKind,
                   &CBackEndOGL::bindNeutralVertexProgram, &CBackEndOGL::setVertexTarget);
    keepColorControl();
    // The rows belong to the program now bound.
    UploadTrackedMatrices();
}

void CBackEndOGL::LogMissingExtension(MissingExtension kind, const char* command,
                                      const char* extension) {
    const uint32_t bit = 1u << unsigned(kind);
    if (missingExtensionsLogged & bit)
        return;
    missingExtensionsLogged |= bit;
    DebugLog::print("%s needs %s, which this OpenGL driver does not have\n", command, extension);
}

// BINDPIXELPROGRAM(name): a name no program has leaves bound what was.
void CBackEndOGL::BindPixelProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    const char* name = GetParamText(statement, 0);
    CPixelProgramOGL* program = FindPixelProgram(name);
    if (!program)
        DebugLog::print("pixelprogram %s not found\n", name);
    else
        bindPixelProgram(program);
}

// BINDVERTEXPROGRAM(name)
void CBackEndOGL::BindVertexProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    const char* name = GetParamText(statement, 0);
    CVertexProgramOGL* program = FindVertexProgram(name);
    if (!program)
        DebugLog::print("vertexprogram %s not found\n", name);
    else
        bindVertexProgram(program);
}

// UNBINDPIXELPROGRAM: fixed function until the next BINDPIXELPROGRAM, whatever the mode; the
// mode stays, so that bind draws with its program again.
void CBackEndOGL::UnbindPixelProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    for (int kind = 0; kind < kProgramKinds; ++kind) {
        if (!boundPixelPrograms[kind])
            continue;
        bindNeutralFragmentProgram(kind);
        boundPixelPrograms[kind] = nullptr;
        if (kind == pixelTargetKind)
            setFragmentTarget(kind);
    }
}

// UNBINDVERTEXPROGRAM: likewise for the vertex pipeline.
void CBackEndOGL::UnbindVertexProgram(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    for (int kind = 0; kind < kProgramKinds; ++kind) {
        if (!boundVertexPrograms[kind])
            continue;
        bindNeutralVertexProgram(kind);
        boundVertexPrograms[kind] = nullptr;
        if (kind == vertexTargetKind)
            setVertexTarget(kind);
    }
}

// After a constant was written: a register beyond the program's constants is refused by GL
// with an error that would otherwise pass unseen.
static void logRefusedConstant(const char* command, GLuint index) {
    if (gl.glGetError() == GL_NO_ERROR)
        return;
    DebugLog::print("%s: the program has no constant %d\n", command, int(index));
    ClearGlErrors();
}

// Before a constant is written: a negative register wraps to an index that some drivers do
// not refuse but write through.
static bool constantIndexUsable(const char* command, GLuint index) {
    if (int(index) >= 0)
        return true;
    DebugLog::print("%s: the program has no constant %d\n", command, int(index));
    return false;
}

// PIXELCONSTANT(index, x, y, z, w); one before the window waits for it.
void CBackEndOGL::PixelConstant(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    const GLuint index = GLuint(GetParamInt(statement, 0));
    float values[4];
    for (int i = 0; i < 4; ++i) values[i] = float(GetParamFloat(statement, 1 + i));
    switch (pixelMode) {
        case CONST_PROGRAMNV:
        case CONST_PROGRAM: {
            const bool nv = pixelMode == CONST_PROGRAMNV;
            if (!(nv ? glExtensions.has_GL_NV_fragment_program
                     : glExtensions.has_GL_ARB_fragment_program)) {
                LogMissingExtension(
                    nv ? MissingExtension::PixelConstantProgramNv
                       : MissingExtension::PixelConstantProgram,
                    nv ? "PIXELCONSTANT in PROGRAMNV mode" : "PIXELCONSTANT in PROGRAM mode",
                    nv ? "GL_NV_fragment_program" : "GL_ARB_fragment_program");
                return;
            }
            if (!constantIndexUsable("PIXELCONSTANT", index))
                return;
            ClearGlErrors();
            gl.glProgramLocalParameter4fARB(nv ? kFragmentProgramNv : GL_FRAGMENT_PROGRAM_ARB,
                                            index, values[0], values[1], values[2], values[3]);
            logRefusedConstant("PIXELCONSTANT", index);
            break;
        }
        case CONST_SHADER: {
            if (!glExtensions.has_GL_ZEX_fragment_shader) {
                LogMissingExtension(MissingExtension::PixelConstantShader,
                                    "PIXELCONSTANT in SHADER mode", "GL_ZEX_fragment_shader");
                return;
            }
            for (float& value : values) value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
            gl.glSetFragmentShaderConstantZEX(kConstant0Zex + index, values);
            break;
        }
        default:
            break;
    }
}

// VERTEXCONSTANT(index, x, y, z, w), as PIXELCONSTANT.
void CBackEndOGL::VertexConstant(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    const GLuint index = GLuint(GetParamInt(statement, 0));
    float values[4];
    for (int i = 0; i < 4; ++i) values[i] = float(GetParamFloat(statement, 1 + i));
    if (vertexMode == CONST_PROGRAMNV) {
        if (!glExtensions.has_GL_NV_vertex_program) {
            LogMissingExtension(MissingExtension::VertexConstantProgramNv,
                                "VERTEXCONSTANT in PROGRAMNV mode", "GL_NV_vertex_program");
            return;
        }
        if (!constantIndexUsable("VERTEXCONSTANT", index))
            return;
        ClearGlErrors();
        gl.glProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, index, values[0], values[1], values[2],
                                  values[3]);
        logRefusedConstant("VERTEXCONSTANT", index);
    } else if (vertexMode == CONST_PROGRAM) {
        if (!glExtensions.has_GL_ARB_vertex_program) {
            LogMissingExtension(MissingExtension::VertexConstantProgram,
                                "VERTEXCONSTANT in PROGRAM mode", "GL_ARB_vertex_program");
            return;
        }
        if (!constantIndexUsable("VERTEXCONSTANT", index))
            return;
        ClearGlErrors();
        gl.glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, index, values[0], values[1],
                                        values[2], values[3]);
        logRefusedConstant("VERTEXCONSTANT", index);
    }
}

// VERTEXTRACKMATRIX(register, matrix, modifier [, row]). Before the window the driver's
// extensions are not known: the rows are kept, and every draw writes them.
void CBackEndOGL::VertexTrackMatrix(CStatement* statement) {
    const int count = paramCountOf(statement);
    const int reg = GetParamInt(statement, 0);
    const int matrix = GetParamInt(statement, 1);
    const int modifier = GetParamInt(statement, 2);
    const bool oneRow = count >= 4;
    const int row = oneRow ? GetParamInt(statement, 3) : 0;
    if (context && !glExtensions.has_GL_NV_vertex_program &&
        !glExtensions.has_GL_ARB_vertex_program) {
        LogMissingExtension(MissingExtension::VertexTrackMatrix, "VERTEXTRACKMATRIX",
                            "GL_ARB_vertex_program or GL_NV_vertex_program");
        return;
    }
    if (reg < 0 || reg > kMaxTrackedRegister - (oneRow ? 0 : 3)) {
        DebugLog::print("VERTEXTRACKMATRIX: register %d is outside 0 to %d\n", reg,
                        kMaxTrackedRegister);
        return;
    }
    if (oneRow && (row < 0 || row > 3)) {
        DebugLog::print("VERTEXTRACKMATRIX: row %d is outside 0 to 3\n", row);
        return;
    }
    if (!oneRow && reg % 4 != 0) {
        DebugLog::print("VERTEXTRACKMATRIX: a whole matrix starts at a multiple of 4, not %d\n",
                        reg);
        return;
    }
    const bool byNv = context && glExtensions.has_GL_NV_vertex_program && !oneRow;
    if (byNv)
        gl.glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, GLuint(reg), nvMatrixOf(matrix),
                           nvTransformOf(modifier));
    const bool tracked = isTrackedMatrix(matrix);
    if (!tracked && matrix != CONST_NONE)
        DebugLog::print(
            "VERTEXTRACKMATRIX: matrix %d is not one OpenGL tracks (MODELVIEW, PROJECTION, "
            "MODELVIEW_PROJECTION); the registers are no longer tracked\n",
            matrix);
    for (int i = 0; i < (oneRow ? 1 : 4); ++i)
        trackRow({reg + i, tracked ? matrix : CONST_NONE, modifier, oneRow ? row : i, byNv});
    UploadTrackedMatrices();
}

void CBackEndOGL::trackRow(const TrackedRow& entry) {
    for (int i = 0; i < trackedRowCount; ++i) {
        TrackedRow& existing = trackedRows.data[i];
        if (existing.reg != entry.reg)
            continue;
        if (entry.matrix == CONST_NONE) {
            // Untracked: the last entry takes its place.
            existing = trackedRows.data[--trackedRowCount];
        } else {
            existing = entry;
        }
        return;
    }
    if (entry.matrix == CONST_NONE)
        return;
    if (TrackedRow* slot = trackedRows.At(unsigned(trackedRowCount))) {
        *slot = entry;
        ++trackedRowCount;
    }
}

void CBackEndOGL::UploadTrackedMatrices() {
    if (trackedRowCount == 0 || !context)
        return;
    const bool arb = vertexMode == CONST_PROGRAM && glExtensions.has_GL_ARB_vertex_program;
    const bool nv = vertexMode == CONST_PROGRAMNV && glExtensions.has_GL_NV_vertex_program;
    if (!arb && !nv)
        return;
    Matrix4 modelviewMatrix;
    Matrix4 projectionMatrix;
    gl.glGetFloatv(GL_MODELVIEW_MATRIX, modelviewMatrix.m);
    gl.glGetFloatv(GL_PROJECTION_MATRIX, projectionMatrix.m);
    ClearGlErrors();
    int missingInverse = -1;
    for (int i = 0; i < trackedRowCount; ++i) {
        const TrackedRow& entry = trackedRows.data[i];
        if (nv && entry.trackedByNv)
            continue;
        Matrix4 source;
        if (!sourceMatrix(entry.matrix, modelviewMatrix, projectionMatrix, source))
            continue;
        float values[4];
        if (!trackedMatrixRow(source.m, entry.modifier, entry.row, values) && missingInverse < 0)
            missingInverse = entry.reg;
        if (arb)
            gl.glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, GLuint(entry.reg), values[0],
                                            values[1], values[2], values[3]);
        else
            gl.glProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, GLuint(entry.reg), values[0], values[1],
                                      values[2], values[3]);
    }
    ClearGlErrors();
    // One line until every tracked inverse exists again, not one a draw.
    if (missingInverse >= 0 && !missingInverseLogged)
        DebugLog::print(
            "VERTEXTRACKMATRIX: the inverse tracked into register %d does not "
            "exist; its rows read 0\n",
            missingInverse);
    missingInverseLogged = missingInverse >= 0;
}
