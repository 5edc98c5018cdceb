#include "targets/object.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/debug_log.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/owned_text.h"
#include "targets/statement_params.h"

namespace {

void raiseTo(int& size, int atLeast) {
    if (size < atLeast)
        size = atLeast;
}

float floatParam(CStatement* statement, int index) {
    return float(GetParamFloat(statement, index));
}

// A frozen array of count entries; null, with a line in the log, when it cannot be had.
template <typename T>
T* allocateFrozen(int64_t count, const char* what) {
    T* block = count >= 0 && count <= INT32_MAX ? new (std::nothrow) T[size_t(count)] : nullptr;
    if (!block)
        DebugLog::print("out of memory for %lld %s of an object\n", (long long)count, what);
    return block;
}

// Gives the array's block back and leaves an empty one, as a new array has.
template <typename T>
void emptyGrowArray(GrowArray<T>& array) {
    T* empty = new (std::nothrow) T[0];
    if (!empty)
        return;
    delete[] array.data;
    array.data = empty;
    array.count = 0;
    array.capacity = 0;
}

template <size_t N>
void meanOf(float (&out)[N], const float (&a)[N], const float (&b)[N]) {
    for (size_t i = 0; i < N; ++i) out[i] = float((double(a[i]) + double(b[i])) * 0.5);
}

ObjectVertex midpoint(const ObjectVertex& a, const ObjectVertex& b) {
    ObjectVertex m;
    meanOf(m.position, a.position, b.position);
    meanOf(m.normal, a.normal, b.normal);
    meanOf(m.color, a.color, b.color);
    meanOf(m.specular, a.specular, b.specular);
    m.fog = float((double(a.fog) + double(b.fog)) * 0.5);
    for (int set = 0; set < CObject::kTextureSets; ++set)
        meanOf(m.texCoords[set], a.texCoords[set], b.texCoords[set]);
    return m;
}

struct Edge {
    uint32_t lower = 0;
    uint32_t higher = 0;
};

// Place of the edge (a, b) in the table, appended when it is new; -1 when the table cannot grow.
long long findOrAddEdge(GrowArray<Edge>& edges, uint32_t a, uint32_t b) {
    const uint32_t lower = a < b ? a : b;
    const uint32_t higher = a < b ? b : a;
    for (unsigned i = 0; i < edges.count; ++i)
        if (edges.data[i].lower == lower && edges.data[i].higher == higher)
            return i;
    Edge edge;
    edge.lower = lower;
    edge.higher = higher;
    if (edges.Append(edge) != 0)
        return -1;
    return edges.count - 1;
}

}  // namespace

CObject::CObject() {
    growVertices.policy = kGrowDouble;
    growGroups.policy = kGrowDouble;
    growIndices.policy = kGrowDouble;
    growIndexSources.policy = kGrowDouble;
}

bool CObject::CanTessellate(const CObject* source) {
    if (source && source->frozen)
        return true;
    DebugLog::print("an object is tessellated before its definition has ended\n");
    return false;
}

