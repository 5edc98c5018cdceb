// The back end's matrix and projection commands and immediate-mode drawing. Matrices go straight
// to GL's fixed-function stacks; beside them the back end keeps a copy of the modelview matrix
// and the current perspective frustum, which the visibility test and the sorted render of the
// geometry objects read. GL's matrix mode is GL_MODELVIEW between commands: a command that
// selects another matrix selects the modelview again before it returns.
//
// What the back end keeps of its own, so that a script sees the same on both renderers:
//  - PUSHMATRIX and POPMATRIX save and restore the modelview on a stack of the back end's, as
//    deep as Direct3D 9's (GL's own stack may hold as few as 32 and drops the rest silently).
//  - Before the window has a context, the modelview (the copy) and the projection are kept here
//    alone, and the context takes both when it is made; GL's other matrices live in a context
//    only. The frustum and its planes follow the commands with or without a context.
//  - Projections that make no picture (a zero angle, a box of no width, height or depth, a
//    perspective with a plane behind the eye) are refused with a line: GL would load the
//    identity and then refuse the call, and the picture would go blank without a word.
//  - BEGIN opens a primitive in GL, where nothing but the per-vertex commands may run. Any other
//    command ends it first (glEnd, counted as END counts), saying which BEGIN had no END; a
//    BEGIN while one is open is refused.
#include <cmath>
#include <cstdio>

#include "foundation/debug_log.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/objects_ogl.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"
#include "targets/projection_checks.h"

