// Vector, matrix and quaternion arithmetic in double precision, stored in single precision.
#include "foundation/vector_math.h"

#include <cmath>

namespace {

// Pi divided by 180, applied in double before sin and cos.
constexpr double kDegreesToRadians = 0.017453292519943295;

// This is the single rounding step: every result below is computed in double and narrowed to float
// here, once per component.
float toFloat(double value) {
    return static_cast<float>(value);
}

}  // namespace

// Vector3

void Vector3::Set(float newX, float newY, float newZ) {
    x = newX;
    y = newY;
    z = newZ;
}

void Vector3::Clear() {
    Set(0.0f, 0.0f, 0.0f);
}

void Vector3::Copy(const Vector3& other) {
    *this = other;
}

// Every component is widened, combined in double and rounded back once; the scalar and compound
// forms below follow the same pattern.
Vector3 Vector3::operator+(const Vector3& o) const {
    return Vector3(toFloat(double(x) + o.x), toFloat(double(y) + o.y), toFloat(double(z) + o.z));
}

Vector3 Vector3::operator-(const Vector3& o) const {
    return Vector3(toFloat(double(x) - o.x), toFloat(double(y) - o.y), toFloat(double(z) - o.z));
}

// Assigns the rounded operator result, so a += b and a = a + b give the same bits.
Vector3& Vector3::operator+=(const Vector3& o) {
    return *this = *this + o;
}
Vector3& Vector3::operator-=(const Vector3& o) {
    return *this = *this - o;
}

Vector3 Vector3::operator+(float s) const {
    return Vector3(toFloat(double(x) + s), toFloat(double(y) + s), toFloat(double(z) + s));
}

Vector3 Vector3::operator-(float s) const {
    return Vector3(toFloat(double(x) - s), toFloat(double(y) - s), toFloat(double(z) - s));
}

Vector3& Vector3::operator+=(float s) {
    return *this = *this + s;
}
Vector3& Vector3::operator-=(float s) {
    return *this = *this - s;
}

Vector3 Vector3::operator*(float s) const {
    return Vector3(toFloat(double(x) * s), toFloat(double(y) * s), toFloat(double(z) * s));
}

Vector3& Vector3::operator*=(float s) {
    return *this = *this * s;
}

Vector3 operator+(float s, const Vector3& v) {
    return v + s;
}

// The scalar comes first: s minus each component, so 1 - (1, 2, 3) is (0, -1, -2), unlike v - s.
Vector3 operator-(float s, const Vector3& v) {
    return Vector3(toFloat(double(s) - v.x), toFloat(double(s) - v.y), toFloat(double(s) - v.z));
}

Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

Vector3 Vector3::Cross(const Vector3& a, const Vector3& b) {
    return Vector3(toFloat(double(a.y) * b.z - double(a.z) * b.y),
                   toFloat(double(a.z) * b.x - double(a.x) * b.z),
                   toFloat(double(a.x) * b.y - double(a.y) * b.x));
}

