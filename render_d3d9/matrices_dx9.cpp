// The back end's matrix commands: world, view and projection with their device transforms, the
// eight generic matrices MATRIX0 to MATRIX7 and the eight texture matrices, the world-matrix
// stack of PUSHMATRIX and POPMATRIX, and the tracked rows of VERTEXTRACKMATRIX that every
// change re-uploads into the vertex shader constants.
//
// Every command keeps its matrix whether or not the device exists yet; the device hears of it
// only when there is one (the window's opening sets the three transforms from what was kept).
// The device's projection is the script's moved by half a pixel of the render target drawn
// into, so that pixel centres fall where OpenGL puts them; what the script reads back and the
// tracked rows of PROJECTION and MODELVIEW_PROJECTION are the script's own matrix.
#include <cmath>

#include "foundation/debug_log.h"
#include "render_d3d9/back_end_dx9.h"
#include "script/expression.h"
#include "script/records.h"
#include "targets/projection_checks.h"

namespace {

// ROTATE's and MATRIXROTATE's factor, in double precision; FRUSTUMFOV's is the float one.
constexpr double kRotateRadiansPerDegree = 0.017453293005625408;
constexpr float kPerspectiveRadiansPerDegree = 0.017453292f;

D3DXMATRIX sixteenValues(CStatement* statement, int first) {
    D3DXMATRIX matrix;
    float* m = static_cast<float*>(matrix);
    for (int i = 0; i < 16; ++i) m[i] = float(GetParamFloat(statement, first + i));
    return matrix;
}

// A matrix of FRUSTUM's and ORTHO's six values made by the D3DX function; false, with the line
// the OpenGL renderer writes, for a box that gives no projection (D3DX would give infinities).
using BoxMatrixFunction = D3DXMATRIX*(WINAPI*)(D3DXMATRIX*, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT,
                                               FLOAT);
bool boxMatrix(const char* command, BoxMatrixFunction make, CStatement* statement, int first,
               D3DXMATRIX& matrix) {
    const ProjectionBox box = ProjectionBoxOf(statement, first);
    if (ProjectionBoxRefused(command, box, make == D3DXMatrixPerspectiveOffCenterRH))
        return false;
    make(&matrix, float(box.left), float(box.right), float(box.bottom), float(box.top),
         float(box.zNear), float(box.zFar));
    return true;
}

D3DXMATRIX identityMatrix() {
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    return matrix;
}

void writeVertexConstant(unsigned constantRegister, const float vector[4], void* context) {
    static_cast<IDirect3DDevice9*>(context)->SetVertexShaderConstantF(constantRegister, vector, 1);
}

}  // namespace

void CBackEndDX9::uploadTrackedRows(int upload, int genericIndex) {
    if (device == nullptr)
        return;
    TrackSourcesDX9 sources;
    sources.world = world;
    sources.view = view;
    sources.projection = projection;
    for (int i = 0; i < 8; ++i) sources.generic[i] = genericMatrices[i];
    const int missingInverse = trackTable.Upload(TrackUploadDX9(upload), genericIndex, sources,
                                                 writeVertexConstant, device);
    // One line until every tracked inverse exists again, not one a draw.
    if (missingInverse >= 0 && !missingInverseLogged)
        DebugLog::print(
            "VERTEXTRACKMATRIX: the inverse tracked into register %d does not "
            "exist; its rows read 0\n",
            missingInverse);
    if (missingInverse >= 0)
        missingInverseLogged = true;
    else if (upload == kUploadAll && trackTable.entries.count > 0)
        missingInverseLogged = false;
}

void CBackEndDX9::UploadModelviewConstants() {
    uploadTrackedRows(kUploadModelview, 0);
}
void CBackEndDX9::UploadProjectionConstants() {
    uploadTrackedRows(kUploadProjection, 0);
}
void CBackEndDX9::UploadGenericMatrixConstants(int index) {
    uploadTrackedRows(kUploadGeneric, index);
}
void CBackEndDX9::UploadAllTrackConstants() {
    uploadTrackedRows(kUploadAll, 0);
}

void CBackEndDX9::FreeTrackedMatrices() {
    trackTable.Clear();
}

void CBackEndDX9::setTransform(uint32_t transform, const D3DXMATRIX& matrix) {
    if (device == nullptr || transform == kTransformNone)
        return;
    if (transform == kTransformProjection) {
        setDeviceProjection(matrix);
        return;
    }
    // The device's eye space is left-handed, as its light model wants (light_rules_dx9.h).
    D3DXMATRIX deviceMatrix = matrix;
    if (transform == kTransformView)
        deviceViewDX9(matrix, deviceMatrix);
    device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(transform), &deviceMatrix);
}

