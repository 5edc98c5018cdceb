/*
 * Screens numeric commands for arguments that are not numbers, before the commands run or are read
 * into a light. takesOnlyNumbers names the commands that are checked. NotANumberRefused walks a
 * statement's arguments in order and stops at the first NaN. It logs the command's name and that
 * argument's 1-based place, worded for a LIGHT block when a light name is given and for a skipped
 * command otherwise.
 */
#include "targets/number_checks.h"

#include <cmath>

#include "foundation/debug_log.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"

namespace {

bool takesOnlyNumbers(int id) {
    switch (id) {
        case CMD_COLOR3F:
        case CMD_COLOR4F:
        case CMD_SPECULAR3F:
        case CMD_CLEARCOLOR:
        case CMD_LIGHTAMBIENT4F:
        case CMD_LIGHTDIFFUSE3F:
        case CMD_LIGHTDIFFUSE4F:
        case CMD_LIGHTSPECULAR3F:
        case CMD_LIGHTSPECULAR4F:
        case CMD_LIGHTDIRECTION3F:
        case CMD_LIGHTPOSITION3F:
        case CMD_LIGHTCUTOFF:
        case CMD_LIGHTEXPONENT:
        case CMD_ATTCONSTANT:
        case CMD_ATTLINEAR:
        case CMD_ATTQUADRATIC:
        case CMD_SETLIGHTDIR:
        case CMD_SETLIGHTPOS:
        case CMD_SETLIGHTSPOTDIR:
        case CMD_MATERIALAMBIENT:
        case CMD_MATERIALDIFFUSE:
        case CMD_MATERIALSPECULAR:
        case CMD_MATERIALEMISSION:
        case CMD_MATERIALSHININESS:
        case CMD_TRANSLATE:
        case CMD_ROTATE:
        case CMD_SCALE:
        case CMD_LOADMATRIX:
        case CMD_MULTMATRIX:
        case CMD_ORTHO:
        case CMD_FRUSTUM:
        case CMD_FRUSTUMFOV:
        case CMD_MATRIXTRANSLATE:
        case CMD_MATRIXROTATE:
        case CMD_MATRIXSCALE:
        case CMD_MATRIXLOAD:
        case CMD_MATRIXMULTIPLY:
        case CMD_MATRIXLOOKAT:
        case CMD_MATRIXORTHO:
        case CMD_MATRIXFRUSTUM:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool NotANumberRefused(CStatement* statement, const char* lightName) {
    // A null statement, or any command outside the list, is never refused.
    if (!statement || !takesOnlyNumbers(statement->id))
        return false;
    for (int i = 0; i < statement->paramCount; ++i) {
        // Each argument is read through GetParamFloat and only a NaN counts; infinities pass.
        if (!std::isnan(GetParamFloat(statement, i)))
            continue;
        const CommandRow* row = commandRow(statement->id);
        // An id with no command row is named "?".
        const char* command = row ? row->name : "?";
        if (lightName)
            DebugLog::print("%s: argument %d is not a number: light \"%s\" keeps what it had\n",
                            command, i + 1, lightName);
        else
            DebugLog::print("%s: argument %d is not a number: the command is skipped\n", command,
                            i + 1);
        // Later arguments are not checked, so there is one line per statement: a NaN in the second
        // parameter reports argument 2.
        return true;
    }
    return false;
}
