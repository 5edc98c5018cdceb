// The lights of the OpenGL renderer and the back end's light, material and USEMATERIAL commands.
#include "render_gl/lights_ogl.h"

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

Vector3 readVector(CStatement* statement) {
    return Vector3(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2));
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

void lightVector(GLenum light, GLenum name, const Vector3& v, float w) {
    const GLfloat values[4] = {v.x, v.y, v.z, w};
    gl.glLightfv(light, name, values);
}

void attenuations(GLenum light, const CLightOGL& record) {
    gl.glLightf(light, GL_CONSTANT_ATTENUATION, record.constantAttenuation);
    gl.glLightf(light, GL_LINEAR_ATTENUATION, record.linearAttenuation);
    gl.glLightf(light, GL_QUADRATIC_ATTENUATION, record.quadraticAttenuation);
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
    *this = CLightOGL(origin);
    for (CStatement* s = origin.definition ? origin.definition->body : nullptr; s; s = s->next) {
        switch (s->id) {
            case CMD_LIGHTAMBIENT4F:
                readColour(s, ambient, 4);
                break;
            case CMD_LIGHTCUTOFF:
                cutoff = floatAt(s, 0);
                break;
            case CMD_LIGHTEXPONENT:
                exponent = floatAt(s, 0);
                break;
            case CMD_LIGHTDIFFUSE3F:
                readColour(s, diffuse, 3);
                break;
            case CMD_LIGHTDIFFUSE4F:
                readColour(s, diffuse, 4);
                break;
            case CMD_LIGHTDIRECTION3F:
                direction = readVector(s);
                break;
            case CMD_LIGHTPOSITION3F:
                position = readVector(s);
                break;
            case CMD_LIGHTSPECULAR3F:
                readColour(s, specular, 3);
                break;
            case CMD_LIGHTSPECULAR4F:
                readColour(s, specular, 4);
                break;
            case CMD_LIGHTTYPE:
                type = GetParamInt(s, 0);
                break;
            case CMD_ATTCONSTANT:
                constantAttenuation = floatAt(s, 0);
                break;
            case CMD_ATTLINEAR:
                linearAttenuation = floatAt(s, 0);
                break;
            case CMD_ATTQUADRATIC:
                quadraticAttenuation = floatAt(s, 0);
                break;
            default:
                break;
        }
    }
}

CLightOGL::CLightOGL(const ResourceOriginOGL& keep) : origin(keep) {
    direction = Vector3(0.0f, 0.0f, -1.0f);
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
    switch (record->type) {
        case CONST_OMNI:
            lightVector(light, GL_POSITION, record->position, 1.0f);
            gl.glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            attenuations(light, *record);
            break;
        case CONST_SPOT: {
            lightVector(light, GL_POSITION, record->position, 1.0f);
            const GLfloat direction[3] = {record->direction.x, record->direction.y,
                                          record->direction.z};
            gl.glLightfv(light, GL_SPOT_DIRECTION, direction);
            gl.glLightf(light, GL_SPOT_EXPONENT, record->exponent);
            gl.glLightf(light, GL_SPOT_CUTOFF, record->cutoff);
            attenuations(light, *record);
            break;
        }
        case CONST_DIRECTIONAL:
            lightVector(light, GL_POSITION, record->direction, 0.0f);
            break;
        default:
            gl.glDisable(light);
            break;
    }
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
    const GLfloat shininess = floatAt(statement, 0);
    gl.glMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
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