void CBackEndDX9::setDeviceProjection(const D3DXMATRIX& matrix) {
    // The viewport is the whole render target drawn into: choosing a target resets it to the
    // target's size, and no command sets another.
    D3DVIEWPORT9 viewport = {};
    if (FAILED(device->GetViewport(&viewport)))
        viewport.Width = viewport.Height = 0;
    // Turned back from the device's left-handed eye space, then moved by half a pixel.
    D3DXMATRIX depths = matrix;
    if (rasterOnlyDepths) {
        // z' = (z + w) / 2, after the script's matrix.
        D3DXMATRIX glDepths = identityMatrix();
        glDepths._33 = 0.5f;
        glDepths._43 = 0.5f;
        D3DXMatrixMultiply(&depths, &matrix, &glDepths);
    }
    D3DXMATRIX turned;
    deviceProjectionDX9(depths, turned);
    D3DXMATRIX moved;
    pixelCentreProjectionDX9(turned, viewport.Width, viewport.Height, moved);
    device->SetTransform(D3DTS_PROJECTION, &moved);
    projectionTargetWidth = viewport.Width;
    projectionTargetHeight = viewport.Height;
}

void CBackEndDX9::MatchProjectionToTarget() {
    if (device == nullptr)
        return;
    D3DVIEWPORT9 viewport = {};
    if (SUCCEEDED(device->GetViewport(&viewport)) &&
        (viewport.Width != projectionTargetWidth || viewport.Height != projectionTargetHeight))
        setDeviceProjection(projection);
}

void CBackEndDX9::setWorld(const D3DXMATRIX& matrix) {
    world = matrix;
    setTransform(kTransformWorld, world);
    UploadModelviewConstants();
}

void CBackEndDX9::setProjection(const D3DXMATRIX& matrix) {
    projection = matrix;
    rasterOnlyDepths = false;
    setTransform(kTransformProjection, projection);
    UploadProjectionConstants();
}

void CBackEndDX9::applyKeptTransforms() {
    setTransform(kTransformWorld, world);
    setTransform(kTransformView, view);
    setTransform(kTransformProjection, projection);
    for (int unit = 0; unit < 8; ++unit) applyTextureMatrix(unit);
}

void CBackEndDX9::applyTextureMatrix(int unit) {
    if (device == nullptr)
        return;
    const D3DXMATRIX& matrix = textureMatrices[unit];
    D3DXMATRIX deviceMatrix;
    textureTransformForInputDX9(matrix, textureMatrixInput[unit], deviceMatrix);
    device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(kTransformTexture0 + unit),
                         &deviceMatrix);
    // A texture matrix works only when the stage is told to transform its coordinates, and the
    // coordinates are divided by their q as OpenGL divides them.
    device->SetTextureStageState(DWORD(unit), D3DTSS_TEXTURETRANSFORMFLAGS,
                                 textureTransformFlagsDX9(matrix, textureMatrixInput[unit]));
}

void CBackEndDX9::MatchTextureMatrices(const int texCoordSizes[8]) {
    // A vertex program writes four components whatever the object gives, and OpenGL's
    // fixed-function texturing divides them by the q it wrote; the stage ignores its texture
    // matrix then, and a pixel program reads its coordinates as they are.
    const bool programCoordinates = VertexShaderBound() && !PixelShaderBound();
    for (int unit = 0; unit < 8; ++unit) {
        // Two components are moved as (s, t, 0, 1), four are divided by q (so is the default
        // coordinate of a set the object lacks), any other size goes as it is.
        const int size = programCoordinates ? 4 : texCoordSizes[unit];
        const int input = size == 2 || size == 4 ? size : size == 1 || size == 3 ? 3 : 4;
        if (input == textureMatrixInput[unit])
            continue;
        textureMatrixInput[unit] = input;
        applyTextureMatrix(unit);
    }
}

void CBackEndDX9::Identity(CStatement* statement) {
    setWorld(identityMatrix());
}

void CBackEndDX9::MultMatrix(CStatement* statement) {
    const D3DXMATRIX factor = sixteenValues(statement, 0);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &factor, &world);
    setWorld(product);
}

void CBackEndDX9::LoadMatrix(CStatement* statement) {
    setWorld(sixteenValues(statement, 0));
}

