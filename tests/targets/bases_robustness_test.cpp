// The resource bases under streams of arbitrary commands: a fixed-seed generator sends random
// commands with hostile parameters (negative, huge, out of range) and the frozen results must
// stay consistent: every index names a vertex, every group lies inside the index array, and the
// sanitizers see no access outside a buffer.
#include <gtest/gtest.h>

#include <random>

#include "foundation/float_image.h"
#include "script/commands.h"
#include "targets/object.h"
#include "targets/program.h"
#include "targets/texture.h"
#include "tests/script/script_test_support.h"
#include "tests/targets/target_test_support.h"

namespace {

// Checks the invariants a frozen object must keep whatever commands built it. Counts are
// non-negative and every index is below vertexCount. A group of type 0 is a material marker and
// only needs a material; any other group's range from first to first plus count must lie inside
// the index array. where labels every failure with its round.
void expectConsistent(const CObject& object, const std::string& where) {
    ASSERT_TRUE(object.IsFrozen()) << where;
    ASSERT_GE(object.vertexCount, 0) << where;
    ASSERT_GE(object.indexCount, 0) << where;
    for (int i = 0; i < object.indexCount; ++i)
        ASSERT_LT(object.indices[i], uint32_t(object.vertexCount)) << where << " index " << i;
    for (int g = 0; g < object.groupCount; ++g) {
        const PrimitiveGroup& group = object.groups[g];
        if (group.type == 0) {
            ASSERT_NE(group.material, nullptr) << where << " marker " << g;
            continue;
        }
        ASSERT_GE(group.first, 0) << where << " group " << g;
        ASSERT_GE(group.count, 0) << where << " group " << g;
        // The sum is done in int64_t, so a huge first plus a count cannot wrap around and slip
        // under the bound; e.g. first INT32_MAX and count 1 gives 2147483648, not a negative
        // number.
        ASSERT_LE(int64_t(group.first) + group.count, object.indexCount) << where << " group " << g;
    }
}

class Chooser {
public:
    explicit Chooser(unsigned seed) : engine(seed) {}
    // The engine output is reduced modulo n, so the result lies in 0 to n-1 and n must be
    // positive.
    int below(int n) { return int(engine() % unsigned(n)); }
    // Mostly small values, sometimes the ends of the int range.
    int anyInt() {
        static const int kEnds[] = {-1, -7, 8, 9, 1 << 30, INT32_MIN, INT32_MAX, 0};
        // One draw in five takes one of the eight extreme values; the rest give a small value from
        // -2 to 9.
        return below(5) == 0 ? kEnds[below(8)] : below(12) - 2;
    }
    // One draw in six gives 1e30 or -1e30; the rest give a whole number from -4.0 to 4.0.
    double anyFloat() { return below(6) == 0 ? 1e30 * (below(2) ? 1 : -1) : below(9) - 4.0; }

private:
    std::mt19937 engine;
};

TEST(BasesRobustnessTest, RandomObjectBlocksFreezeConsistently) {
    LogCapture log;
    // The seed is fixed so that a failing round replays identically on every run.
    Chooser choose(20261215);
    const int kCommands[] = {CMD_BEGIN,       CMD_END,         CMD_VERTEX2F,     CMD_VERTEX3F,
                             CMD_VERTEX4F,    CMD_TRIANGLE,    CMD_TRIANGLELIST, CMD_TRIANGLESTRIP,
                             CMD_TRIANGLEFAN, CMD_USEMATERIAL, CMD_OBJECTFIT,    CMD_TEXCOORD2F,
                             CMD_TEXCOORD4F,  CMD_COLOR3F,     CMD_NORMAL3F,     CMD_FOGCOORD};
    // CONST_TRIANGLES is listed twice, so it is drawn twice as often; a zero and a negative type
    // are mixed in with the known ones.
    const int kTypes[] = {CONST_TRIANGLES,
                          CONST_TRIANGLES,
                          CONST_TRIANGLE_STRIP,
                          CONST_TRIANGLE_FAN,
                          CONST_POINTS,
                          0,
                          -3};
    for (int round = 0; round < 200; ++round) {
        CObject object;
        // A round sends from 0 to 59 commands, so an empty block is covered too.
        const int length = choose.below(60);
        for (int c = 0; c < length; ++c) {
            // Dividing the array's size by sizeof(int) gives its element count, 16.
            const int id = kCommands[choose.below(int(sizeof(kCommands) / sizeof(int)))];
            std::vector<ParamValue> params;
            if (id == CMD_BEGIN) {
                params.push_back(kTypes[choose.below(int(sizeof(kTypes) / sizeof(int)))]);
            } else if (id == CMD_USEMATERIAL) {
                params.push_back("m");
            } else if (id == CMD_END) {
            } else {
                const int count = choose.below(7);
                for (int p = 0; p < count; ++p) {
                    // Triangle commands receive only integer parameters; every other command gets
                    // an integer first parameter and floats after it.
                    if (id == CMD_TRIANGLE || id == CMD_TRIANGLELIST || id == CMD_TRIANGLESTRIP ||
                        id == CMD_TRIANGLEFAN || p == 0)
                        params.push_back(choose.anyInt());
                    else
                        params.push_back(choose.anyFloat());
                }
            }
            auto statement = makeStatement(id, params);
            // Each command goes straight to the matching CObject method, without passing through a
            // script.
            switch (id) {
                case CMD_BEGIN:
                    object.Begin(statement.get());
                    break;
                case CMD_END:
                    object.End(statement.get());
                    break;
                case CMD_VERTEX2F:
                    object.Vertex2f(statement.get());
                    break;
                case CMD_VERTEX3F:
                    object.Vertex3f(statement.get());
                    break;
                case CMD_VERTEX4F:
                    object.Vertex4f(statement.get());
                    break;
                case CMD_TRIANGLE:
                    object.Triangle(statement.get());
                    break;
                case CMD_TRIANGLELIST:
                    object.TriangleList(statement.get());
                    break;
                case CMD_TRIANGLESTRIP:
                    object.TriangleStrip(statement.get());
                    break;
                case CMD_TRIANGLEFAN:
                    object.TriangleFan(statement.get());
                    break;
                case CMD_USEMATERIAL:
                    object.UseMaterial(statement.get());
                    break;
                case CMD_OBJECTFIT:
                    object.ObjectFit(statement.get());
                    break;
                case CMD_TEXCOORD2F:
                    object.TexCoord2f(statement.get());
                    break;
                case CMD_TEXCOORD4F:
                    object.TexCoord4f(statement.get());
                    break;
                case CMD_COLOR3F:
                    object.Color3f(statement.get());
                    break;
                case CMD_NORMAL3F:
                    object.Normal3f(statement.get());
                    break;
                case CMD_FOGCOORD:
                    object.FogCoord(statement.get());
                    break;
            }
        }
        // After EndDefinition the object must report itself frozen, which is the first thing
        // expectConsistent checks.
        object.EndDefinition();
        const std::string where = "round " + std::to_string(round);
        expectConsistent(object, where);
        // Building a CObject from another must keep the same invariants, and so must building one
        // from that copy, so damage that only appears on a second pass is caught.
        CObject copy(&object);
        expectConsistent(copy, where + " tessellated");
        CObject again(&copy);
        expectConsistent(again, where + " tessellated twice");
    }
}

TEST(BasesRobustnessTest, RandomTextureBlocksStayInsideTheirImage) {
    LogCapture log;
    // The file is written before any TexFile call: an 18-byte header followed by 24 filler bytes.
    log.folder().write("t.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\3\0\2\0\x20\x28", 18) +
                                    std::string(24, '\x7f'));
    Chooser choose(7);
    for (int round = 0; round < 300; ++round) {
        CTexture texture;
        // Each texture round receives up to 11 commands.
        const int length = choose.below(12);
        for (int c = 0; c < length; ++c) {
            std::vector<ParamValue> params;
            const int count = choose.below(7);
            // The remainder keeps the sign in C++, so negative values survive while the extreme
            // ones shrink to between -8 and 8.
            for (int p = 0; p < count; ++p) params.push_back(choose.anyInt() % 9);
            switch (choose.below(8)) {
                case 0:
                    texture.TexSize(makeStatement(CMD_TEXSIZE, params).get());
                    break;
                case 1:
                    texture.SetPixel1D(makeStatement(CMD_SETPIXEL1D, params).get());
                    break;
                case 2:
                    texture.SetPixel2D(makeStatement(CMD_SETPIXEL2D, params).get());
                    break;
                case 3:
                    texture.SetPixel3D(makeStatement(CMD_SETPIXEL3D, params).get());
                    break;
                case 4:
                    texture.Format(makeStatement(CMD_FORMAT, params).get());
                    break;
                case 5:
                    // TexFile always names the written file, with a second integer from -3 to 3.
                    texture.TexFile(
                        makeStatement(CMD_TEXFILE, {"t.tga", choose.anyInt() % 4}).get());
                    break;
                case 6:
                    texture.TexChess(makeStatement(CMD_TEXCHESS, params).get());
                    break;
                case 7:
                    texture.TexAtan(makeStatement(CMD_TEXATAN, params).get());
                    break;
            }
        }
        // Only a texture that ends with an image holding texels is checked; its float count must
        // equal width times height times depth times channels, e.g. 4 by 2 by 1 with 4 channels
        // gives 32.
        if (texture.image && texture.image->texels) {
            const FloatImage& image = *texture.image;
            // The product is built in size_t so that large dimensions do not overflow int.
            EXPECT_EQ(image.floatCount(),
                      size_t(image.width) * image.height * image.depth * unsigned(image.channels));
        }
    }
}