// Returned in double and not rounded, so Length and Normalize work from the wider sum.
double Vector3::Dot(const Vector3& a, const Vector3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

float Vector3::Length() const {
    return toFloat(std::sqrt(Dot(*this, *this)));
}

// A zero vector stays zero rather than being divided by 0; otherwise each component is scaled by 1
// / sqrt of the squared length, so (3, 0, 4) becomes (0.6, 0, 0.8).
void Vector3::Normalize() {
    double sum = Dot(*this, *this);
    if (sum == 0.0)
        return;
    double scale = 1.0 / std::sqrt(sum);
    Set(toFloat(x * scale), toFloat(y * scale), toFloat(z * scale));
}

Vector3 Vector3::Normalized() const {
    Vector3 copy = *this;
    copy.Normalize();
    return copy;
}

// Floats are compared exactly: -0 equals 0, and a NaN in any component makes the vectors unequal.
bool Vector3::operator==(const Vector3& o) const {
    return x == o.x && y == o.y && z == o.z;
}

// Vector4

void Vector4::Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

// Leaves w at 0, as SetXYZ does; with w 0, Transform adds nothing from m[12] to m[15], while
// SetPoint's w of 1 makes it add the translation.
void Vector4::Set(float newX, float newY, float newZ) {
    Set(newX, newY, newZ, 0.0f);
}

void Vector4::SetXYZ(const Vector3& v) {
    Set(v.x, v.y, v.z, 0.0f);
}

void Vector4::SetPoint(const Vector3& v) {
    Set(v.x, v.y, v.z, 1.0f);
}

Vector4 Vector4::operator+(const Vector4& o) const {
    return Vector4(toFloat(double(x) + o.x), toFloat(double(y) + o.y), toFloat(double(z) + o.z),
                   toFloat(double(w) + o.w));
}

Vector4 Vector4::operator-(const Vector4& o) const {
    return Vector4(toFloat(double(x) - o.x), toFloat(double(y) - o.y), toFloat(double(z) - o.z),
                   toFloat(double(w) - o.w));
}

Vector4& Vector4::operator+=(const Vector4& o) {
    return *this = *this + o;
}
Vector4& Vector4::operator-=(const Vector4& o) {
    return *this = *this - o;
}

Vector4 Vector4::operator+(float s) const {
    return Vector4(toFloat(double(x) + s), toFloat(double(y) + s), toFloat(double(z) + s),
                   toFloat(double(w) + s));
}

Vector4 Vector4::operator-(float s) const {
    return Vector4(toFloat(double(x) - s), toFloat(double(y) - s), toFloat(double(z) - s),
                   toFloat(double(w) - s));
}

Vector4& Vector4::operator+=(float s) {
    return *this = *this + s;
}
Vector4& Vector4::operator-=(float s) {
    return *this = *this - s;
}

Vector4 Vector4::operator*(float s) const {
    return Vector4(toFloat(double(x) * s), toFloat(double(y) * s), toFloat(double(z) * s),
                   toFloat(double(w) * s));
}

Vector4& Vector4::operator*=(float s) {
    return *this = *this * s;
}

Vector4 operator+(float s, const Vector4& v) {
    return v + s;
}

Vector4 operator-(float s, const Vector4& v) {
    return Vector4(toFloat(double(s) - v.x), toFloat(double(s) - v.y), toFloat(double(s) - v.z),
                   toFloat(double(s) - v.w));
}

Vector4 operator*(float s, const Vector4& v) {
    return v * s;
}

// A w of 0 leaves the vector as it is; otherwise x, y and z are divided by w and w becomes 1, so
// (2, 4, 6, 2) gives (1, 2, 3, 1).
void Vector4::DivideByW() {
    if (w == 0.0f)
        return;
    double scale = 1.0 / w;
    Set(toFloat(x * scale), toFloat(y * scale), toFloat(z * scale), 1.0f);
}

bool Vector4::operator==(const Vector4& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
}

// Matrix4

void Matrix4::SetIdentity() {
    // The index is 4 * i + j, so the diagonal is 0, 5, 10 and 15.
    for (float& element : m) element = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// A zero axis leaves the matrix unchanged; any other axis is normalised first. The table is the
// usual axis-angle rotation written row by row and stored as is. Since TransformDirection takes
// m[4 * i + j] as input i's share of output j, 90 degrees about (0, 0, 1) sends (1, 0, 0) to about
// (0, -1, 0).
void Matrix4::SetRotation(float degrees, float axisX, float axisY, float axisZ) {
    double ax = axisX, ay = axisY, az = axisZ;
    double lengthSquared = ax * ax + ay * ay + az * az;
    if (lengthSquared == 0.0)
        return;
    double scale = 1.0 / std::sqrt(lengthSquared);
    ax *= scale;
    ay *= scale;
    az *= scale;
    double angle = degrees * kDegreesToRadians;
    double s = std::sin(angle), c = std::cos(angle), t = 1.0 - c;
    // clang-format off
    const double r[16] = {
        ax * ax * t + c,      ax * ay * t - az * s, ax * az * t + ay * s, 0.0,
        ax * ay * t + az * s, ay * ay * t + c,      ay * az * t - ax * s, 0.0,
        ax * az * t - ay * s, ay * az * t + ax * s, az * az * t + c,      0.0,
        0.0,                  0.0,                  0.0,                  1.0,
    };
    // clang-format on
    for (int i = 0; i < 16; ++i) m[i] = toFloat(r[i]);
}

void Matrix4::SetRotation(float degrees, const Vector3& axis) {
    SetRotation(degrees, axis.x, axis.y, axis.z);
}

// The translation occupies m[12], m[13] and m[14], the row that TransformPoint adds to every
// point, so (0, 0, 0) maps to (tx, ty, tz).
void Matrix4::SetTranslation(float tx, float ty, float tz) {
    SetIdentity();
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
}

void Matrix4::SetTranslation(const Vector3& t) {
    SetTranslation(t.x, t.y, t.z);
}

void Matrix4::SetScaling(float s) {
    SetScaling(s, s, s);
}

// Overwrites every element, so any rotation or translation held before is lost.
void Matrix4::SetScaling(float sx, float sy, float sz) {
    for (float& element : m) element = 0.0f;
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[15] = 1.0f;
}

void Matrix4::SetScaling(const Vector3& s) {
    SetScaling(s.x, s.y, s.z);
}

// Builds a frame: f is the unit forward, s the unit side f x up, and u = s x f. They fill columns
// 0, 1 and 2 of the first three rows as s, u and -f, so TransformDirection gives (s . v, u . v, -f
// . v) and sends forward to -z. A forward parallel to up makes the cross product zero, which
// Normalize leaves at zero, so s and u come out zero.
void Matrix4::LookAtDirection(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.Normalized();
    Vector3 s = Vector3::Cross(f, up).Normalized();
    Vector3 u = Vector3::Cross(s, f);
    // clang-format off
    const float r[16] = {
        s.x,  u.x,  -f.x, 0.0f,
        s.y,  u.y,  -f.y, 0.0f,
        s.z,  u.z,  -f.z, 0.0f,
        0.0f, 0.0f, 0.0f, 1.0f,
    };
    // clang-format on
    for (int i = 0; i < 16; ++i) m[i] = r[i];
}

// Reads the frame back from the stored, rounded columns and sets the translation to minus each
// axis dotted with eye (plus for f, whose column holds -f), so TransformPoint(eye) gives the
// origin.
void Matrix4::LookAt(const Vector3& forward, const Vector3& up, const Vector3& eye) {
    LookAtDirection(forward, up);
    Vector3 s(m[0], m[4], m[8]);
    Vector3 u(m[1], m[5], m[9]);
    Vector3 f(-m[2], -m[6], -m[10]);
    m[12] = toFloat(-Vector3::Dot(s, eye));
    m[13] = toFloat(-Vector3::Dot(u, eye));
    m[14] = toFloat(Vector3::Dot(f, eye));
}

// Row i of this matrix times column j of b, summed in double; with the row-vector reading of
// Transform, a * b applies a first and then b.
Matrix4 Matrix4::operator*(const Matrix4& b) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(m[4 * i + k]) * b.m[4 * k + j];
            r.m[4 * i + j] = toFloat(sum);
        }
    }
    return r;
}