namespace {

GLfloat floatAt(CStatement* statement, int index) {
    return GLfloat(GetParamFloat(statement, index));
}

void sixteenFloats(CStatement* statement, int first, GLfloat out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = floatAt(statement, first + i);
}

Matrix4 sixteenValues(CStatement* statement, int first) {
    Matrix4 matrix;
    sixteenFloats(statement, first, matrix.m);
    return matrix;
}

// Parameter 0 of a MATRIX* command as a GL matrix mode, and the texture unit to make active
// for it (0 leaves the active unit alone).
struct MatrixTarget {
    GLenum mode = GL_MODELVIEW;
    GLenum unit = 0;
};

MatrixTarget matrixTargetOf(int constant) {
    MatrixTarget target;
    if (constant == CONST_PROJECTION)
        target.mode = GL_PROJECTION;
    else if (constant == CONST_TEXTURE)
        target.mode = GL_TEXTURE;
    else if (constant >= CONST_MATRIX0 && constant <= CONST_MATRIX7)
        target.mode = GLenum(GL_MATRIX0_ARB + (constant - CONST_MATRIX0));
    else if (constant >= CONST_TEXTURE0 && constant <= CONST_TEXTURE7) {
        target.mode = GL_TEXTURE;
        target.unit = GLenum(GL_TEXTURE0_ARB + (constant - CONST_TEXTURE0));
    }
    return target;
}

void activeTextureUnit(GLenum unit) {
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glActiveTextureARB(unit);
}

void glFrustumOf(const ProjectionBox& box) {
    gl.glFrustum(box.left, box.right, box.bottom, box.top, box.zNear, box.zFar);
}
void glOrthoOf(const ProjectionBox& box) {
    gl.glOrtho(box.left, box.right, box.bottom, box.top, box.zNear, box.zFar);
}

FrustumParams frustumParamsOf(const ProjectionBox& box) {
    FrustumParams params;
    params.left = float(box.left);
    params.right = float(box.right);
    params.bottom = float(box.bottom);
    params.top = float(box.top);
    params.zNear = float(box.zNear);
    params.zFar = float(box.zFar);
    return params;
}

// ---- The matrices GL's calls make, for the matrices kept without a context ----
// Each in GL's element order; multiplying one onto a matrix is factor * matrix (Matrix4's product
// applies its left side first, as glMultMatrixf's factor applies first).

Matrix4 identity() {
    Matrix4 matrix;
    matrix.SetIdentity();
    return matrix;
}

Matrix4 frustumMatrix(const ProjectionBox& b) {
    Matrix4 matrix;
    const double width = b.right - b.left, height = b.top - b.bottom, depth = b.zFar - b.zNear;
    matrix.m[0] = float(2.0 * b.zNear / width);
    matrix.m[5] = float(2.0 * b.zNear / height);
    matrix.m[8] = float((b.right + b.left) / width);
    matrix.m[9] = float((b.top + b.bottom) / height);
    matrix.m[10] = float(-(b.zFar + b.zNear) / depth);
    matrix.m[11] = -1.0f;
    matrix.m[14] = float(-2.0 * b.zFar * b.zNear / depth);
    return matrix;
}

Matrix4 orthoMatrix(const ProjectionBox& b) {
    Matrix4 matrix;
    const double width = b.right - b.left, height = b.top - b.bottom, depth = b.zFar - b.zNear;
    matrix.m[0] = float(2.0 / width);
    matrix.m[5] = float(2.0 / height);
    matrix.m[10] = float(-2.0 / depth);
    matrix.m[12] = float(-(b.right + b.left) / width);
    matrix.m[13] = float(-(b.top + b.bottom) / height);
    matrix.m[14] = float(-(b.zFar + b.zNear) / depth);
    matrix.m[15] = 1.0f;
    return matrix;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 matrix;
    matrix.SetTranslation(x, y, z);
    return matrix;
}

// glRotatef's matrix: Matrix4's rotation is the one for column vectors, which GL's element order
// holds transposed. A zero axis rotates nothing.
Matrix4 rotation(float degrees, float x, float y, float z) {
    Matrix4 matrix = identity();
    matrix.SetRotation(degrees, x, y, z);
    return matrix.Transpose();
}

Matrix4 scaling(float x, float y, float z) {
    Matrix4 matrix;
    matrix.SetScaling(x, y, z);
    return matrix;
}

// The commands that may run between BEGIN and END: the per-vertex ones, and those of the
// interpreter's own that neither draw nor read the frame. Every other ends an open primitive.
// clang-format off
constexpr int kInsidePrimitive[] = {
    CMD_VERTEX2F, CMD_VERTEX3F, CMD_VERTEX4F, CMD_NORMAL3F, CMD_COLOR3F, CMD_COLOR4F,
    CMD_TEXCOORD2F, CMD_TEXCOORD3F, CMD_TEXCOORD4F, CMD_SPECULAR3F, CMD_FOGCOORD,
    CMD_BEGIN, CMD_END,                                  // a BEGIN inside is refused by BEGIN
    CMD_IF, CMD_IFNOT, CMD_ELSE, CMD_WHILE, CMD_FOR, CMD_FOREACH, CMD_CALL, CMD_BREAK,
    CMD_ASSIGN, CMD_INT, CMD_FLOAT, CMD_STRING, CMD_LOG, CMD_SLEEP, CMD_KEY,
    CMD_STARTCOUNTER, CMD_STOPCOUNTER, CMD_RESETCOUNTER, CMD_LOGCOUNTER, CMD_GETCOUNTERTIME,
    CMD_GETCOUNTERFRAMES, CMD_GETCOUNTERVERTICES, CMD_GETCOUNTERTRIANGLES,
    CMD_CONTROLSTATIC, CMD_CONTROLSLIDER, CMD_CONTROLCOLOR, CMD_CLEARCONTROLS, CMD_GETCONTROLS,
    CMD_GETARCBALLROTATION,
};
// clang-format on

bool runsInsidePrimitive(int command) {
    for (const int inside : kInsidePrimitive)
        if (inside == command)
            return true;
    return false;
}

}  // namespace

void CBackEndOGL::RefreshModelview() {
    gl.glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
}

void CBackEndOGL::LoadKeptMatrices() {
    if (!context)
        return;
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(projectionWithoutContext.m);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixf(modelview.m);
}

void CBackEndOGL::keepMatrixChange(GLenum mode, const Matrix4& matrix, bool replaces) {
    Matrix4* kept = mode == GL_MODELVIEW    ? &modelview
                    : mode == GL_PROJECTION ? &projectionWithoutContext
                                            : nullptr;
    if (kept)
        *kept = replaces ? matrix : matrix * *kept;
}

