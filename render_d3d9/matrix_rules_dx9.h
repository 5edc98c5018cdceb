// The matrix decisions of the Direct3D 9 back end that need no device: which matrix a MATRIX*
// command addresses, with its device transform and the tracked rows it re-uploads; the track
// table of VERTEXTRACKMATRIX (kinds of tracked matrix and the register rows fed from them); the
// modifiers (transpose, inverse, inverse transpose); and the rows handed to the vertex shader
// constants. Matrices are 16 floats in Direct3D row-vector order, the layout of D3DXMATRIX, so
// matrices_dx9.cpp passes its own matrices straight in.
#pragma once

#include <cstdint>

#include "foundation/grow_array.h"

// D3DTRANSFORMSTATETYPE values.
enum : uint32_t {
    kTransformNone = 0,
    kTransformView = 2,
    kTransformProjection = 3,
    kTransformTexture0 = 16,
    kTransformWorld = 256,
};

// Which tracked rows a matrix change re-uploads.
enum TrackUploadDX9 {
    kUploadNone = 0,
    kUploadModelview,   // world changed: MODELVIEW and MODELVIEW_PROJECTION
    kUploadProjection,  // projection changed: PROJECTION and MODELVIEW_PROJECTION
    kUploadGeneric,     // one of MATRIX0 to MATRIX7 changed: that one only
    kUploadAll,         // every uploadable kind
};

enum MatrixSlotDX9 {
    kMatrixSlotNone = 0,  // the command does nothing
    kMatrixSlotWorld,
    kMatrixSlotProjection,
    kMatrixSlotTexture,  // index 0 to 7
    kMatrixSlotGeneric,  // index 0 to 7
};

struct MatrixTargetDX9 {
    MatrixSlotDX9 slot = kMatrixSlotNone;
    int index = 0;
    uint32_t transform = kTransformNone;  // the device transform to set, or none
    TrackUploadDX9 upload = kUploadNone;
};

// Parameter 0 of a MATRIX* command: MODELVIEW, PROJECTION, TEXTURE and TEXTURE0 to TEXTURE7,
// MATRIX0 to MATRIX7; anything else addresses nothing.
MatrixTargetDX9 matrixTargetDX9(int scriptMatrix);

// The device's form of the script's projection for a render target of width x height pixels:
// the picture moved half a pixel left and half a pixel up. Direct3D 9 puts a pixel's centre on
// whole coordinates of the target, OpenGL half a pixel in from its corner; moved so, the same
// projection covers the same pixels and samples textures at the same places on both renderers.
// A size of 0 leaves the matrix as it is.
void pixelCentreProjectionDX9(const float projection[16], unsigned width, unsigned height,
                              float device[16]);

// Whether a matrix is the identity.
bool isIdentityMatrixDX9(const float matrix[16]);

// The device form of a texture matrix for coordinates of that many components. The script's
// matrix treats a 2-component coordinate as (s, t, 0, 1), as OpenGL does, with its translation in
// row 3; the fixed-function stage reads such a coordinate as (s, t, 1, 0), and Wine's as
// (s, t, 0, 1) when the result is divided by q, so for 2 components rows 2 and 3 both hold the
// script's row 3 (the script's row 2 multiplies the r of 0). Other sizes keep the matrix as it is.
void textureTransformForInputDX9(const float matrix[16], int components, float device[16]);

// D3DTEXTURETRANSFORMFLAGS of a stage: off, or four components divided by the last.
enum : uint32_t { kTextureTransformDisable = 0, kTextureTransformProjected = 4u | 256u };
// The stage's flags for a texture matrix and coordinates of that many components. OpenGL divides
// every texture coordinate by its q: so does the stage wherever q may be other than 1 (four
// components, or any matrix but the identity, whose last row makes the q). An identity matrix on
// fewer components leaves the transform off, so the coordinates pass as they are.
uint32_t textureTransformFlagsDX9(const float matrix[16], int components);

// TRANSPOSE, INVERSE and INVERSE_TRANSPOSE; any other modifier copies. False, with the
// destination unspecified, when an inverse does not exist.
bool applyMatrixModifierDX9(const float source[16], int modifier, float destination[16]);

// Column `row` of a row-vector matrix (elements row, row + 4, row + 8, row + 12): row `row` of
// the same transform written for column vectors, the form that vertex programs take.
void copyMatrixColumnDX9(const float matrix[16], unsigned row, float vector[4]);

// a × b, applying a first, as D3DXMatrixMultiply (out, a, b).
void multiplyMatricesDX9(const float a[16], const float b[16], float out[16]);

struct TrackedMatrixKindDX9 {
    int matrix = 0;    // script constant, kept whatever its value
    int modifier = 0;  // script constant; anything but the three modifiers means none
};

struct TrackEntryDX9 {
    unsigned kind = 0;
    unsigned constantRegister = 0;
    unsigned row = 0;
};

// The matrices an upload reads from.
struct TrackSourcesDX9 {
    const float* world = nullptr;
    const float* view = nullptr;
    const float* projection = nullptr;
    const float* generic[8] = {};
};

// Receives one tracked row for a vertex shader constant register.
using TrackWriterDX9 = void (*)(unsigned constantRegister, const float vector[4], void* context);

// The VERTEXTRACKMATRIX declarations of one frame.
class MatrixTrackTableDX9 {
public:
    // VERTEXTRACKMATRIX with paramCount parameters. Null when the rows were recorded or the
    // statement is one the command ignores (three parameters and a register that is not a
    // multiple of 4); otherwise the reason it was refused, with nothing recorded. A register
    // declared anew forgets its earlier declarations.
    const char* Track(int paramCount, int constantRegister, int matrix, int modifier, int row,
                      unsigned maxConstants);
    // The index of the kind of that matrix and modifier, appended when there is none; -1 when the
    // list cannot grow.
    int FindKind(int matrix, int modifier);
    // Writes every tracked row that the upload covers (genericIndex names the generic matrix of
    // kUploadGeneric) in the order the rows were declared. A kind whose inverse does not exist
    // writes zeros, as OpenGL's tracking does; the result is the first register given them, -1
    // when every inverse exists.
    int Upload(TrackUploadDX9 upload, int genericIndex, const TrackSourcesDX9& sources,
               TrackWriterDX9 write, void* context) const;
    // Forgets every declaration (after each present).
    void Clear();

    GrowArray<TrackedMatrixKindDX9> kinds;
    GrowArray<TrackEntryDX9> entries;

private:
    bool covers(TrackUploadDX9 upload, int genericIndex, int matrix) const;
    void record(unsigned kind, unsigned constantRegister, unsigned row);
};
