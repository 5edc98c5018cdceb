/*
 * Maps the script's matrix names to the back end's matrix slots and device transforms, adjusts
 * projections and texture matrices for the device, and keeps the table of matrix rows tracked into
 * vertex shader constants. Every matrix here is 16 floats in row-major order, and a product a
 * times b puts a first, as with a row vector on the left. Track stores each (matrix, modifier)
 * pair once as a kind, plus one entry per register that names a kind and a row. Upload later works
 * out the modified matrix of every kind it covers from the sources it is given, and writes each
 * entry's row. Clear must empty both lists together, because entries hold indexes into the kind
 * list.
 */
#include "render_d3d9/matrix_rules_dx9.h"

#include <cmath>
#include <cstring>

#include "script/commands.h"

namespace {

// Eleven matrices can be uploaded, each with four modifiers; a script that names ever new pairs
// in a loop must not grow the list for ever.
constexpr unsigned kMaxKinds = 256;

// Only these matrices are ever filled by Upload. A tracked texture matrix matches no upload, so
// its registers are never written.
bool isUploadable(int matrix) {
    return matrix == CONST_MODELVIEW || matrix == CONST_PROJECTION ||
           matrix == CONST_MODELVIEW_PROJECTION ||
           (matrix >= CONST_MATRIX0 && matrix <= CONST_MATRIX7);
}

// Works through a local copy, so source and destination may be the same array.
void transpose(const float source[16], float destination[16]) {
    float result[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) result[4 * col + row] = source[4 * row + col];
    memcpy(destination, result, sizeof result);
}

// The inverse by cofactors in double precision; false for a singular (or non-finite) matrix.
bool invert(const float source[16], float destination[16]) {
    // The work is done in double, so products of very large or very small entries lose less before
    // the division.
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = source[i];
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The determinant is expanded along the first row: the source's first row times the first
    // column of the adjugate.
    const double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // On false the destination is left untouched.
    if (determinant == 0.0 || !std::isfinite(determinant))
        return false;
    for (int i = 0; i < 16; ++i) destination[i] = float(inv[i] / determinant);
    return true;
}

}  // namespace

// Fields not set here keep the structure's defaults. Texture targets get no upload and generic
// ones no device transform, and a constant of none of these kinds returns the target as
// constructed.
MatrixTargetDX9 matrixTargetDX9(int scriptMatrix) {
    MatrixTargetDX9 target;
    if (scriptMatrix == CONST_MODELVIEW) {
        target.slot = kMatrixSlotWorld;
        target.transform = kTransformWorld;
        target.upload = kUploadModelview;
    } else if (scriptMatrix == CONST_PROJECTION) {
        target.slot = kMatrixSlotProjection;
        target.transform = kTransformProjection;
        target.upload = kUploadProjection;
    } else if (scriptMatrix == CONST_TEXTURE ||
               (scriptMatrix >= CONST_TEXTURE0 && scriptMatrix <= CONST_TEXTURE7)) {
        target.slot = kMatrixSlotTexture;
        // Plain TEXTURE means unit 0, and TEXTURE0 to TEXTURE7 give 0 to 7.
        target.index = scriptMatrix == CONST_TEXTURE ? 0 : scriptMatrix - CONST_TEXTURE0;
        target.transform = kTransformTexture0 + uint32_t(target.index);
    } else if (scriptMatrix >= CONST_MATRIX0 && scriptMatrix <= CONST_MATRIX7) {
        target.slot = kMatrixSlotGeneric;
        target.index = scriptMatrix - CONST_MATRIX0;
        target.upload = kUploadGeneric;
    }
    return target;
}

// Column 3 of each row is that row's share of the clip w, so adding it times the move to columns 0
// and 1 moves x and y by w times the move. For width 800, moveX is -1/800; after the divide by w,
// x moves by -1/800 while one pixel spans 2/800, which is half a pixel. A width or height of 0
// moves nothing on that axis.
void pixelCentreProjectionDX9(const float projection[16], unsigned width, unsigned height,
                              float device[16]) {
    // The projection followed by a move of the clip-space position by (-1 / width, 1 / height)
    // times its w: half a pixel in normalised device coordinates, whatever the perspective.
    const double moveX = width != 0 ? -1.0 / width : 0.0;
    const double moveY = height != 0 ? 1.0 / height : 0.0;
    float result[16];
    memcpy(result, projection, sizeof result);
    for (int row = 0; row < 4; ++row) {
        const double w = projection[4 * row + 3];
        result[4 * row + 0] = float(projection[4 * row + 0] + w * moveX);
        result[4 * row + 1] = float(projection[4 * row + 1] + w * moveY);
    }
    memcpy(device, result, sizeof result);
}