Matrix4 Matrix4::operator-(const Matrix4& b) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = toFloat(double(m[i]) - b.m[i]);
    return r;
}

// Multiplies element by element; this is not the matrix product.
Matrix4 Matrix4::ElementProduct(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = toFloat(double(a.m[i]) * b.m[i]);
    return r;
}

Matrix4 Matrix4::operator+(float s) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = toFloat(double(m[i]) + s);
    return r;
}

Matrix4 Matrix4::operator-(float s) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = toFloat(double(m[i]) - s);
    return r;
}

Matrix4 Matrix4::operator*(float s) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = toFloat(double(m[i]) * s);
    return r;
}

// Division by 0 returns an unchanged copy instead of infinities.
Matrix4 Matrix4::operator/(float s) const {
    if (s == 0.0f)
        return *this;
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = toFloat(double(m[i]) / s);
    return r;
}

// Ignores m[12] to m[15], so translation does not move a direction; TransformPoint adds m[12 + j]
// but never divides by a w.
Vector3 Matrix4::TransformDirection(const Vector3& v) const {
    double r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = v.x * double(m[j]) + v.y * double(m[4 + j]) + v.z * double(m[8 + j]);
    return Vector3(toFloat(r[0]), toFloat(r[1]), toFloat(r[2]));
}

Vector3 Matrix4::TransformPoint(const Vector3& p) const {
    double r[3];
    for (int j = 0; j < 3; ++j) {
        r[j] = p.x * double(m[j]) + p.y * double(m[4 + j]) + p.z * double(m[8 + j]) + m[12 + j];
    }
    return Vector3(toFloat(r[0]), toFloat(r[1]), toFloat(r[2]));
}

