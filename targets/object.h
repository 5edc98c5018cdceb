// The part of a geometry object that both renderers share: an immediate-mode mesh builder.
// While the object's definition block runs, attribute commands (NORMAL3F, COLOR4F, TEXCOORD2F
// ...) set the current vertex, vertex commands append a copy of it, BEGIN and END group the
// vertices between them into a primitive, TRIANGLE, TRIANGLELIST, TRIANGLESTRIP and TRIANGLEFAN
// add primitives from explicit vertex indices, USEMATERIAL inserts a material marker and
// OBJECTFIT rescales what is there. The end of the block freezes the growable arrays into fixed
// ones and computes the bounding box; the renderer classes then make their buffers from the
// frozen arrays (CreateBuffers) and draw them group by group.
#pragma once

#include <cstdint>

#include "foundation/grow_array.h"
#include "targets/command_target.h"

// One vertex: every attribute, whether the object uses it or not (the attribute sizes of the
// object say which ones its buffers carry).
struct ObjectVertex {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[3] = {0.0f, 0.0f, 0.0f};
    float fog = 0.0f;
    float texCoords[8][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                             {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
};

// One primitive group: a run of the index array drawn with one primitive type, or a material
// marker (type 0) whose first and count mean nothing.
struct PrimitiveGroup {
    int type = 0;  // TRIANGLE_STRIP, TRIANGLE_FAN, TRIANGLES, any type BEGIN was given; 0 marker
    int first = 0;
    int count = 0;
    char* material = nullptr;  // malloc'd name of a marker, owned by the object; null otherwise
};

class CObject : public CCommandTarget {
public:
    static constexpr int kTextureSets = 8;

    CObject();
    // The tessellating copy (TESSELATE): every triangle of the source's TRIANGLES groups split
    // into four through the midpoints of its edges; other primitive groups are left out. The
    // copy is born frozen, with the source's bounding box; the renderers' copies then run
    // ComputeBounds and CreateBuffers. The source must have ended its definition.
    explicit CObject(const CObject* source);
    // Frees everything the object holds: the growable arrays, the frozen arrays and the marker
    // names. Renderer classes release only their own buffers.
    ~CObject() override;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // From the frozen vertices, as they are drawn: an object given with four components has
    // the box of its points x/w, y/w, z/w, and is unbounded when any w is 0 or less (or not a
    // number). All 0 for an object without vertices.
    virtual void ComputeBounds();
    // The renderer's vertex and index buffers from the frozen arrays; nothing here.
    virtual void CreateBuffers() {}

    // Empties the object for a new recording (RENDERTOOBJECT's capture): no open group, all
    // counts 0, the attribute sizes reset, the frozen arrays and marker names freed. The current
    // vertex is kept.
    void ClearGeometry();
    bool IsFrozen() const { return frozen; }
    // Whether TESSELATE can copy the source: false, with a line, while it still records (before
    // WINDOW has built it, or from inside its own definition), when it has no triangles to give.
    static bool CanTessellate(const CObject* source);

    void Normal3f(CStatement* statement) override;
    void Color3f(CStatement* statement) override;
    void Color4f(CStatement* statement) override;
    void Specular3f(CStatement* statement) override;
    void FogCoord(CStatement* statement) override;
    void TexCoord2f(CStatement* statement) override;
    void TexCoord3f(CStatement* statement) override;
    void TexCoord4f(CStatement* statement) override;
    void Vertex2f(CStatement* statement) override;
    void Vertex3f(CStatement* statement) override;
    void Vertex4f(CStatement* statement) override;
    void Begin(CStatement* statement) override;
    void End(CStatement* statement) override;
    void Triangle(CStatement* statement) override;
    void TriangleList(CStatement* statement) override;
    void TriangleStrip(CStatement* statement) override;
    void TriangleFan(CStatement* statement) override;
    void UseMaterial(CStatement* statement) override;
    void ObjectFit(CStatement* statement) override;
    // Freezes the arrays and computes the bounds; renderer classes call it first.
    void EndDefinition() override;
    // The name the object's messages give it.
    virtual const char* ObjectName() const { return ""; }

    ObjectVertex current;
    // What the block records, until the end of the definition.
    GrowArray<ObjectVertex> growVertices;
    GrowArray<PrimitiveGroup> growGroups;
    GrowArray<uint32_t> growIndices;
    // Where each explicit-index command's indices start, so that the check at the end of the
    // definition names the command that gave a bad one.
    struct IndexSource {
        int first;
        int command;
    };
    GrowArray<IndexSource> growIndexSources;
    int openType = 0;  // type of the group BEGIN opened, 0 when none is open
    int lastType = 0;  // type of the group last completed; 0 after a marker
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    // No box holds what the object draws (the box is then all 0): it is never culled.
    bool unbounded = false;
    int vertexCount = 0;
    int indexCount = 0;
    int groupCount = 0;  // also the place of the group that BEGIN opens
    // The frozen arrays (new[]), null until the definition ends.
    ObjectVertex* vertices = nullptr;
    uint32_t* indices = nullptr;
    PrimitiveGroup* groups = nullptr;
    // Components that the vertices carry; each only grows while recording.
    int positionSize = 0;  // 0, 2, 3 or 4
    int normalSize = 0;    // 0 or 3
    int colorSize = 0;     // 0, 3 or 4
    int specularSize = 0;  // 0 or 3
    int fogSize = 0;       // 0 or 1
    int highestTextureSet = -1;
    int texCoordSizes[kTextureSets] = {};

private:
    // Reads count values of the current vertex and raises the attribute's size to count; false
    // (nothing read) once the object is frozen.
    bool setAttribute(CStatement* statement, float* values, int count, int& size);
    void setTexCoord(CStatement* statement, int size, float r, float q);
    void appendVertex(float x, float y, float z, float w, int size);
    bool appendIndex(uint32_t index);
    // Initialises the group at position groupCount (first = the index count) and returns it;
    // null when the array cannot grow.
    PrimitiveGroup* newGroupAtEnd(int type);
    // END: the open group becomes the last completed one.
    void closeOpenGroup();
    // A BEGIN with no END: the open group is given up (a reopened one gets its old count back).
    void abandonOpenGroup();
    // TRIANGLE, TRIANGLELIST (TRIANGLES groups, which merge), TRIANGLESTRIP and TRIANGLEFAN:
    // count indices from the statement's parameters.
    void addIndexedGroup(CStatement* statement, int type, int count);
    void freeze();
    void freeGrowingNames();
    void freeFrozenNames();
    // The last group when it is a TRIANGLES group that new triangles may extend, else null.
    PrimitiveGroup* mergeableTriangles();
    bool recording() const;

    bool frozen = false;
    // A BEGIN(TRIANGLES) that reopened the last group, with the count that group had then: a
    // second BEGIN before END gives the group back as it was.
    bool openReopened = false;
    int reopenedCount = 0;
};
