#include "foundation/frustum_culler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

Matrix4 identity() {
    Matrix4 matrix;
    matrix.SetIdentity();
    return matrix;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 matrix;
    matrix.SetTranslation(x, y, z);
    return matrix;
}

std::string planeText(const Vector4& p) {
    std::ostringstream text;
    text << "(" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ")";
    return text.str();
}

std::vector<Vector3> verticesOf(const FrustumCuller& culler) {
    std::vector<Vector3> vertices(size_t(culler.VertexCount()));
    vertices.resize(size_t(culler.CopyVertices(vertices.data(), int(vertices.size()))));
    return vertices;
}

// left, right, top, bottom, near, far
void setFrustum(float left, float right, float top, float bottom, float zNear, float zFar) {
    FrustumParams params;
    params.left = left;
    params.right = right;
    params.top = top;
    params.bottom = bottom;
    params.zNear = zNear;
    params.zFar = zFar;
    FrustumCuller::SetPlanes(params);
}

double signedDistance(const Vector4& plane, const Vector3& p) {
    return double(plane.x) * p.x + double(plane.y) * p.y + double(plane.z) * p.z + plane.w;
}

// Declared first: it must see the planes as the program starts, before any test sets them.
TEST(FrustumCullerStartTest, EveryBoxIsVisibleBeforeAnyPlanesAreSet) {
    for (int i = 0; i < FrustumCuller::kPlaneCount; ++i)
        EXPECT_EQ(FrustumCuller::GetPlanes()[i], Vector4())
            << planeText(FrustumCuller::GetPlanes()[i]);
    const float behind[6] = {-1, 1, -1, 1, 5, 6};
    EXPECT_EQ(FrustumCuller::IsBoxVisible(behind, identity()), 1);
    const Vector4 zeros[6];
    const Vector3 far[8] = {{1e6f, 0, 0}, {1e6f + 1, 0, 0}, {1e6f, 1, 0}, {1e6f + 1, 1, 0},
                            {1e6f, 0, 1}, {1e6f + 1, 0, 1}, {1e6f, 1, 1}, {1e6f + 1, 1, 1}};
    EXPECT_EQ(FrustumCuller::TestPoints(far, zeros, 6), 1);
}

TEST(FrustumCullerTest, SetPlanesMakesNearFarAndTheFourSidePlanes) {
    setFrustum(-2, 3, 4, -5, 1.5f, 50);
    const Vector4 expected[6] = {{0, 0, -1, -1.5f}, {0, 0, 1, 50},     {-1.5f, 0, -3, 0},
                                 {1.5f, 0, -2, 0},  {0, -1.5f, -4, 0}, {0, 1.5f, -5, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FrustumCuller::GetPlanes()[i], expected[i])
            << "plane " << i << " is " << planeText(FrustumCuller::GetPlanes()[i]) << ", wanted "
            << planeText(expected[i]);
}

struct BoxCase {
    const char* what;
    float box[6];
    int visible;
};

// A mirrored projection (FRUSTUM with left > right or bottom > top, FRUSTUMFOV with negative
// angles) shows what lies between its sides: its planes are those of the frustum in order.
TEST(FrustumCullerTest, MirroredSidesBoundTheSameFrustum) {
    const float centre[6] = {-0.5f, 0.5f, -0.5f, 0.5f, -5.5f, -4.5f};
    const float outside[6] = {30, 31, -0.5f, 0.5f, -5.5f, -4.5f};
    const float sides[][4] = {{-1, 1, 1, -1}, {1, -1, 1, -1}, {-1, 1, -1, 1}, {1, -1, -1, 1}};
    for (const auto& side : sides) {
        setFrustum(side[0], side[1], side[2], side[3], 1, 10);
        SCOPED_TRACE(planeText(FrustumCuller::GetPlanes()[2]));
        EXPECT_EQ(FrustumCuller::IsBoxVisible(centre, identity()), 1);
        EXPECT_EQ(FrustumCuller::IsBoxVisible(outside, identity()), 0);
    }
}

// Near beyond far (FRUSTUM(-1, 1, -1, 1, 10, 1)) shows the slab between the two distances, its
// depths reversed; the sides keep the slope of the given near (x within z / 10).
TEST(FrustumCullerTest, NearBeyondFarBoundsTheSameSlab) {
    setFrustum(-1, 1, -1, 1, 10, 1);
    const BoxCase cases[] = {
        {"at distance 2", {-0.1f, 0.1f, -0.1f, 0.1f, -2.1f, -1.9f}, 1},
        {"at distance 9", {-0.5f, 0.5f, -0.5f, 0.5f, -9.1f, -8.9f}, 1},
        {"nearer than both", {-0.01f, 0.01f, -0.01f, 0.01f, -0.6f, -0.5f}, 0},
        {"beyond both", {-1, 1, -1, 1, -12, -11}, 0},
        {"outside the sides at 2", {0.5f, 0.6f, -0.1f, 0.1f, -2.1f, -1.9f}, 0},
    };
    for (const BoxCase& c : cases)
        EXPECT_EQ(FrustumCuller::IsBoxVisible(c.box, identity()), c.visible) << c.what;
}

// An off-centre frustum: at z = -10 it spans x from -20 to 30 and y from -50 to 40.
class FrustumCullerVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override { setFrustum(-2, 3, 4, -5, 1, 50); }
};

