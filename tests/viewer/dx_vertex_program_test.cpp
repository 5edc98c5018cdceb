/*
 * Checks the text WriteDxVertexProgram writes for an interpolant map, comparing whole programs or
 * searching for pieces of them. Each test builds a map with mapOf and renders it through program
 * into a string. Every expected text has the same shape: the vs_2_0 header, input declarations in
 * a fixed order, the shared constant block and oPos line, and then one block for each filled slot.
 * Slots 0 and 1 write oD0 and oD1, and slot 2 onward writes oT0 onward. Light samples bring in a
 * light matrix and random offset constants, and the last tests check their range and that they
 * change from call to call.
 */
#include "viewer/mlDxVertexProgram.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Sets both the slot's code and the code's used flag, since the writer is given the whole map. If
// a slot is named twice, it keeps the later code, but the earlier code stays marked as used.
InterpolantMap mapOf(std::initializer_list<std::pair<int, int>> slotsAndCodes) {
    InterpolantMap map;
    for (const auto& slotAndCode : slotsAndCodes) {
        map.slots[slotAndCode.first] = slotAndCode.second;
        map.used[slotAndCode.second] = true;
    }
    return map;
}

// Renders into a string so that tests can compare it whole or search it. The material defaults to
// "m". The name "mine" changes how the tangents are declared, as
// TheMaterialMineCarriesItsTangentsTheOtherWayRound shows.
std::string program(const InterpolantMap& map, const std::string& material = "m") {
    std::ostringstream out;
    WriteDxVertexProgram(out, material, map);
    return out.str();
}

// The part that every program shares after its declarations: the register comments, the four def
// constants (c52 to c55) and the oPos transform. Tests splice further register comments in just
// before its first blank line.
const char* const kConstantsAndPosition =
    "// c0 - c3   = WorldViewProjection transform matrix\n"
    "// c4 - c7  = WorldViewProjection transform inverse matrix\n"
    "// c8 - c12  = WorldView transform matrix\n"
    "\n"
    "def c52, 0, 0, 0, 1; // Eye vector = {0, 0, 0, 1}; \n"
    "def c53, 0.5, 0.5, 0.5, 0.5; // Half = {0.5, 0.5, 0.5, 0.5}; \n"
    "def c54, 0, 0, 0, 0; // Zero = {0, 0, 0, 0}; \n"
    "def c55, 1, 1, 1, 1; // One = {1, 1, 1, 1}; \n"
    "\n"
    "// Output Position\n"
    "m4x4 oPos, v0, c0;\n"
    "\n";

// Cs in slot 0 is the simplest case. The position stays at v0, the colour is declared as v1, and
// its block is a plain mov into oD0.
TEST(DxVertexProgram, AColourPassMovesItsColourInput) {
    EXPECT_EQ(program(mapOf({{0, INTERPOLANT_CS}})), std::string("vs_2_0\n"
                                                                 "\n"
                                                                 "dcl_position0 v0; \n"
                                                                 "dcl_color0 v1; \n"
                                                                 "\n") +
                                                         kConstantsAndPosition +
                                                         "// Cs\n"
                                                         "mov oD0, v1;\n"
                                                         "\n");
}

// The normal goes through the rows of the world-view's inverse transpose, which the scene-wide
// track function loads into registers of their own, not through the world-view rows c8 to c10:
// under an uneven scale those lean it away from its surface.
TEST(DxVertexProgram, TheNormalGoesThroughTheNormalMatrixRows) {
    // find("\n\n") stops at the blank line after the c8 comment, so the normal-matrix comment is
    // spliced in as the last register comment, which is where the writer puts it.
    std::string constants = kConstantsAndPosition;
    constants.insert(constants.find("\n\n"),
                     "\n// c64 - c67 = WorldView inverse transpose matrix (normals);");
    // Each of x, y and z is a dp3 against one row of c64 to c66, and w is copied from c55 (One),
    // so oT0 holds the transformed normal with w = 1.
    EXPECT_EQ(program(mapOf({{2, INTERPOLANT_N}})), std::string("vs_2_0\n"
                                                                "\n"
                                                                "dcl_position0 v0; \n"
                                                                "dcl_normal0 v1; \n"
                                                                "\n") +
                                                        constants +
                                                        "// N\n"
                                                        "dp3 oT0.x, v1, c64;\n"
                                                        "dp3 oT0.y, v1, c65;\n"
                                                        "dp3 oT0.z, v1, c66;\n"
                                                        "mov oT0.w, c55;\n"
                                                        "\n");
    // The neighbours' normals go the same way; a pass without normals names no such rows.
    const std::string neighbours = program(mapOf({{2, INTERPOLANT_N01}, {3, INTERPOLANT_N10}}));
    // The register comment also appears when the only normals are the neighbours' ones, not just
    // for N.
    EXPECT_NE(neighbours.find("// c64 - c67 = WorldView inverse transpose matrix (normals);\n\n"),
              std::string::npos)
        << neighbours;
    // Each neighbour normal reads its own input register, N01 from v4 and N10 from v3, while the
    // outputs follow the slots: slot 2 writes oT0 and slot 3 writes oT1.
    EXPECT_NE(neighbours.find("// N01\n"
                              "dp3 oT0.x, v4, c64;\n"
                              "dp3 oT0.y, v4, c65;\n"
                              "dp3 oT0.z, v4, c66;\n"
                              "mov oT0.w, c55;\n\n"
                              "// N10\n"
                              "dp3 oT1.x, v3, c64;\n"
                              "dp3 oT1.y, v3, c65;\n"
                              "dp3 oT1.z, v3, c66;\n"
                              "mov oT1.w, c55;\n\n"),
              std::string::npos)
        << neighbours;
    // A position needs no normal rows, so c64 must not appear anywhere in the text, not even in a
    // comment.
    EXPECT_EQ(program(mapOf({{2, INTERPOLANT_P}})).find("c64"), std::string::npos);
}

