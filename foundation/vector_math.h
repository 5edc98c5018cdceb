// The runner's small linear-algebra kit in single precision: Vector3, Vector4 (also a plane or
// a homogeneous point), Matrix4 and Quaternion. Points are row vectors multiplied from the left,
// p' = p * M, and a matrix is stored as m[4 * row + col], the array that OpenGL's matrix calls
// take, so the translation lies in m[12], m[13], m[14]. Every type starts as all zeros (a new
// matrix is not the identity). Arithmetic runs in double precision and each stored component is
// rounded to single precision once.
#pragma once

class Vector3 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    void Set(float newX, float newY, float newZ);
    void Clear();
    void Copy(const Vector3& other);

    Vector3 operator+(const Vector3& other) const;
    Vector3 operator-(const Vector3& other) const;
    Vector3& operator+=(const Vector3& other);
    Vector3& operator-=(const Vector3& other);
    Vector3 operator+(float s) const;
    Vector3 operator-(float s) const;
    Vector3& operator+=(float s);
    Vector3& operator-=(float s);
    Vector3 operator*(float s) const;
    Vector3& operator*=(float s);
    friend Vector3 operator+(float s, const Vector3& v);
    friend Vector3 operator-(float s, const Vector3& v);
    friend Vector3 operator*(float s, const Vector3& v);

    static Vector3 Cross(const Vector3& a, const Vector3& b);
    static double Dot(const Vector3& a, const Vector3& b);
    // 0 for the zero vector.
    float Length() const;
    // Scales to unit length; the zero vector stays as it is.
    void Normalize();
    Vector3 Normalized() const;

    bool operator==(const Vector3& other) const;
    bool operator!=(const Vector3& other) const { return !(*this == other); }
};

class Vector4 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    Vector4() = default;
    Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    void Set(float newX, float newY, float newZ, float newW);
    // w = 0.
    void Set(float newX, float newY, float newZ);
    // The vector as a direction (w = 0) or as a point (w = 1).
    void SetXYZ(const Vector3& v);
    void SetPoint(const Vector3& v);

    Vector4 operator+(const Vector4& other) const;
    Vector4 operator-(const Vector4& other) const;
    Vector4& operator+=(const Vector4& other);
    Vector4& operator-=(const Vector4& other);
    Vector4 operator+(float s) const;
    Vector4 operator-(float s) const;
    Vector4& operator+=(float s);
    Vector4& operator-=(float s);
    Vector4 operator*(float s) const;
    Vector4& operator*=(float s);
    friend Vector4 operator+(float s, const Vector4& v);
    friend Vector4 operator-(float s, const Vector4& v);
    friend Vector4 operator*(float s, const Vector4& v);

    // Projects a homogeneous point (x, y, z scaled by 1 / w, then w = 1); w = 0 changes
    // nothing.
    void DivideByW();

    bool operator==(const Vector4& other) const;
    bool operator!=(const Vector4& other) const { return !(*this == other); }
};

class Matrix4 {
public:
    float m[16] = {};

    Matrix4() = default;

    void SetIdentity();
    // Rotation by an angle in degrees about an axis of any length; a zero axis leaves the
    // matrix as it was.
    void SetRotation(float degrees, float axisX, float axisY, float axisZ);
    void SetRotation(float degrees, const Vector3& axis);
    void SetTranslation(float tx, float ty, float tz);
    void SetTranslation(const Vector3& t);
    void SetScaling(float s);
    void SetScaling(float sx, float sy, float sz);
    void SetScaling(const Vector3& s);
    // The viewing rotation that looks along forward with up above, without and with the
    // translation that puts the eye at the origin.
    void LookAtDirection(const Vector3& forward, const Vector3& up);
    void LookAt(const Vector3& forward, const Vector3& up, const Vector3& eye);

    // a * b applies a first: p * (a * b) = (p * a) * b.
    Matrix4 operator*(const Matrix4& other) const;
    // Element by element.
    Matrix4 operator-(const Matrix4& other) const;
    static Matrix4 ElementProduct(const Matrix4& a, const Matrix4& b);
    // The scalar added to, subtracted from, multiplied into or divided into every element; a
    // divisor of 0 gives an unchanged copy.
    Matrix4 operator+(float s) const;
    Matrix4 operator-(float s) const;
    Matrix4 operator*(float s) const;
    Matrix4 operator/(float s) const;

    Vector3 TransformDirection(const Vector3& v) const;
    // No division by w.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector4 Transform(const Vector4& v) const;
    Matrix4 Transpose() const;
    // The inverse of an affine matrix (rotation, scaling and translation). A singular block
    // gives infinite or undefined elements: no test is made.
    Matrix4 InverseAffine() const;
};

class Quaternion {
public:
    // The vector part first, the scalar part last.
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    Quaternion() = default;

    void Set(float newX, float newY, float newZ, float newW);
    // A rotation by an angle in radians about a unit axis.
    void SetAxisAngle(const Vector3& axis, float radians);
    static Quaternion FromAxisAngle(const Vector3& axis, float radians);
    // The axis and the angle in radians. w is clamped into [-1, 1] first: products of unit
    // quaternions drift past 1.
    void GetAxisAngle(Vector3& axis, float& radians) const;

    // The Hamilton product.
    Quaternion operator*(const Quaternion& other) const;
};
