/*
 * Builds the model's 4 x 4 double matrices in column-major order; the two at helpers map a row and
 * column to index 4 * column + row for writing and reading. Each named constructor starts from
 * identity, except frustum, which starts from zeros, and fills only the entries that differ.
 * operator* composes two matrices, and apply transforms a point as a column vector with w = 1.
 * lookAt builds its rotation from normalised forward, side and recomputed up vectors, then
 * multiplies by a translation, so it relies on both operator* and translation.
 */
#include "tests/differential/model_matrix.h"

#include <cmath>

namespace differential {
namespace {

double& at(Mat4& matrix, int row, int column) {
    return matrix.m[4 * column + row];
}

double at(const Mat4& matrix, int row, int column) {
    return matrix.m[4 * column + row];
}

// A zero vector is left at zero rather than divided by its zero length; rotation tests for that
// all-zero result afterwards.
void normalise(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int i = 0; i < 3; ++i) v[i] /= length;
}

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

Mat4 Mat4::identity() {
    Mat4 matrix;
    for (int i = 0; i < 4; ++i) at(matrix, i, i) = 1;
    return matrix;
}

Mat4 Mat4::fromValues(const double values[16]) {
    Mat4 matrix;
    for (int i = 0; i < 16; ++i) matrix.m[i] = values[i];
    return matrix;
}

Mat4 Mat4::translation(double x, double y, double z) {
    Mat4 matrix = identity();
    at(matrix, 0, 3) = x;
    at(matrix, 1, 3) = y;
    at(matrix, 2, 3) = z;
    return matrix;
}

Mat4 Mat4::rotation(double degrees, double x, double y, double z) {
    double axis[3] = {x, y, z};
    normalise(axis);
    // With a zero axis, the formula below would reduce to a uniform scale by the cosine of the
    // angle, so identity is returned instead. Example: 90 degrees about (0, 0, 2) normalises to
    // (0, 0, 1) with c = 0 and s = 1, giving at(0, 1) = -1 and at(1, 0) = 1, which takes (1, 0, 0)
    // to (0, 1, 0).
    if (axis[0] == 0 && axis[1] == 0 && axis[2] == 0)
        return identity();
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians), t = 1 - c;
    const double ax = axis[0], ay = axis[1], az = axis[2];
    Mat4 matrix = identity();
    at(matrix, 0, 0) = t * ax * ax + c;
    at(matrix, 0, 1) = t * ax * ay - s * az;
    at(matrix, 0, 2) = t * ax * az + s * ay;
    at(matrix, 1, 0) = t * ax * ay + s * az;
    at(matrix, 1, 1) = t * ay * ay + c;
    at(matrix, 1, 2) = t * ay * az - s * ax;
    at(matrix, 2, 0) = t * ax * az - s * ay;
    at(matrix, 2, 1) = t * ay * az + s * ax;
    at(matrix, 2, 2) = t * az * az + c;
    return matrix;
}

Mat4 Mat4::scaling(double x, double y, double z) {
    Mat4 matrix = identity();
    at(matrix, 0, 0) = x;
    at(matrix, 1, 1) = y;
    at(matrix, 2, 2) = z;
    return matrix;
}

// Unset entries stay zero, the bottom-right one included, so w comes out as -z. Example: l = -1, r
// = 1, b = -1, t = 1, n = 1, f = 3 gives diagonal 1, 1, -2 and at(2, 3) = -3. A left beyond right
// makes at(0, 0) negative and mirrors x.
Mat4 Mat4::frustum(double l, double r, double b, double t, double n, double f) {
    Mat4 matrix;
    at(matrix, 0, 0) = 2 * n / (r - l);
    at(matrix, 0, 2) = (r + l) / (r - l);
    at(matrix, 1, 1) = 2 * n / (t - b);
    at(matrix, 1, 2) = (t + b) / (t - b);
    at(matrix, 2, 2) = -(f + n) / (f - n);
    at(matrix, 2, 3) = -2 * f * n / (f - n);
    at(matrix, 3, 2) = -1;
    return matrix;
}

// Example: l = 0 and r = 640 give an x scale of 2/640 and an offset of -1, taking 0 to -1 and 640
// to 1.
Mat4 Mat4::ortho(double l, double r, double b, double t, double n, double f) {
    Mat4 matrix = identity();
    at(matrix, 0, 0) = 2 / (r - l);
    at(matrix, 0, 3) = -(r + l) / (r - l);
    at(matrix, 1, 1) = 2 / (t - b);
    at(matrix, 1, 3) = -(t + b) / (t - b);
    at(matrix, 2, 2) = -2 / (f - n);
    at(matrix, 2, 3) = -(f + n) / (f - n);
    return matrix;
}

// The rows of the rotation are side, upward and -forward. An eye on the centre leaves forward
// zero, and an up along the line of sight leaves side zero; the rows built from them then stay
// zero.
Mat4 Mat4::lookAt(const double eye[3], const double centre[3], const double up[3]) {
    double forward[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    normalise(forward);
    double side[3], upward[3], u[3] = {up[0], up[1], up[2]};
    cross(forward, u, side);
    normalise(side);
    cross(side, forward, upward);
    Mat4 matrix = identity();
    for (int i = 0; i < 3; ++i) {
        at(matrix, 0, i) = side[i];
        at(matrix, 1, i) = upward[i];
        at(matrix, 2, i) = -forward[i];
    }
    // The eye is first moved to the origin, then the rotation is applied.
    return matrix * translation(-eye[0], -eye[1], -eye[2]);
}

// Row-by-column product with this on the left, so (A * B).apply(p) equals A applied to the result
// of B applied to p.
Mat4 Mat4::operator*(const Mat4& right) const {
    Mat4 product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(*this, row, k) * at(right, k, column);
            at(product, row, column) = sum;
        }
    return product;
}

// out[3] is the w component and is left undivided, so a perspective result still has to be divided
// by it.
void Mat4::apply(const double point[3], double out[4]) const {
    for (int row = 0; row < 4; ++row)
        out[row] = at(*this, row, 0) * point[0] + at(*this, row, 1) * point[1] +
                   at(*this, row, 2) * point[2] + at(*this, row, 3);
}

// Compares each element within 1e-9, so a rotation by 360 degrees, whose sine is not exactly zero
// in doubles, still counts as identity.
bool Mat4::isIdentity() const {
    const Mat4 one = identity();
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m[i] - one.m[i]) > 1e-9)
            return false;
    return true;
}

}  // namespace differential
