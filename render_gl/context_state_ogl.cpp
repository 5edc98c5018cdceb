/*
 * Takes a snapshot of the current OpenGL context's fixed-function state and writes it into
 * whichever context is current later. Read queries the clear values, the enables, the depth,
 * stencil, blend and raster state, each texture unit's matrix and environment, the ARB program
 * matrices, the lights, the front material and the matrices. It sizes its lists by the extensions
 * present. Apply sends the same values back, giving the lights under an identity modelview before
 * the saved matrices and matrix mode return. Read must run first, because Apply works only from
 * the counts Read filled in.
 */
#include "render_gl/context_state_ogl.h"

#include <algorithm>

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/lights_ogl.h"

namespace {

// The enables the commands set (CULLING, ZMODE, ALPHATEST, STENCILMODE, BLEND, LIGHTING,
// BINDLIGHT, SMOOTHING) and those GL's fixed function reads beside them.
const GLenum kEnableNames[] = {
    GL_CULL_FACE,   GL_DEPTH_TEST,   GL_ALPHA_TEST,     GL_STENCIL_TEST, GL_BLEND,
    GL_LIGHTING,    GL_LIGHT0,       GL_LIGHT1,         GL_LIGHT2,       GL_LIGHT3,
    GL_LIGHT4,      GL_LIGHT5,       GL_LIGHT6,         GL_LIGHT7,       GL_FOG,
    GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_NORMALIZE,    GL_COLOR_MATERIAL,
};

// The texture environment's values: the mode alone without the combiner extensions.
const GLenum kEnvironmentNames[] = {
    GL_TEXTURE_ENV_MODE,   GL_COMBINE_RGB_EXT,    GL_COMBINE_ALPHA_EXT,  GL_SOURCE0_RGB_EXT,
    GL_SOURCE1_RGB_EXT,    GL_SOURCE2_RGB_EXT,    GL_SOURCE0_ALPHA_EXT,  GL_SOURCE1_ALPHA_EXT,
    GL_SOURCE2_ALPHA_EXT,  GL_OPERAND0_RGB_EXT,   GL_OPERAND1_RGB_EXT,   GL_OPERAND2_RGB_EXT,
    GL_OPERAND0_ALPHA_EXT, GL_OPERAND1_ALPHA_EXT, GL_OPERAND2_ALPHA_EXT, GL_RGB_SCALE_EXT,
    GL_ALPHA_SCALE,
};

// The extra slot is for GL_COLOR_SUM_EXT, which Read appends when secondary colour is present.
static_assert(sizeof(kEnableNames) / sizeof(kEnableNames[0]) + 1 <= ContextStateOGL::kEnables,
              "room for the enables and the secondary colour's");
static_assert(sizeof(kEnvironmentNames) / sizeof(kEnvironmentNames[0]) <=
                  ContextStateOGL::kEnvironmentValues,
              "room for the environment");

// Without a combiner extension, only GL_TEXTURE_ENV_MODE is read and written, because the other
// environment names would be invalid enums.
bool hasCombiner() {
    return glExtensions.has_GL_EXT_texture_env_combine ||
           glExtensions.has_GL_ARB_texture_env_combine;
}

// Without multitexture there is no unit to select; Read then keeps units at 1, so every call
// concerns unit 0.
void activeUnit(int unit) {
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
}

void setEnable(GLenum name, GLboolean on) {
    if (on)
        gl.glEnable(name);
    else
        gl.glDisable(name);
}

}  // namespace

