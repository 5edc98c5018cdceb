// The lights of the OpenGL renderer and the back end's light, material and USEMATERIAL commands.
#include "render_gl/lights_ogl.h"
#include "render_gl/programs_ogl.h"

#include "foundation/debug_log.h"
#include "foundation/string_helpers.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"
#include "targets/target_owner.h"

namespace {

float floatAt(CStatement* statement, int index) {
    return float(GetParamFloat(statement, index));
}

void readColour(CStatement* statement, float colour[4], int count) {
    for (int i = 0; i < count; ++i) colour[i] = floatAt(statement, i);
    if (count == 3)
        colour[3] = 1.0f;
}

// GL_LIGHT0 + parameter 0, or false with a line in the log when it names none of GL's lights.
bool glLightOf(CStatement* statement, const char* command, GLenum& light) {
    const int index = GetParamInt(statement, 0);
    if (index < 0 || index >= CLightOGL::kLightCount) {
        DebugLog::print("%s: light %d is not one of 0 to %d\n", command, index,
                        CLightOGL::kLightCount - 1);
        return false;
    }
    light = GLenum(GL_LIGHT0 + index);
    return true;
}

void lightVector(GLenum light, GLenum name, const float v[3], float w) {
    const GLfloat values[4] = {v[0], v[1], v[2], w};
    gl.glLightfv(light, name, values);
}

void material(CStatement* statement, GLenum name) {
    GLfloat colour[4];
    readColour(statement, colour, 4);
    gl.glMaterialfv(GL_FRONT, name, colour);
}

}  // namespace

CLightOGL::CLightOGL(CStatement* definition) : origin(nullptr, definition) {
    ReadBlock();
}

void CLightOGL::ReadBlock() {
    static_cast<LightSettings&>(*this) = readLightSettings(origin.definition);
}

// ---- The back end's commands ----

void CBackEndOGL::BindLight(CStatement* statement) {
    GLenum light = GL_LIGHT0;
    if (!glLightOf(statement, "BINDLIGHT", light))
        return;
    const CLightOGL* record = FindLight(GetParamText(statement, 1));
    if (!record) {
        gl.glDisable(light);
        return;
    }
    gl.glEnable(light);
    gl.glLightfv(light, GL_AMBIENT, record->ambient);
    gl.glLightfv(light, GL_DIFFUSE, record->diffuse);
    gl.glLightfv(light, GL_SPECULAR, record->specular);
    // Every parameter of the light, whatever the type: what a type does not use gets GL's
    // default, so nothing of a light bound here before comes back when SETLIGHTPOS later makes
    // a directional light positional.
    LightSettings spot;
    switch (record->type) {
        case CONST_OMNI:
            lightVector(light, GL_POSITION, record->position, 1.0f);
            spot.constantAttenuation = record->constantAttenuation;
            spot.linearAttenuation = record->linearAttenuation;
            spot.quadraticAttenuation = record->quadraticAttenuation;
            break;
        case CONST_SPOT:
            lightVector(light, GL_POSITION, record->position, 1.0f);
            spot = *record;
            break;
        case CONST_DIRECTIONAL:
            lightVector(light, GL_POSITION, record->direction, 0.0f);
            break;
        default:
            gl.glDisable(light);
            return;
    }
    const GLfloat attenuation[3] = {spot.constantAttenuation, spot.linearAttenuation,
                                    spot.quadraticAttenuation};
    SendLightCone(light, spot.direction, spot.exponent, spot.cutoff, attenuation);
}

void SendLightCone(GLenum light, const GLfloat direction[3], GLfloat exponent, GLfloat cutoff,
                   const GLfloat attenuation[3]) {
    gl.glLightfv(light, GL_SPOT_DIRECTION, direction);
    gl.glLightf(light, GL_SPOT_EXPONENT, exponent);
    gl.glLightf(light, GL_SPOT_CUTOFF, cutoff);
    gl.glLightf(light, GL_CONSTANT_ATTENUATION, attenuation[0]);
    gl.glLightf(light, GL_LINEAR_ATTENUATION, attenuation[1]);
    gl.glLightf(light, GL_QUADRATIC_ATTENUATION, attenuation[2]);
}