void CBackEndDX9::Translate(CStatement* statement) {
    D3DXMATRIX factor, product;
    D3DXMatrixTranslation(&factor, float(GetParamFloat(statement, 0)),
                          float(GetParamFloat(statement, 1)), float(GetParamFloat(statement, 2)));
    D3DXMatrixMultiply(&product, &factor, &world);
    setWorld(product);
}

void CBackEndDX9::Rotate(CStatement* statement) {
    const D3DXVECTOR3 axis(float(GetParamFloat(statement, 1)), float(GetParamFloat(statement, 2)),
                           float(GetParamFloat(statement, 3)));
    if (RotationAxisRefused("ROTATE", axis.x, axis.y, axis.z))
        return;
    D3DXMATRIX factor, product;
    D3DXMatrixRotationAxis(&factor, &axis,
                           float(GetParamFloat(statement, 0) * kRotateRadiansPerDegree));
    D3DXMatrixMultiply(&product, &factor, &world);
    setWorld(product);
}

void CBackEndDX9::Scale(CStatement* statement) {
    D3DXMATRIX factor, product;
    D3DXMatrixScaling(&factor, float(GetParamFloat(statement, 0)),
                      float(GetParamFloat(statement, 1)), float(GetParamFloat(statement, 2)));
    D3DXMatrixMultiply(&product, &factor, &world);
    setWorld(product);
}

void CBackEndDX9::FrustumFov(CStatement* statement) {
    SetPerspective(float(GetParamFloat(statement, 0)), float(GetParamFloat(statement, 1)),
                   float(GetParamFloat(statement, 2)), float(GetParamFloat(statement, 3)));
}

void CBackEndDX9::SetPerspective(float fovX, float fovY, float nearPlane, float farPlane) {
    // The aspect is the ratio of the two angles: a zero or non-finite one has no perspective.
    if (PerspectiveAnglesRefused(fovX, fovY))
        return;
    // Its planes as the OpenGL renderer works them out, so both refuse the same perspectives.
    if (ProjectionBoxRefused("FRUSTUMFOV", PerspectiveBox(fovX, fovY, nearPlane, farPlane), true))
        return;
    D3DXMATRIX matrix;
    D3DXMatrixPerspectiveFovRH(&matrix, fovY * kPerspectiveRadiansPerDegree, fovX / fovY, nearPlane,
                               farPlane);
    setProjection(matrix);
}

void CBackEndDX9::Frustum(CStatement* statement) {
    D3DXMATRIX matrix;
    if (boxMatrix("FRUSTUM", D3DXMatrixPerspectiveOffCenterRH, statement, 0, matrix))
        setProjection(matrix);
}

void CBackEndDX9::Ortho(CStatement* statement) {
    D3DXMATRIX matrix;
    if (boxMatrix("ORTHO", D3DXMatrixOrthoOffCenterRH, statement, 0, matrix))
        setProjection(matrix);
}

void CBackEndDX9::RasOnly(CStatement* statement) {
    world = identityMatrix();
    view = identityMatrix();
    projection = identityMatrix();
    rasterOnlyDepths = true;
    // The fixed-function stage draws with these too, not only the tracked rows.
    setTransform(kTransformWorld, world);
    setTransform(kTransformView, view);
    setTransform(kTransformProjection, projection);
    UploadAllTrackConstants();
}

void CBackEndDX9::PushMatrix(CStatement* statement) {
    worldStack.Push(world);
}

void CBackEndDX9::PopMatrix(CStatement* statement) {
    D3DXMATRIX saved;
    if (worldStack.Pop(saved))
        setWorld(saved);
}

// ---- The MATRIX* forms ----

D3DXMATRIX* CBackEndDX9::matrixOf(const MatrixTargetDX9& target) {
    switch (target.slot) {
        case kMatrixSlotWorld:
            return &world;
        case kMatrixSlotProjection:
            return &projection;
        case kMatrixSlotTexture:
            return &textureMatrices[target.index];
        case kMatrixSlotGeneric:
            return &genericMatrices[target.index];
        default:
            return nullptr;
    }
}