// The unit count is clamped to 1..kTextureUnits: a textureUnits of 0 gives 1, and a value above
// the arrays gives kTextureUnits.
void ContextStateOGL::Read(int textureUnits) {
    units = std::max(1, std::min(textureUnits, kTextureUnits));
    if (!glExtensions.has_GL_ARB_multitexture)
        units = 1;
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    gl.glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    gl.glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearStencil);
    gl.glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    gl.glGetFloatv(GL_PROJECTION_MATRIX, projection);
    gl.glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    // The name list is rebuilt on each Read, so Apply toggles exactly the enables that were read,
    // including the colour sum only where its extension exists.
    enableCount = 0;
    for (GLenum name : kEnableNames) enableNames[enableCount++] = name;
    if (glExtensions.has_GL_EXT_secondary_color)
        enableNames[enableCount++] = GL_COLOR_SUM_EXT;
    // glIsEnabled gives a GLboolean per name, and Apply passes it straight to setEnable.
    for (int i = 0; i < enableCount; ++i) enables[i] = gl.glIsEnabled(enableNames[i]);
    gl.glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    gl.glGetIntegerv(GL_FRONT_FACE, &frontFace);
    gl.glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, colourWrite);
    gl.glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
    gl.glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);
    gl.glGetIntegerv(GL_STENCIL_FUNC, &stencilFunction);
    gl.glGetIntegerv(GL_STENCIL_REF, &stencilReference);
    gl.glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencilValueMask);
    gl.glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilWriteMask);
    // The three operations are stored in glStencilOp's argument order: fail, depth fail, depth
    // pass.
    gl.glGetIntegerv(GL_STENCIL_FAIL, &stencilOperations[0]);
    gl.glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &stencilOperations[1]);
    gl.glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &stencilOperations[2]);
    gl.glGetIntegerv(GL_BLEND_SRC, &blendSource);
    gl.glGetIntegerv(GL_BLEND_DST, &blendDestination);
    gl.glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    gl.glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    // GL_POLYGON_MODE returns two values: front first, then back.
    gl.glGetIntegerv(GL_POLYGON_MODE, polygonModes);

    // This gives all 17 environment names with a combiner and just the mode without one.
    environmentCount = hasCombiner() ? int(sizeof(kEnvironmentNames) / sizeof(GLenum)) : 1;
    // The active unit is saved so the per-unit reads can switch units and still leave the context
    // as it was; without multitexture, unit 0 is the only one.
    GLint activeTexture = GL_TEXTURE0_ARB;
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &activeTexture);
    gl.glMatrixMode(GL_TEXTURE);
    for (int unit = 0; unit < units; ++unit) {
        activeUnit(unit);
        gl.glGetFloatv(GL_TEXTURE_MATRIX, textureMatrices[unit]);
        for (int i = 0; i < environmentCount; ++i)
            gl.glGetTexEnviv(GL_TEXTURE_ENV, kEnvironmentNames[i], &environment[unit][i]);
        gl.glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environmentColour[unit]);
    }
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glActiveTextureARB(GLenum(activeTexture));

    programMatrixCount = 0;
    // GL_CURRENT_MATRIX_ARB reports the matrix of the current mode, so each GL_MATRIXi_ARB is
    // selected in turn. The count is clamped to the array, and it stays 0 when neither program
    // extension is present.
    if (glExtensions.has_GL_ARB_vertex_program || glExtensions.has_GL_ARB_fragment_program) {
        GLint count = 0;
        gl.glGetIntegerv(GL_MAX_PROGRAM_MATRICES_ARB, &count);
        programMatrixCount = std::max(0, std::min(int(count), kProgramMatrices));
        for (int i = 0; i < programMatrixCount; ++i) {
            gl.glMatrixMode(GLenum(GL_MATRIX0_ARB + i));
            gl.glGetFloatv(GL_CURRENT_MATRIX_ARB, programMatrices[i]);
        }
    }
    // The matrix mode read at the start is put back after the texture and program matrix modes
    // were selected.
    gl.glMatrixMode(GLenum(matrixMode));

    // GL keeps a light's position and spot direction already transformed into eye coordinates, so
    // these are eye-space values.
    for (int i = 0; i < kLights; ++i) {
        const GLenum name = GLenum(GL_LIGHT0 + i);
        Light& light = lights[i];
        gl.glGetLightfv(name, GL_AMBIENT, light.ambient);
        gl.glGetLightfv(name, GL_DIFFUSE, light.diffuse);
        gl.glGetLightfv(name, GL_SPECULAR, light.specular);
        gl.glGetLightfv(name, GL_POSITION, light.position);
        gl.glGetLightfv(name, GL_SPOT_DIRECTION, light.spotDirection);
        gl.glGetLightfv(name, GL_SPOT_EXPONENT, &light.spotExponent);
        gl.glGetLightfv(name, GL_SPOT_CUTOFF, &light.spotCutoff);
        gl.glGetLightfv(name, GL_CONSTANT_ATTENUATION, &light.attenuation[0]);
        gl.glGetLightfv(name, GL_LINEAR_ATTENUATION, &light.attenuation[1]);
        gl.glGetLightfv(name, GL_QUADRATIC_ATTENUATION, &light.attenuation[2]);
    }
    // Only the front material is kept, and Apply writes it to the front face only.
    gl.glGetMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);
    gl.glGetMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    gl.glGetMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
    gl.glGetMaterialfv(GL_FRONT, GL_EMISSION, materialEmission);
    gl.glGetMaterialfv(GL_FRONT, GL_SHININESS, &materialShininess);
}