// The comparison is exact: indexes 0, 5, 10 and 15 (where i % 5 == 0) form the diagonal and must
// be 1, and all others must be 0.
bool isIdentityMatrixDX9(const float matrix[16]) {
    for (int i = 0; i < 16; ++i)
        if (matrix[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

void textureTransformForInputDX9(const float matrix[16], int components, float device[16]) {
    float result[16];
    memcpy(result, matrix, sizeof result);
    // OpenGL's (s, t, 0, 1) takes nothing from row 2, so row 2 can carry the translation row 3
    // instead. Other sizes keep the matrix as given.
    if (components == 2)
        for (int col = 0; col < 4; ++col) result[8 + col] = matrix[12 + col];
    memcpy(device, result, sizeof result);
}

// Four components are always divided by q. Other sizes turn the stage off only under an exact
// identity; for example, two components with the identity give Disable.
uint32_t textureTransformFlagsDX9(const float matrix[16], int components) {
    return components == 4 || !isIdentityMatrixDX9(matrix) ? kTextureTransformProjected
                                                           : kTextureTransformDisable;
}

// Returns false only when an inverse does not exist, and the destination is then not written.
bool applyMatrixModifierDX9(const float source[16], int modifier, float destination[16]) {
    switch (modifier) {
        case CONST_TRANSPOSE:
            transpose(source, destination);
            return true;
        case CONST_INVERSE:
            return invert(source, destination);
        case CONST_INVERSE_TRANSPOSE: {
            float transposed[16];
            transpose(source, transposed);
            return invert(transposed, destination);
        }
        default:
            // Any other modifier copies the matrix unchanged; memmove lets source and destination
            // overlap.
            memmove(destination, source, 16 * sizeof(float));
            return true;
    }
}

// Takes elements row, row + 4, row + 8 and row + 12. That is a column of the row-major matrix, or
// the given row of its transpose: row 1 gives elements 1, 5, 9 and 13. row % 4 keeps the index
// inside the matrix.
void copyMatrixColumnDX9(const float matrix[16], unsigned row, float vector[4]) {
    for (unsigned i = 0; i < 4; ++i) vector[i] = matrix[row % 4 + 4 * i];
}

// Sums in double and writes through a temporary, so out may be the same array as a or b.
void multiplyMatricesDX9(const float a[16], const float b[16], float out[16]) {
    float result[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a[4 * row + k]) * b[4 * k + col];
            result[4 * row + col] = float(sum);
        }
    memcpy(out, result, sizeof result);
}

// Searches the kinds linearly for the pair. A new pair is appended unless 256 kinds already exist
// or the append fails, and both of those cases return -1.
int MatrixTrackTableDX9::FindKind(int matrix, int modifier) {
    for (unsigned i = 0; i < kinds.count; ++i)
        if (kinds.data[i].matrix == matrix && kinds.data[i].modifier == modifier)
            return int(i);
    if (kinds.count >= kMaxKinds || kinds.Append({matrix, modifier}) != 0)
        return -1;
    return int(kinds.count - 1);
}

void MatrixTrackTableDX9::record(unsigned kind, unsigned constantRegister, unsigned row) {
    // A register holds what its last declaration says: every earlier entry of the register, of
    // whatever matrix and row, goes, or the next change of the earlier matrix would write its
    // row back over the new one. A script that tracks in a loop between presents keeps one
    // entry a register.
    unsigned kept = 0;
    // The compaction keeps the remaining entries in their order before the new one goes at the
    // end.
    for (unsigned i = 0; i < entries.count; ++i)
        if (entries.data[i].constantRegister != constantRegister)
            entries.data[kept++] = entries.data[i];
    entries.count = kept;
    entries.Append({kind, constantRegister, row});
}

// Three parameters track a whole matrix, rows 0 to 3, into four consecutive registers; four
// parameters track one row into one register. A non-null return is a message for the log, and
// nothing was recorded.
const char* MatrixTrackTableDX9::Track(int paramCount, int constantRegister, int matrix,
                                       int modifier, int row, unsigned maxConstants) {
    if (paramCount < 3)
        return "VERTEXTRACKMATRIX needs a register, a matrix and a modifier";
    if (paramCount > 4)
        return "VERTEXTRACKMATRIX takes at most four parameters";
    const bool wholeMatrix = paramCount == 3;
    if (wholeMatrix && constantRegister % 4 != 0)
        return nullptr;  // the command leaves such a statement alone
    if (!wholeMatrix && (row < 0 || row > 3))
        return "VERTEXTRACKMATRIX: the row must lie between 0 and 3";
    // The sum is done in 64 bits, so a register near INT_MAX plus its rows cannot overflow. For
    // example, register 252 with a whole matrix and 256 constants ends at 256 and passes, while
    // 253 is refused.
    const uint64_t rows = wholeMatrix ? 4 : 1;
    if (constantRegister < 0 || uint64_t(constantRegister) + rows > maxConstants)
        return "VERTEXTRACKMATRIX: the registers lie past the device's vertex shader constants";
    // The kind is made only after every check has passed, so a refused statement adds no kind.
    const int kind = FindKind(matrix, modifier);
    if (kind < 0)
        return "VERTEXTRACKMATRIX: too many tracked matrices in one frame";
    if (wholeMatrix)
        for (unsigned i = 0; i < 4; ++i) record(unsigned(kind), unsigned(constantRegister) + i, i);
    else
        record(unsigned(kind), unsigned(constantRegister), unsigned(row));
    return nullptr;
}

// A world or view change reaches the modelview and its product with the projection. A projection
// change reaches the projection and that same product, and a generic upload reaches only MATRIXn
// of its index.
bool MatrixTrackTableDX9::covers(TrackUploadDX9 upload, int genericIndex, int matrix) const {
    switch (upload) {
        case kUploadModelview:
            return matrix == CONST_MODELVIEW || matrix == CONST_MODELVIEW_PROJECTION;
        case kUploadProjection:
            return matrix == CONST_PROJECTION || matrix == CONST_MODELVIEW_PROJECTION;
        case kUploadGeneric:
            return matrix == CONST_MATRIX0 + genericIndex;
        case kUploadAll:
            return isUploadable(matrix);
        default:
            return false;
    }
}

// Returns the register of the first entry, in entry order, whose inverse does not exist, or -1. An
// empty table, a missing writer or a failed allocation writes nothing and also returns -1.
int MatrixTrackTableDX9::Upload(TrackUploadDX9 upload, int genericIndex,
                                const TrackSourcesDX9& sources, TrackWriterDX9 write,
                                void* context) const {
    if (entries.count == 0 || write == nullptr)
        return -1;
    // The modelview is world then view, and the combined matrix applies the projection after both.
    float modelview[16], modelviewProjection[16];
    multiplyMatricesDX9(sources.world, sources.view, modelview);
    multiplyMatricesDX9(modelview, sources.projection, modelviewProjection);

    // One modified matrix per kind that this upload covers.
    struct Modified {
        float m[16];
    };
    GrowArray<Modified> modified;
    GrowArray<unsigned char> valid;
    if (modified.Grow(kinds.count) != 0 || valid.Grow(kinds.count) != 0)
        return -1;
    // 0: not covered by this upload, 1: its rows, 2: an inverse that does not exist.
    for (unsigned i = 0; i < kinds.count; ++i) {
        valid.data[i] = 0;
        const TrackedMatrixKindDX9& kind = kinds.data[i];
        if (!covers(upload, genericIndex, kind.matrix))
            continue;
        const float* source = nullptr;
        if (kind.matrix == CONST_MODELVIEW)
            source = modelview;
        else if (kind.matrix == CONST_PROJECTION)
            source = sources.projection;
        else if (kind.matrix == CONST_MODELVIEW_PROJECTION)
            source = modelviewProjection;
        else
            source = sources.generic[kind.matrix - CONST_MATRIX0];
        if (source == nullptr)
            continue;
        if (applyMatrixModifierDX9(source, kind.modifier, modified.data[i].m)) {
            valid.data[i] = 1;
        } else {
            // A missing inverse is written as rows of zeros rather than skipped, so its registers
            // read 0 instead of their last values.
            memset(modified.data[i].m, 0, sizeof modified.data[i].m);
            valid.data[i] = 2;
        }
    }
    int missingInverse = -1;
    for (unsigned i = 0; i < entries.count; ++i) {
        const TrackEntryDX9& entry = entries.data[i];
        // Entries whose kind this upload does not cover, or whose kind lies past the list, leave
        // their registers as they were.
        if (entry.kind >= kinds.count || !valid.data[entry.kind])
            continue;
        // Only the first such register is kept; the caller writes one log line for it.
        if (valid.data[entry.kind] == 2 && missingInverse < 0)
            missingInverse = int(entry.constantRegister);
        float vector[4];
        copyMatrixColumnDX9(modified.data[entry.kind].m, entry.row, vector);
        write(entry.constantRegister, vector, context);
    }
    return missingInverse;
}

// Only the counts go to zero; since entries index into the kinds, the two lists are always emptied
// together.
void MatrixTrackTableDX9::Clear() {
    kinds.count = 0;
    entries.count = 0;
}
