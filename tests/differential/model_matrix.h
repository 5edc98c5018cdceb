// The differential model's own 4 x 4 matrices in double precision, in OpenGL's element order
// (m[4 * column + row]) and with OpenGL's meaning of each command: the model follows where a
// script's vertices land without asking either renderer.
#pragma once

namespace differential {

struct Mat4 {
    double m[16] = {};

    static Mat4 identity();
    static Mat4 fromValues(const double values[16]);  // the 16 values as a script gives them
    static Mat4 translation(double x, double y, double z);
    static Mat4 rotation(double degrees, double x, double y, double z);  // identity for a zero axis
    static Mat4 scaling(double x, double y, double z);
    static Mat4 frustum(double left, double right, double bottom, double top, double nearZ,
                        double farZ);
    static Mat4 ortho(double left, double right, double bottom, double top, double nearZ,
                      double farZ);
    static Mat4 lookAt(const double eye[3], const double centre[3], const double up[3]);

    Mat4 operator*(const Mat4& right) const;  // this applied after right
    // The point (x, y, z, 1) transformed: out = this * p.
    void apply(const double point[3], double out[4]) const;
    bool isIdentity() const;
};

}  // namespace differential