// The operations a base accepts without effect do not reach the hook; the ones it leaves to
// its renderer classes do.
TEST(BasesRobustnessTest, EachBaseAnswersOnlyItsOwnCommands) {
    struct CountingTexture : CTexture {
        int hooks = 0;
        void Unsupported() override { ++hooks; }
    } texture;
    struct CountingObject : CObject {
        int hooks = 0;
        void Unsupported() override { ++hooks; }
    } object;
    struct CountingProgram : CProgram {
        int hooks = 0;
        void Unsupported() override { ++hooks; }
    } program;
    // One statement with a single parameter 0 serves every call below.
    auto statement = makeStatement(CMD_TEXUPLOAD, {0});
    texture.Bind(nullptr);
    texture.Unbind(nullptr);
    texture.TexUpload(statement.get());
    texture.Begin(statement.get());
    texture.TexBindToRenderTarget(statement.get());
    texture.PixelProgramText(statement.get());
    // Exactly three of these six calls must reach the hook; CTexture accepts the other three
    // without it.
    EXPECT_EQ(texture.hooks, 3);
    object.Bind(nullptr);
    object.Unbind(nullptr);
    object.TexSize(statement.get());
    object.Begin(statement.get());
    // Three of the four CObject calls must reach the hook.
    EXPECT_EQ(object.hooks, 3);
    program.Bind(nullptr);
    program.Vertex3f(statement.get());
    program.VertexProgramText(statement.get());
    EXPECT_EQ(program.hooks, 2);
    // The program text comes from the statement's parameter 0, read as the string "0", so
    // VertexProgramText is one of the calls that avoids the hook.
    EXPECT_STREQ(program.text, "0");
}

}  // namespace