// This writes into the context that is current now. The units, environment values and program
// matrices it covers are those Read counted, so the target context is taken to support them.
void ContextStateOGL::Apply() const {
    gl.glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    gl.glClearDepth(clearDepth);
    gl.glClearStencil(clearStencil);

    // Each saved enable is switched on or off explicitly, so a flag left on in the target context
    // is turned off when the snapshot had it off.
    for (int i = 0; i < enableCount; ++i) setEnable(enableNames[i], enables[i]);
    gl.glCullFace(GLenum(cullFace));
    gl.glFrontFace(GLenum(frontFace));
    gl.glDepthFunc(GLenum(depthFunction));
    gl.glDepthMask(depthWrite);
    gl.glColorMask(colourWrite[0], colourWrite[1], colourWrite[2], colourWrite[3]);
    gl.glAlphaFunc(GLenum(alphaFunction), alphaReference);
    gl.glStencilFunc(GLenum(stencilFunction), stencilReference, GLuint(stencilValueMask));
    gl.glStencilMask(GLuint(stencilWriteMask));
    gl.glStencilOp(GLenum(stencilOperations[0]), GLenum(stencilOperations[1]),
                   GLenum(stencilOperations[2]));
    gl.glBlendFunc(GLenum(blendSource), GLenum(blendDestination));
    gl.glLineWidth(lineWidth);
    gl.glShadeModel(GLenum(shadeModel));
    gl.glPolygonMode(GL_FRONT, GLenum(polygonModes[0]));
    gl.glPolygonMode(GL_BACK, GLenum(polygonModes[1]));

    gl.glMatrixMode(GL_TEXTURE);
    for (int unit = 0; unit < units; ++unit) {
        activeUnit(unit);
        gl.glLoadMatrixf(textureMatrices[unit]);
        for (int i = 0; i < environmentCount; ++i)
            gl.glTexEnvi(GL_TEXTURE_ENV, kEnvironmentNames[i], environment[unit][i]);
        gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environmentColour[unit]);
    }
    // Unit 0 is left active afterwards, not the unit that was active when Read ran.
    activeUnit(0);
    for (int i = 0; i < programMatrixCount; ++i) {
        gl.glMatrixMode(GLenum(GL_MATRIX0_ARB + i));
        gl.glLoadMatrixf(programMatrices[i]);
    }

    // The light's position and spot direction were read in eye coordinates: given under the
    // identity they stay there.
    gl.glMatrixMode(GL_MODELVIEW);
    // With the identity loaded, glLightfv's modelview transform leaves the eye-space position and
    // direction unchanged, so the lights land where they were read.
    gl.glLoadIdentity();
    for (int i = 0; i < kLights; ++i) {
        const GLenum name = GLenum(GL_LIGHT0 + i);
        const Light& light = lights[i];
        gl.glLightfv(name, GL_AMBIENT, light.ambient);
        gl.glLightfv(name, GL_DIFFUSE, light.diffuse);
        gl.glLightfv(name, GL_SPECULAR, light.specular);
        gl.glLightfv(name, GL_POSITION, light.position);
        // The spot direction, exponent, cutoff and attenuation are handed to SendLightCone rather
        // than set one by one here.
        SendLightCone(name, light.spotDirection, light.spotExponent, light.spotCutoff,
                      light.attenuation);
    }
    gl.glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);
    gl.glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    gl.glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
    gl.glMaterialfv(GL_FRONT, GL_EMISSION, materialEmission);
    gl.glMaterialf(GL_FRONT, GL_SHININESS, materialShininess);

    // The saved projection and modelview are loaded last, after the lights, because the lights
    // needed the identity modelview.
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(projection);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixf(modelview);
    // The matrix mode is restored last, since the loads above changed it.
    gl.glMatrixMode(GLenum(matrixMode));
}