CObject::CObject(const CObject* source) {
    // The copy records nothing, so its growable arrays never grow.
    frozen = true;
    if (!CanTessellate(source))
        return;
    positionSize = source->positionSize;
    normalSize = source->normalSize;
    colorSize = source->colorSize;
    specularSize = source->specularSize;
    fogSize = source->fogSize;
    highestTextureSet = source->highestTextureSet;
    for (int set = 0; set < kTextureSets; ++set) texCoordSizes[set] = source->texCoordSizes[set];
    minX = source->minX;
    maxX = source->maxX;
    minY = source->minY;
    maxY = source->maxY;
    minZ = source->minZ;
    maxZ = source->maxZ;
    unbounded = source->unbounded;

    // First pass: the edge table, and for every triangle the table places of its three edges
    // in the order (i0, i1), (i1, i2), (i2, i0). Only whole triangles count: a TRIANGLES group
    // whose count is no multiple of 3 loses its last one or two indices.
    GrowArray<Edge> edges;
    edges.policy = kGrowDouble;
    GrowArray<uint32_t> triangleEdges;
    triangleEdges.policy = kGrowDouble;
    int64_t newIndexCount = 0;
    int newGroupCount = 0;
    for (int g = 0; g < source->groupCount; ++g) {
        const PrimitiveGroup& group = source->groups[g];
        if (group.type == 0)
            ++newGroupCount;
        if (group.type != CONST_TRIANGLES)
            continue;
        ++newGroupCount;
        const int triangles = group.count / 3;
        for (int t = 0; t < triangles; ++t) {
            const uint32_t* corner = source->indices + group.first + 3 * t;
            for (int k = 0; k < 3; ++k) {
                const long long place = findOrAddEdge(edges, corner[k], corner[(k + 1) % 3]);
                if (place < 0 || triangleEdges.Append(uint32_t(place)) != 0) {
                    DebugLog::print("out of memory for the edges of a tessellated object\n");
                    return;
                }
            }
        }
        newIndexCount += int64_t(triangles) * 12;
    }

    const int64_t newVertexCount = int64_t(source->vertexCount) + edges.count;
    ObjectVertex* newVertices = allocateFrozen<ObjectVertex>(newVertexCount, "vertices");
    uint32_t* newIndices = allocateFrozen<uint32_t>(newIndexCount, "indices");
    PrimitiveGroup* newGroups = allocateFrozen<PrimitiveGroup>(newGroupCount, "groups");
    if (!newVertices || !newIndices || !newGroups) {
        delete[] newVertices;
        delete[] newIndices;
        delete[] newGroups;
        return;
    }
    for (int v = 0; v < source->vertexCount; ++v) newVertices[v] = source->vertices[v];
    for (unsigned e = 0; e < edges.count; ++e)
        newVertices[source->vertexCount + e] =
            midpoint(source->vertices[edges.data[e].lower], source->vertices[edges.data[e].higher]);

    // Second pass: each triangle (i0, i1, i2) with midpoints m01, m12, m20 becomes four that
    // keep its winding.
    int written = 0;
    int groupsMade = 0;
    unsigned nextEdge = 0;
    for (int g = 0; g < source->groupCount; ++g) {
        const PrimitiveGroup& group = source->groups[g];
        if (group.type == 0) {
            PrimitiveGroup& marker = newGroups[groupsMade++];
            // A copy of its own, so the source and the copy each free theirs.
            marker.material = group.material ? copyText(group.material) : nullptr;
            continue;
        }
        if (group.type != CONST_TRIANGLES)
            continue;
        PrimitiveGroup& split = newGroups[groupsMade++];
        split.type = CONST_TRIANGLES;
        split.first = written;
        const int triangles = group.count / 3;
        for (int t = 0; t < triangles; ++t) {
            const uint32_t* corner = source->indices + group.first + 3 * t;
            const uint32_t i0 = corner[0], i1 = corner[1], i2 = corner[2];
            const uint32_t base = uint32_t(source->vertexCount);
            const uint32_t m01 = base + triangleEdges.data[nextEdge++];
            const uint32_t m12 = base + triangleEdges.data[nextEdge++];
            const uint32_t m20 = base + triangleEdges.data[nextEdge++];
            const uint32_t four[12] = {i0, m01, m20, m01, i1, m12, m01, m12, m20, m20, m12, i2};
            for (uint32_t index : four) newIndices[written++] = index;
        }
        split.count = written - split.first;
    }

    vertices = newVertices;
    indices = newIndices;
    groups = newGroups;
    vertexCount = int(newVertexCount);
    indexCount = written;
    groupCount = groupsMade;
}

CObject::~CObject() {
    freeGrowingNames();
    freeFrozenNames();
    delete[] vertices;
    delete[] indices;
    delete[] groups;
}

void CObject::freeGrowingNames() {
    for (unsigned g = 0; g < growGroups.count; ++g) {
        free(growGroups.data[g].material);
        growGroups.data[g].material = nullptr;
    }
}

void CObject::freeFrozenNames() {
    if (!groups)
        return;
    for (int g = 0; g < groupCount; ++g) {
        free(groups[g].material);
        groups[g].material = nullptr;
    }
}

void CObject::ClearGeometry() {
    freeGrowingNames();
    freeFrozenNames();
    delete[] vertices;
    delete[] indices;
    delete[] groups;
    vertices = nullptr;
    indices = nullptr;
    groups = nullptr;
    emptyGrowArray(growVertices);
    emptyGrowArray(growGroups);
    emptyGrowArray(growIndices);
    emptyGrowArray(growIndexSources);
    openType = 0;
    lastType = 0;
    openReopened = false;
    reopenedCount = 0;
    vertexCount = 0;
    indexCount = 0;
    groupCount = 0;
    positionSize = normalSize = colorSize = specularSize = fogSize = 0;
    highestTextureSet = -1;
    for (int set = 0; set < kTextureSets; ++set) texCoordSizes[set] = 0;
    minX = maxX = minY = maxY = minZ = maxZ = 0.0f;
    unbounded = false;
    frozen = false;
}

