// The geometry objects of the OpenGL renderer and the back end's commands that draw them.
#include "render_gl/objects_ogl.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/debug_log.h"
#include "foundation/frustum_culler.h"
#include "foundation/string_helpers.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/vertex_attributes_ogl.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"
#include "targets/material_filter.h"
#include "targets/target_owner.h"

namespace {

constexpr GLsizei kStride = GLsizei(sizeof(ObjectVertex));

// Where an attribute of vertex 0 lies: in the buffer object (an offset) or in the records.
const void* attributeAt(const ObjectVertex* records, size_t offset) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(records) + offset);
}

void dropGlErrors() {
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A buffer object of that target holding the bytes, or 0 when the driver refuses it.
GLuint uploadBuffer(GLenum target, const void* data, size_t bytes) {
    GLuint buffer = 0;
    dropGlErrors();
    gl.glGenBuffersARB(1, &buffer);
    if (buffer == 0)
        return 0;
    gl.glBindBufferARB(target, buffer);
    gl.glBufferDataARB(target, GLsizeiptrARB(bytes), data, GL_STATIC_DRAW_ARB);
    gl.glBindBufferARB(target, 0);
    if (gl.glGetError() != GL_NO_ERROR) {
        // Out of driver memory, say: the object draws from its records instead.
        gl.glDeleteBuffersARB(1, &buffer);
        dropGlErrors();
        return 0;
    }
    return buffer;
}

// Runs arrayCall(unit) with the client unit of each texture set the object uses selected (unit 0
// alone without multitexture), then selects client unit 0 again.
template <typename ArrayCall>
void forEachTextureSet(const CObject& object, ArrayCall arrayCall) {
    const bool multi = glExtensions.has_GL_ARB_multitexture;
    const int lastUnit =
        multi ? object.highestTextureSet : (object.highestTextureSet >= 0 ? 0 : -1);
    for (int unit = 0; unit <= lastUnit && unit < CObject::kTextureSets; ++unit) {
        if (!object.texCoordSizes[unit])
            continue;
        if (multi)
            gl.glClientActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        arrayCall(unit);
    }
    if (multi)
        gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

void emitVertex(const CObject& object, const ObjectVertex& v) {
    if (object.colorSize == 3)
        gl.glColor3f(v.color[0], v.color[1], v.color[2]);
    else if (object.colorSize == 4)
        gl.glColor4f(v.color[0], v.color[1], v.color[2], v.color[3]);
    if (glExtensions.has_GL_EXT_secondary_color && object.specularSize)
        gl.glSecondaryColor3fEXT(v.specular[0], v.specular[1], v.specular[2]);
    if (glExtensions.has_GL_EXT_fog_coord && object.fogSize)
        gl.glFogCoordfEXT(v.fog);
    const int units = glExtensions.has_GL_ARB_multitexture ? CObject::kTextureSets : 1;
    for (int unit = 0; unit < units; ++unit) {
        const float* t = v.texCoords[unit];
        const GLenum target = GLenum(GL_TEXTURE0_ARB + unit);
        const bool multi = glExtensions.has_GL_ARB_multitexture;
        switch (object.texCoordSizes[unit]) {
            case 2:
                multi ? gl.glMultiTexCoord2fARB(target, t[0], t[1]) : gl.glTexCoord2f(t[0], t[1]);
                break;
            case 3:
                multi ? gl.glMultiTexCoord3fARB(target, t[0], t[1], t[2])
                      : gl.glTexCoord3f(t[0], t[1], t[2]);
                break;
            case 4:
                multi ? gl.glMultiTexCoord4fARB(target, t[0], t[1], t[2], t[3])
                      : gl.glTexCoord4f(t[0], t[1], t[2], t[3]);
                break;
            default:
                break;
        }
    }
    if (object.normalSize)
        gl.glNormal3f(v.normal[0], v.normal[1], v.normal[2]);
    const float* p = v.position;
    if (object.positionSize == 2)
        gl.glVertex2f(p[0], p[1]);
    else if (object.positionSize == 4)
        gl.glVertex4f(p[0], p[1], p[2], p[3]);
    else
        gl.glVertex3f(p[0], p[1], p[2]);
}

int compareKeys(const void* a, const void* b) {
    const float ka = static_cast<const CObjectOGL::SortedTriangle*>(a)->key;
    const float kb = static_cast<const CObjectOGL::SortedTriangle*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// Counts the draws of an object in progress (a MATERIAL block may start another).
struct DrawingScope {
    explicit DrawingScope(int& depth) : depth(depth) { ++depth; }
    ~DrawingScope() { --depth; }
    int& depth;
};

// An object's draw with its own vertex attributes only (vertex_attributes_ogl.h): what it lacks
// has GL's initial values from the start, and the script's values are GL's again at the end.
class OwnAttributes {
public:
    OwnAttributes(CBackEndOGL& backEnd, const CObjectOGL& object)
        : backEnd(backEnd), sets(backEnd.FixedFunctionTextureUnits()) {
        SendMissingAttributeDefaults(object, sets);
    }
    ~OwnAttributes() {
        // A MATERIAL block may have closed the window.
        if (backEnd.context)
            SendAttributes(backEnd.scriptAttributes, sets);
    }
    OwnAttributes(const OwnAttributes&) = delete;
    OwnAttributes& operator=(const OwnAttributes&) = delete;

private:
    CBackEndOGL& backEnd;
    int sets;
};

// A name the draw keeps while blocks run that may evaluate its statement again.
struct NameCopy {
    explicit NameCopy(const char* text) { snprintf(buffer, sizeof buffer, "%s", text ? text : ""); }
    char buffer[256];
};

}  // namespace

bool glPrimitiveMode(int scriptType, bool forGroups, GLenum& mode) {
    switch (scriptType) {
        case CONST_TRIANGLES:
            mode = GL_TRIANGLES;
            return true;
        case CONST_TRIANGLE_STRIP:
            mode = GL_TRIANGLE_STRIP;
            return true;
        case CONST_TRIANGLE_FAN:
            mode = GL_TRIANGLE_FAN;
            return true;
        case CONST_QUADS:
            mode = GL_QUADS;
            return true;
        case CONST_LINES:
            mode = GL_LINES;
            return true;
        case CONST_LINE_LOOP:
            mode = GL_LINE_LOOP;
            return true;
        case CONST_POINTS:
            mode = GL_POINTS;
            return true;
        default:
            mode = GL_POINTS;
            return forGroups;
    }
}

uint32_t trianglesOfPrimitive(int scriptType, int count) {
    if (count <= 0)
        return 0;
    switch (scriptType) {
        case CONST_TRIANGLES:
            return uint32_t(count / 3);
        case CONST_TRIANGLE_STRIP:
        case CONST_TRIANGLE_FAN:
            return count >= 3 ? uint32_t(count - 2) : 0;
        case CONST_QUADS:
            // GL draws whole quads only: vertices past the last fourth draw nothing.
            return uint32_t(count / 4 * 2);
        default:
            return 0;
    }
}

// ---- CObjectOGL ----

CObjectOGL::CObjectOGL(CBackEndOGL* backEnd, CStatement* definition)
    : origin(backEnd, definition) {}

CObjectOGL::CObjectOGL(const CObjectOGL* source, const char* newName)
    : CObject(source), origin(source ? source->origin.backEnd : nullptr, nullptr) {
    snprintf(origin.name.text, sizeof origin.name.text, "%s", newName ? newName : "");
    if (origin.backEnd) {
        ComputeBounds();
        CreateBuffers();
    }
}

CObjectOGL::~CObjectOGL() {
    // The buffer objects went with the context (ReleaseGLObjects); the base frees the arrays.
    freeSortArrays();
    if (origin.backEnd) {
        if (origin.backEnd->recordingObject == this)
            origin.backEnd->recordingObject = nullptr;
        if (origin.backEnd->boundObject == this)
            origin.backEnd->boundObject = nullptr;
    }
}

void CObjectOGL::EndDefinition() {
    CObject::EndDefinition();
    CreateBuffers();
}

void CObjectOGL::CreateBuffers() {
    ReleaseBuffers();
    if (!glExtensions.has_GL_ARB_vertex_buffer_object || !origin.backEnd ||
        !origin.backEnd->context || vertexCount < 1 || !vertices)
        return;
    vertexBuffer =
        uploadBuffer(GL_ARRAY_BUFFER_ARB, vertices, size_t(vertexCount) * sizeof(ObjectVertex));
    if (vertexBuffer && indexCount > 0 && indices) {
        indexBuffer = uploadBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indices,
                                   size_t(indexCount) * sizeof(uint32_t));
        // Both or neither: the draw calls take their indices from where the vertices are.
        if (!indexBuffer)
            ReleaseBuffers();
    }
}

void CObjectOGL::ReleaseBuffers() {
    ++generation;
    if (!glExtensions.has_GL_ARB_vertex_buffer_object) {
        vertexBuffer = indexBuffer = 0;
        return;
    }
    if (vertexBuffer)
        gl.glDeleteBuffersARB(1, &vertexBuffer);
    if (indexBuffer)
        gl.glDeleteBuffersARB(1, &indexBuffer);
    vertexBuffer = 0;
    indexBuffer = 0;
}

void CObjectOGL::ClearGeometry() {
    ++generation;
    freeSortArrays();
    CObject::ClearGeometry();
}

bool CObjectOGL::makeSortArrays() {
    if (eyeDepths && triangleOrder)
        return true;
    freeSortArrays();
    eyeDepths = new (std::nothrow) float[size_t(vertexCount > 0 ? vertexCount : 1)];
    triangleOrder = new (std::nothrow) SortedTriangle[size_t(indexCount / 3 + 1)];
    if (eyeDepths && triangleOrder)
        return true;
    DebugLog::print("out of memory for sorting object %s\n", origin.name.text);
    freeSortArrays();
    return false;
}

void CObjectOGL::freeSortArrays() {
    delete[] eyeDepths;
    delete[] triangleOrder;
    eyeDepths = nullptr;
    triangleOrder = nullptr;
}

int CObjectOGL::IsVisible() const {
    const CBackEndOGL* backEnd = origin.backEnd;
    if (!backEnd || !backEnd->frustumValid || unbounded)
        return 1;
    const float box[6] = {minX, maxX, minY, maxY, minZ, maxZ};
    return FrustumCuller::IsBoxVisible(box, backEnd->modelview);
}

void CObjectOGL::Bind(CStatement*) {
    CBackEndOGL* backEnd = origin.backEnd;
    if (backEnd)
        backEnd->boundObject = this;
    if (vertexCount < 1 || !vertices)
        return;
    // Offsets into the buffer object, or addresses in the records.
    const ObjectVertex* base = vertexBuffer ? nullptr : vertices;
    if (vertexBuffer)
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(positionSize, GL_FLOAT, kStride,
                       attributeAt(base, offsetof(ObjectVertex, position)));
    if (normalSize) {
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        gl.glNormalPointer(GL_FLOAT, kStride, attributeAt(base, offsetof(ObjectVertex, normal)));
    } else {
        gl.glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (colorSize) {
        gl.glEnableClientState(GL_COLOR_ARRAY);
        gl.glColorPointer(colorSize, GL_FLOAT, kStride,
                          attributeAt(base, offsetof(ObjectVertex, color)));
    } else {
        gl.glDisableClientState(GL_COLOR_ARRAY);
    }
    if (glExtensions.has_GL_EXT_secondary_color) {
        if (specularSize) {
            gl.glEnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
            gl.glSecondaryColorPointerEXT(3, GL_FLOAT, kStride,
                                          attributeAt(base, offsetof(ObjectVertex, specular)));
        } else {
            gl.glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
        }
    }
    if (glExtensions.has_GL_EXT_fog_coord) {
        if (fogSize) {
            gl.glEnableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
            gl.glFogCoordPointerEXT(GL_FLOAT, kStride,
                                    attributeAt(base, offsetof(ObjectVertex, fog)));
        } else {
            gl.glDisableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
        }
    }
    // Every set is pointed or switched off: an array another object left enabled on a unit
    // this one does not use would otherwise read that object's records.
    const bool multi = glExtensions.has_GL_ARB_multitexture;
    const int sets = backEnd ? backEnd->FixedFunctionTextureUnits() : 1;
    for (int unit = 0; unit < sets && unit < kTextureSets; ++unit) {
        if (multi)
            gl.glClientActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        if (!texCoordSizes[unit]) {
            gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            continue;
        }
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.glTexCoordPointer(
            texCoordSizes[unit], GL_FLOAT, kStride,
            attributeAt(base, offsetof(ObjectVertex, texCoords) + sizeof(float[4]) * unit));
    }
    if (multi)
        gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
    if (vertexBuffer) {
        // The pointers keep their buffer; the indices come from the other one.
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
    }
}

void CObjectOGL::Unbind(CStatement*) {
    CBackEndOGL* backEnd = origin.backEnd;
    if (backEnd) {
        backEnd->recordingObject = nullptr;
        if (backEnd->boundObject == this)
            backEnd->boundObject = nullptr;
    }
    if (vertexBuffer)
        gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    if (normalSize)
        gl.glDisableClientState(GL_NORMAL_ARRAY);
    if (colorSize)
        gl.glDisableClientState(GL_COLOR_ARRAY);
    if (glExtensions.has_GL_EXT_secondary_color && specularSize)
        gl.glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    if (glExtensions.has_GL_EXT_fog_coord && fogSize)
        gl.glDisableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
    forEachTextureSet(*this, [](int) { gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY); });
}

bool CObjectOGL::runMarker(const PrimitiveGroup& marker, const char* filter, const char*& current,
                           bool arraysBound) {
    CBackEndOGL* backEnd = origin.backEnd;
    CStatement* block = backEnd ? backEnd->FindMaterial(marker.material) : nullptr;
    if (!block)
        return true;  // a marker without a MATERIAL block changes nothing
    current = marker.material;
    if (filter && !equalsIgnoringCase(filter, marker.material))
        return true;
    if (!backEnd->owner)
        return true;
    const uint32_t before = generation;
    // False when the block ended the run (CLOSE waits for the draw to return) or nested too
    // deeply.
    const bool ran = backEnd->RunBlock(block);
    // The window may also have been closed from outside, or the block recorded into this
    // object: what is left of the draw would reach buffers and groups that are gone.
    if (!ran || !backEnd->context || generation != before)
        return false;
    // GL draws nothing more into a primitive the block opened and left open.
    char where[300];
    snprintf(where, sizeof where, "the end of MATERIAL block %s", marker.material);
    backEnd->EndOpenPrimitive(where);
    // The block drew another object: the arrays point at it, or at nothing. An immediate draw
    // has none of its own to point again, and must not leave any enabled.
    if (arraysBound && backEnd->boundObject != this)
        Bind(nullptr);
    // Whatever attributes the block set (or a draw in it put back), the groups that follow draw
    // with this object's own.
    SendMissingAttributeDefaults(*this, backEnd->FixedFunctionTextureUnits());
    return true;
}

bool CObjectOGL::drawsUnder(const char* filter, const char* current) const {
    return !filter || (current && equalsIgnoringCase(current, filter));
}

void CObjectOGL::count(int type, int indices) {
    FrameStats& stats = origin.backEnd->frameStats;
    stats.triangles += trianglesOfPrimitive(type, indices);
    stats.vertices += uint32_t(vertexCount);
}

void CObjectOGL::drawGroup(const PrimitiveGroup& group) {
    if (group.count < 1 || vertexCount < 1)
        return;
    GLenum mode = GL_POINTS;
    glPrimitiveMode(group.type, true, mode);
    const void* first = indexBuffer ? attributeAt(nullptr, size_t(group.first) * sizeof(uint32_t))
                                    : static_cast<const void*>(indices + group.first);
    // A material marker may have moved a matrix or bound another program.
    origin.backEnd->UploadTrackedMatrices();
    gl.glDrawElements(mode, group.count, GL_UNSIGNED_INT, first);
}

void CObjectOGL::Render(const char* materialFilter) {
    if (!origin.backEnd || !IsFrozen() || !groups || !IsVisible())
        return;
    const DrawingScope scope(drawing);
    const OwnAttributes attributes(*origin.backEnd, *this);
    Bind(nullptr);
    const char* current = nullptr;
    for (int g = 0; g < groupCount; ++g) {
        const PrimitiveGroup& group = groups[g];
        if (group.type == 0) {
            if (!runMarker(group, materialFilter, current, true))
                break;
            continue;
        }
        if (!drawsUnder(materialFilter, current))
            continue;
        count(group.type, group.count);
        drawGroup(group);
    }
    Unbind(nullptr);
}

void CObjectOGL::RenderImmediate() {
    if (!origin.backEnd || !IsFrozen() || !groups || !IsVisible())
        return;
    const DrawingScope scope(drawing);
    const OwnAttributes attributes(*origin.backEnd, *this);
    const char* current = nullptr;
    for (int g = 0; g < groupCount; ++g) {
        const PrimitiveGroup& group = groups[g];
        if (group.type == 0) {
            if (!runMarker(group, nullptr, current, false))
                return;
            continue;
        }
        count(group.type, group.count);
        if (group.count < 1)
            continue;
        GLenum mode = GL_POINTS;
        glPrimitiveMode(group.type, true, mode);
        origin.backEnd->UploadTrackedMatrices();
        gl.glBegin(mode);
        for (int i = 0; i < group.count; ++i) emitVertex(*this, vertices[indices[group.first + i]]);
        gl.glEnd();
    }
}

void CObjectOGL::drawSortedTriangles(const PrimitiveGroup& group) {
    const int triangles = group.count / 3;
    // Triangles with a depth that is not a number go after all others, unsorted: qsort must
    // never compare them.
    int finite = 0;
    int last = triangles;
    for (int t = 0; t < triangles; ++t) {
        const int p = group.first + 3 * t;
        const float a = eyeDepths[indices[p]];
        const float b = eyeDepths[indices[p + 1]];
        const float c = eyeDepths[indices[p + 2]];
        if (std::isnan(a) || std::isnan(b) || std::isnan(c)) {
            triangleOrder[--last] = {0.0f, p};
            continue;
        }
        float key = a < b ? a : b;
        if (c < key)
            key = c;
        triangleOrder[finite++] = {key, p};
    }
    qsort(triangleOrder, size_t(finite), sizeof(SortedTriangle), compareKeys);
    origin.backEnd->UploadTrackedMatrices();
    gl.glBegin(GL_TRIANGLES);
    for (int t = 0; t < triangles; ++t) {
        const int p = triangleOrder[t].first;
        gl.glArrayElement(GLint(indices[p]));
        gl.glArrayElement(GLint(indices[p + 1]));
        gl.glArrayElement(GLint(indices[p + 2]));
    }
    gl.glEnd();
}

void CObjectOGL::RenderSorted(const char* materialFilter) {
    if (!origin.backEnd || !IsFrozen() || !groups || !makeSortArrays() || !IsVisible())
        return;
    const DrawingScope scope(drawing);
    const float* m = origin.backEnd->modelview.m;
    for (int v = 0; v < vertexCount; ++v) {
        const float* p = vertices[v].position;
        eyeDepths[v] =
            float(double(m[2]) * p[0] + double(m[6]) * p[1] + double(m[10]) * p[2] + double(m[14]));
    }
    const OwnAttributes attributes(*origin.backEnd, *this);
    Bind(nullptr);
    const char* current = nullptr;
    for (int g = 0; g < groupCount; ++g) {
        const PrimitiveGroup& group = groups[g];
        if (group.type == 0) {
            if (!runMarker(group, materialFilter, current, true))
                break;
            continue;
        }
        if (group.type != CONST_TRIANGLES || !drawsUnder(materialFilter, current))
            continue;
        count(group.type, group.count);
        if (group.count >= 3)
            drawSortedTriangles(group);
    }
    Unbind(nullptr);
}

// ---- The back end's commands ----

namespace {

// The object parameter 0 names, or null after the line that says so.
CObjectOGL* objectToDraw(const CBackEndOGL& backEnd, CStatement* statement) {
    CObjectOGL* object = backEnd.FindObject(GetParamText(statement, 0));
    if (!object)
        DebugLog::print("cannot find object %s\n", GetParamText(statement, 0));
    return object;
}

}  // namespace

void CBackEndOGL::RenderObject(CStatement* statement) {
    if (CObjectOGL* object = objectToDraw(*this, statement))
        object->Render(MaterialFilter(statement, CMD_RENDEROBJECTMATERIAL).text());
}

void CBackEndOGL::RenderObjectImmediate(CStatement* statement) {
    if (CObjectOGL* object = objectToDraw(*this, statement))
        object->RenderImmediate();
}

void CBackEndOGL::RenderSortedObject(CStatement* statement) {
    if (CObjectOGL* object = objectToDraw(*this, statement))
        object->RenderSorted(MaterialFilter(statement, CMD_RENDERSORTEDOBJECTMATERIAL).text());
}

void CBackEndOGL::Tesselate(CStatement* statement) {
    const CObjectOGL* source = FindObject(GetParamText(statement, 0));
    // As on Direct3D 9: a source still recording makes no copy, said in the log.
    if (!source || !CObject::CanTessellate(source))
        return;
    const NameCopy name(GetParamText(statement, 1));
    // A name that exists is replaced, so a TESSELATE in a loop does not pile up copies (as on
    // Direct3D 9); an object being drawn (from one of its MATERIAL blocks) or recorded stays.
    CObjectOGL* existing = FindObject(name.buffer);
    if (existing && (existing->drawing > 0 || existing == recordingObject)) {
        DebugLog::print("TESSELATE: object %s is being drawn and is not replaced\n", name.buffer);
        return;
    }
    CObjectOGL* copy = new (std::nothrow) CObjectOGL(source, name.buffer);
    if (!copy)
        return;
    if (existing && objects.Replace(existing, copy)) {
        existing->ReleaseBuffers();
        delete existing;
        return;
    }
    objects.Append(copy);
}

void CBackEndOGL::BeginRenderToObject(const char* objectName, int capture) {
    CObjectOGL* object = FindObject(objectName);
    if (!object)
        return;
    if (!capture) {
        object->Bind(nullptr);
        return;
    }
    object->ReleaseBuffers();
    object->ClearGeometry();
    recordingObject = object;
}

void CBackEndOGL::EndRenderToObject() {
    CObjectOGL* object = recordingObject;
    if (!object)
        return;
    if (object->vertexCount > 0 && !object->IsFrozen()) {
        object->EndDefinition();
        recordingObject = nullptr;
        return;
    }
    object->Unbind(nullptr);
}
