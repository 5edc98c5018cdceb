#include "foundation/frustum_culler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A vertex this close outside a plane still counts as inside, so a box that only touches the
// frustum is drawn.
constexpr float kInsideTolerance = 0.0001f;

Vector4 frustumPlanes[FrustumCuller::kPlaneCount];

Vector4 makePlane(double a, double b, double c, double d) {
    return Vector4(float(a), float(b), float(c), float(d));
}

}  // namespace

void FrustumCuller::SetPlanes(const FrustumParams& given) {
    // A mirrored frustum (left beyond right, as a mirror pass or negative opening angles give)
    // shows what lies between its sides all the same: the planes are made from the sides in
    // order, so that their inner sides face each other.
    FrustumParams p = given;
    if (p.left > p.right)
        std::swap(p.left, p.right);
    if (p.bottom > p.top)
        std::swap(p.bottom, p.top);
    // Near beyond far gives a projection whose depths run the other way: it shows the same
    // slab between the two distances, while its sides keep the slope the given near makes.
    const double n = p.zNear;
    const double nearest = std::min(p.zNear, p.zFar);
    const double farthest = std::max(p.zNear, p.zFar);
    frustumPlanes[0] = makePlane(0, 0, -1, -nearest);  // near: z <= -nearest
    frustumPlanes[1] = makePlane(0, 0, 1, farthest);   // far: z >= -farthest
    frustumPlanes[2] = makePlane(-n, 0, -p.right, 0);  // right
    frustumPlanes[3] = makePlane(n, 0, p.left, 0);     // left
    frustumPlanes[4] = makePlane(0, -n, -p.top, 0);    // top
    frustumPlanes[5] = makePlane(0, n, p.bottom, 0);   // bottom
}

const Vector4* FrustumCuller::GetPlanes() {
    return frustumPlanes;
}

int FrustumCuller::IsBoxVisible(const float box[6], const Matrix4& matrix) {
    FrustumCuller culler;
    culler.BuildFromBox(box, matrix);
    return culler.clipAll(frustumPlanes, kPlaneCount);
}

int FrustumCuller::TestPoints(const Vector3 corners[8], const Vector4* planes, int count) {
    FrustumCuller culler;
    culler.BuildFromPoints(corners);
    return culler.clipAll(planes, planes ? count : 0);
}

FrustumCuller::FrustumCuller() {
    vertices_.policy = kGrowDouble;
    edges_.policy = kGrowDouble;
    faces_.policy = kGrowDouble;
}

int FrustumCuller::clipAll(const Vector4* planes, int count) {
    for (int i = 0; i < count; ++i) {
        if (ClipByPlane(planes[i]) != 0) {
            Clear();
            return 0;
        }
    }
    Clear();
    return 1;
}

void FrustumCuller::Clear() {
    vertices_.count = 0;
    edges_.count = 0;
    faces_.count = 0;
    failed_ = false;
}

void FrustumCuller::BuildFromBox(const float box[6], const Matrix4& matrix) {
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        Vector3 corner(box[(i & 1) ? 1 : 0], box[(i & 2) ? 3 : 2], box[(i & 4) ? 5 : 4]);
        corners[i] = matrix.TransformPoint(corner);
    }
    BuildFromPoints(corners);
}

void FrustumCuller::BuildFromPoints(const Vector3 corners[8]) {
    Clear();
    for (int i = 0; i < 8; ++i) addVertex(corners[i], false);
    // The edge from corner c along axis a (when c is at that axis's low end) is edgeOf[c][a].
    int edgeOf[8][3];
    for (int corner = 0; corner < 8; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            if (!(corner & (1 << axis)))
                edgeOf[corner][axis] = addEdge(corner, corner | (1 << axis));
    auto edgeBetween = [&edgeOf](int a, int b) {
        int axis = ((a ^ b) == 1) ? 0 : ((a ^ b) == 2) ? 1 : 2;
        return edgeOf[a & b][axis];
    };
    // Each face walks its four corners round the square, so consecutive edges share a corner.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = 1 << ((axis + 1) % 3);
        const int v = 1 << ((axis + 2) % 3);
        for (int side = 0; side < 2; ++side) {
            const int base = side ? (1 << axis) : 0;
            const int ring[4] = {base, base | u, base | u | v, base | v};
            int face = addFace();
            for (int k = 0; k < 4; ++k)
                addEdgeToFace(face, edgeBetween(ring[k], ring[(k + 1) % 4]));
        }
    }
}