// ---- The modelview matrix ----

template <typename GlCall>
void CBackEndOGL::multiplyModelview(const Matrix4& factor, GlCall glCall) {
    if (!context)
        return keepMatrixChange(GL_MODELVIEW, factor, false);
    glCall();
    RefreshModelview();
}

void CBackEndOGL::Identity(CStatement*) {
    if (context)
        gl.glLoadIdentity();
    modelview.SetIdentity();
}

void CBackEndOGL::MultMatrix(CStatement* statement) {
    const Matrix4 factor = sixteenValues(statement, 0);
    multiplyModelview(factor, [&] { gl.glMultMatrixf(factor.m); });
}

void CBackEndOGL::LoadMatrix(CStatement* statement) {
    sixteenFloats(statement, 0, modelview.m);
    if (context)
        gl.glLoadMatrixf(modelview.m);
}

void CBackEndOGL::Translate(CStatement* statement) {
    const float x = floatAt(statement, 0), y = floatAt(statement, 1), z = floatAt(statement, 2);
    multiplyModelview(translation(x, y, z), [&] { gl.glTranslatef(x, y, z); });
}

void CBackEndOGL::Rotate(CStatement* statement) {
    const float angle = floatAt(statement, 0);
    const float x = floatAt(statement, 1), y = floatAt(statement, 2), z = floatAt(statement, 3);
    if (RotationAxisRefused("ROTATE", x, y, z))
        return;
    multiplyModelview(rotation(angle, x, y, z), [&] { gl.glRotatef(angle, x, y, z); });
}

void CBackEndOGL::Scale(CStatement* statement) {
    const float x = floatAt(statement, 0), y = floatAt(statement, 1), z = floatAt(statement, 2);
    multiplyModelview(scaling(x, y, z), [&] { gl.glScalef(x, y, z); });
}

// The copy is GL's modelview (every command that changes it sets or reads back the copy), so the
// stack saves the copy and POPMATRIX loads what it saved.
void CBackEndOGL::PushMatrix(CStatement*) {
    modelviewStack.Push(modelview);
}

void CBackEndOGL::PopMatrix(CStatement*) {
    if (modelviewStack.Pop(modelview) && context)
        gl.glLoadMatrixf(modelview.m);
}

// ---- Projections ----

void CBackEndOGL::loadProjection(const ProjectionBox& box, bool perspective) {
    if (!context)
        return keepMatrixChange(GL_PROJECTION, perspective ? frustumMatrix(box) : orthoMatrix(box),
                                true);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    perspective ? glFrustumOf(box) : glOrthoOf(box);
    gl.glMatrixMode(GL_MODELVIEW);
}

void CBackEndOGL::setFrustum(const ProjectionBox& box) {
    frustum = frustumParamsOf(box);
    frustumValid = 1;
    projectionIsIdentity = false;
    FrustumCuller::SetPlanes(frustum);
}

void CBackEndOGL::FrustumFov(CStatement* statement) {
    SetPerspective(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2),
                   floatAt(statement, 3));
}

void CBackEndOGL::SetPerspective(float fovX, float fovY, float zNear, float zFar) {
    if (PerspectiveAnglesRefused(fovX, fovY))
        return;
    const ProjectionBox box = PerspectiveBox(fovX, fovY, zNear, zFar);
    if (ProjectionBoxRefused("FRUSTUMFOV", box, true))
        return;
    loadProjection(box, true);
    setFrustum(box);
}

void CBackEndOGL::Frustum(CStatement* statement) {
    const ProjectionBox box = ProjectionBoxOf(statement, 0);
    if (ProjectionBoxRefused("FRUSTUM", box, true))
        return;
    loadProjection(box, true);
    setFrustum(box);
}

