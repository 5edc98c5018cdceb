/*
 * Checks the values of projection, rotation and look-at commands before a renderer uses them. Each
 * Refused function returns false for usable values; otherwise it logs one line showing the values
 * and returns true. PerspectiveBox turns FRUSTUMFOV's angles into a ProjectionBox, and
 * ProjectionBoxOf reads FRUSTUM's or ORTHO's six parameters into one; ProjectionBoxRefused then
 * tests either box through boxFault. Lengths are summed in double, so squares of large floats do
 * not overflow.
 */
#include "targets/projection_checks.h"

#include <cmath>

#include "foundation/debug_log.h"
#include "script/expression.h"

bool PerspectiveAnglesRefused(float fovX, float fovY) {
    // isfinite rejects both NaN and infinities; a 0 angle would make a box of zero width or
    // height.
    if (std::isfinite(fovX) && std::isfinite(fovY) && fovX != 0.0f && fovY != 0.0f)
        return false;
    DebugLog::print("FRUSTUMFOV: the angles %g and %g give no perspective\n", fovX, fovY);
    return true;
}

ProjectionBox PerspectiveBox(float fovX, float fovY, float zNear, float zFar) {
    const double degree = 3.14159 / 180.0;
    // Half the full angle gives the half width at the near plane. With fovX 90 and zNear 1,
    // tan(45°) is about 1, so left and right are about -1 and 1.
    const double w = std::tan(double(fovX) * 0.5 * degree) * zNear;
    const double h = std::tan(double(fovY) * 0.5 * degree) * zNear;
    return {-w, w, -h, h, zNear, zFar};
}

ProjectionBox ProjectionBoxOf(CStatement* statement, int first) {
    return {GetParamFloat(statement, first),     GetParamFloat(statement, first + 1),
            GetParamFloat(statement, first + 2), GetParamFloat(statement, first + 3),
            GetParamFloat(statement, first + 4), GetParamFloat(statement, first + 5)};
}

namespace {

// Why the box gives no projection, or null.
const char* boxFault(const ProjectionBox& box, bool perspective) {
    // Non-finite values are rejected first, so the comparisons below only ever see numbers; the
    // message names only the first fault found.
    const double values[6] = {box.left, box.right, box.bottom, box.top, box.zNear, box.zFar};
    for (const double value : values)
        if (!std::isfinite(value))
            return "a value is not a finite number";
    // Only a perspective box needs both planes in front of the eye; an orthographic near or far
    // may be 0 or negative.
    if (perspective && (box.zNear <= 0.0 || box.zFar <= 0.0))
        return "near and far must lie in front of the eye, above 0";
    if (box.left == box.right)
        return "left = right";
    if (box.bottom == box.top)
        return "bottom = top";
    if (box.zNear == box.zFar)
        return "near = far";
    return nullptr;
}

}  // namespace

bool ProjectionBoxRefused(const char* command, const ProjectionBox& box, bool perspective) {
    const char* fault = boxFault(box, perspective);
    if (!fault)
        return false;
    DebugLog::print("%s: the box %g, %g, %g, %g, %g, %g gives no projection (%s)\n", command,
                    box.left, box.right, box.bottom, box.top, box.zNear, box.zFar, fault);
    return true;
}

bool RotationAxisRefused(const char* command, float x, float y, float z) {
    // An axis of (0, 0, 1e-5) has length 1e-5, below 1e-4, and is refused. An infinite component
    // gives an infinite length, which fails isfinite.
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (std::isfinite(length) && length > 1e-4)
        return false;
    DebugLog::print("%s: the axis %g, %g, %g has no direction: nothing is turned\n", command, x, y,
                    z);
    return true;
}

bool LookAtRefused(const char* command, const float eye[3], const float centre[3],
                   const float up[3]) {
    // The line of sight runs from the eye to the centre.
    const double sight[3] = {double(centre[0]) - eye[0], double(centre[1]) - eye[1],
                             double(centre[2]) - eye[2]};
    const double sightLength =
        std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + sight[2] * sight[2]);
    if (!std::isfinite(sightLength) || sightLength <= 1e-4) {
        DebugLog::print(
            "%s: the eye %g, %g, %g is on the centre: there is no line of sight, the matrix "
            "stays\n",
            command, eye[0], eye[1], eye[2]);
        return true;
    }
    const double upLength =
        std::sqrt(double(up[0]) * up[0] + double(up[1]) * up[1] + double(up[2]) * up[2]);
    // The sine of the angle between up and the line of sight.
    const double side[3] = {sight[1] * up[2] - sight[2] * up[1],
                            sight[2] * up[0] - sight[0] * up[2],
                            sight[0] * up[1] - sight[1] * up[0]};
    // The length of sight × up equals |sight|·|up|·sin θ, so dividing by both lengths leaves the
    // sine. With sight (0, 0, -1) and up (0, 0, 1), the cross product is 0, the sine is 0 and the
    // look-at is refused.
    const double sine = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]) /
                        (sightLength * upLength);
    if (!std::isfinite(upLength) || upLength <= 1e-4 || !std::isfinite(sine) || sine <= 1e-4) {
        DebugLog::print(
            "%s: the up vector %g, %g, %g has no direction across the line of sight: the "
            "matrix stays\n",
            command, up[0], up[1], up[2]);
        return true;
    }
    return false;
}