Vector4 Matrix4::Transform(const Vector4& v) const {
    double r[4];
    for (int j = 0; j < 4; ++j) {
        r[j] = v.x * double(m[j]) + v.y * double(m[4 + j]) + v.z * double(m[8 + j]) +
               v.w * double(m[12 + j]);
    }
    return Vector4(toFloat(r[0]), toFloat(r[1]), toFloat(r[2]), toFloat(r[3]));
}

Matrix4 Matrix4::Transpose() const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r.m[4 * i + j] = m[4 * j + i];
    }
    return r;
}

// Inverts only the upper 3 x 3 block, by its adjugate over its determinant, then sets the
// translation to minus the old translation taken through that inverse. m[3], m[7] and m[11] are
// not read and come out 0, and m[15] is 1. For a pure translation by (1, 2, 3), the result
// translates by (-1, -2, -3).
Matrix4 Matrix4::InverseAffine() const {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    double det = a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) -
                 a[2] * (a[8] * a[5] - a[9] * a[4]);
    double inverse[12] = {
        (a[5] * a[10] - a[6] * a[9]) / det, (a[9] * a[2] - a[10] * a[1]) / det,
        (a[6] * a[1] - a[5] * a[2]) / det,  0.0,
        (a[6] * a[8] - a[4] * a[10]) / det, (a[0] * a[10] - a[2] * a[8]) / det,
        (a[2] * a[4] - a[0] * a[6]) / det,  0.0,
        (a[4] * a[9] - a[5] * a[8]) / det,  (a[1] * a[8] - a[0] * a[9]) / det,
        (a[0] * a[5] - a[1] * a[4]) / det,  0.0,
    };
    Matrix4 r;
    for (int i = 0; i < 12; ++i) r.m[i] = toFloat(inverse[i]);
    for (int j = 0; j < 3; ++j) {
        r.m[12 + j] =
            toFloat(-(a[12] * inverse[j] + a[13] * inverse[4 + j] + a[14] * inverse[8 + j]));
    }
    r.m[15] = 1.0f;
    return r;
}

// Quaternion

void Quaternion::Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

// The axis is used as given, so only a unit axis gives a unit quaternion: (0, 0, 1) with pi gives
// (0, 0, 1, about 0).
void Quaternion::SetAxisAngle(const Vector3& axis, float radians) {
    double half = radians / 2.0;
    double s = std::sin(half);
    Set(toFloat(axis.x * s), toFloat(axis.y * s), toFloat(axis.z * s), toFloat(std::cos(half)));
}

Quaternion Quaternion::FromAxisAngle(const Vector3& axis, float radians) {
    Quaternion q;
    q.SetAxisAngle(axis, radians);
    return q;
}

void Quaternion::GetAxisAngle(Vector3& axis, float& radians) const {
    // w is clamped to -1 to 1 so that acos never sees a value that rounding has pushed past 1.
    double clamped = w < -1.0f ? -1.0 : (w > 1.0f ? 1.0 : double(w));
    radians = toFloat(2.0 * std::acos(clamped));
    double s = std::sqrt(1.0 - clamped * clamped);
    // s is the sine of half the angle, and dividing by it near zero rotation would blow up. So x,
    // y and z are returned unscaled there, and w = 1 gives angle 0 with the axis as stored.
    if (std::fabs(s) >= 0.0001) {
        axis.Set(toFloat(x / s), toFloat(y / s), toFloat(z / s));
    } else {
        axis.Set(x, y, z);
    }
}

// Hamilton product a * b; as a rotation it applies b first, then a.
Quaternion Quaternion::operator*(const Quaternion& b) const {
    const Quaternion& a = *this;
    Quaternion r;
    r.Set(toFloat(double(a.w) * b.x + double(a.x) * b.w + double(a.y) * b.z - double(a.z) * b.y),
          toFloat(double(a.w) * b.y - double(a.x) * b.z + double(a.y) * b.w + double(a.z) * b.x),
          toFloat(double(a.w) * b.z + double(a.x) * b.y - double(a.y) * b.x + double(a.z) * b.w),
          toFloat(double(a.w) * b.w - double(a.x) * b.x - double(a.y) * b.y - double(a.z) * b.z));
    return r;
}