void CBackEndDX9::changeMatrix(CStatement* statement, const D3DXMATRIX& factor, bool multiply) {
    const MatrixTargetDX9 target = matrixTargetDX9(GetParamInt(statement, 0));
    D3DXMATRIX* matrix = matrixOf(target);
    if (matrix == nullptr)
        return;
    if (multiply) {
        D3DXMATRIX product;
        D3DXMatrixMultiply(&product, &factor, matrix);
        *matrix = product;
    } else {
        *matrix = factor;
    }
    if (target.slot == kMatrixSlotProjection)
        rasterOnlyDepths = false;
    if (target.slot == kMatrixSlotTexture)
        applyTextureMatrix(target.index);
    else
        setTransform(target.transform, *matrix);
    uploadTrackedRows(target.upload, target.index);
}

void CBackEndDX9::MatrixIdentity(CStatement* statement) {
    changeMatrix(statement, identityMatrix(), false);
}

void CBackEndDX9::MatrixFrustum(CStatement* statement) {
    D3DXMATRIX matrix;
    if (boxMatrix("MATRIXFRUSTUM", D3DXMatrixPerspectiveOffCenterRH, statement, 1, matrix))
        changeMatrix(statement, matrix, false);
}

void CBackEndDX9::MatrixOrtho(CStatement* statement) {
    D3DXMATRIX matrix;
    if (boxMatrix("MATRIXORTHO", D3DXMatrixOrthoOffCenterRH, statement, 1, matrix))
        changeMatrix(statement, matrix, false);
}

void CBackEndDX9::MatrixLoad(CStatement* statement) {
    changeMatrix(statement, sixteenValues(statement, 1), false);
}

void CBackEndDX9::MatrixTranslate(CStatement* statement) {
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, float(GetParamFloat(statement, 1)),
                          float(GetParamFloat(statement, 2)), float(GetParamFloat(statement, 3)));
    changeMatrix(statement, matrix, true);
}

void CBackEndDX9::MatrixRotate(CStatement* statement) {
    const D3DXVECTOR3 axis(float(GetParamFloat(statement, 2)), float(GetParamFloat(statement, 3)),
                           float(GetParamFloat(statement, 4)));
    if (RotationAxisRefused("MATRIXROTATE", axis.x, axis.y, axis.z))
        return;
    D3DXMATRIX matrix;
    D3DXMatrixRotationAxis(&matrix, &axis,
                           float(GetParamFloat(statement, 1) * kRotateRadiansPerDegree));
    changeMatrix(statement, matrix, true);
}

void CBackEndDX9::MatrixScale(CStatement* statement) {
    D3DXMATRIX matrix;
    D3DXMatrixScaling(&matrix, float(GetParamFloat(statement, 1)),
                      float(GetParamFloat(statement, 2)), float(GetParamFloat(statement, 3)));
    changeMatrix(statement, matrix, true);
}

void CBackEndDX9::MatrixMultiply(CStatement* statement) {
    changeMatrix(statement, sixteenValues(statement, 1), true);
}

void CBackEndDX9::MatrixLookAt(CStatement* statement) {
    const D3DXVECTOR3 eye(float(GetParamFloat(statement, 1)), float(GetParamFloat(statement, 2)),
                          float(GetParamFloat(statement, 3)));
    const D3DXVECTOR3 centre(float(GetParamFloat(statement, 4)), float(GetParamFloat(statement, 5)),
                             float(GetParamFloat(statement, 6)));
    const D3DXVECTOR3 up(float(GetParamFloat(statement, 7)), float(GetParamFloat(statement, 8)),
                         float(GetParamFloat(statement, 9)));
    const float eyeAt[3] = {eye.x, eye.y, eye.z};
    const float centreAt[3] = {centre.x, centre.y, centre.z};
    const float upAlong[3] = {up.x, up.y, up.z};
    if (LookAtRefused("MATRIXLOOKAT", eyeAt, centreAt, upAlong))
        return;
    D3DXMATRIX matrix;
    D3DXMatrixLookAtRH(&matrix, &eye, &centre, &up);
    changeMatrix(statement, matrix, true);
}

void CBackEndDX9::VertexTrackMatrix(CStatement* statement) {
    // The registers there are, and the rows tracked into them, belong to a device; tracking
    // lasts one frame in any case.
    if (device == nullptr) {
        DebugLog::print("VERTEXTRACKMATRIX: there is no device to track matrices into\n");
        return;
    }
    const char* refusal = trackTable.Track(
        statement->paramCount, GetParamInt(statement, 0), GetParamInt(statement, 1),
        GetParamInt(statement, 2), GetParamInt(statement, 3), deviceCaps.MaxVertexShaderConst);
    if (refusal != nullptr) {
        DebugLog::print("%s\n", refusal);
        return;
    }
    UploadAllTrackConstants();
}
