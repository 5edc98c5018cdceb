// The projections (and the rotations and look-ats) that both renderers refuse. Angles or a box that
// make no projection would give a projection matrix of infinities (Direct3D 9's helpers), or none
// at all (GL refuses glFrustum and glOrtho after the command has loaded the identity): either way
// the picture goes blank without a word. A refused command logs one line and changes nothing, so
// the projection it would have replaced stays in force, and with it the culling by its planes.
#pragma once

// True, with the line, when FRUSTUMFOV's angles give no perspective: an angle that is 0 or not
// a finite number (the aspect is the ratio of the two, on one renderer or the other).
bool PerspectiveAnglesRefused(float fovX, float fovY);

// The six values of FRUSTUM and ORTHO, in the order the commands take them.
struct ProjectionBox {
    double left, right, bottom, top, zNear, zFar;
};

class CStatement;

// FRUSTUMFOV's box: the half widths of the two full opening angles (degrees) at the near plane,
// with the degree factor of 3.14159, which scripts written for the OpenGL renderer expect.
ProjectionBox PerspectiveBox(float fovX, float fovY, float zNear, float zFar);

// FRUSTUM's and ORTHO's six values from parameter first on (1 for their MATRIX forms).
ProjectionBox ProjectionBoxOf(CStatement* statement, int first);

// True, with a line that names the command, when the box gives no projection: a value that is
// not a finite number, left = right, bottom = top or near = far, and for a perspective a near or
// far plane that is not in front of the eye (0 or less).
bool ProjectionBoxRefused(const char* command, const ProjectionBox& box, bool perspective);

// True, with a line that names the command, when a rotation's axis has no direction (shorter
// than 1e-4, or not a finite number): GL turns nothing about such an axis, Direct3D's helper
// would make a matrix of NaNs that draws nothing. A refused rotation changes no matrix.
bool RotationAxisRefused(const char* command, float x, float y, float z);

// True, with a line that names the command, when a look-at has no line of sight (the eye on the
// centre) or no up across it (an up vector of no length, or along the line of sight): the
// matrix would be NaNs on either renderer, and everything after it would vanish. A refused
// look-at changes no matrix.
bool LookAtRefused(const char* command, const float eye[3], const float centre[3],
                   const float up[3]);