void CBackEndOGL::Ortho(CStatement* statement) {
    const ProjectionBox box = ProjectionBoxOf(statement, 0);
    if (ProjectionBoxRefused("ORTHO", box, false))
        return;
    loadProjection(box, false);
    frustumValid = 0;
    projectionIsIdentity = false;
}

void CBackEndOGL::RasOnly(CStatement*) {
    if (context) {
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
    }
    projectionWithoutContext.SetIdentity();
    modelview.SetIdentity();
    // Clip space is no frustum: the planes of an earlier perspective would cull what it draws.
    frustumValid = 0;
    projectionIsIdentity = true;
}

// ---- The MATRIX* forms ----

// Selects the matrix of parameter 0 (and its texture unit), makes the GL call on it, refreshes
// the modelview copy when it was the modelview, and goes back to the modelview and unit 0.
// Without a context the change goes to the kept modelview or projection (matrix replaces them, or
// is multiplied onto them). A change of the projection ends the culling by the frustum's planes;
// gives the mode of the matrix changed.
template <typename GlCall>
GLenum CBackEndOGL::onMatrix(CStatement* statement, const Matrix4& matrix, bool replaces,
                             GlCall glCall) {
    const MatrixTarget target = matrixTargetOf(GetParamInt(statement, 0));
    // Any change of the projection leaves planes that no longer match it: objects are not culled
    // until a new perspective is set (MATRIXFRUSTUM sets its planes after this).
    if (target.mode == GL_PROJECTION) {
        frustumValid = 0;
        projectionIsIdentity = false;
    }
    if (!context) {
        keepMatrixChange(target.mode, matrix, replaces);
        return target.mode;
    }
    if (target.unit)
        activeTextureUnit(target.unit);
    gl.glMatrixMode(target.mode);
    glCall();
    if (target.mode == GL_MODELVIEW)
        RefreshModelview();
    gl.glMatrixMode(GL_MODELVIEW);
    if (target.unit)
        activeTextureUnit(GL_TEXTURE0_ARB);
    return target.mode;
}

void CBackEndOGL::MatrixIdentity(CStatement* statement) {
    if (onMatrix(statement, identity(), true, [] { gl.glLoadIdentity(); }) == GL_PROJECTION)
        projectionIsIdentity = true;
}

void CBackEndOGL::MatrixFrustum(CStatement* statement) {
    const ProjectionBox box = ProjectionBoxOf(statement, 1);
    if (ProjectionBoxRefused("MATRIXFRUSTUM", box, true))
        return;
    // The frustum is multiplied onto the matrix: its planes are those of the projection only
    // when the projection was the identity.
    const bool ontoIdentity = projectionIsIdentity;
    if (onMatrix(statement, frustumMatrix(box), false, [&] { glFrustumOf(box); }) ==
            GL_PROJECTION &&
        ontoIdentity)
        setFrustum(box);
}

void CBackEndOGL::MatrixOrtho(CStatement* statement) {
    const ProjectionBox box = ProjectionBoxOf(statement, 1);
    if (ProjectionBoxRefused("MATRIXORTHO", box, false))
        return;
    onMatrix(statement, orthoMatrix(box), false, [&] { glOrthoOf(box); });
}

void CBackEndOGL::MatrixTranslate(CStatement* statement) {
    const float x = floatAt(statement, 1), y = floatAt(statement, 2), z = floatAt(statement, 3);
    onMatrix(statement, translation(x, y, z), false, [&] { gl.glTranslatef(x, y, z); });
}

void CBackEndOGL::MatrixRotate(CStatement* statement) {
    const float angle = floatAt(statement, 1);
    const float x = floatAt(statement, 2), y = floatAt(statement, 3), z = floatAt(statement, 4);
    if (RotationAxisRefused("MATRIXROTATE", x, y, z))
        return;
    onMatrix(statement, rotation(angle, x, y, z), false, [&] { gl.glRotatef(angle, x, y, z); });
}

void CBackEndOGL::MatrixScale(CStatement* statement) {
    const float x = floatAt(statement, 1), y = floatAt(statement, 2), z = floatAt(statement, 3);
    onMatrix(statement, scaling(x, y, z), false, [&] { gl.glScalef(x, y, z); });
}

