#include "targets/projection_checks.h"

#include <cmath>

#include "foundation/debug_log.h"

bool PerspectiveAnglesRefused(float fovX, float fovY) {
    if (std::isfinite(fovX) && std::isfinite(fovY) && fovX != 0.0f && fovY != 0.0f)
        return false;
    DebugLog::print("FRUSTUMFOV: the angles %g and %g give no perspective\n", fovX, fovY);
    return true;
}

namespace {

// Why the box gives no projection, or null.
const char* boxFault(const ProjectionBox& box, bool perspective) {
    const double values[6] = {box.left, box.right, box.bottom, box.top, box.zNear, box.zFar};
    for (const double value : values)
        if (!std::isfinite(value))
            return "a value is not a finite number";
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
