#include "render_d3d9/light_rules_dx9.h"

#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"

namespace {

// Far enough for any scene, and below the largest range Direct3D accepts (the square root of
// the largest float).
constexpr float kLightRange = 1.0e18f;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

void readColor(CStatement* statement, int components, float color[4]) {
    for (int i = 0; i < 3; ++i) color[i] = float(GetParamFloat(statement, i));
    color[3] = components == 4 ? float(GetParamFloat(statement, 3)) : 1.0f;
}

void readVector(CStatement* statement, float vector[3]) {
    for (int i = 0; i < 3; ++i) vector[i] = float(GetParamFloat(statement, i));
}

void copy(const float* from, float* to, int count) {
    for (int i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

LightSettingsDX9 readLightBlockDX9(CStatement* body) {
    LightSettingsDX9 settings;
    for (CStatement* statement = body; statement; statement = statement->next) {
        switch (statement->id) {
            case CMD_LIGHTTYPE:
                settings.type = GetParamInt(statement, 0);
                break;
            case CMD_LIGHTAMBIENT4F:
                readColor(statement, 4, settings.ambient);
                break;
            case CMD_LIGHTDIFFUSE3F:
                readColor(statement, 3, settings.diffuse);
                break;
            case CMD_LIGHTDIFFUSE4F:
                readColor(statement, 4, settings.diffuse);
                break;
            case CMD_LIGHTSPECULAR3F:
                readColor(statement, 3, settings.specular);
                break;
            case CMD_LIGHTSPECULAR4F:
                readColor(statement, 4, settings.specular);
                break;
            case CMD_LIGHTPOSITION3F:
                readVector(statement, settings.position);
                break;
            case CMD_LIGHTDIRECTION3F:
                readVector(statement, settings.direction);
                break;
            case CMD_LIGHTCUTOFF:
                settings.cutoff = float(GetParamFloat(statement, 0));
                break;
            case CMD_LIGHTEXPONENT:
                settings.exponent = float(GetParamFloat(statement, 0));
                break;
            case CMD_ATTCONSTANT:
                settings.constantAttenuation = float(GetParamFloat(statement, 0));
                break;
            case CMD_ATTLINEAR:
                settings.linearAttenuation = float(GetParamFloat(statement, 0));
                break;
            case CMD_ATTQUADRATIC:
                settings.quadraticAttenuation = float(GetParamFloat(statement, 0));
                break;
            default:
                break;
        }
    }
    return settings;
}

LightRecordDX9 defaultLightRecordDX9() {
    LightRecordDX9 record;
    record.range = kLightRange;
    record.attenuation0 = 1.0f;
    return record;
}

bool lightRecordDX9(const LightSettingsDX9& settings, LightRecordDX9& record) {
    record = defaultLightRecordDX9();
    copy(settings.diffuse, record.diffuse, 4);
    copy(settings.specular, record.specular, 4);
    copy(settings.ambient, record.ambient, 4);
    copy(settings.position, record.position, 3);
    copy(settings.direction, record.direction, 3);
    record.attenuation0 = settings.constantAttenuation;
    record.attenuation1 = settings.linearAttenuation;
    record.attenuation2 = settings.quadraticAttenuation;
    switch (settings.type) {
        case CONST_OMNI:
            record.type = kLightPoint;
            return true;
        case CONST_DIRECTIONAL:
            record.type = kLightDirectional;
            for (int i = 0; i < 3; ++i) record.direction[i] = -settings.direction[i];
            return true;
        case CONST_SPOT: {
            record.type = kLightSpot;
            // The whole cone, at most a half space; without an exponent the edge is hard, as
            // OpenGL's is, otherwise the light falls off from the axis.
            double cone = 2.0 * double(settings.cutoff);
            if (!(cone >= 0.0))
                cone = 0.0;
            if (cone > 180.0)
                cone = 180.0;
            record.phi = float(cone * kRadiansPerDegree);
            record.falloff = settings.exponent > 0.0f ? settings.exponent : 1.0f;
            record.theta = settings.exponent > 0.0f ? 0.0f : record.phi;
            return true;
        }
        default:
            return false;
    }
}