void CBackEndOGL::UnbindLight(CStatement* statement) {
    GLenum light = GL_LIGHT0;
    if (glLightOf(statement, "UNBINDLIGHT", light))
        gl.glDisable(light);
}

void CBackEndOGL::SetLightPos(CStatement* statement) {
    GLenum light = GL_LIGHT0;
    if (!glLightOf(statement, "SETLIGHTPOS", light))
        return;
    const GLfloat values[4] = {floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3),
                               1.0f};
    gl.glLightfv(light, GL_POSITION, values);
}

void CBackEndOGL::SetLightDir(CStatement* statement) {
    GLenum light = GL_LIGHT0;
    if (!glLightOf(statement, "SETLIGHTDIR", light))
        return;
    const GLfloat values[4] = {floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3),
                               0.0f};
    gl.glLightfv(light, GL_POSITION, values);
}

void CBackEndOGL::SetLightSpotDir(CStatement* statement) {
    GLenum light = GL_LIGHT0;
    if (!glLightOf(statement, "SETLIGHTSPOTDIR", light))
        return;
    const GLfloat values[4] = {floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3),
                               0.0f};
    gl.glLightfv(light, GL_SPOT_DIRECTION, values);
}

// GL's single-colour model adds the lit specular before texturing, so that a dark texture hides
// a highlight; Direct3D 9 adds it after the texture stages and cannot do otherwise: the
// separate model it is. While a vertex program draws, GL computes no lighting, but the separate
// model under LIGHTING(1) would add the program's secondary colour to its primary, which no
// renderer does otherwise: the single model then.
GLenum CBackEndOGL::wantedColorControl() const {
    const bool programDraws = vertexTargetKind >= 0 && boundVertexPrograms[vertexTargetKind] &&
                              boundVertexPrograms[vertexTargetKind]->compiled;
    return programDraws ? GL_SINGLE_COLOR : GL_SEPARATE_SPECULAR_COLOR;
}

void CBackEndOGL::applyLightModel() {
    colorControl = wantedColorControl();
    gl.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GLint(colorControl));
}

void CBackEndOGL::keepColorControl() {
    if (wantedColorControl() != colorControl)
        applyLightModel();
}

void CBackEndOGL::Lighting(CStatement* statement) {
    if (GetParamInt(statement, 0))
        gl.glEnable(GL_LIGHTING);
    else
        gl.glDisable(GL_LIGHTING);
}

void CBackEndOGL::MaterialAmbient(CStatement* statement) {
    material(statement, GL_AMBIENT);
}

void CBackEndOGL::MaterialDiffuse(CStatement* statement) {
    GLfloat colour[4];
    readColour(statement, colour, 4);
    gl.glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    // Unlit drawing takes the diffuse colour too (objects that lack colours excepted: they draw
    // with white).
    scriptAttributes.SetColour(colour[0], colour[1], colour[2], 1.0f);
    gl.glColor3fv(colour);
}

void CBackEndOGL::MaterialSpecular(CStatement* statement) {
    material(statement, GL_SPECULAR);
}

void CBackEndOGL::MaterialEmission(CStatement* statement) {
    material(statement, GL_EMISSION);
}

void CBackEndOGL::MaterialShininess(CStatement* statement) {
    // GL would refuse what lies outside 0 to 128 without a word: say it, and keep the shininess.
    const double shininess = GetParamFloat(statement, 0);
    if (!shininessAccepted(shininess))
        return;
    const GLfloat value = GLfloat(shininess);
    gl.glMaterialfv(GL_FRONT, GL_SHININESS, &value);
}

void CBackEndOGL::UseMaterial(CStatement* statement) {
    if (!owner)
        return;
    if (CStatement* block = FindMaterial(GetParamText(statement, 0))) {
        RunBlock(block);
        return;
    }
    // Not a material: the function of that name, or the unknown function's line.
    owner->Call(statement);
}
