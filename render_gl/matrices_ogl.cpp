// The back end's matrix and projection commands and immediate-mode drawing. Matrices go straight
// to GL's fixed-function stacks; beside them the back end keeps a copy of the modelview matrix
// and the current perspective frustum, which the visibility test and the sorted render of the
// geometry objects read. GL's matrix mode is GL_MODELVIEW between commands: a command that
// selects another matrix selects the modelview again before it returns.
#include <cmath>

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/objects_ogl.h"
#include "script/commands.h"
#include "script/expression.h"

namespace {

GLfloat floatAt(CStatement* statement, int index) {
    return GLfloat(GetParamFloat(statement, index));
}

void sixteenFloats(CStatement* statement, int first, GLfloat out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = floatAt(statement, first + i);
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

void loadProjection(void (*multiply)(CStatement*, int), CStatement* statement) {
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    multiply(statement, 0);
    gl.glMatrixMode(GL_MODELVIEW);
}

// glFrustum and glOrtho with six parameters from first on.
void frustumFrom(CStatement* statement, int first) {
    gl.glFrustum(GetParamFloat(statement, first), GetParamFloat(statement, first + 1),
                 GetParamFloat(statement, first + 2), GetParamFloat(statement, first + 3),
                 GetParamFloat(statement, first + 4), GetParamFloat(statement, first + 5));
}
void orthoFrom(CStatement* statement, int first) {
    gl.glOrtho(GetParamFloat(statement, first), GetParamFloat(statement, first + 1),
               GetParamFloat(statement, first + 2), GetParamFloat(statement, first + 3),
               GetParamFloat(statement, first + 4), GetParamFloat(statement, first + 5));
}

// The frustum of left, right, bottom, top, near, far parameters from first on.
FrustumParams frustumParamsFrom(CStatement* statement, int first) {
    FrustumParams params;
    params.left = floatAt(statement, first);
    params.right = floatAt(statement, first + 1);
    params.bottom = floatAt(statement, first + 2);
    params.top = floatAt(statement, first + 3);
    params.zNear = floatAt(statement, first + 4);
    params.zFar = floatAt(statement, first + 5);
    return params;
}

}  // namespace

void CBackEndOGL::RefreshModelview() {
    gl.glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
}

// ---- The modelview matrix ----

void CBackEndOGL::Identity(CStatement*) {
    gl.glLoadIdentity();
    modelview.SetIdentity();
}

void CBackEndOGL::MultMatrix(CStatement* statement) {
    GLfloat values[16];
    sixteenFloats(statement, 0, values);
    gl.glMultMatrixf(values);
    RefreshModelview();
}

void CBackEndOGL::LoadMatrix(CStatement* statement) {
    sixteenFloats(statement, 0, modelview.m);
    gl.glLoadMatrixf(modelview.m);
}

void CBackEndOGL::Translate(CStatement* statement) {
    gl.glTranslatef(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2));
    RefreshModelview();
}

void CBackEndOGL::Rotate(CStatement* statement) {
    gl.glRotatef(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2),
                 floatAt(statement, 3));
    RefreshModelview();
}

void CBackEndOGL::Scale(CStatement* statement) {
    gl.glScalef(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2));
    RefreshModelview();
}

void CBackEndOGL::PushMatrix(CStatement*) {
    gl.glPushMatrix();
}

void CBackEndOGL::PopMatrix(CStatement*) {
    gl.glPopMatrix();
    RefreshModelview();
}

// ---- Projections ----

void CBackEndOGL::FrustumFov(CStatement* statement) {
    SetPerspective(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2),
                   floatAt(statement, 3));
}

void CBackEndOGL::SetPerspective(float fovX, float fovY, float zNear, float zFar) {
    // The degree factor is that of 3.14159, which scripts written for this renderer expect.
    const double degree = 3.14159 / 180.0;
    const double w = std::tan(double(fovX) * 0.5 * degree) * zNear;
    const double h = std::tan(double(fovY) * 0.5 * degree) * zNear;
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glFrustum(-w, w, -h, h, zNear, zFar);
    gl.glMatrixMode(GL_MODELVIEW);
    frustum.left = float(-w);
    frustum.right = float(w);
    frustum.top = float(h);
    frustum.bottom = float(-h);
    frustum.zNear = zNear;
    frustum.zFar = zFar;
    frustumValid = 1;
    projectionIsIdentity = false;
    FrustumCuller::SetPlanes(frustum);
}

void CBackEndOGL::Frustum(CStatement* statement) {
    loadProjection(frustumFrom, statement);
    frustum = frustumParamsFrom(statement, 0);
    frustumValid = 1;
    projectionIsIdentity = false;
    FrustumCuller::SetPlanes(frustum);
}

void CBackEndOGL::Ortho(CStatement* statement) {
    loadProjection(orthoFrom, statement);
    frustumValid = 0;
    projectionIsIdentity = false;
}

void CBackEndOGL::RasOnly(CStatement*) {
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    modelview.SetIdentity();
    // Clip space is no frustum: the planes of an earlier perspective would cull what it draws.
    frustumValid = 0;
    projectionIsIdentity = true;
}

// ---- The MATRIX* forms ----

// Selects the matrix of parameter 0 (and its texture unit), runs the operation on it, refreshes
// the modelview copy when it was the modelview, and goes back to the modelview and unit 0. A
// change of the projection ends the culling by the frustum's planes.
template <typename Operation>
void CBackEndOGL::onMatrix(CStatement* statement, Operation operation) {
    const MatrixTarget target = matrixTargetOf(GetParamInt(statement, 0));
    if (target.unit)
        activeTextureUnit(target.unit);
    gl.glMatrixMode(target.mode);
    // Any other change of the projection leaves planes that no longer match it: objects are not
    // culled until a new perspective is set (MATRIXFRUSTUM sets its planes after this).
    if (target.mode == GL_PROJECTION) {
        frustumValid = 0;
        projectionIsIdentity = false;
    }
    operation(target.mode);
    if (target.mode == GL_MODELVIEW)
        RefreshModelview();
    gl.glMatrixMode(GL_MODELVIEW);
    if (target.unit)
        activeTextureUnit(GL_TEXTURE0_ARB);
}

