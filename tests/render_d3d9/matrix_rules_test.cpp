// The Direct3D 9 back end's matrix rules: the target of each MATRIX* constant with its device
// transform and upload, the track table of VERTEXTRACKMATRIX (refusals, shared kinds, rows per
// upload), and the modifiers checked against the math library.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/vector_math.h"
#include "render_d3d9/matrix_rules_dx9.h"
#include "script/commands.h"

namespace {

struct TargetCase {
    int constant;
    MatrixSlotDX9 slot;
    int index;
    uint32_t transform;
    TrackUploadDX9 upload;
};

const TargetCase kTargets[] = {
    {CONST_MODELVIEW, kMatrixSlotWorld, 0, kTransformWorld, kUploadModelview},
    {CONST_PROJECTION, kMatrixSlotProjection, 0, kTransformProjection, kUploadProjection},
    {CONST_TEXTURE, kMatrixSlotTexture, 0, 16, kUploadNone},
    {CONST_TEXTURE0, kMatrixSlotTexture, 0, 16, kUploadNone},
    {CONST_TEXTURE0 + 3, kMatrixSlotTexture, 3, 19, kUploadNone},
    {CONST_TEXTURE7, kMatrixSlotTexture, 7, 23, kUploadNone},
    {CONST_MATRIX0, kMatrixSlotGeneric, 0, kTransformNone, kUploadGeneric},
    {CONST_MATRIX7, kMatrixSlotGeneric, 7, kTransformNone, kUploadGeneric},
    {CONST_MODELVIEW_PROJECTION, kMatrixSlotNone, 0, kTransformNone, kUploadNone},
    {0, kMatrixSlotNone, 0, kTransformNone, kUploadNone},
    {CONST_MATRIX7 + 1, kMatrixSlotNone, 0, kTransformNone, kUploadNone},
};

TEST(MatrixTargetDX9, EachConstantAddressesItsMatrixTransformAndUpload) {
    for (const TargetCase& c : kTargets) {
        SCOPED_TRACE(c.constant);
        const MatrixTargetDX9 got = matrixTargetDX9(c.constant);
        EXPECT_EQ(got.slot, c.slot);
        if (c.slot == kMatrixSlotTexture || c.slot == kMatrixSlotGeneric) {
            EXPECT_EQ(got.index, c.index);
        }
        EXPECT_EQ(got.transform, c.transform);
        EXPECT_EQ(got.upload, c.upload);
    }
}

Matrix4 identity() {
    Matrix4 m;
    m.SetIdentity();
    return m;
}

// The registers an upload wrote, last write winning.
using Registers = std::map<unsigned, std::vector<float>>;
void record(unsigned reg, const float v[4], void* context) {
    (*static_cast<Registers*>(context))[reg] = {v[0], v[1], v[2], v[3]};
}

struct Scene {
    Matrix4 world = identity(), view = identity(), projection = identity();
    Matrix4 generic[8];
    Scene() {
        for (Matrix4& m : generic) m.SetIdentity();
    }
    TrackSourcesDX9 sources() const {
        TrackSourcesDX9 s;
        s.world = world.m;
        s.view = view.m;
        s.projection = projection.m;
        for (int i = 0; i < 8; ++i) s.generic[i] = generic[i].m;
        return s;
    }
};

Registers upload(const MatrixTrackTableDX9& table, TrackUploadDX9 kind, const Scene& scene,
                 int generic = 0) {
    Registers registers;
    table.Upload(kind, generic, scene.sources(), record, &registers);
    return registers;
}

TEST(MatrixTrackTableDX9, WholeIdentityMvpGoesIntoFourRegisters) {
    MatrixTrackTableDX9 table;
    ASSERT_EQ(table.Track(3, 0, CONST_MODELVIEW_PROJECTION, 0, 0, 256), nullptr);
    Registers got = upload(table, kUploadAll, Scene());
    ASSERT_EQ(got.size(), 4u);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(got[r][c], r == c ? 1.0f : 0.0f);
}

TEST(MatrixTrackTableDX9, TranslatedModelviewRowsAreColumnVectorRows) {
    MatrixTrackTableDX9 table;
    ASSERT_EQ(table.Track(3, 4, CONST_MODELVIEW, 0, 0, 256), nullptr);
    Scene scene;
    scene.world.SetTranslation(1, 2, 3);
    Registers got = upload(table, kUploadModelview, scene);
    EXPECT_EQ(got[4], (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(got[6], (std::vector<float>{0, 0, 1, 3}));
}

TEST(MatrixTrackTableDX9, RefusalsAndIgnoredStatementsRecordNothing) {
    MatrixTrackTableDX9 table;
    // Three parameters and a register that is no multiple of 4: ignored without a reason.
    EXPECT_EQ(table.Track(3, 2, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_NE(table.Track(4, 0, CONST_MODELVIEW, 0, 4, 256), nullptr);
    EXPECT_NE(table.Track(4, 0, CONST_MODELVIEW, 0, -1, 256), nullptr);
    EXPECT_NE(table.Track(3, 252 + 4, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_NE(table.Track(4, 256, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_NE(table.Track(4, -4, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_NE(table.Track(5, 0, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_NE(table.Track(2, 0, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_EQ(table.entries.count, 0u);
    EXPECT_EQ(table.kinds.count, 0u);
    // The last registers that fit.
    EXPECT_EQ(table.Track(3, 252, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_EQ(table.Track(4, 255, CONST_MODELVIEW, 0, 2, 256), nullptr);
    // Register 255, declared anew, keeps only its last declaration.
    EXPECT_EQ(table.entries.count, 4u);
}

TEST(MatrixTrackTableDX9, OneRowGoesWhereItIsAskedAndKindsAreShared) {
    MatrixTrackTableDX9 table;
    ASSERT_EQ(table.Track(4, 2, CONST_MODELVIEW, 0, 1, 256), nullptr);
    ASSERT_EQ(table.Track(3, 8, CONST_MODELVIEW, 0, 0, 256), nullptr);
    EXPECT_EQ(table.kinds.count, 1u);
    Scene scene;
    scene.world.SetTranslation(1, 2, 3);
    Registers got = upload(table, kUploadModelview, scene);
    EXPECT_EQ(got[2], (std::vector<float>{0, 1, 0, 2}));
    // The same declaration in a loop stays one entry.
    for (int i = 0; i < 100; ++i) table.Track(4, 2, CONST_MODELVIEW, 0, 1, 256);
    EXPECT_EQ(table.entries.count, 5u);
    table.Clear();
    EXPECT_TRUE(upload(table, kUploadAll, scene).empty());
}

// A register tracked anew holds what its last declaration says, whichever upload comes next:
// an earlier declaration of the register, of another matrix or row, writes into it no more.
TEST(MatrixTrackTableDX9, ANewDeclarationOfARegisterReplacesTheEarlierOnes) {
    Scene scene;
    scene.world.SetScaling(0.25f, 0.5f, 2);
    scene.projection.SetTranslation(0, 0, 0.5f);
    const struct {
        int paramCount, constantRegister, matrix, row;
        const char* what;
    } kRetracks[] = {
        {3, 0, CONST_PROJECTION, 0, "the whole matrix again, another matrix"},
        {4, 2, CONST_PROJECTION, 2, "one row of another matrix"},
        {4, 2, CONST_MODELVIEW_PROJECTION, 0, "another row of the same matrix"},
    };
    for (const auto& c : kRetracks) {
        SCOPED_TRACE(c.what);
        MatrixTrackTableDX9 table;
        ASSERT_EQ(table.Track(3, 0, CONST_MODELVIEW_PROJECTION, 0, 0, 256), nullptr);
        ASSERT_EQ(table.Track(c.paramCount, c.constantRegister, c.matrix, 0, c.row, 256), nullptr);
        Matrix4 wanted = c.matrix == CONST_PROJECTION ? scene.projection
                                                      : scene.world * scene.view * scene.projection;
        for (TrackUploadDX9 kind : {kUploadModelview, kUploadProjection, kUploadAll}) {
            const Registers got = upload(table, kind, scene);
            const auto reg = got.find(unsigned(c.constantRegister));
            if (reg == got.end())
                continue;  // this upload does not cover the register's matrix
            const int row = c.paramCount == 3 ? 0 : c.row;
            EXPECT_EQ(reg->second, (std::vector<float>{wanted.m[row], wanted.m[row + 4],
                                                       wanted.m[row + 8], wanted.m[row + 12]}))
                << "upload " << kind;
        }
        // The MVP rows that the new declaration did not take are still tracked.
        EXPECT_EQ(upload(table, kUploadModelview, scene).count(3), c.paramCount == 3 ? 0u : 1u);
    }
}

TEST(MatrixTrackTableDX9, EachUploadWritesOnlyTheMatricesItCovers) {
    MatrixTrackTableDX9 table;
    table.Track(4, 0, CONST_MODELVIEW, 0, 0, 256);
    table.Track(4, 1, CONST_PROJECTION, 0, 0, 256);
    table.Track(4, 2, CONST_MODELVIEW_PROJECTION, 0, 0, 256);
    table.Track(4, 3, CONST_MATRIX0 + 3, 0, 0, 256);
    table.Track(4, 4, CONST_MATRIX0 + 5, 0, 0, 256);
    table.Track(4, 5, CONST_TEXTURE, 0, 0, 256);
    const Scene scene;
    auto keys = [](const Registers& r) {
        std::vector<unsigned> k;
        for (const auto& e : r) k.push_back(e.first);
        return k;
    };
    EXPECT_EQ(keys(upload(table, kUploadModelview, scene)), (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(keys(upload(table, kUploadProjection, scene)), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(keys(upload(table, kUploadGeneric, scene, 3)), (std::vector<unsigned>{3}));
    EXPECT_EQ(keys(upload(table, kUploadAll, scene)), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(upload(table, kUploadNone, scene).empty());
}

TEST(MatrixTrackTableDX9, MvpIsWorldThenViewThenProjection) {
    MatrixTrackTableDX9 table;
    table.Track(3, 0, CONST_MODELVIEW_PROJECTION, CONST_TRANSPOSE, 0, 256);
    Scene scene;
    scene.world.SetTranslation(1, 0, 0);
    scene.view.SetScaling(2, 3, 4);
    scene.projection.SetRotation(90, 0, 0, 1);
    const Matrix4 mvp = scene.world * scene.view * scene.projection;
    Registers got = upload(table, kUploadAll, scene);
    // Transposed, the column of row r is the row-vector matrix's row r.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) EXPECT_NEAR(got[r][c], mvp.m[4 * r + c], 1e-6);
}

Matrix4 sample() {
    Matrix4 rotation, scaling, translation;
    rotation.SetRotation(30, 1, 2, 3);
    scaling.SetScaling(2, 0.5f, 3);
    translation.SetTranslation(4, -5, 6);
    Matrix4 m = rotation * scaling * translation;
    m.m[3] = 0.25f;  // not affine: the general inverse is needed
    return m;
}

void expectIdentity(const Matrix4& m) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5) << i;
}

TEST(MatrixModifierDX9, ModifiersAgreeWithTheMathLibrary) {
    const Matrix4 m = sample();
    Matrix4 out;
    ASSERT_TRUE(applyMatrixModifierDX9(m.m, CONST_TRANSPOSE, out.m));
    const Matrix4 transposed = m.Transpose();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], transposed.m[i]);

    ASSERT_TRUE(applyMatrixModifierDX9(m.m, CONST_INVERSE, out.m));
    expectIdentity(m * out);
    expectIdentity(out * m);

    ASSERT_TRUE(applyMatrixModifierDX9(m.m, CONST_INVERSE_TRANSPOSE, out.m));
    expectIdentity(transposed * out);

    Matrix4 affine;
    affine.SetTranslation(1, 2, 3);
    ASSERT_TRUE(applyMatrixModifierDX9(affine.m, CONST_INVERSE, out.m));
    const Matrix4 library = affine.InverseAffine();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(out.m[i], library.m[i], 1e-6);

    ASSERT_TRUE(applyMatrixModifierDX9(m.m, 0, out.m));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], m.m[i]);
}

TEST(MatrixModifierDX9, SingularMatrixHasNoInverseAndItsRowsReadZero) {
    Matrix4 singular;  // all zeros
    Matrix4 out;
    EXPECT_FALSE(applyMatrixModifierDX9(singular.m, CONST_INVERSE, out.m));
    EXPECT_FALSE(applyMatrixModifierDX9(singular.m, CONST_INVERSE_TRANSPOSE, out.m));
    MatrixTrackTableDX9 table;
    table.Track(3, 4, CONST_MATRIX0, 0, 0, 256);
    table.Track(3, 8, CONST_MATRIX0, CONST_INVERSE, 0, 256);
    Scene scene;
    scene.generic[0] = singular;
    Registers got;
    // The first register given zeros is told, the others written as they are.
    EXPECT_EQ(table.Upload(kUploadGeneric, 0, scene.sources(), record, &got), 8);
    ASSERT_EQ(got.size(), 8u);
    for (unsigned r = 8; r < 12; ++r) EXPECT_EQ(got[r], (std::vector<float>{0, 0, 0, 0})) << r;
    // Once the matrix has an inverse, every inverse exists again.
    scene.generic[0].SetScaling(2, 2, 2);
    got.clear();
    EXPECT_EQ(table.Upload(kUploadAll, 0, scene.sources(), record, &got), -1);
    EXPECT_EQ(got[8], (std::vector<float>{0.5f, 0, 0, 0}));
}

TEST(MatrixRulesDX9, ProductAppliesTheFirstFactorFirst) {
    Matrix4 a, b, out;
    a.SetTranslation(1, 0, 0);
    b.SetScaling(2, 2, 2);
    multiplyMatricesDX9(a.m, b.m, out.m);
    const Matrix4 wanted = a * b;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out.m[i], wanted.m[i]);
    EXPECT_TRUE(isIdentityMatrixDX9(identity().m));
    EXPECT_FALSE(isIdentityMatrixDX9(a.m));
}

}  // namespace

namespace {

// The device's projection puts every point half a pixel of the target left and up of where the
// script's puts it, in normalised device coordinates, whatever the point's w: a point that
// OpenGL draws on a pixel's centre lands on the whole coordinate where Direct3D 9 has it.
TEST(PixelCentreProjectionDX9, MovesThePictureHalfAPixelOfTheTarget) {
    Matrix4 ortho, perspective;
    ortho.SetIdentity();
    ortho.m[0] = 2.0f / 640;
    ortho.m[5] = 2.0f / 480;
    ortho.m[12] = -1;
    ortho.m[13] = -1;
    perspective.SetIdentity();
    perspective.m[10] = -1.2f;
    perspective.m[11] = -1;  // w = -z
    perspective.m[14] = -2.2f;
    perspective.m[15] = 0;
    const struct {
        const Matrix4* projection;
        unsigned width, height;
        Vector4 point;
    } kCases[] = {
        {&ortho, 640, 480, Vector4(100.5f, 200.5f, 0, 1)},
        {&ortho, 128, 128, Vector4(0, 0, 0.5f, 1)},
        {&perspective, 640, 480, Vector4(0.25f, -0.5f, -4, 1)},
        {&perspective, 1024, 512, Vector4(1, 2, -8, 1)},
    };
    for (const auto& c : kCases) {
        Matrix4 device;
        pixelCentreProjectionDX9(c.projection->m, c.width, c.height, device.m);
        const Vector4 script = c.projection->Transform(c.point);
        const Vector4 got = device.Transform(c.point);
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_FLOAT_EQ(got.w, script.w);
        EXPECT_FLOAT_EQ(got.z, script.z);
        EXPECT_NEAR(got.x / got.w, script.x / script.w - 1.0f / c.width, 1e-6);
        EXPECT_NEAR(got.y / got.w, script.y / script.w + 1.0f / c.height, 1e-6);
    }
    // In pixels of a 640 x 480 window (y from the top, as Direct3D 9 counts): the centre of the
    // pixel (100, 279), at (100.5, 200.5) from the bottom left, lands on (100, 279).
    Matrix4 device;
    pixelCentreProjectionDX9(ortho.m, 640, 480, device.m);
    const Vector4 got = device.Transform(Vector4(100.5f, 200.5f, 0, 1));
    EXPECT_NEAR((got.x + 1) * 320, 100.0, 1e-3);
    EXPECT_NEAR((1 - got.y) * 240, 279.0, 1e-3);
    // A target of no size leaves the matrix as it is.
    pixelCentreProjectionDX9(perspective.m, 0, 0, device.m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(device.m[i], perspective.m[i]);
}

// A 2-component coordinate reaches the device as (s, t, 1, 0), or as (s, t, 0, 1) on Wine when
// the result is divided by q: the device matrix must move either as the script's matrix moves
// (s, t, 0, 1).
TEST(TextureTransformDX9, TwoComponentCoordinatesFindTheTranslationInRowTwo) {
    Matrix4 scale, move;
    scale.SetScaling(2, 3, 1);
    move.SetTranslation(0.5f, 0.25f, 0);
    const Matrix4 script = scale * move;
    Matrix4 device;
    textureTransformForInputDX9(script.m, 2, device.m);
    const Vector4 wanted = script.Transform(Vector4(0.25f, 0.5f, 0, 1));
    for (const Vector4& input : {Vector4(0.25f, 0.5f, 1, 0), Vector4(0.25f, 0.5f, 0, 1)}) {
        const Vector4 got = device.Transform(input);
        EXPECT_FLOAT_EQ(got.x, wanted.x);
        EXPECT_FLOAT_EQ(got.y, wanted.y);
        EXPECT_FLOAT_EQ(got.w, wanted.w);
    }
    textureTransformForInputDX9(script.m, 3, device.m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(device.m[i], script.m[i]);
}

// Coordinates are divided by their q as OpenGL divides them: four components always, and any
// size under a texture matrix (which may make a q other than 1). Only an identity matrix on
// coordinates of fewer than four components leaves the stage's transform off.
TEST(TextureTransformDX9, StagesDivideByQWhereOpenGLWould) {
    Matrix4 move;
    move.SetTranslation(0.5f, 0, 0);
    const struct {
        bool identityMatrix;
        int components;
        uint32_t wanted;
    } kCases[] = {
        {true, 0, kTextureTransformDisable},    {true, 1, kTextureTransformDisable},
        {true, 2, kTextureTransformDisable},    {true, 3, kTextureTransformDisable},
        {true, 4, kTextureTransformProjected},  {false, 2, kTextureTransformProjected},
        {false, 3, kTextureTransformProjected}, {false, 4, kTextureTransformProjected},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(textureTransformFlagsDX9(c.identityMatrix ? identity().m : move.m, c.components),
                  c.wanted)
            << c.identityMatrix << " " << c.components;
    EXPECT_EQ(kTextureTransformProjected, 4u | 256u);  // D3DTTFF_COUNT4 | D3DTTFF_PROJECTED
}

}  // namespace
