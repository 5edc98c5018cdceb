// The math kit: rotation, inverse, look-at, normalising and the row-vector law, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/vector_math.h"

namespace {

// An absolute tolerance suited to the unit-sized values in most tables; the composed cases pass a
// looser one.
constexpr float kTolerance = 1e-5f;

std::string text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

// One expectation per vector, so a failure prints both vectors whole rather than one component.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
    EXPECT_TRUE(std::fabs(actual.x - expected.x) <= tolerance &&
                std::fabs(actual.y - expected.y) <= tolerance &&
                std::fabs(actual.z - expected.z) <= tolerance)
        << "got " << text(actual) << ", wanted " << text(expected);
}

// Compares element by element; a tolerance of 0 demands exact equality.
void expectNear(const Matrix4& actual, const Matrix4& expected, float tolerance = kTolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// These helpers wrap the setters so that tables can build matrices inside expressions; a fresh
// Matrix4 is all zeros, not the identity.
Matrix4 identity() {
    Matrix4 m;
    m.SetIdentity();
    return m;
}

Matrix4 rotation(float degrees, float x, float y, float z) {
    Matrix4 m;
    m.SetRotation(degrees, x, y, z);
    return m;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

Matrix4 scaling(float x, float y, float z) {
    Matrix4 m;
    m.SetScaling(x, y, z);
    return m;
}

// A default Quaternion has w = 0, so it is not the identity rotation.
TEST(Matrix4Test, ANewMatrixIsAllZeros) {
    Matrix4 m;
    for (float element : m.m) EXPECT_EQ(element, 0.0f);
    Vector3 v;
    EXPECT_EQ(v, Vector3(0, 0, 0));
    Quaternion q;
    EXPECT_EQ(q.w, 0.0f);
}

struct RotationCase {
    float degrees;
    Vector3 axis;
    Vector3 point;
    Vector3 expected;  // the point as a row vector times the rotation
};

// Row-vector convention: the point times M. So 90 degrees about +z sends (1, 0, 0) to (0, -1, 0),
// and -90 turns it back the other way. 120 degrees about (1, 1, 1) cycles the axes, sending x to
// z.
const RotationCase kRotations[] = {
    {90, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {90, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    {90, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {90, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {180, {0, 1, 0}, {1, 2, 3}, {-1, 2, -3}},
    {-90, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {360, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
    {120, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}},
    // An axis of any length gives the rotation of its unit axis.
    {90, {0, 0, 7.5f}, {1, 0, 0}, {0, -1, 0}},
    {120, {0.2f, 0.2f, 0.2f}, {1, 0, 0}, {0, 0, 1}},
};

TEST(Matrix4Test, RotationsMapPointsAsRowVectors) {
    for (const RotationCase& row : kRotations) {
        SCOPED_TRACE(std::to_string(row.degrees) + " degrees about " + text(row.axis));
        Matrix4 m = rotation(row.degrees, row.axis.x, row.axis.y, row.axis.z);
        // With no translation, points and directions map alike.
        expectNear(m.TransformPoint(row.point), row.expected);
        expectNear(m.TransformDirection(row.point), row.expected);
        // SetRotation also writes the last row and column even on an all-zero matrix, leaving no
        // translation and m[15] = 1.
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
    // Elements are stored row by row as m[row * 4 + column]. Row 0 is the image of x, (0, -1, 0),
    // so m[1] = -1 and m[4] = 1 exactly.
    Matrix4 quarter = rotation(90, 0, 0, 1);
    EXPECT_NEAR(quarter.m[0], 0.0f, kTolerance);
    EXPECT_EQ(quarter.m[1], -1.0f);
    EXPECT_EQ(quarter.m[4], 1.0f);
    EXPECT_NEAR(quarter.m[5], 0.0f, kTolerance);
}

TEST(Matrix4Test, RotationAboutAZeroAxisLeavesTheMatrixAsItWas) {
    // Multiplying by 2 also sets m[15] = 2, a matrix no setter writes, so any write by either
    // SetRotation overload would show at tolerance 0.
    Matrix4 m = translation(4, 5, 6) * 2.0f;
    Matrix4 before = m;
    m.SetRotation(45, 0, 0, 0);
    expectNear(m, before, 0.0f);
    m.SetRotation(45, Vector3());
    expectNear(m, before, 0.0f);
}

TEST(Matrix4Test, TheProductFollowsTheRowVectorLaw) {
    const Matrix4 matrices[] = {
        rotation(30, 1, 2, 3),
        translation(1, -2, 3),
        scaling(2, 3, 0.5f),
        rotation(-75, 0, 1, 0) * translation(5, 0, -1),
    };
    const Vector3 points[] = {{1, 0, 0}, {0.5f, -2, 4}, {-3, 7, 1}};
    for (const Matrix4& a : matrices) {
        for (const Matrix4& b : matrices) {
            for (const Vector3& p : points) {
                // The left factor acts first: b applied to a applied to p equals (a * b) applied
                // to p. The tolerance is looser because coordinates up to 7 pass through two
                // products.
                expectNear(b.TransformPoint(a.TransformPoint(p)), (a * b).TransformPoint(p), 1e-4f);
            }
        }
    }
    // Translating after rotating: the translation row of the product is the translation.
    Matrix4 rotateThenMove = rotation(90, 0, 0, 1) * translation(10, 0, 0);
    // (1, 0, 0) rotates to (0, -1, 0) and then moves 10 along x.
    expectNear(rotateThenMove.TransformPoint({1, 0, 0}), {10, -1, 0});
}

TEST(Matrix4Test, TheAffineInverseUndoesTheMatrix) {
    Matrix4 moved = translation(1, 2, 3).InverseAffine();
    expectNear(moved, translation(-1, -2, -3));

    // The non-uniform scales here mean the upper 3 x 3 block must truly be inverted, not
    // transposed; both orders of the product must give the identity.
    const Matrix4 matrices[] = {
        identity(),
        rotation(33, 1, 2, 3),
        scaling(2, 4, 0.25f) * translation(-3, 5, 7),
        rotation(120, 0, 1, 1) * scaling(3, 3, 3) * translation(9, -8, 7),
    };
    for (const Matrix4& m : matrices) {
        expectNear(m * m.InverseAffine(), identity(), 1e-5f);
        expectNear(m.InverseAffine() * m, identity(), 1e-5f);
    }
}

TEST(Matrix4Test, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    struct LookAtCase {
        Vector3 forward, up, eye;
    };
    // forward (3, -4, 0) has length 5, so LookAt must accept a forward that is not unit length;
    // the ahead point below uses its unit vector.
    const LookAtCase cases[] = {
        {{0, 0, -1}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, -1}, {0, 1, 0}, {1, 2, 3}},
        {{1, 0, 0}, {0, 1, 0}, {-4, 0, 2}},
        {{3, -4, 0}, {0, 0, 1}, {5, 5, 5}},
    };
    for (const LookAtCase& row : cases) {
        SCOPED_TRACE("forward " + text(row.forward) + " eye " + text(row.eye));
        Matrix4 view;
        view.LookAt(row.forward, row.up, row.eye);
        expectNear(view.TransformPoint(row.eye), {0, 0, 0}, 1e-5f);
        // A point ahead of the eye lies on the negative z axis at its distance.
        Vector3 ahead = row.eye + row.forward.Normalized() * 2.0f;
        expectNear(view.TransformPoint(ahead), {0, 0, -2}, 1e-5f);
        // Up stays up.
        Vector3 above = view.TransformDirection(row.up);
        // Up must map to a direction with positive y and no x component.
        EXPECT_GT(above.y, 0.0f);
        EXPECT_NEAR(above.x, 0.0f, 1e-5f);
        Matrix4 rotationOnly;
        // LookAtDirection must give the same first 12 elements as LookAt, without the eye's
        // translation.
        rotationOnly.LookAtDirection(row.forward, row.up);
        EXPECT_EQ(rotationOnly.m[12], 0.0f);
        EXPECT_EQ(rotationOnly.m[14], 0.0f);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(rotationOnly.m[i], view.m[i]) << i;
    }
    // Facing -z with +y up needs no rotation, so the view is only the translation by minus the
    // eye.
    Matrix4 straight;
    straight.LookAt({0, 0, -1}, {0, 1, 0}, {1, 2, 3});
    expectNear(straight, translation(-1, -2, -3));
}

TEST(Matrix4Test, ScalarArithmeticAndDivisionByZero) {
    Matrix4 m = translation(1, 2, 3);
    Matrix4 halved = m / 2.0f;
    EXPECT_EQ(halved.m[12], 0.5f);
    EXPECT_EQ(halved.m[0], 0.5f);
    // Dividing by zero gives back the matrix unchanged rather than infinities.
    Matrix4 unchanged = m / 0.0f;
    expectNear(unchanged, m, 0.0f);
    // Scalar + and - act on every element, so m[1] goes from 0 to 1 and m[0] from 1 to 0.
    EXPECT_EQ((m + 1.0f).m[1], 1.0f);
    EXPECT_EQ((m - 1.0f).m[0], 0.0f);
    EXPECT_EQ((m * 3.0f).m[14], 9.0f);
    EXPECT_EQ(Matrix4::ElementProduct(m, m).m[13], 4.0f);
    EXPECT_EQ((m - m).m[12], 0.0f);
    Matrix4 scaled;
    // The one-argument SetScaling scales all three axes by 2 and keeps m[15] = 1 and no
    // translation.
    scaled.SetScaling(2);
    EXPECT_EQ(scaled.m[10], 2.0f);
    EXPECT_EQ(scaled.m[15], 1.0f);
    EXPECT_EQ(scaled.m[12], 0.0f);
    // Transpose moves the translation from row 3 into column 3, at m[3], m[7] and m[11].
    Matrix4 t = translation(1, 2, 3).Transpose();
    EXPECT_EQ(t.m[3], 1.0f);
    EXPECT_EQ(t.m[7], 2.0f);
    EXPECT_EQ(t.m[11], 3.0f);
}

TEST(Matrix4Test, TransformTakesWAsTheWeightOfTheTranslation) {
    Matrix4 m = translation(1, 2, 3);
    Vector4 point(1, 1, 1, 1);
    Vector4 direction(1, 1, 1, 0);
    // w weights the translation: w = 1 adds it, and w = 0 leaves a direction where it was.
    EXPECT_EQ(m.Transform(point), Vector4(2, 3, 4, 1));
    EXPECT_EQ(m.Transform(direction), Vector4(1, 1, 1, 0));
}

TEST(VectorTest, NormalisingKeepsTheZeroVectorAndScalesTheRest) {
    struct NormaliseCase {
        Vector3 input, expected;
    };
    // The zero vector stays zero rather than turning into NaN, and a length of 1e-20 still
    // normalises to unit length, so no small-length cut-off is expected.
    const NormaliseCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -5, 0}, {0, -1, 0}},
        {{1e-20f, 0, 0}, {1, 0, 0}},
    };
    for (const NormaliseCase& row : cases) {
        SCOPED_TRACE(text(row.input));
        Vector3 v = row.input;
        v.Normalize();
        expectNear(v, row.expected);
        // Normalize works in place and Normalized returns the result; the two must agree.
        expectNear(row.input.Normalized(), row.expected);
    }
    EXPECT_EQ(Vector3().Length(), 0.0f);
    EXPECT_EQ(Vector3(3, 0, 4).Length(), 5.0f);
}

TEST(VectorTest, CrossDotAndScalarsOnEitherSide) {
    EXPECT_EQ(Vector3::Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::Cross({0, 1, 0}, {1, 0, 0}), Vector3(0, 0, -1));
    EXPECT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32.0);
    // A scalar on the left of minus has the vector subtracted from it: 2 - (1, 2, 3) = (1, 0, -1).
    EXPECT_EQ(2.0f - Vector3(1, 2, 3), Vector3(1, 0, -1));
    EXPECT_EQ(Vector3(1, 2, 3) - 2.0f, Vector3(-1, 0, 1));
    EXPECT_EQ(2.0f * Vector3(1, 2, 3), Vector3(2, 4, 6));
    Vector3 v(1, 1, 1);
    v += Vector3(1, 2, 3);
    v *= 2.0f;
    v -= 1.0f;
    // (1, 1, 1) + (1, 2, 3) = (2, 3, 4); doubled it is (4, 6, 8); less 1 in each part it is (3, 5,
    // 7).
    EXPECT_EQ(v, Vector3(3, 5, 7));
    EXPECT_EQ(1.0f - Vector4(1, 2, 3, 4), Vector4(0, -1, -2, -3));
}

TEST(VectorTest, DivideByWProjectsAndLeavesADirection) {
    Vector4 point(2, 4, 6, 2);
    // DivideByW divides all four parts, so w becomes 1; with w = 0 it leaves the vector as it was.
    point.DivideByW();
    EXPECT_EQ(point, Vector4(1, 2, 3, 1));
    Vector4 direction(2, 4, 6, 0);
    direction.DivideByW();
    EXPECT_EQ(direction, Vector4(2, 4, 6, 0));
    Vector4 v;
    // SetPoint writes w = 1 and SetXYZ writes w = 0. The three-argument Set also resets w to 0
    // after the four-argument Set made it 4.
    v.SetPoint({1, 2, 3});
    EXPECT_EQ(v.w, 1.0f);
    v.SetXYZ({1, 2, 3});
    EXPECT_EQ(v.w, 0.0f);
    v.Set(1, 2, 3, 4);
    v.Set(5, 6, 7);
    EXPECT_EQ(v, Vector4(5, 6, 7, 0));
}

TEST(QuaternionTest, AxisAndAngleComeBackOut) {
    struct AxisAngleCase {
        Vector3 axis;
        float radians;
    };
    // Angles up to 6 radians, just under 2 pi, come back unchanged rather than folded into the
    // shorter turn the other way.
    const AxisAngleCase cases[] = {
        {{0, 0, 1}, 1.0f},
        {{1, 0, 0}, 3.0f},
        {{0.6f, 0.8f, 0}, 0.25f},
        {{0, 1, 0}, 6.0f},
    };
    for (const AxisAngleCase& row : cases) {
        SCOPED_TRACE(text(row.axis) + " " + std::to_string(row.radians));
        Quaternion q = Quaternion::FromAxisAngle(row.axis, row.radians);
        Vector3 axis;
        float radians = 0;
        q.GetAxisAngle(axis, radians);
        EXPECT_NEAR(radians, row.radians, 1e-5f);
        expectNear(axis, row.axis, 1e-4f);
    }
    Quaternion identityRotation;
    // Set takes x, y, z and then w. The identity gives angle 0 and a zero axis, with no NaN from
    // the zero sine of half the angle.
    identityRotation.Set(0, 0, 0, 1);
    Vector3 axis(9, 9, 9);
    float radians = 9;
    identityRotation.GetAxisAngle(axis, radians);
    EXPECT_EQ(radians, 0.0f);
    EXPECT_EQ(axis, Vector3(0, 0, 0));
}

TEST(QuaternionTest, AScalarPartPastOneIsClampedInsteadOfGivingNaN) {
    Quaternion drifted;
    // A w of 1.0000001 lies outside the domain of the arc cosine; clamped to 1 it gives angle 0,
    // and w = -1.5 clamps to -1, giving 2 pi.
    drifted.Set(1e-4f, 0, 0, 1.0000001f);
    Vector3 axis;
    float radians = -1;
    drifted.GetAxisAngle(axis, radians);
    EXPECT_EQ(radians, 0.0f);
    EXPECT_FALSE(std::isnan(axis.x));
    drifted.Set(0, 0, 0, -1.5f);
    drifted.GetAxisAngle(axis, radians);
    EXPECT_NEAR(radians, 2 * 3.14159265f, 1e-5f);

    // Many products of unit rotations drift; the angle stays a number.
    Quaternion step = Quaternion::FromAxisAngle({0, 0, 1}, 0.001f);
    Quaternion total;
    total.Set(0, 0, 0, 1);
    // Each pass turns 0.001 radians and back, 20000 products in all.
    for (int i = 0; i < 10000; ++i)
        total = total * step * Quaternion::FromAxisAngle({0, 0, 1}, -0.001f);
    total.GetAxisAngle(axis, radians);
    EXPECT_FALSE(std::isnan(radians));
}

TEST(QuaternionTest, TheProductComposesRotations) {
    // Rotations about the same axis add their angles: 0.5 + 0.25 = 0.75 radians.
    Quaternion a = Quaternion::FromAxisAngle({0, 0, 1}, 0.5f);
    Quaternion b = Quaternion::FromAxisAngle({0, 0, 1}, 0.25f);
    Vector3 axis;
    float radians = 0;
    (a * b).GetAxisAngle(axis, radians);
    EXPECT_NEAR(radians, 0.75f, 1e-5f);
    expectNear(axis, {0, 0, 1}, 1e-4f);
    // The Hamilton product of the basis: i * j = k, j * i = -k.
    Quaternion i, j;
    i.Set(1, 0, 0, 0);
    j.Set(0, 1, 0, 0);
    Quaternion k = i * j;
    EXPECT_EQ(k.z, 1.0f);
    EXPECT_EQ((j * i).z, -1.0f);
}

}  // namespace