bool CObject::recording() const {
    // The block runs once; what reaches a frozen object would not match its frozen arrays.
    return !frozen;
}

// ---- Attributes of the current vertex ----

bool CObject::setAttribute(CStatement* statement, float* values, int count, int& size) {
    if (!recording())
        return false;
    for (int i = 0; i < count; ++i) values[i] = floatParam(statement, i);
    raiseTo(size, count);
    return true;
}

void CObject::Normal3f(CStatement* statement) {
    setAttribute(statement, current.normal, 3, normalSize);
}

void CObject::Color3f(CStatement* statement) {
    if (setAttribute(statement, current.color, 3, colorSize))
        current.color[3] = 1.0f;
}

void CObject::Color4f(CStatement* statement) {
    setAttribute(statement, current.color, 4, colorSize);
}

void CObject::Specular3f(CStatement* statement) {
    setAttribute(statement, current.specular, 3, specularSize);
}

void CObject::FogCoord(CStatement* statement) {
    setAttribute(statement, &current.fog, 1, fogSize);
}

void CObject::setTexCoord(CStatement* statement, int size, float r, float q) {
    if (!recording())
        return;
    const int set = GetParamInt(statement, 0);
    if (set < 0 || set >= kTextureSets) {
        DebugLog::print("texture coordinate set %d is not one of 0 to 7\n", set);
        return;
    }
    float* coords = current.texCoords[set];
    coords[0] = floatParam(statement, 1);
    coords[1] = floatParam(statement, 2);
    coords[2] = size >= 3 ? floatParam(statement, 3) : r;
    coords[3] = size >= 4 ? floatParam(statement, 4) : q;
    raiseTo(texCoordSizes[set], size);
    // Every form counts: the renderers walk the sets up to the highest one.
    raiseTo(highestTextureSet, set);
}

void CObject::TexCoord2f(CStatement* statement) {
    setTexCoord(statement, 2, 0.0f, 1.0f);
}
void CObject::TexCoord3f(CStatement* statement) {
    setTexCoord(statement, 3, 0.0f, 1.0f);
}
void CObject::TexCoord4f(CStatement* statement) {
    setTexCoord(statement, 4, 0.0f, 1.0f);
}

// ---- Vertices and groups ----

bool CObject::appendIndex(uint32_t index) {
    // The counts are 32-bit ints: the array stops growing before they would wrap.
    uint32_t* slot = indexCount < INT32_MAX ? growIndices.At(indexCount) : nullptr;
    if (!slot) {
        DebugLog::print("out of memory for the indices of an object\n");
        return false;
    }
    *slot = index;
    ++indexCount;
    return true;
}

void CObject::appendVertex(float x, float y, float z, float w, int size) {
    if (!recording())
        return;
    current.position[0] = x;
    current.position[1] = y;
    current.position[2] = z;
    current.position[3] = w;
    raiseTo(positionSize, size);
    ObjectVertex* slot = vertexCount < INT32_MAX ? growVertices.At(vertexCount) : nullptr;
    if (!slot) {
        DebugLog::print("out of memory for the vertices of an object\n");
        return;
    }
    *slot = current;
    if (openType != 0 && appendIndex(uint32_t(vertexCount)))
        ++growGroups.data[groupCount].count;
    ++vertexCount;
}

void CObject::Vertex2f(CStatement* statement) {
    appendVertex(floatParam(statement, 0), floatParam(statement, 1), 0.0f, 1.0f, 2);
}
void CObject::Vertex3f(CStatement* statement) {
    appendVertex(floatParam(statement, 0), floatParam(statement, 1), floatParam(statement, 2), 1.0f,
                 3);
}
void CObject::Vertex4f(CStatement* statement) {
    appendVertex(floatParam(statement, 0), floatParam(statement, 1), floatParam(statement, 2),
                 floatParam(statement, 3), 4);
}

PrimitiveGroup* CObject::newGroupAtEnd(int type) {
    PrimitiveGroup* group = groupCount < INT32_MAX ? growGroups.At(groupCount) : nullptr;
    if (!group) {
        DebugLog::print("out of memory for the groups of an object\n");
        return nullptr;
    }
    free(group->material);
    group->type = type;
    group->first = indexCount;
    group->count = 0;
    group->material = nullptr;
    return group;
}