TEST(DxVertexProgram, InputsAreNumberedInTheirFixedOrder) {
    // The slots are given out of order, yet the inputs are still declared as position, normal, the
    // two colours and then texcoord0 to 4. The N01 entry brings in all five texcoords, which take
    // v4 to v8.
    std::string text = program(mapOf({{3, INTERPOLANT_TEXCOORD},
                                      {1, INTERPOLANT_OS},
                                      {0, INTERPOLANT_CS},
                                      {2, INTERPOLANT_N},
                                      {4, INTERPOLANT_N01}}));
    EXPECT_NE(text.find("dcl_position0 v0; \n"
                        "dcl_normal0 v1; \n"
                        "dcl_color0 v2; \n"
                        "dcl_color1 v3; \n"
                        "dcl_texcoord0 v4; \n"
                        "dcl_texcoord1 v5; \n"
                        "dcl_texcoord2 v6; \n"
                        "dcl_texcoord3 v7; \n"
                        "dcl_texcoord4 v8; \n\n"),
              std::string::npos)
        << text;
    // Os in slot 1 goes to oD1 from v3 (color1), T in slot 3 goes to oT1 from v4 (texcoord0), and
    // N01 in slot 4 goes to oT2 from v8 (texcoord4).
    EXPECT_NE(text.find("// Os\nmov oD1, v3;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("// T (s,t,du,dv)\nmov oT1, v4;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("// N01\ndp3 oT2.x, v8, c64;\n"), std::string::npos) << text;
}

TEST(DxVertexProgram, TheNeighbourGroupLeavesTheTangentsUndeclared) {
    // Alongside P01, texcoord4 lands at v4, because texcoord1 and 2, which hold the tangents here,
    // are left out. dPdu is then taken from v0 with its w set to zero through c54 before the
    // world-view transform.
    std::string text = program(mapOf({{2, INTERPOLANT_P01}, {3, INTERPOLANT_DPDU}}));
    EXPECT_NE(text.find("dcl_texcoord4 v4; \n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("// P01\nm4x4 oT0, v2, c8;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("// dPdu\nmov r0, v0;\nmov r0.w, c54;\nm4x4 oT1, r0, c8;\n"),
              std::string::npos)
        << text;
}

TEST(DxVertexProgram, TheMaterialMineCarriesItsTangentsTheOtherWayRound) {
    InterpolantMap map = mapOf({{2, INTERPOLANT_DPDU}, {3, INTERPOLANT_DPDV}});
    // With the default material, dPdu and dPdv take texcoord1 and texcoord2 in v1 and v2. For
    // "mine" the usages are swapped, so texcoord2 sits in v1, and dPdv reads v2, which now holds
    // texcoord1.
    EXPECT_NE(program(map).find("dcl_texcoord1 v1; \ndcl_texcoord2 v2; \n"), std::string::npos);
    std::string mine = program(map, "mine");
    EXPECT_NE(mine.find("dcl_texcoord2 v1; \ndcl_texcoord1 v2; \n"), std::string::npos) << mine;
    EXPECT_NE(mine.find("// dPdv\nmov r0, v2;\n"), std::string::npos) << mine;
}

TEST(DxVertexProgram, ALightSampleUsesItsLightMatrixAndOffset) {
    // Plight2_1: light number 2 (index 1), sample 1.
    std::string text =
        program(mapOf({{2, INTERPOLANT_PPROJ}, {3, PLIGHT_BASE + 4 * 2 + 1}, {4, INTERPOLANT_N}}));
    EXPECT_NE(text.find("// c8 - c12  = WorldView transform matrix\n"
                        "// c16 - c19 = mat_light[1] matrix;\n"
                        "// c64 - c67 = WorldView inverse transpose matrix (normals);\n\n"),
              std::string::npos)
        << text;
    // The sample offsets are random, so the match stops at the start of c58's def. The next find
    // checks only the tail of that line.
    EXPECT_NE(text.find("def c56, 0.000977, 0.000977, 0, 0; // Offset = {(0.5/VIEWPORT_SIZE), "
                        "(0.5/VIEWPORT_SIZE), 0, 0}; \n"
                        "def c58, "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(", 0, 0; // cSampleOffset1\n\n// Output Position"), std::string::npos)
        << text;
    // Only the sample that is actually read gets an offset constant; sample 0 of the same light
    // gets none.
    EXPECT_EQ(text.find("cSampleOffset0"), std::string::npos) << text;
    // The vertex is projected and shifted by the c58 offset scaled by w, then taken back through
    // c4. The dp3 ratio (v0·v1)/(r1·v1) scales the result so that its dot with the normal v1
    // equals the vertex's. The light matrix c16 then projects it, and the Half constant maps x and
    // y from -w..w to 0..w, flipping y.
    EXPECT_NE(text.find("// Plight sample:1, light:1\n"
                        "m4x4 r0, v0, c0;\n"
                        "mul r1, r0.w, c58;\n"
                        "add r0.xy, r0, r1; \n"
                        "m4x4 r1, r0, c4;\n"
                        "mov r2, v0;\n"
                        "dp3 r2.x, r2, v1;\n"
                        "dp3 r2.y, r1, v1;\n"
                        "rcp r2.y, r2.y;\n"
                        "mul r2.x, r2.x, r2.y;\n"
                        "mul r1, r2.x, r1;\n"
                        "m4x4 r0, r1, c16;\n"
                        "mul r1, r0.wwww, c53;\n"
                        "mul r0.xy, r0, c53;\n"
                        "add r0.xy, r0, r1;\n"
                        "sub r0.y, r0.w, r0.y;\n"
                        "mov oT1, r0;\n\n"),
              std::string::npos)
        << text;
    // Pproj gets the same mapping to 0..w with y flipped, and only then adds w times the x and y
    // of the c56 offset.
    EXPECT_NE(text.find("// Pproj\n"
                        "m4x4 r0, v0, c0;\n"
                        "mul r1, r0.wwww, c53;\n"
                        "mul r0.xy, r0, c53;\n"
                        "add r0.xy, r0, r1;\n"
                        "sub r0.y, r0.w, r0.y;\n"
                        "mul r1, r0.w, c56.xy;\n"
                        "add r0.xy, r0, r1;\n"
                        "mov oT0, r0;\n"),
              std::string::npos)
        << text;
}

TEST(DxVertexProgram, WithoutPprojTheSamplesStartAtC56) {
    // Light index 0, sample 0, with no Pproj: the sample's offset takes c56 itself, the light
    // matrix sits at c12 - c15, and the shift multiplies by the whole of c56 rather than c56.xy.
    std::string text = program(mapOf({{2, PLIGHT_BASE + 4 * 1 + 0}}));
    EXPECT_NE(text.find("def c56, "), std::string::npos) << text;
    EXPECT_NE(text.find("// cSampleOffset0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("// c12 - c15 = mat_light[0] matrix;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("mul r1, r0.w, c56;\n"), std::string::npos) << text;
}

TEST(DxVertexProgram, ProgramsOneAfterTheOtherGetDifferentOffsets) {
    // The two renders use the same map, so any difference in the c56 line can only come from the
    // randomly drawn offset values.
    InterpolantMap map = mapOf({{2, PLIGHT_BASE + 4 * 1 + 0}});
    std::string first = program(map);
    std::string second = program(map);
    auto offsetLine = [](const std::string& text) {
        size_t start = text.find("def c56, ");
        return text.substr(start, text.find('\n', start) - start);
    };
    EXPECT_NE(offsetLine(first), offsetLine(second));
}

// Over 100 rounds of four samples, with 1/256 as the second argument, every x and y offset must
// stay within 0.5/256 of zero.
TEST(DxVertexProgram, SampleOffsetsStayWithinHalfATexelOfAQuarterPixel) {
    float x[4], y[4];
    for (int round = 0; round < 100; ++round) {
        RandomSampleOffsets(4, 1.0f / 256, x, y);
        for (int s = 0; s < 4; ++s) {
            EXPECT_LE(std::abs(x[s]), 0.5f / 256);
            EXPECT_LE(std::abs(y[s]), 0.5f / 256);
        }
    }
}

TEST(DxVertexProgram, TextureCoordinateInterpolantsAndUnknownCodesWriteNothing) {
    // T0 + 3 and the code 0x3f both produce no block, so the program must end exactly with the
    // oPos line and its blank line.
    std::string text = program(mapOf({{2, INTERPOLANT_T0 + 3}, {3, 0x3f}}));
    const std::string end = "// Output Position\nm4x4 oPos, v0, c0;\n\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
}

}  // namespace
