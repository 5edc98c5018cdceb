/*
 * Reads a LIGHT block's statements into a LightSettings and refuses values OpenGL would reject.
 * readLightSettings walks the block, drops any statement NotANumberRefused rejects and copies
 * colours and vectors directly. Cut-off, exponent and attenuations go through readLimited, which
 * checks them with accepted and logs refusals through commandName and rangeText. After the walk, a
 * block whose three attenuations all ended at 0 gets the default attenuations back.
 * shininessAccepted applies the same kind of range check to MATERIALSHININESS.
 */
#include "targets/light_settings.h"

#include "foundation/debug_log.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"
#include "targets/number_checks.h"

namespace {

void readColour(CStatement* statement, int components, float colour[4]) {
    for (int i = 0; i < 3; ++i) colour[i] = float(GetParamFloat(statement, i));
    // Three components leave alpha at 1, so a 3f command after a 4f one resets the alpha the 4f
    // command set.
    colour[3] = components == 4 ? float(GetParamFloat(statement, 3)) : 1.0f;
}

void readVector(CStatement* statement, float vector[3]) {
    for (int i = 0; i < 3; ++i) vector[i] = float(GetParamFloat(statement, i));
}

const char* commandName(int id) {
    switch (id) {
        case CMD_LIGHTCUTOFF:
            return "LIGHTCUTOFF";
        case CMD_LIGHTEXPONENT:
            return "LIGHTEXPONENT";
        case CMD_ATTCONSTANT:
            return "ATTCONSTANT";
        case CMD_ATTLINEAR:
            return "ATTLINEAR";
        // Only the five limited commands reach here, so the default stands for ATTQUADRATIC alone.
        default:
            return "ATTQUADRATIC";
    }
}

// The ranges OpenGL takes; the texts say which one a refused value missed.
bool accepted(int id, double value) {
    switch (id) {
        case CMD_LIGHTCUTOFF:
            // 180 is taken exactly as the no-spot value, while 90.5 or 179 is refused; a NaN fails
            // every comparison and is refused too.
            return value == 180.0 || (value >= 0.0 && value <= 90.0);
        case CMD_LIGHTEXPONENT:
            return value >= 0.0 && value <= 128.0;
        // The three attenuation commands: any non-negative value, with no upper bound.
        default:
            return value >= 0.0;
    }
}

const char* rangeText(int id) {
    switch (id) {
        case CMD_LIGHTCUTOFF:
            return "neither 180 nor within 0 to 90";
        case CMD_LIGHTEXPONENT:
            return "not within 0 to 128";
        default:
            return "below 0";
    }
}

// A cut-off, exponent or attenuation: the value when OpenGL takes it, else a line and the
// setting as it was.
void readLimited(CStatement* definition, CStatement* statement, float& setting) {
    const double value = GetParamFloat(statement, 0);
    if (accepted(statement->id, value)) {
        setting = float(value);
        return;
    }
    // The name is looked up only for the log line; a null name prints as empty.
    const char* name = GetParamText(definition, 0);
    DebugLog::print("%s: %g is %s: light \"%s\" keeps %g\n", commandName(statement->id), value,
                    rangeText(statement->id), name ? name : "", double(setting));
}

}  // namespace

LightSettings readLightSettings(CStatement* definition) {
    LightSettings settings;
    for (CStatement* s = definition ? definition->body : nullptr; s; s = s->next) {
        // A statement with an argument that is not a number is skipped whole, logged with the
        // light's name, before any of its values are copied.
        if (NotANumberRefused(s, GetParamText(definition, 0)))
            continue;
        switch (s->id) {
            case CMD_LIGHTTYPE:
                // Stored as given, with no check against the OMNI, DIRECTIONAL or SPOT values.
                settings.type = GetParamInt(s, 0);
                break;
            case CMD_LIGHTAMBIENT4F:
                readColour(s, 4, settings.ambient);
                break;
            case CMD_LIGHTDIFFUSE3F:
                readColour(s, 3, settings.diffuse);
                break;
            case CMD_LIGHTDIFFUSE4F:
                readColour(s, 4, settings.diffuse);
                break;
            case CMD_LIGHTSPECULAR3F:
                readColour(s, 3, settings.specular);
                break;
            case CMD_LIGHTSPECULAR4F:
                readColour(s, 4, settings.specular);
                break;
            case CMD_LIGHTPOSITION3F:
                readVector(s, settings.position);
                break;
            case CMD_LIGHTDIRECTION3F:
                readVector(s, settings.direction);
                break;
            case CMD_LIGHTCUTOFF:
                readLimited(definition, s, settings.cutoff);
                break;
            case CMD_LIGHTEXPONENT:
                readLimited(definition, s, settings.exponent);
                break;
            case CMD_ATTCONSTANT:
                readLimited(definition, s, settings.constantAttenuation);
                break;
            case CMD_ATTLINEAR:
                readLimited(definition, s, settings.linearAttenuation);
                break;
            case CMD_ATTQUADRATIC:
                readLimited(definition, s, settings.quadraticAttenuation);
                break;
            default:
                break;
        }
    }
    // Every attenuation 0 divides by 0: OpenGL lights everything fully, Direct3D 9 nothing.
    if (settings.constantAttenuation == 0.0f && settings.linearAttenuation == 0.0f &&
        settings.quadraticAttenuation == 0.0f) {
        // ATTCONSTANT 0 with no other attenuation command already reaches here, since linear and
        // quadratic default to 0; a fresh LightSettings then supplies 1, 0 and 0, in step with the
        // struct's initialisers.
        const LightSettings defaults;
        settings.constantAttenuation = defaults.constantAttenuation;
        settings.linearAttenuation = defaults.linearAttenuation;
        settings.quadraticAttenuation = defaults.quadraticAttenuation;
        const char* name = GetParamText(definition, 0);
        DebugLog::print("LIGHT: light \"%s\" has all three attenuations 0: it keeps %g %g %g\n",
                        name ? name : "", double(settings.constantAttenuation),
                        double(settings.linearAttenuation), double(settings.quadraticAttenuation));
    }
    return settings;
}

bool shininessAccepted(double shininess) {
    // Both bounds are inclusive, and a NaN fails both comparisons, so it is refused with the line.
    if (shininess >= 0.0 && shininess <= 128.0)
        return true;
    DebugLog::print("MATERIALSHININESS: %g is not within 0 to 128: the shininess stays as it was\n",
                    shininess);
    return false;
}