void CObject::abandonOpenGroup() {
    // The indices the open group collected stay in the index array with no group naming them; a
    // group that BEGIN(TRIANGLES) reopened goes back to what it held.
    if (openType != 0 && openReopened) {
        growGroups.data[groupCount].count = reopenedCount;
        ++groupCount;
    }
    openType = 0;
    openReopened = false;
}

void CObject::closeOpenGroup() {
    if (openType == 0)
        return;
    lastType = openType;
    openType = 0;
    openReopened = false;
    ++groupCount;
}

PrimitiveGroup* CObject::mergeableTriangles() {
    if (groupCount < 1 || lastType != CONST_TRIANGLES)
        return nullptr;
    PrimitiveGroup* last = &growGroups.data[groupCount - 1];
    // A group covers one run of the index array: indices that a given-up BEGIN left behind
    // it would fall inside the grown group.
    if (last->type != CONST_TRIANGLES || int64_t(last->first) + last->count != indexCount)
        return nullptr;
    return last;
}

void CObject::Begin(CStatement* statement) {
    if (!recording())
        return;
    abandonOpenGroup();
    const int type = GetParamInt(statement, 0);
    if (type == CONST_TRIANGLES && mergeableTriangles()) {
        // Consecutive BEGIN(TRIANGLES) ... END blocks make one group.
        --groupCount;
        openType = type;
        openReopened = true;
        reopenedCount = growGroups.data[groupCount].count;
        return;
    }
    if (newGroupAtEnd(type))
        openType = type;
}

void CObject::End(CStatement* statement) {
    if (!recording())
        return;
    closeOpenGroup();
}

void CObject::addIndexedGroup(CStatement* statement, int type, int count) {
    if (!recording() || count < 1)
        return;
    // A group BEGIN left open would be overwritten by this one and lose its indices.
    closeOpenGroup();
    PrimitiveGroup* group = type == CONST_TRIANGLES ? mergeableTriangles() : nullptr;
    if (!group) {
        group = newGroupAtEnd(type);
        if (!group)
            return;
        ++groupCount;
        lastType = type;
    }
    // Indices are not checked here (the vertices may come later); the end of the definition
    // checks them.
    if (IndexSource* source = growIndexSources.At(growIndexSources.count))
        *source = IndexSource{indexCount, statement->id};
    for (int i = 0; i < count; ++i)
        if (appendIndex(uint32_t(GetParamInt(statement, i))))
            ++group->count;
}

void CObject::Triangle(CStatement* statement) {
    addIndexedGroup(statement, CONST_TRIANGLES, 3);
}
void CObject::TriangleList(CStatement* statement) {
    addIndexedGroup(statement, CONST_TRIANGLES, paramCountOf(statement));
}
void CObject::TriangleStrip(CStatement* statement) {
    addIndexedGroup(statement, CONST_TRIANGLE_STRIP, paramCountOf(statement));
}
void CObject::TriangleFan(CStatement* statement) {
    addIndexedGroup(statement, CONST_TRIANGLE_FAN, paramCountOf(statement));
}

void CObject::UseMaterial(CStatement* statement) {
    if (!recording())
        return;
    closeOpenGroup();
    char* name = copyText(GetParamText(statement, 0));
    PrimitiveGroup* marker = name ? newGroupAtEnd(0) : nullptr;
    if (!marker) {
        free(name);
        return;
    }
    marker->material = name;
    ++groupCount;
    lastType = 0;
}

void CObject::ObjectFit(CStatement* statement) {
    if (!recording() || vertexCount == 0)
        return;
    const int axis = GetParamInt(statement, 0);
    const double size = GetParamFloat(statement, 1);
    double low[3], high[3];
    for (int i = 0; i < 3; ++i) low[i] = high[i] = growVertices.data[0].position[i];
    for (int v = 1; v < vertexCount; ++v) {
        for (int i = 0; i < 3; ++i) {
            const double p = growVertices.data[v].position[i];
            if (p < low[i])
                low[i] = p;
            if (p > high[i])
                high[i] = p;
        }
    }
    double centre[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) centre[i] = (low[i] + high[i]) * 0.5;
    double factor = size;
    if (axis >= 0 && axis <= 2) {
        factor = size / (high[axis] - low[axis]);
        if (!std::isfinite(factor)) {
            // A flat or point-like object has no extent to fit: it is only centred.
            DebugLog::print("OBJECTFIT: the object has no extent along axis %d\n", axis);
            factor = 1.0;
        }
    }
    for (int v = 0; v < vertexCount; ++v) {
        float* p = growVertices.data[v].position;
        for (int i = 0; i < 4; ++i) p[i] = float((double(p[i]) - centre[i]) * factor);
    }
}