void CBackEndOGL::MatrixMultiply(CStatement* statement) {
    const Matrix4 factor = sixteenValues(statement, 1);
    onMatrix(statement, factor, false, [&] { gl.glMultMatrixf(factor.m); });
}

void CBackEndOGL::MatrixLoad(CStatement* statement) {
    const Matrix4 values = sixteenValues(statement, 1);
    onMatrix(statement, values, true, [&] { gl.glLoadMatrixf(values.m); });
}

void CBackEndOGL::MatrixLookAt(CStatement* statement) {
    const Vector3 eye(floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3));
    const Vector3 centre(floatAt(statement, 4), floatAt(statement, 5), floatAt(statement, 6));
    const Vector3 up(floatAt(statement, 7), floatAt(statement, 8), floatAt(statement, 9));
    const float eyeAt[3] = {eye.x, eye.y, eye.z};
    const float centreAt[3] = {centre.x, centre.y, centre.z};
    const float upAlong[3] = {up.x, up.y, up.z};
    if (LookAtRefused("MATRIXLOOKAT", eyeAt, centreAt, upAlong))
        return;
    Matrix4 view;
    view.LookAt(centre - eye, up, eye);
    onMatrix(statement, view, false, [&] { gl.glMultMatrixf(view.m); });
}

// ---- Immediate mode ----

void CBackEndOGL::BeforeStatement(CStatement* statement) {
    if (openPrimitive == 0 || !statement || runsInsidePrimitive(statement->id))
        return;
    const CommandRow* row = commandRow(statement->id);
    char where[96];
    snprintf(where, sizeof where, "%s at line %d", row ? row->name : "a command", statement->line);
    EndOpenPrimitive(where);
}

void CBackEndOGL::EndOpenPrimitive(const char* where) {
    if (openPrimitive == 0)
        return;
    DebugLog::print("%s: the BEGIN of line %d has no END; its primitive is ended there\n", where,
                    openPrimitiveLine);
    finishPrimitive();
}

void CBackEndOGL::finishPrimitive() {
    gl.glEnd();
    frameStats.vertices += uint32_t(verticesSinceBegin);
    frameStats.triangles += trianglesOfPrimitive(openPrimitive, verticesSinceBegin);
    openPrimitive = 0;
    verticesSinceBegin = 0;
}

void CBackEndOGL::Begin(CStatement* statement) {
    if (recordingObject) {
        recordingObject->Begin(statement);
        return;
    }
    if (openPrimitive != 0) {
        // GL draws on into the primitive that is open; its vertices count for it.
        DebugLog::print(
            "BEGIN at line %d: the BEGIN of line %d has no END yet; this one is "
            "refused\n",
            statement ? statement->line : 0, openPrimitiveLine);
        return;
    }
    const int type = GetParamInt(statement, 0);
    GLenum mode = GL_POINTS;
    // A value outside the table opens nothing, so its END has no glEnd to match.
    if (!glPrimitiveMode(type, false, mode))
        return;
    openPrimitive = type;
    openPrimitiveLine = statement ? statement->line : 0;
    verticesSinceBegin = 0;
    // Program parameters cannot be written between glBegin and glEnd.
    UploadTrackedMatrices();
    gl.glBegin(mode);
}

void CBackEndOGL::End(CStatement* statement) {
    if (recordingObject) {
        recordingObject->End(statement);
        return;
    }
    if (openPrimitive != 0)
        finishPrimitive();
}

void CBackEndOGL::countVertex() {
    if (openPrimitive != 0)
        ++verticesSinceBegin;
}

void CBackEndOGL::Vertex2f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Vertex2f(statement);
    gl.glVertex2f(floatAt(statement, 0), floatAt(statement, 1));
    countVertex();
}

void CBackEndOGL::Vertex3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Vertex3f(statement);
    gl.glVertex3f(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2));
    countVertex();
}