void CBackEndOGL::MatrixIdentity(CStatement* statement) {
    onMatrix(statement, [&](GLenum mode) {
        gl.glLoadIdentity();
        if (mode == GL_PROJECTION)
            projectionIsIdentity = true;
    });
}

void CBackEndOGL::MatrixFrustum(CStatement* statement) {
    // The frustum is multiplied onto the projection: its planes are those of the result only
    // when the projection was the identity.
    const bool ontoIdentity = projectionIsIdentity;
    onMatrix(statement, [&](GLenum mode) {
        frustumFrom(statement, 1);
        if (mode != GL_PROJECTION || !ontoIdentity)
            return;
        frustum = frustumParamsFrom(statement, 1);
        frustumValid = 1;
        FrustumCuller::SetPlanes(frustum);
    });
}

void CBackEndOGL::MatrixOrtho(CStatement* statement) {
    onMatrix(statement, [&](GLenum mode) {
        orthoFrom(statement, 1);
        if (mode == GL_PROJECTION)
            frustumValid = 0;
    });
}

void CBackEndOGL::MatrixTranslate(CStatement* statement) {
    onMatrix(statement, [&](GLenum) {
        gl.glTranslatef(floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3));
    });
}

void CBackEndOGL::MatrixRotate(CStatement* statement) {
    onMatrix(statement, [&](GLenum) {
        gl.glRotatef(floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3),
                     floatAt(statement, 4));
    });
}

void CBackEndOGL::MatrixScale(CStatement* statement) {
    onMatrix(statement, [&](GLenum) {
        gl.glScalef(floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3));
    });
}

void CBackEndOGL::MatrixMultiply(CStatement* statement) {
    onMatrix(statement, [&](GLenum) {
        GLfloat values[16];
        sixteenFloats(statement, 1, values);
        gl.glMultMatrixf(values);
    });
}

void CBackEndOGL::MatrixLoad(CStatement* statement) {
    onMatrix(statement, [&](GLenum) {
        GLfloat values[16];
        sixteenFloats(statement, 1, values);
        gl.glLoadMatrixf(values);
    });
}

void CBackEndOGL::MatrixLookAt(CStatement* statement) {
    onMatrix(statement, [&](GLenum) {
        const Vector3 eye(floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3));
        const Vector3 centre(floatAt(statement, 4), floatAt(statement, 5), floatAt(statement, 6));
        const Vector3 up(floatAt(statement, 7), floatAt(statement, 8), floatAt(statement, 9));
        Matrix4 view;
        view.LookAt(centre - eye, up, eye);
        gl.glMultMatrixf(view.m);
    });
}

// ---- Immediate mode ----

void CBackEndOGL::Begin(CStatement* statement) {
    if (recordingObject) {
        recordingObject->Begin(statement);
        return;
    }
    const int type = GetParamInt(statement, 0);
    GLenum mode = GL_POINTS;
    // A value outside the table opens nothing, so its END has no glEnd to match.
    if (!glPrimitiveMode(type, false, mode))
        return;
    openPrimitive = type;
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
    if (openPrimitive == 0)
        return;
    gl.glEnd();
    frameStats.vertices += uint32_t(verticesSinceBegin);
    frameStats.triangles += trianglesOfPrimitive(openPrimitive, verticesSinceBegin);
    openPrimitive = 0;
    verticesSinceBegin = 0;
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

void CBackEndOGL::Normal3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Normal3f(statement);
    gl.glNormal3f(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2));
}

void CBackEndOGL::Color3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Color3f(statement);
    gl.glColor3f(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2));
}

void CBackEndOGL::Color4f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Color4f(statement);
    gl.glColor4f(floatAt(statement, 0), floatAt(statement, 1), floatAt(statement, 2),
                 floatAt(statement, 3));
}

void CBackEndOGL::Specular3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->Specular3f(statement);
    if (glExtensions.has_GL_EXT_secondary_color)
        gl.glSecondaryColor3fEXT(floatAt(statement, 0), floatAt(statement, 1),
                                 floatAt(statement, 2));
}

void CBackEndOGL::FogCoord(CStatement* statement) {
    if (recordingObject)
        return recordingObject->FogCoord(statement);
    if (glExtensions.has_GL_EXT_fog_coord)
        gl.glFogCoordfEXT(floatAt(statement, 0));
}

void CBackEndOGL::TexCoord2f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->TexCoord2f(statement);
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glMultiTexCoord2fARB(GLenum(GL_TEXTURE0_ARB + GetParamInt(statement, 0)),
                                floatAt(statement, 1), floatAt(statement, 2));
}

void CBackEndOGL::TexCoord3f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->TexCoord3f(statement);
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glMultiTexCoord3fARB(GLenum(GL_TEXTURE0_ARB + GetParamInt(statement, 0)),
                                floatAt(statement, 1), floatAt(statement, 2),
                                floatAt(statement, 3));
}

void CBackEndOGL::TexCoord4f(CStatement* statement) {
    if (recordingObject)
        return recordingObject->TexCoord4f(statement);
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glMultiTexCoord4fARB(GLenum(GL_TEXTURE0_ARB + GetParamInt(statement, 0)),
                                floatAt(statement, 1), floatAt(statement, 2), floatAt(statement, 3),
                                floatAt(statement, 4));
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