// ---- End of the definition ----

void CObject::freeze() {
    // A group that BEGIN(TRIANGLES) reopened and no END closed still holds its earlier
    // triangles; a new group left open is not part of the object.
    abandonOpenGroup();

    vertices = allocateFrozen<ObjectVertex>(vertexCount, "vertices");
    indices = allocateFrozen<uint32_t>(indexCount, "indices");
    groups = allocateFrozen<PrimitiveGroup>(groupCount, "groups");
    if (!vertices || !indices || !groups) {
        delete[] vertices;
        delete[] indices;
        delete[] groups;
        vertices = nullptr;
        indices = nullptr;
        groups = nullptr;
        vertexCount = indexCount = groupCount = 0;
    }
    for (int v = 0; v < vertexCount; ++v) vertices[v] = growVertices.data[v];
    for (int i = 0; i < indexCount; ++i) indices[i] = growIndices.data[i];
    for (int g = 0; g < groupCount; ++g) {
        groups[g] = growGroups.data[g];
        growGroups.data[g].material = nullptr;  // moved to the frozen group
    }
    freeGrowingNames();  // what is left in the growable groups belongs to no group
    emptyGrowArray(growVertices);
    emptyGrowArray(growIndices);
    emptyGrowArray(growGroups);

    // The explicit-index commands take any number; the renderers index the vertex array with
    // them, so one that names no vertex becomes vertex 0; without any vertex there is no index
    // left and no group draws.
    int outside = 0;
    int firstAt = 0;
    uint32_t firstOutside = 0;
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] >= uint32_t(vertexCount)) {
            if (outside++ == 0) {
                firstAt = i;
                firstOutside = indices[i];
            }
            indices[i] = 0;
        }
    }
    if (outside > 0) {
        int command = -1;
        for (uint32_t s = 0;
             s < growIndexSources.count && growIndexSources.data[s].first <= firstAt; ++s)
            command = growIndexSources.data[s].command;
        const CommandRow* row = commandRow(command);
        // The script gave the index as a signed integer: it is shown as given.
        DebugLog::print("OBJECT %s: %s index %d names none of its %d vertices (%d such indices)\n",
                        ObjectName(), row ? row->name : "?", int32_t(firstOutside), vertexCount,
                        outside);
    }
    emptyGrowArray(growIndexSources);
    if (vertexCount == 0)
        indexCount = 0;
    for (int g = 0; g < groupCount; ++g) {
        PrimitiveGroup& group = groups[g];
        if (group.type == 0)
            continue;
        if (vertexCount == 0 || group.first < 0 || group.first > indexCount)
            group.first = group.count = 0;
        if (group.count < 0 || group.count > indexCount - group.first)
            group.count = group.count < 0 ? 0 : indexCount - group.first;
    }
    frozen = true;
}

void CObject::EndDefinition() {
    if (frozen)
        return;
    freeze();
    ComputeBounds();
}

void CObject::ComputeBounds() {
    minX = maxX = minY = maxY = minZ = maxZ = 0.0f;
    unbounded = false;
    if (vertexCount < 1 || !vertices)
        return;
    for (int v = 0; v < vertexCount; ++v) {
        const float* p = vertices[v].position;
        // Four components are drawn as the point x/w, y/w, z/w. At w = 0 or behind it the point
        // lies at infinity or on the far side of the eye: no box holds what is drawn.
        double w = 1.0;
        if (positionSize == 4) {
            w = p[3];
            if (!(w > 0.0)) {
                minX = maxX = minY = maxY = minZ = maxZ = 0.0f;
                unbounded = true;
                return;
            }
        }
        const float x = float(p[0] / w), y = float(p[1] / w), z = float(p[2] / w);
        if (v == 0) {
            minX = maxX = x;
            minY = maxY = y;
            minZ = maxZ = z;
            continue;
        }
        if (x < minX)
            minX = x;
        if (x > maxX)
            maxX = x;
        if (y < minY)
            minY = y;
        if (y > maxY)
            maxY = y;
        if (z < minZ)
            minZ = z;
        if (z > maxZ)
            maxZ = z;
    }
}