void CBackEndOGL::Vertex4f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Vertex4f(statement);
    gl.glVertex4f(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2),
                  floatAt(statement, 3));
    countVertex();
}

// The attribute commands set GL's current values and the back end's record of them, which an
// object's draw puts back (vertex_attributes_ogl.h).

void CBackEndOGL::Normal3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Normal3f(statement);
    float* normal = scriptAttributes.normal;
    for (int i = 0; i < 3; ++i) normal[i] = floatAt(statement, i);
    gl.glNormal3f(normal[0], normal[1], normal[2]);
}

void CBackEndOGL::Color3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Color3f(statement);
    const float r = floatAt(statement, 0), g = floatAt(statement, 1), b = floatAt(statement, 2);
    scriptAttributes.SetColour(r, g, b, 1.0f);
    gl.glColor3f(r, g, b);
}

void CBackEndOGL::Color4f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Color4f(statement);
    const float r = floatAt(statement, 0), g = floatAt(statement, 1), b = floatAt(statement, 2),
                a = floatAt(statement, 3);
    scriptAttributes.SetColour(r, g, b, a);
    gl.glColor4f(r, g, b, a);
}

void CBackEndOGL::Specular3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Specular3f(statement);
    if (!glExtensions.has_GL_EXT_secondary_color)
        return;
    float* colour = scriptAttributes.secondaryColour;
    for (int i = 0; i < 3; ++i) colour[i] = floatAt(statement, i);
    gl.glSecondaryColor3fEXT(colour[0], colour[1], colour[2]);
}

void CBackEndOGL::FogCoord(CStatement* statement) {
    if (recordingObject)
        return recordingObject->FogCoord(statement);
    if (!glExtensions.has_GL_EXT_fog_coord)
        return;
    scriptAttributes.fogCoordinate = floatAt(statement, 0);
    gl.glFogCoordfEXT(scriptAttributes.fogCoordinate);
}

void CBackEndOGL::TexCoord2f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->TexCoord2f(statement);
    if (!glExtensions.has_GL_ARB_multitexture)
        return;
    const int set = GetParamInt(statement, 0);
    const float s = floatAt(statement, 1), t = floatAt(statement, 2);
    scriptAttributes.SetTexCoord(set, s, t, 0.0f, 1.0f);
    gl.glMultiTexCoord2fARB(GLenum(GL_TEXTURE0_ARB + set), s, t);
}

void CBackEndOGL::TexCoord3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->TexCoord3f(statement);
    if (!glExtensions.has_GL_ARB_multitexture)
        return;
    const int set = GetParamInt(statement, 0);
    const float s = floatAt(statement, 1), t = floatAt(statement, 2), r = floatAt(statement, 3);
    scriptAttributes.SetTexCoord(set, s, t, r, 1.0f);
    gl.glMultiTexCoord3fARB(GLenum(GL_TEXTURE0_ARB + set), s, t, r);
}

void CBackEndOGL::TexCoord4f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->TexCoord4f(statement);
    if (!glExtensions.has_GL_ARB_multitexture)
        return;
    const int set = GetParamInt(statement, 0);
    const float s = floatAt(statement, 1), t = floatAt(statement, 2), r = floatAt(statement, 3),
                q = floatAt(statement, 4);
    scriptAttributes.SetTexCoord(set, s, t, r, q);
    gl.glMultiTexCoord4fARB(GLenum(GL_TEXTURE0_ARB + set), s, t, r, q);
}

// The explicit-index commands mean something only to an object being recorded.
void CBackEndOGL::Triangle(CStatement* statement) {
    if (recordingObject)
        recordingObject->Triangle(statement);
}
void CBackEndOGL::TriangleFan(CStatement* statement) {
    if (recordingObject)
        recordingObject->TriangleFan(statement);
}
void CBackEndOGL::TriangleStrip(CStatement* statement) {
    if (recordingObject)
        recordingObject->TriangleStrip(statement);
}
void CBackEndOGL::TriangleList(CStatement* statement) {
    if (recordingObject)
        recordingObject->TriangleList(statement);
}
