// The render-state commands of the OpenGL renderer and the two mode switches, PIXELMODE and
// VERTEXMODE, that pick the fragment and vertex pipelines. Each command calls GL at once.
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

void CBackEndOGL::DisableFragmentTargets() {
    enableIf(glExtensions.has_GL_ZEX_fragment_shader != 0, kFragmentShaderZex, false);
    enableIf(glExtensions.has_GL_ARB_fragment_program != 0, GL_FRAGMENT_PROGRAM_ARB, false);
    enableIf(glExtensions.has_GL_NV_fragment_program != 0, kFragmentProgramNv, false);
}

void CBackEndOGL::DisableVertexTargets() {
    enableIf(glExtensions.has_GL_ARB_vertex_program != 0, kVertexProgramTarget, false);
    enableIf(glExtensions.has_GL_EXT_vertex_shader != 0, GL_VERTEX_SHADER_EXT, false);
    enableIf(glExtensions.has_GL_NV_vertex_program != 0, kVertexProgramTarget, false);
}

// PIXELMODE(mode): each target is switched only where its extension is present; a mode whose
// extension is missing says so once.
void CBackEndOGL::PixelMode(CStatement* statement) {
    const int mode = GetParamInt(statement, 0);
    pixelMode = mode;
    const bool zex = glExtensions.has_GL_ZEX_fragment_shader != 0;
    const bool arb = glExtensions.has_GL_ARB_fragment_program != 0;
    const bool nv = glExtensions.has_GL_NV_fragment_program != 0;
    const bool combine = glExtensions.has_GL_EXT_texture_env_combine != 0;
    switch (mode) {
        case CONST_FIXED:
        case CONST_COMBINER:
            DisableFragmentTargets();
            if (!combine) {
                if (mode == CONST_COMBINER)
                    LogMissingExtension(MissingExtension::PixelModeCombiner, "PIXELMODE(COMBINER)",
                                        "GL_EXT_texture_env_combine");
            } else if (mode == CONST_FIXED) {
                gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            } else {
                setUpCombiner();
            }
            break;
        case CONST_SHADER:
            enableIf(zex, kFragmentShaderZex, true);
            enableIf(arb, GL_FRAGMENT_PROGRAM_ARB, false);
            enableIf(nv, kFragmentProgramNv, false);
            if (!zex)
                LogMissingExtension(MissingExtension::PixelModeShader, "PIXELMODE(SHADER)",
                                    "GL_ZEX_fragment_shader");
            break;
        case CONST_PROGRAM:
            enableIf(zex, kFragmentShaderZex, false);
            enableIf(arb, GL_FRAGMENT_PROGRAM_ARB, true);
            enableIf(nv, kFragmentProgramNv, false);
            if (!arb)
                LogMissingExtension(MissingExtension::PixelModeProgram, "PIXELMODE(PROGRAM)",
                                    "GL_ARB_fragment_program");
            break;
        case CONST_PROGRAMNV:
            enableIf(zex, kFragmentShaderZex, false);
            enableIf(arb, GL_FRAGMENT_PROGRAM_ARB, false);
            enableIf(nv, kFragmentProgramNv, true);
            if (!nv)
                LogMissingExtension(MissingExtension::PixelModeProgramNv, "PIXELMODE(PROGRAMNV)",
                                    "GL_NV_fragment_program");
            break;
        default:
            break;
    }
}

// VERTEXMODE(mode): the ARB and NV vertex programs share one enable, switched in the order that
// leaves the mode's own target on.
void CBackEndOGL::VertexMode(CStatement* statement) {
    const int mode = GetParamInt(statement, 0);
    vertexMode = mode;
    const bool arb = glExtensions.has_GL_ARB_vertex_program != 0;
    const bool nv = glExtensions.has_GL_NV_vertex_program != 0;
    const bool ext = glExtensions.has_GL_EXT_vertex_shader != 0;
    switch (mode) {
        case CONST_PROGRAMNV:
            enableIf(arb, kVertexProgramTarget, false);
            enableIf(ext, GL_VERTEX_SHADER_EXT, false);
            enableIf(nv, kVertexProgramTarget, true);
            if (!nv)
                LogMissingExtension(MissingExtension::VertexModeProgramNv, "VERTEXMODE(PROGRAMNV)",
                                    "GL_NV_vertex_program");
            break;
        case CONST_PROGRAM:
            enableIf(ext, GL_VERTEX_SHADER_EXT, false);
            enableIf(nv, kVertexProgramTarget, false);
            enableIf(arb, kVertexProgramTarget, true);
            if (!arb)
                LogMissingExtension(MissingExtension::VertexModeProgram, "VERTEXMODE(PROGRAM)",
                                    "GL_ARB_vertex_program");
            break;
        case CONST_SHADER:
            enableIf(ext, GL_VERTEX_SHADER_EXT, true);
            enableIf(arb, kVertexProgramTarget, false);
            enableIf(nv, kVertexProgramTarget, false);
            if (!ext)
                LogMissingExtension(MissingExtension::VertexModeShader, "VERTEXMODE(SHADER)",
                                    "GL_EXT_vertex_shader");
            break;
        case CONST_FIXED:
            DisableVertexTargets();
            break;
        default:
            break;
    }
    // Rows tracked before the switch reach the program now in use.
    UploadTrackedMatrices();
}
