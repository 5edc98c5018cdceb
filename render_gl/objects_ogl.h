// The geometry objects of the OpenGL renderer: the shared mesh builder of an OBJECT block, frozen
// when the block ends into ARB vertex buffer objects (one for the interleaved vertex records, one
// for the indices) where the driver has them, or drawn from the frozen arrays as client arrays
// otherwise. The back end's commands that draw them (RENDEROBJECT, RENDEROBJECTMATERIAL,
// RENDEROBJECTIMMEDIATE, RENDERSORTEDOBJECT*, TESSELATE) and RENDERTOOBJECT's capture are in
// objects_ogl.cpp too.
//
// Drawing an object:
//  1. The visibility test: with a perspective set, the bounding box placed by the modelview copy
//     must reach into the frustum, else nothing is drawn or counted (an unbounded object, one
//     with a w of 0 or less, is always drawn).
//  2. The attributes the object lacks take GL's initial values (vertex_attributes_ogl.h); Bind
//     points GL's arrays into the records; each group is then drawn in order, a material marker
//     running its MATERIAL block on the way (and, with a filter, deciding which groups draw).
//  3. A MATERIAL block may do anything a script does: draw other objects (the arrays are pointed
//     again afterwards, and the missing attributes sent again), record into this one or close
//     the back end (the draw then stops).
//  4. Unbind disables the arrays and ends a RENDERTOOBJECT capture in progress; the script's
//     current attributes are GL's again.
#pragma once

#include <cstdint>

#include "glbinding/gl_headers.h"
#include "render_gl/back_end_ogl.h"
#include "targets/object.h"

// The GL mode of a script primitive constant. BEGIN knows only its table (false for any other
// value); an object's groups draw every other value as points.
bool glPrimitiveMode(int scriptType, bool forGroups, GLenum& mode);
// The triangles that n vertices (or indices) of a primitive give; never negative.
uint32_t trianglesOfPrimitive(int scriptType, int count);

class CObjectOGL : public CObject {
public:
    CObjectOGL(CBackEndOGL* backEnd, CStatement* definition);
    // TESSELATE's copy of a frozen source under a new name, with its buffers at once.
    CObjectOGL(const CObjectOGL* source, const char* newName);
    ~CObjectOGL() override;
    CObjectOGL(const CObjectOGL&) = delete;
    CObjectOGL& operator=(const CObjectOGL&) = delete;

    void Bind(CStatement* statement) override;
    void Unbind(CStatement* statement) override;
    void EndDefinition() override;
    const char* ObjectName() const override { return origin.name.text; }
    void CreateBuffers() override;

    // Deletes the buffer objects (the window is going, or a capture starts).
    void ReleaseBuffers();
    void ReleaseGL() { ReleaseBuffers(); }
    // Empties the object for a capture: the geometry and the sort's scratch arrays.
    void ClearGeometry();

    // 1 when no perspective is set or the box reaches into the frustum.
    int IsVisible() const;
    // Every group through the arrays, or with a filter only those under that material.
    void Render(const char* materialFilter);
    // Every group vertex by vertex between glBegin and glEnd.
    void RenderImmediate();
    // The TRIANGLES groups, each triangle sorted back to front by its nearest vertex.
    void RenderSorted(const char* materialFilter);

    ResourceOriginOGL origin;
    // The sort's scratch arrays, made on first use and kept: one eye depth per vertex, one
    // (key, index position) pair per triangle.
    struct SortedTriangle {
        float key;
        int32_t first;
    };
    float* eyeDepths = nullptr;
    SortedTriangle* triangleOrder = nullptr;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    // Draws of this object in progress: TESSELATE does not replace it meanwhile.
    int drawing = 0;

private:
    // The material switch of a marker; false when the draw must stop (the block closed the back
    // end or recorded into this object). A draw through the arrays (arraysBound) points them at
    // this object again when the block drew another.
    bool runMarker(const PrimitiveGroup& marker, const char* filter, const char*& current,
                   bool arraysBound);
    bool drawsUnder(const char* filter, const char* current) const;
    void count(int type, int indices);
    void drawGroup(const PrimitiveGroup& group);
    void drawSortedTriangles(const PrimitiveGroup& group);
    bool makeSortArrays();
    void freeSortArrays();
    // Changes whenever the geometry or its buffers go, so a draw can tell.
    uint32_t generation = 0;
};
