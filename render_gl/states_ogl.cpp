// The render-state commands of the OpenGL renderer and the two mode switches, PIXELMODE and
// VERTEXMODE, that pick the fragment and vertex pipelines, with what decides whether a program
// target is on: the mode selects it and a program that compiled is bound there, else the
// pipeline is fixed function. Each command calls GL at once; a mode set before the window waits
// for it, and the modes go with the drawing into every context (CarryProgramPipelines).
#include "foundation/debug_log.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/programs_ogl.h"
#include "script/commands.h"
#include "script/expression.h"

namespace {

// ALWAYS and every value outside the map compare as GL_ALWAYS.
GLenum compareFunction(int function) {
    switch (function) {
        case CONST_NEVER:
            return GL_NEVER;
        case CONST_LESS:
            return GL_LESS;
        case CONST_EQUAL:
            return GL_EQUAL;
        case CONST_LEQUAL:
            return GL_LEQUAL;
        case CONST_GREATER:
            return GL_GREATER;
        case CONST_NOTEQUAL:
            return GL_NOTEQUAL;
        case CONST_GEQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// INCREMENT and every value outside the map increment.
GLenum stencilOperation(int operation) {
    switch (operation) {
        case CONST_ZERO:
            return GL_ZERO;
        case CONST_REPLACE:
            return GL_REPLACE;
        case CONST_KEEP:
            return GL_KEEP;
        case CONST_DECREMENT:
            return GL_DECR;
        case CONST_INVERT:
            return GL_INVERT;
        default:
            return GL_INCR;
    }
}

// False for a value that names no factor.
bool blendFactor(int factor, GLenum& out) {
    switch (factor) {
        case CONST_ZERO:
            out = GL_ZERO;
            return true;
        case CONST_ONE:
            out = GL_ONE;
            return true;
        case CONST_SRC_COLOR:
            out = GL_SRC_COLOR;
            return true;
        case CONST_INV_SRC_COLOR:
            out = GL_ONE_MINUS_SRC_COLOR;
            return true;
        case CONST_DST_COLOR:
            out = GL_DST_COLOR;
            return true;
        case CONST_INV_DST_COLOR:
            out = GL_ONE_MINUS_DST_COLOR;
            return true;
        case CONST_SRC_ALPHA:
            out = GL_SRC_ALPHA;
            return true;
        case CONST_INV_SRC_ALPHA:
            out = GL_ONE_MINUS_SRC_ALPHA;
            return true;
        case CONST_DST_ALPHA:
            out = GL_DST_ALPHA;
            return true;
        case CONST_INV_DST_ALPHA:
            out = GL_ONE_MINUS_DST_ALPHA;
            return true;
        default:
            return false;
    }
}

bool textureEnvironmentMode(int mode, GLenum& out) {
    switch (mode) {
        case CONST_MODULATE:
            out = GL_MODULATE;
            return true;
        case CONST_DECAL:
            out = GL_DECAL;
            return true;
        case CONST_BLEND:
            out = GL_BLEND;
            return true;
        case CONST_ADD:
            out = GL_ADD;
            return true;
        case CONST_REPLACE:
            out = GL_REPLACE;
            return true;
        default:
            return false;
    }
}

void enableIf(bool present, GLenum capability, bool on) {
    if (!present)
        return;
    if (on)
        gl.glEnable(capability);
    else
        gl.glDisable(capability);
}

// Texture times the previous stage, for colour and alpha.
void setUpCombiner() {
    static const GLenum kSettings[][2] = {
        {GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT},   {GL_COMBINE_RGB_EXT, GL_MODULATE},
        {GL_SOURCE0_RGB_EXT, GL_TEXTURE},        {GL_SOURCE1_RGB_EXT, GL_PREVIOUS_EXT},
        {GL_OPERAND0_RGB_EXT, GL_SRC_COLOR},     {GL_OPERAND1_RGB_EXT, GL_SRC_COLOR},
        {GL_COMBINE_ALPHA_EXT, GL_MODULATE},     {GL_SOURCE0_ALPHA_EXT, GL_TEXTURE},
        {GL_SOURCE1_ALPHA_EXT, GL_PREVIOUS_EXT}, {GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA},
        {GL_OPERAND1_ALPHA_EXT, GL_SRC_ALPHA},
    };
    for (const auto& setting : kSettings)
        gl.glTexEnvi(GL_TEXTURE_ENV, setting[0], GLint(setting[1]));
}

}  // namespace

// CULLING(mode): one command sets either the winding or the culled face.
void CBackEndOGL::Culling(CStatement* statement) {
    const int mode = GetParamInt(statement, 0);
    if (mode == 0) {
        gl.glDisable(GL_CULL_FACE);
        return;
    }
    gl.glEnable(GL_CULL_FACE);
    switch (mode) {
        case CONST_CW:
            gl.glFrontFace(GL_CW);
            break;
        case CONST_CCW:
            gl.glFrontFace(GL_CCW);
            break;
        case CONST_BACK:
            gl.glCullFace(GL_BACK);
            break;
        case CONST_FRONT:
            gl.glCullFace(GL_FRONT);
            break;
        default:
            break;
    }
}

// ZMODE(function, write): function 0 leaves the depth mask as it was.
void CBackEndOGL::ZMode(CStatement* statement) {
    const int function = GetParamInt(statement, 0);
    if (function == 0) {
        gl.glDisable(GL_DEPTH_TEST);
        return;
    }
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(compareFunction(function));
    gl.glDepthMask(GetParamInt(statement, 1) != 0 ? GL_TRUE : GL_FALSE);
}

void CBackEndOGL::ColorMask(CStatement* statement) {
    gl.glColorMask(GetParamInt(statement, 0) != 0, GetParamInt(statement, 1) != 0,
                   GetParamInt(statement, 2) != 0, GetParamInt(statement, 3) != 0);
}

// ALPHATEST(function, reference): the reference counts 0 to 255 on both renderers, the unit of
// Direct3D's alpha reference; GL compares against 0 to 1.
void CBackEndOGL::AlphaTest(CStatement* statement) {
    const int function = GetParamInt(statement, 0);
    if (function == 0) {
        gl.glDisable(GL_ALPHA_TEST);
        return;
    }
    gl.glEnable(GL_ALPHA_TEST);
    gl.glAlphaFunc(compareFunction(function), float(GetParamInt(statement, 1)) / 255.0f);
}

// STENCILMODE(function, reference, mask, write): a write enables every stencil bit, so counts
// above 1 survive.
void CBackEndOGL::StencilMode(CStatement* statement) {
    const int function = GetParamInt(statement, 0);
    if (function == 0) {
        gl.glDisable(GL_STENCIL_TEST);
        return;
    }
    gl.glEnable(GL_STENCIL_TEST);
    gl.glStencilFunc(compareFunction(function), GetParamInt(statement, 1),
                     GLuint(GetParamInt(statement, 2)));
    gl.glStencilMask(GetParamInt(statement, 3) != 0 ? 0xFFu : 0u);
}

void CBackEndOGL::StencilOp(CStatement* statement) {
    gl.glStencilOp(stencilOperation(GetParamInt(statement, 0)),
                   stencilOperation(GetParamInt(statement, 1)),
                   stencilOperation(GetParamInt(statement, 2)));
}

// BLEND(source, destination): ONE with ZERO switches blending off; a value without a factor
// leaves the blend function as it was.
void CBackEndOGL::Blend(CStatement* statement) {
    const int source = GetParamInt(statement, 0);
    const int destination = GetParamInt(statement, 1);
    if (source == CONST_ONE && destination == CONST_ZERO) {
        gl.glDisable(GL_BLEND);
        return;
    }
    gl.glEnable(GL_BLEND);
    GLenum sourceFactor;
    GLenum destinationFactor;
    if (blendFactor(source, sourceFactor) && blendFactor(destination, destinationFactor))
        gl.glBlendFunc(sourceFactor, destinationFactor);
}

// TEXENV(unit, mode)
void CBackEndOGL::TexEnv(CStatement* statement) {
    const int unit = GetParamInt(statement, 0);
    if (unit < 0 || unit >= kTextureSlots) {
        DebugLog::print("TEXENV: texture unit %d is outside 0 to %d\n", unit, kTextureSlots - 1);
        return;
    }
    const bool multitexture = glExtensions.has_GL_ARB_multitexture != 0;
    if (!multitexture && unit > 0)
        return;
    if (multitexture)
        gl.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    GLenum mode;
    if (textureEnvironmentMode(GetParamInt(statement, 1), mode))
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
    if (multitexture)
        gl.glActiveTextureARB(GL_TEXTURE0_ARB);
}

void CBackEndOGL::Smoothing(CStatement* statement) {
    const bool on = GetParamInt(statement, 0) != 0;
    enableIf(true, GL_LINE_SMOOTH, on);
    enableIf(true, GL_POLYGON_SMOOTH, on);
}

void CBackEndOGL::LineWidth(CStatement* statement) {
    gl.glLineWidth(float(GetParamFloat(statement, 0)));
}

namespace {

// Which kind of program the target of a PIXELMODE or VERTEXMODE of the table runs: -1 for the
// fixed-function modes; `kept` for a mode outside the table, which changes no target.
int targetKindOfPixelMode(int mode, int kept) {
    switch (mode) {
        case CONST_FIXED:
        case CONST_COMBINER:
            return -1;
        case CONST_SHADER:
            return int(ProgramKindOGL::Extension);
        case CONST_PROGRAM:
            return int(ProgramKindOGL::Arb);
        case CONST_PROGRAMNV:
            return int(ProgramKindOGL::Nv);
        default:
            return kept;
    }
}

int targetKindOfVertexMode(int mode, int kept) {
    return mode == CONST_COMBINER ? kept : targetKindOfPixelMode(mode, kept);
}

bool inTable(int mode) {
    return mode >= CONST_FIXED && mode <= CONST_PROGRAMNV;
}

// Whether a kind's program, bound there, draws: the mode selects its target and it compiled.
bool targetDraws(int kind, int selected, const CProgramOGL* bound) {
    return kind == selected && bound && bound->compiled;
}

// The enable of each kind's target and the extension that has it, by ProgramKindOGL.
struct ProgramTargetOGL {
    int32_t GlExtensionFlags::*extension;
    GLenum capability;
};
const ProgramTargetOGL kFragmentTargets[] = {
    {&GlExtensionFlags::has_GL_ZEX_fragment_shader, kFragmentShaderZex},
    {&GlExtensionFlags::has_GL_ARB_fragment_program, GL_FRAGMENT_PROGRAM_ARB},
    {&GlExtensionFlags::has_GL_NV_fragment_program, kFragmentProgramNv},
};
const ProgramTargetOGL kVertexTargets[] = {
    {&GlExtensionFlags::has_GL_EXT_vertex_shader, GL_VERTEX_SHADER_EXT},
    {&GlExtensionFlags::has_GL_ARB_vertex_program, kVertexProgramTarget},
    {&GlExtensionFlags::has_GL_NV_vertex_program, kVertexProgramTarget},
};
static_assert(sizeof kFragmentTargets / sizeof kFragmentTargets[0] == CBackEndOGL::kProgramKinds &&
                  sizeof kVertexTargets / sizeof kVertexTargets[0] == CBackEndOGL::kProgramKinds,
              "one target per program kind");

// The ARB and NV vertex programs share one enable and one binding: the order in which the
// vertex kinds are switched (and bound) for each selected kind (none, extension, ARB, NV),
// with the selected one last of the two, so that its switch and its program are what stay.
using K = ProgramKindOGL;
const K kVertexOrders[][CBackEndOGL::kProgramKinds] = {
    /* FIXED     */ {K::Arb, K::Extension, K::Nv},
    /* SHADER    */ {K::Extension, K::Arb, K::Nv},
    /* PROGRAM   */ {K::Extension, K::Nv, K::Arb},
    /* PROGRAMNV */ {K::Arb, K::Extension, K::Nv},
};

void switchTarget(const ProgramTargetOGL& target, bool on) {
    enableIf(glExtensions.*target.extension != 0, target.capability, on);
}

}  // namespace

void CBackEndOGL::setFragmentTarget(int kind) {
    switchTarget(kFragmentTargets[kind],
                 targetDraws(kind, pixelTargetKind, boundPixelPrograms[kind]));
}

void CBackEndOGL::setVertexTarget(int kind) {
    switchTarget(kVertexTargets[kind],
                 targetDraws(kind, vertexTargetKind, boundVertexPrograms[kind]));
}

void CBackEndOGL::ApplyFragmentTargets() {
    for (int kind = 0; kind < kProgramKinds; ++kind) setFragmentTarget(kind);
}

void CBackEndOGL::DisableFragmentTargets() {
    for (const ProgramTargetOGL& target : kFragmentTargets) switchTarget(target, false);
}

void CBackEndOGL::DisableVertexTargets() {
    for (const K kind : kVertexOrders[0]) switchTarget(kVertexTargets[int(kind)], false);
}

void CBackEndOGL::ApplyVertexTargets() {
    for (const K kind : kVertexOrders[vertexTargetKind + 1]) setVertexTarget(int(kind));
    keepColorControl();
}

// PIXELMODE(mode): the mode is kept whatever its value; one before the window waits for it,
// since only then are the driver's extensions known.
void CBackEndOGL::PixelMode(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    pixelMode = GetParamInt(statement, 0);
    switchPixelPipeline();
}

// Each target is switched only where its extension is present, and on only with a program
// that compiled bound there; a mode whose extension is missing says so once.
void CBackEndOGL::switchPixelPipeline() {
    const int mode = pixelMode;
    if (!inTable(mode))
        return;
    pixelTargetKind = targetKindOfPixelMode(mode, pixelTargetKind);
    ApplyFragmentTargets();
    const bool combine = glExtensions.has_GL_EXT_texture_env_combine != 0;
    switch (mode) {
        case CONST_FIXED:
            if (combine)
                gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            break;
        case CONST_COMBINER:
            if (combine)
                setUpCombiner();
            else
                LogMissingExtension(MissingExtension::PixelModeCombiner, "PIXELMODE(COMBINER)",
                                    "GL_EXT_texture_env_combine");
            break;
        case CONST_SHADER:
            if (!glExtensions.has_GL_ZEX_fragment_shader)
                LogMissingExtension(MissingExtension::PixelModeShader, "PIXELMODE(SHADER)",
                                    "GL_ZEX_fragment_shader");
            break;
        case CONST_PROGRAM:
            if (!glExtensions.has_GL_ARB_fragment_program)
                LogMissingExtension(MissingExtension::PixelModeProgram, "PIXELMODE(PROGRAM)",
                                    "GL_ARB_fragment_program");
            break;
        case CONST_PROGRAMNV:
            if (!glExtensions.has_GL_NV_fragment_program)
                LogMissingExtension(MissingExtension::PixelModeProgramNv, "PIXELMODE(PROGRAMNV)",
                                    "GL_NV_fragment_program");
            break;
    }
}

// VERTEXMODE(mode), kept as PIXELMODE's.
void CBackEndOGL::VertexMode(CStatement* statement) {
    if (KeptUntilWindow(statement, context != nullptr))
        return;
    vertexMode = GetParamInt(statement, 0);
    switchVertexPipeline();
}

void CBackEndOGL::switchVertexPipeline() {
    const int mode = vertexMode;
    if (!inTable(mode) || mode == CONST_COMBINER)
        return;
    vertexTargetKind = targetKindOfVertexMode(mode, vertexTargetKind);
    ApplyVertexTargets();
    switch (mode) {
        case CONST_SHADER:
            if (!glExtensions.has_GL_EXT_vertex_shader)
                LogMissingExtension(MissingExtension::VertexModeShader, "VERTEXMODE(SHADER)",
                                    "GL_EXT_vertex_shader");
            break;
        case CONST_PROGRAM:
            if (!glExtensions.has_GL_ARB_vertex_program)
                LogMissingExtension(MissingExtension::VertexModeProgram, "VERTEXMODE(PROGRAM)",
                                    "GL_ARB_vertex_program");
            break;
        case CONST_PROGRAMNV:
            if (!glExtensions.has_GL_NV_vertex_program)
                LogMissingExtension(MissingExtension::VertexModeProgramNv, "VERTEXMODE(PROGRAMNV)",
                                    "GL_NV_vertex_program");
            break;
        default:
            break;
    }
    // Rows tracked before the switch reach the program now in use.
    UploadTrackedMatrices();
}

void CBackEndOGL::ForgetProgramBindings() {
    for (int kind = 0; kind < kProgramKinds; ++kind) {
        boundPixelPrograms[kind] = nullptr;
        boundVertexPrograms[kind] = nullptr;
    }
}

void CBackEndOGL::StartProgramPipelines() {
    ForgetProgramBindings();
    for (int kind = 0; kind < kProgramKinds; ++kind) {
        bindNeutralFragmentProgram(kind);
        bindNeutralVertexProgram(kind);
    }
    // A new context is in FIXED mode already.
    if (pixelMode != CONST_FIXED)
        switchPixelPipeline();
    if (vertexMode != CONST_FIXED)
        switchVertexPipeline();
}

void CBackEndOGL::CarryProgramPipelines() {
    for (int kind = 0; kind < kProgramKinds; ++kind) {
        if (boundPixelPrograms[kind])
            boundPixelPrograms[kind]->Bind(nullptr);
        else
            bindNeutralFragmentProgram(kind);
    }
    for (const K kind : kVertexOrders[vertexTargetKind + 1]) {
        if (CVertexProgramOGL* program = boundVertexPrograms[int(kind)])
            program->Bind(nullptr);
        else
            bindNeutralVertexProgram(int(kind));
    }
    ApplyFragmentTargets();
    ApplyVertexTargets();
}

void CBackEndOGL::UseFixedFunctionPipelines() {
    DisableVertexTargets();
    vertexMode = CONST_FIXED;
    vertexTargetKind = -1;
    keepColorControl();
    DisableFragmentTargets();
    pixelMode = CONST_FIXED;
    pixelTargetKind = -1;
}