int FrustumCuller::ClipByPlane(const Vector4& plane) {
    if (failed_) {
        Clear();
        return -1;
    }
    // 1. Which side of the plane each vertex lies on.
    int alive = 0;
    int inside = 0;
    for (int i = int(vertices_.count) - 1; i >= 0; --i) {
        Vertex& vertex = vertices_.data[i];
        if (!vertex.alive)
            continue;
        double distance = double(plane.x) * vertex.position.x +
                          double(plane.y) * vertex.position.y +
                          double(plane.z) * vertex.position.z + plane.w;
        vertex.inside = distance + kInsideTolerance >= 0;
        vertex.distance = float(std::fabs(distance));
        ++alive;
        inside += vertex.inside;
    }
    // 2. Wholly outside or wholly inside.
    if (inside == 0) {
        Clear();
        return 1;
    }
    if (inside == alive)
        return 0;

    // 3. A new vertex where the plane cuts each edge that crosses it.
    const int oldEdges = int(edges_.count);
    for (int i = oldEdges - 1; i >= 0; --i) {
        edges_.data[i].cut = -1;
        if (!edges_.data[i].alive)
            continue;
        const Vertex a = vertices_.data[edges_.data[i].ends[0]];
        const Vertex b = vertices_.data[edges_.data[i].ends[1]];
        if (a.inside == b.inside)
            continue;
        // The outside end lies more than the tolerance away, so the sum is never 0.
        double t = double(a.distance) / (double(b.distance) + a.distance);
        Vector3 cut(float(a.position.x + (double(b.position.x) - a.position.x) * t),
                    float(a.position.y + (double(b.position.y) - a.position.y) * t),
                    float(a.position.z + (double(b.position.z) - a.position.z) * t));
        edges_.data[i].cut = addVertex(cut, true);
    }
    if (failed_) {
        Clear();
        return -1;
    }

    // 4. and 5. Each cut face loses its outside edges and is closed by a new edge between its two
    // cut points; the new edges together close the polyhedron as the cap face.
    int cap = -1;
    const int oldFaces = int(faces_.count);
    for (int f = oldFaces - 1; f >= 0; --f) {
        if (!faces_.data[f].alive)
            continue;
        int ends[2] = {-1, -1};
        bool cut = false;
        Face& face = faces_.data[f];
        for (int k = 0; k < face.count;) {
            const Edge& edge = edges_.data[face.edges[k]];
            if (edge.cut >= 0) {
                cut = true;
                if (ends[0] < 0)
                    ends[0] = edge.cut;
                else if (ends[1] < 0)
                    ends[1] = edge.cut;
            }
            if (bothEndsOutside(edge)) {
                face.edges[k] = face.edges[--face.count];  // look at the moved edge next
                continue;
            }
            ++k;
        }
        if (cut) {
            if (ends[1] < 0) {
                Clear();
                return -1;
            }
            int closing = addEdge(ends[0], ends[1]);
            if (cap < 0)
                cap = addFace();
            if (failed_) {
                Clear();
                return -1;
            }
            addEdgeToFace(f, closing);
            addEdgeToFace(cap, closing);
        }
        if (faces_.data[f].count == 0)
            faces_.data[f].alive = false;
    }

    // 6. Edges lose their outside parts.
    for (int i = int(edges_.count) - 1; i >= 0; --i) {
        Edge& edge = edges_.data[i];
        if (!edge.alive)
            continue;
        bool firstOutside = !vertices_.data[edge.ends[0]].inside;
        bool secondOutside = !vertices_.data[edge.ends[1]].inside;
        if (firstOutside && secondOutside)
            edge.alive = false;
        else if (firstOutside)
            edge.ends[0] = edge.cut;
        else if (secondOutside)
            edge.ends[1] = edge.cut;
    }
    // 7. Outside vertices go.
    for (int i = int(vertices_.count) - 1; i >= 0; --i)
        if (!vertices_.data[i].inside)
            vertices_.data[i].alive = false;
    // 8.
    return FaceCount() == 0 ? 1 : 0;
}

bool FrustumCuller::bothEndsOutside(const Edge& edge) const {
    return !vertices_.data[edge.ends[0]].inside && !vertices_.data[edge.ends[1]].inside;
}

int FrustumCuller::addVertex(const Vector3& position, bool inside) {
    Vertex vertex;
    vertex.position = position;
    vertex.inside = inside;
    vertex.alive = true;
    if (vertices_.Append(vertex) != 0) {
        failed_ = true;
        return -1;
    }
    return int(vertices_.count) - 1;
}

int FrustumCuller::addEdge(int from, int to) {
    Edge edge;
    edge.ends[0] = from;
    edge.ends[1] = to;
    edge.alive = true;
    if (from < 0 || to < 0 || edges_.Append(edge) != 0) {
        failed_ = true;
        return -1;
    }
    return int(edges_.count) - 1;
}

int FrustumCuller::addFace() {
    Face face;
    face.alive = true;
    if (faces_.Append(face) != 0) {
        failed_ = true;
        return -1;
    }
    return int(faces_.count) - 1;
}

void FrustumCuller::addEdgeToFace(int face, int edge) {
    if (face < 0 || edge < 0) {
        failed_ = true;
        return;
    }
    Face& target = faces_.data[face];
    if (target.count < kMaxFaceEdges)
        target.edges[target.count++] = edge;
}

int FrustumCuller::VertexCount() const {
    int count = 0;
    for (unsigned i = 0; i < vertices_.count; ++i) count += vertices_.data[i].alive;
    return count;
}

int FrustumCuller::EdgeCount() const {
    int count = 0;
    for (unsigned i = 0; i < edges_.count; ++i) count += edges_.data[i].alive;
    return count;
}

int FrustumCuller::FaceCount() const {
    int count = 0;
    for (unsigned i = 0; i < faces_.count; ++i) count += faces_.data[i].alive;
    return count;
}

int FrustumCuller::CopyVertices(Vector3* out, int capacity) const {
    int copied = 0;
    for (unsigned i = 0; i < vertices_.count && copied < capacity; ++i)
        if (vertices_.data[i].alive)
            out[copied++] = vertices_.data[i].position;
    return copied;
}
