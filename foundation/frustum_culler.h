// The OpenGL renderer's exact box-in-frustum test: a geometry object's bounding box, placed in eye
// space by its matrix, is turned into a convex polyhedron and clipped by the six planes of the
// current perspective one after the other; it is visible when anything is left. Unlike a test of
// corners against planes it also drops a box that lies beyond an edge or a corner of the frustum.
#pragma once

#include "foundation/grow_array.h"
#include "foundation/vector_math.h"

// A perspective frustum as the projection commands give it: the eye at the origin looking along
// -z, the near rectangle (left..right, bottom..top) at z = -zNear and the far plane at z = -zFar.
// (zNear and zFar: windows.h defines `near` and `far` away.)
struct FrustumParams {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    float zNear = 0;
    float zFar = 0;
};

class FrustumCuller {
public:
    // The process-wide planes, in the order near, far, right, left, top, bottom; a point p is on
    // the inner side of (a, b, c, d) when a p.x + b p.y + c p.z + d >= 0 (not normalised). All
    // six are (0, 0, 0, 0) until the first SetPlanes, so every box is visible then. Sides given
    // the other way round (left > right, bottom > top: a mirrored projection) bound the same
    // frustum as in order.
    static constexpr int kPlaneCount = 6;
    static void SetPlanes(const FrustumParams& params);
    static const Vector4* GetPlanes();

    // 1 when the box (x min, x max, y min, y max, z min, z max in object space), placed by the
    // matrix (row vectors), reaches into the frustum of the planes; else 0.
    static int IsBoxVisible(const float box[6], const Matrix4& matrix);
    // The same for a box given by its eight corners (bit 0 of a corner's number picks the x end,
    // bit 1 the y end, bit 2 the z end) against the caller's planes.
    static int TestPoints(const Vector3 corners[8], const Vector4* planes, int count);

    // One polyhedron under test.
    FrustumCuller();
    ~FrustumCuller() = default;
    FrustumCuller(const FrustumCuller&) = delete;
    FrustumCuller& operator=(const FrustumCuller&) = delete;

    // The transformed box, or the box of eight corners, as 8 vertices, 12 edges and 6 faces.
    void BuildFromBox(const float box[6], const Matrix4& matrix);
    void BuildFromPoints(const Vector3 corners[8]);
    // Cuts away what lies outside the plane (a tolerance of 0.0001 counts as inside) and closes
    // the cut with a cap face. 0: something remains; 1: nothing remains; -1: the cut did not
    // close a face (the polyhedron is then cleared).
    int ClipByPlane(const Vector4& plane);
    void Clear();

    int VertexCount() const;
    int EdgeCount() const;
    int FaceCount() const;
    // Copies up to `capacity` of the remaining vertices, in no particular order, into out;
    // returns how many it copied.
    int CopyVertices(Vector3* out, int capacity) const;

    // A face keeps at most this many edges; a box clipped by six planes never needs more.
    static constexpr int kMaxFaceEdges = 16;

private:
    struct Vertex {
        Vector3 position;
        float distance = 0;  // |signed distance| to the plane of the current clip
        bool inside = false;
        bool alive = false;
    };
    struct Edge {
        int ends[2] = {-1, -1};
        int cut = -1;  // the vertex where the current plane cuts the edge
        bool alive = false;
    };
    struct Face {
        int edges[kMaxFaceEdges] = {};
        int count = 0;
        bool alive = false;
    };

    int clipAll(const Vector4* planes, int count);
    int addVertex(const Vector3& position, bool inside);
    int addEdge(int from, int to);
    int addFace();
    void addEdgeToFace(int face, int edge);
    bool bothEndsOutside(const Edge& edge) const;

    // Dead entries stay in place so that indices keep their meaning during a test; the lists
    // are walked newest first.
    GrowArray<Vertex> vertices_;
    GrowArray<Edge> edges_;
    GrowArray<Face> faces_;
    bool failed_ = false;  // an allocation failed: the test answers "not visible"
};