TEST_F(FrustumCullerVisibilityTest, BoxesInsideOutsideAndAcrossEachPlane) {
    const BoxCase cases[] = {
        {"inside", {-1, 1, -1, 1, -11, -9}, 1},
        {"behind the eye", {-1, 1, -1, 1, 0.5f, 3}, 0},
        {"between eye and near plane", {-0.1f, 0.1f, -0.1f, 0.1f, -0.9f, -0.2f}, 0},
        {"across the near plane", {-0.1f, 0.1f, -0.1f, 0.1f, -2, 0.5f}, 1},
        {"across the eye plane", {-1, 1, -1, 1, -1000, 1000}, 1},
        {"beyond the far plane", {-1, 1, -1, 1, -80, -51}, 0},
        {"across the far plane", {-1, 1, -1, 1, -80, -49}, 1},
        {"right of the frustum", {31, 32, -1, 1, -10.1f, -9.9f}, 0},
        {"just inside the right side", {29, 32, -1, 1, -10.1f, -9.9f}, 1},
        {"left of the frustum", {-22, -21, -1, 1, -10.1f, -9.9f}, 0},
        {"just inside the left side", {-22, -19, -1, 1, -10.1f, -9.9f}, 1},
        {"above the frustum", {-1, 1, 41, 42, -10.1f, -9.9f}, 0},
        {"just inside the top", {-1, 1, 39, 42, -10.1f, -9.9f}, 1},
        {"below the frustum", {-1, 1, -52, -51, -10.1f, -9.9f}, 0},
        {"just inside the bottom", {-1, 1, -52, -49, -10.1f, -9.9f}, 1},
        {"holding the whole frustum", {-1e4f, 1e4f, -1e4f, 1e4f, -1e4f, 1e4f}, 1},
        {"a flat box inside", {-1, 1, -1, 1, -10, -10}, 1},
        {"a point inside", {1, 1, 2, 2, -10, -10}, 1},
        {"a point outside", {40, 40, 2, 2, -10, -10}, 0},
    };
    for (const BoxCase& c : cases)
        EXPECT_EQ(FrustumCuller::IsBoxVisible(c.box, identity()), c.visible) << c.what;
}

TEST_F(FrustumCullerVisibilityTest, TouchingASidePlaneWithinTheToleranceCounts) {
    // The right side passes x = 30 at z = -10; the box's nearest edge lies on it or just past.
    const BoxCase cases[] = {
        {"on the plane", {30, 31, -1, 1, -10, -10}, 1},
        {"0.00004 past it", {30.00004f, 31, -1, 1, -10, -10}, 1},
        {"0.0004 past it", {30.0004f, 31, -1, 1, -10, -10}, 0},
    };
    // The distance to the right plane is 3 * 10 - x there (it is not normalised).
    for (const BoxCase& c : cases)
        EXPECT_EQ(FrustumCuller::IsBoxVisible(c.box, identity()), c.visible) << c.what;
}

TEST_F(FrustumCullerVisibilityTest, TheMatrixPlacesTheBox) {
    const float box[6] = {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
    EXPECT_EQ(FrustumCuller::IsBoxVisible(box, translation(0, 0, -10)), 1);
    EXPECT_EQ(FrustumCuller::IsBoxVisible(box, translation(0, 0, 10)), 0);
    EXPECT_EQ(FrustumCuller::IsBoxVisible(box, translation(35, 0, -10)), 0);
    EXPECT_EQ(FrustumCuller::IsBoxVisible(box, translation(28, 0, -10)), 1);
    // A zero matrix puts every corner at the origin, the eye, which the near plane removes.
    EXPECT_EQ(FrustumCuller::IsBoxVisible(box, Matrix4()), 0);
}

// A thin slab laid across the corner where the near plane meets the right side, just outside
// it: for every single plane some corner is on the inner side, yet nothing of the slab is
// inside the frustum. Moved inwards by as much, it reaches in.
TEST(FrustumCullerCornerTest, BoxBeyondAFrustumEdgeIsNotVisible) {
    setFrustum(-1, 1, 1, -1, 1, 100);
    // In the x-z plane the corner is (1, -1); the outward bisector of the two planes' outward
    // normals (0, 1) and (1, 1) / sqrt 2 points along (0.383, 0.924).
    const double bisector[2] = {0.3826834, 0.9238795};
    const float box[6] = {-2, 2, -0.1f, 0.1f, -0.02f, 0.02f};
    for (int side = -1; side <= 1; side += 2) {
        const double offset = 0.1 * side;
        Matrix4 place;
        place.m[0] = float(bisector[1]);  // object x runs along the edge direction
        place.m[2] = float(-bisector[0]);
        place.m[5] = 1;                   // object y stays y
        place.m[8] = float(bisector[0]);  // object z runs along the bisector
        place.m[10] = float(bisector[1]);
        place.m[12] = float(1 + offset * bisector[0]);
        place.m[14] = float(-1 + offset * bisector[1]);
        place.m[15] = 1;
        // Every plane alone sees a corner on its inner side.
        Vector3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = place.TransformPoint(
                Vector3(box[(i & 1) ? 1 : 0], box[(i & 2) ? 3 : 2], box[(i & 4) ? 5 : 4]));
        for (int p = 0; p < FrustumCuller::kPlaneCount; ++p) {
            bool someInside = false;
            for (const Vector3& corner : corners)
                someInside |= signedDistance(FrustumCuller::GetPlanes()[p], corner) >= 0;
            EXPECT_TRUE(someInside) << "plane " << p;
        }
        EXPECT_EQ(FrustumCuller::IsBoxVisible(box, place), side < 0 ? 1 : 0)
            << (side < 0 ? "moved inwards" : "beyond the corner");
        EXPECT_EQ(FrustumCuller::TestPoints(corners, FrustumCuller::GetPlanes(), 6),
                  side < 0 ? 1 : 0);
    }
}

TEST(FrustumCullerPolyhedronTest, BoxBecomesEightVerticesTwelveEdgesSixFaces) {
    FrustumCuller culler;
    const float box[6] = {1, 2, 3, 4, 5, 6};
    culler.BuildFromBox(box, translation(10, 20, 30));
    EXPECT_EQ(culler.VertexCount(), 8);
    EXPECT_EQ(culler.EdgeCount(), 12);
    EXPECT_EQ(culler.FaceCount(), 6);
    std::vector<Vector3> vertices = verticesOf(culler);
    ASSERT_EQ(vertices.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        Vector3 wanted(i & 1 ? 12.0f : 11.0f, i & 2 ? 24.0f : 23.0f, i & 4 ? 36.0f : 35.0f);
        EXPECT_NE(std::find(vertices.begin(), vertices.end(), wanted), vertices.end()) << i;
    }
    culler.Clear();
    EXPECT_EQ(culler.VertexCount() + culler.EdgeCount() + culler.FaceCount(), 0);
}

struct ClipCase {
    const char* what;
    Vector4 plane;
    int result;
    int vertices, edges, faces;
};

TEST(FrustumCullerPolyhedronTest, ClipByPlaneCutsTheUnitBox) {
    const ClipCase cases[] = {
        {"keeps everything", {-1, 0, 0, 2}, 0, 8, 12, 6},
        {"keeps nothing", {-1, 0, 0, -2}, 1, 0, 0, 0},
        {"cuts parallel to a face", {-1, 0, 0, 0.25f}, 0, 8, 12, 6},
        {"cuts off one corner", {-1, -1, -1, 2.5f}, 0, 10, 15, 7},
        {"cuts off an edge", {-1, -1, 0, 1.5f}, 0, 10, 15, 7},
        {"keeps one corner", {-1, -1, -1, 0.5f}, 0, 4, 6, 4},
        {"keeps a face within the tolerance", {1, 0, 0, -1.00005f}, 0, 8, 12, 6},
        {"keeps no face past the tolerance", {1, 0, 0, -1.0002f}, 1, 0, 0, 0},
    };
    const Vector3 unit[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                             {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (const ClipCase& c : cases) {
        FrustumCuller culler;
        culler.BuildFromPoints(unit);
        EXPECT_EQ(culler.ClipByPlane(c.plane), c.result) << c.what;
        EXPECT_EQ(culler.VertexCount(), c.vertices) << c.what;
        EXPECT_EQ(culler.EdgeCount(), c.edges) << c.what;
        EXPECT_EQ(culler.FaceCount(), c.faces) << c.what;
        for (const Vector3& v : verticesOf(culler))
            EXPECT_GE(signedDistance(c.plane, v), -0.0002) << c.what;
    }
}

TEST(FrustumCullerPolyhedronTest, CutVerticesLieOnThePlane) {
    const Vector3 unit[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                             {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    FrustumCuller culler;
    culler.BuildFromPoints(unit);
    ASSERT_EQ(culler.ClipByPlane(Vector4(-1, 0, 0, 0.25f)), 0);
    int onPlane = 0;
    for (const Vector3& v : verticesOf(culler)) {
        EXPECT_TRUE(v.x == 0 || v.x == 0.25f) << v.x;
        onPlane += v.x == 0.25f;
    }
    EXPECT_EQ(onPlane, 4);
}

// Clipping a convex polyhedron by any plane leaves a convex polyhedron: Euler's V - E + F = 2
// holds after every cut that leaves a solid, and every vertex is inside all planes so far.
TEST(FrustumCullerPolyhedronTest, RandomCutsKeepAClosedConvexPolyhedron) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(-1, 1);
    int solids = 0;
    for (int trial = 0; trial < 200; ++trial) {
        FrustumCuller culler;
        const float box[6] = {-1, 1, -1, 1, -1, 1};
        culler.BuildFromBox(box, identity());
        std::vector<Vector4> planes;
        for (int cut = 0; cut < 6; ++cut) {
            Vector4 plane(unit(random), unit(random), unit(random), unit(random) * 0.8f + 0.5f);
            planes.push_back(plane);
            int result = culler.ClipByPlane(plane);
            ASSERT_NE(result, -1) << "trial " << trial << " cut " << cut;
            if (result == 1)
                break;
            int v = culler.VertexCount(), e = culler.EdgeCount(), f = culler.FaceCount();
            if (f >= 4) {
                ++solids;
                EXPECT_EQ(v - e + f, 2) << "trial " << trial << " cut " << cut << ": " << v
                                        << " vertices, " << e << " edges, " << f << " faces";
            }
            for (const Vector3& vertex : verticesOf(culler))
                for (const Vector4& p : planes)
                    ASSERT_GE(signedDistance(p, vertex), -0.001) << "trial " << trial;
        }
    }
    EXPECT_GT(solids, 200);
}

TEST(FrustumCullerHostileTest, TestPointsWithoutPlanesSeesEveryBox) {
    const Vector3 corners[8] = {};
    EXPECT_EQ(FrustumCuller::TestPoints(corners, nullptr, 6), 1);
    const Vector4 plane(0, 0, -1, -5);
    EXPECT_EQ(FrustumCuller::TestPoints(corners, &plane, 0), 1);
    EXPECT_EQ(FrustumCuller::TestPoints(corners, &plane, -3), 1);
    EXPECT_EQ(FrustumCuller::TestPoints(corners, &plane, 1), 0);
}

// Corners that are not a box at all, or not numbers, against many planes: an answer, no fault.
TEST(FrustumCullerHostileTest, GarbageCornersAndPlanesGiveAnAnswer) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {nan, inf, -inf, 1e38f, -1e38f, 0};
    std::mt19937 random(777);
    std::uniform_real_distribution<float> spread(-10, 10);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<Vector4> planes(64);
    for (int trial = 0; trial < 300; ++trial) {
        Vector3 corners[8];
        for (Vector3& corner : corners) {
            float* axes[3] = {&corner.x, &corner.y, &corner.z};
            for (float* axis : axes) {
                int choice = pick(random);
                *axis = choice < 6 && trial % 3 == 0 ? specials[choice] : spread(random);
            }
        }
        for (Vector4& plane : planes)
            plane = Vector4(spread(random), spread(random), spread(random), spread(random) + 5);
        int answer = FrustumCuller::TestPoints(corners, planes.data(), int(planes.size()));
        EXPECT_TRUE(answer == 0 || answer == 1) << answer;
    }
    const float box[6] = {nan, 1, -inf, inf, -1, nan};
    setFrustum(-1, 1, 1, -1, 1, 10);
    int answer = FrustumCuller::IsBoxVisible(box, identity());
    EXPECT_TRUE(answer == 0 || answer == 1);
}

}  // namespace
