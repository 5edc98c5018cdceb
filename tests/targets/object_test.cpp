/*
 * Exercises how CObject records geometry from script commands and freezes it. runScript hands each
 * parsed statement to the object, and EndDefinition turns what was recorded into vertex, index and
 * group arrays plus a bounding box. The three text helpers flatten groups, indices and bounds into
 * single strings, so each case compares one line. The cases cover how blocks and index commands
 * open, extend and close groups, and how current attributes and their sizes build up. They also
 * cover OBJECTFIT, the box for homogeneous positions, and the copy constructor that splits each
 * whole triangle into four.
 */
#include "targets/object.h"

#include <gtest/gtest.h>

#include <string>

#include "script/commands.h"
#include "tests/script/script_test_support.h"
#include "tests/targets/target_test_support.h"

namespace {

// Frozen groups as "type:first+count", markers as "[name]".
std::string groupsText(const CObject& object) {
    std::string text;
    for (int g = 0; g < object.groupCount; ++g) {
        const PrimitiveGroup& group = object.groups[g];
        if (!text.empty())
            text += " ";
        // A type of 0 marks a material marker rather than a primitive group. A null name prints as
        // null, so the string stays comparable.
        if (group.type == 0)
            text += std::string("[") + (group.material ? group.material : "null") + "]";
        else
            text += std::to_string(group.type) + ":" + std::to_string(group.first) + "+" +
                    std::to_string(group.count);
    }
    return text;
}

std::string indicesText(const CObject& object) {
    std::string text;
    for (int i = 0; i < object.indexCount; ++i)
        text += (i ? " " : "") + std::to_string(object.indices[i]);
    return text;
}

std::string boundsText(const CObject& object) {
    // %g prints whole floats without decimals, so a box from -1 to 3 reads "x -1..3" in the
    // expectations.
    char text[160];
    snprintf(text, sizeof(text), "x %g..%g y %g..%g z %g..%g", object.minX, object.maxX,
             object.minY, object.maxY, object.minZ, object.maxZ);
    return text;
}

// The object of a block: the script's statements, then the end of the definition.
struct BuiltObject {
    // Running the block and then ending the definition means object is frozen before any test
    // reads it. A test that wants statements after the end calls runScript on object again.
    explicit BuiltObject(const std::string& block) {
        runScript(object, block);
        object.EndDefinition();
    }
    CObject object;
};

// These three vertices lie outside any BEGIN, so on their own they add vertices but no indices.
// Cases wrap them in a block or follow them with index commands.
const char kTriangle[] = "VERTEX3F(0, 0, 0); VERTEX3F(1, 0, 0); VERTEX3F(0, 1, 0);";

TEST(ObjectTest, StartsEmptyWithTheDefaultVertex) {
    CObject object;
    EXPECT_EQ(object.vertexCount, 0);
    EXPECT_EQ(object.indexCount, 0);
    EXPECT_EQ(object.groupCount, 0);
    EXPECT_EQ(object.openType, 0);
    EXPECT_EQ(object.lastType, 0);
    EXPECT_EQ(object.vertices, nullptr);
    EXPECT_EQ(object.indices, nullptr);
    EXPECT_EQ(object.groups, nullptr);
    EXPECT_FALSE(object.IsFrozen());
    // Every attribute size starts at 0 and only grows as commands use that attribute.
    EXPECT_EQ(object.positionSize + object.normalSize + object.colorSize + object.specularSize +
                  object.fogSize,
              0);
    // -1 stands for no texture set used yet, so set 0 counts as used once touched.
    EXPECT_EQ(object.highestTextureSet, -1);
    const ObjectVertex& v = object.current;
    // The current vertex starts with w = 1 and colour components that sum to 4. Each vertex copies
    // this template when it is recorded.
    EXPECT_EQ(v.position[3], 1.0f);
    EXPECT_EQ(v.color[0] + v.color[1] + v.color[2] + v.color[3], 4.0f);
    for (int set = 0; set < CObject::kTextureSets; ++set) {
        EXPECT_EQ(object.texCoordSizes[set], 0);
        // Each texture set's q defaults to 1 and its s to 0, as position w does.
        EXPECT_EQ(v.texCoords[set][3], 1.0f);
        EXPECT_EQ(v.texCoords[set][0], 0.0f);
    }
    EXPECT_EQ(object.growVertices.policy, unsigned(kGrowDouble));
    EXPECT_EQ(object.growGroups.policy, unsigned(kGrowDouble));
    EXPECT_EQ(object.growIndices.policy, unsigned(kGrowDouble));
}

TEST(ObjectTest, BlocksMakeTheirGroupsAndIndices) {
    struct Case {
        std::string block;
        int vertices;
        const char* groups;
        const char* indices;
    };
    const std::string tri = kTriangle;
    // Each case gives the vertex count, the frozen groups and the index list. A group's first and
    // count are in indices, not vertices, so "10:0+6" covers indices 0 to 5. Trace of the QUADS
    // case: vertices 0 to 2 get no index, and the fourth vertex gets index 3, so group 13:0+1
    // holds one index whose value is 3.
    const Case cases[] = {
        {"BEGIN(TRIANGLES);" + tri + "END();", 3, "10:0+3", "0 1 2"},
        // Consecutive BEGIN(TRIANGLES) blocks make one group.
        {"BEGIN(TRIANGLES);" + tri + "END(); BEGIN(TRIANGLES);" + tri + "END();", 6, "10:0+6",
         "0 1 2 3 4 5"},
        // No other type merges.
        {"BEGIN(TRIANGLE_STRIP);" + tri + "END(); BEGIN(TRIANGLE_STRIP);" + tri + "END();", 6,
         "8:0+3 8:3+3", "0 1 2 3 4 5"},
        {"BEGIN(TRIANGLE_FAN);" + tri + "END(); BEGIN(TRIANGLES);" + tri + "END();", 6,
         "9:0+3 10:3+3", "0 1 2 3 4 5"},
        // Vertices outside BEGIN and END are stored without an index.
        {tri + "BEGIN(QUADS); VERTEX2F(5, 5); END();", 4, "13:0+1", "3"},
        {tri + "TRIANGLE(2, 1, 0);", 3, "10:0+3", "2 1 0"},
        // TRIANGLE extends the group of an earlier BEGIN(TRIANGLES).
        {"BEGIN(TRIANGLES);" + tri + "END(); TRIANGLE(0, 2, 1);", 3, "10:0+6", "0 1 2 0 2 1"},
        // After a marker it starts a group of its own.
        {tri + "TRIANGLE(0, 1, 2); USEMATERIAL(\"m\"); TRIANGLE(2, 1, 0);", 3, "10:0+3 [m] 10:3+3",
         "0 1 2 2 1 0"},
        {tri + "USEMATERIAL(\"m\"); BEGIN(TRIANGLES); VERTEX3F(1, 1, 1); END();", 4, "[m] 10:0+1",
         "3"},
        {tri + "TRIANGLELIST(0, 1, 2, 2, 1, 0); TRIANGLE(1, 1, 1);", 3, "10:0+9",
         "0 1 2 2 1 0 1 1 1"},
        {tri + "TRIANGLESTRIP(0, 1, 2); TRIANGLESTRIP(2, 1, 0); TRIANGLE(0, 0, 0);", 3,
         "8:0+3 8:3+3 10:6+3", "0 1 2 2 1 0 0 0 0"},
        {tri + "TRIANGLEFAN(0, 1, 2, 0); TRIANGLELIST(0, 1, 2);", 3, "9:0+4 10:4+3",
         "0 1 2 0 0 1 2"},
        // A second BEGIN without END gives up the first: its indices belong to no group.
        {"BEGIN(TRIANGLE_STRIP); VERTEX3F(0, 0, 0); BEGIN(TRIANGLE_STRIP);" + tri + "END();", 4,
         "8:1+3", "0 1 2 3"},
        // An END without BEGIN does nothing.
        {"END();" + tri + "END();", 3, "", ""},
        // Indices may come before the vertices they name.
        {"TRIANGLE(0, 1, 2);" + tri, 3, "10:0+3", "0 1 2"},
    };
    for (const Case& c : cases) {
        BuiltObject built(c.block);
        EXPECT_EQ(built.object.vertexCount, c.vertices) << c.block;
        EXPECT_EQ(groupsText(built.object), c.groups) << c.block;
        EXPECT_EQ(indicesText(built.object), c.indices) << c.block;
    }
}

TEST(ObjectTest, EveryVertexCarriesTheCurrentAttributes) {
    BuiltObject built(
        "NORMAL3F(0, 0, 1); COLOR4F(0.1, 0.2, 0.3, 0.4); SPECULAR3F(0.5, 0.6, 0.7);"
        "FOGCOORD(0.8); TEXCOORD2F(0, 0.25, 0.75); TEXCOORD4F(3, 1, 2, 3, 4);"
        "VERTEX3F(1, 2, 3); COLOR3F(0.9, 0.9, 0.9); TEXCOORD3F(1, 5, 6, 7); VERTEX2F(4, 5);");
    const CObject& o = built.object;
    ASSERT_EQ(o.vertexCount, 2);
    // Vertex a takes every attribute set before its VERTEX3F. Its position gets w = 1, set 0 from
    // TEXCOORD2F gets r = 0 and q = 1, and set 3 takes all four values.
    const ObjectVertex& a = o.vertices[0];
    EXPECT_EQ(std::vector<float>(a.position, a.position + 4), std::vector<float>({1, 2, 3, 1}));
    EXPECT_EQ(std::vector<float>(a.normal, a.normal + 3), std::vector<float>({0, 0, 1}));
    EXPECT_EQ(std::vector<float>(a.color, a.color + 4),
              std::vector<float>({0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<float>(a.specular, a.specular + 3),
              std::vector<float>({0.5f, 0.6f, 0.7f}));
    EXPECT_EQ(a.fog, 0.8f);
    EXPECT_EQ(std::vector<float>(a.texCoords[0], a.texCoords[0] + 4),
              std::vector<float>({0.25f, 0.75f, 0, 1}));
    EXPECT_EQ(std::vector<float>(a.texCoords[3], a.texCoords[3] + 4),
              std::vector<float>({1, 2, 3, 4}));
    // Set 1 was never written before a, so it holds the default (0, 0, 0, 1).
    EXPECT_EQ(std::vector<float>(a.texCoords[1], a.texCoords[1] + 4),
              std::vector<float>({0, 0, 0, 1}));
    const ObjectVertex& b = o.vertices[1];
    // VERTEX2F fills z with 0 and w with 1.
    EXPECT_EQ(std::vector<float>(b.position, b.position + 4), std::vector<float>({4, 5, 0, 1}));
    // COLOR3F sets alpha to 1 but the colour size stays 4.
    EXPECT_EQ(std::vector<float>(b.color, b.color + 4), std::vector<float>({0.9f, 0.9f, 0.9f, 1}));
    // The TEXCOORD3F for set 1 comes between the two vertices, so only b gets it, with q = 1.
    EXPECT_EQ(std::vector<float>(b.texCoords[1], b.texCoords[1] + 4),
              std::vector<float>({5, 6, 7, 1}));
    // Set 3 is not reset between vertices, so b keeps the q of 4 from a's TEXCOORD4F.
    EXPECT_EQ(b.texCoords[3][3], 4.0f);

    // Each size is the widest form used. positionSize stays 3 although VERTEX2F came later,
    // texCoordSizes is kept per set, and highestTextureSet is the largest set touched.
    EXPECT_EQ(o.positionSize, 3);
    EXPECT_EQ(o.normalSize, 3);
    EXPECT_EQ(o.colorSize, 4);
    EXPECT_EQ(o.specularSize, 3);
    EXPECT_EQ(o.fogSize, 1);
    EXPECT_EQ(o.highestTextureSet, 3);
    EXPECT_EQ(std::vector<int>(o.texCoordSizes, o.texCoordSizes + 8),
              std::vector<int>({2, 3, 0, 4, 0, 0, 0, 0}));
}

TEST(ObjectTest, AttributeSizesOnlyGrow) {
    struct Case {
        const char* block;
        int positionSize;
        int colorSize;
    };
    // The second case uses VERTEX4F before narrower vertices and still ends at 4. The last case
    // keeps colour size 4 after COLOR3F, because a size never shrinks.
    const Case cases[] = {
        {"VERTEX2F(0, 0);", 2, 0},
        {"VERTEX4F(0, 0, 0, 2); VERTEX2F(0, 0); VERTEX3F(0, 0, 0);", 4, 0},
        {"COLOR3F(1, 0, 0); VERTEX3F(0, 0, 0);", 3, 3},
        {"COLOR4F(1, 0, 0, 1); COLOR3F(1, 0, 0); VERTEX2F(0, 0);", 2, 4},
    };
    for (const Case& c : cases) {
        BuiltObject built(c.block);
        EXPECT_EQ(built.object.positionSize, c.positionSize) << c.block;
        EXPECT_EQ(built.object.colorSize, c.colorSize) << c.block;
    }
}

TEST(ObjectTest, ATextureSetOutsideZeroToSevenIsRefused) {
    LogCapture log;
    BuiltObject built("TEXCOORD2F(8, 1, 1); TEXCOORD4F(-1, 1, 1, 1, 1); VERTEX2F(0, 0);");
    // Neither refused command changes a set's size or the highest set. Each one logs one line
    // naming the set as given.
    EXPECT_EQ(built.object.highestTextureSet, -1);
    for (int set = 0; set < CObject::kTextureSets; ++set)
        EXPECT_EQ(built.object.texCoordSizes[set], 0);
    EXPECT_EQ(log.text(),
              "texture coordinate set 8 is not one of 0 to 7\n"
              "texture coordinate set -1 is not one of 0 to 7\n");
}

TEST(ObjectTest, ObjectFitCentresAndScalesWhatIsThere) {
    struct Case {
        const char* fit;
        float y0, y1;  // y of the vertices at y = -1 and y = 3
        float x1;      // x of the vertex at x = 4
        float w;       // w of the vertex with w = 1
    };
    // The first two vertices span x 0..4, y -1..3 and z 0..1, centred at (2, 1, 0.5). For
    // OBJECTFIT(1, 2) the factor is 2 / 4 = 0.5: y -1 gives (-1 - 1) × 0.5 = -1, and x 4 gives (4
    // - 2) × 0.5 = 1. For OBJECTFIT(0, 8) the factor is 2, and for axis 5 it is 3.
    const Case cases[] = {
        // The extent along y is 4: factor 2 / 4 around the box centre (2, 1, 0.5).
        {"OBJECTFIT(1, 2);", -1.0f, 1.0f, 1.0f, 0.5f},
        // Along x the extent is 4 as well.
        {"OBJECTFIT(0, 8);", -4.0f, 4.0f, 4.0f, 2.0f},
        // Any other axis multiplies the centred positions, w too, by the size itself.
        {"OBJECTFIT(5, 3);", -6.0f, 6.0f, 6.0f, 3.0f},
    };
    for (const Case& c : cases) {
        // The third vertex comes after OBJECTFIT, so fitting touches only the vertices recorded so
        // far.
        BuiltObject built(std::string("VERTEX3F(0, -1, 0); VERTEX3F(4, 3, 1);") + c.fit +
                          "VERTEX3F(9, 9, 9);");
        const CObject& o = built.object;
        ASSERT_EQ(o.vertexCount, 3);
        EXPECT_FLOAT_EQ(o.vertices[0].position[1], c.y0) << c.fit;
        EXPECT_FLOAT_EQ(o.vertices[1].position[1], c.y1) << c.fit;
        EXPECT_FLOAT_EQ(o.vertices[1].position[0], c.x1) << c.fit;
        // w is scaled with the other components, so a vertex given w = 1 reads back the factor
        // itself: 0.5, 2 or 3.
        EXPECT_FLOAT_EQ(o.vertices[0].position[3], c.w) << c.fit;
        // Later vertices are not affected.
        EXPECT_EQ(o.vertices[2].position[0], 9.0f);
        EXPECT_EQ(o.vertices[2].position[3], 1.0f);
    }
}

TEST(ObjectTest, ObjectFitBeforeAnyVertexOrWithoutExtent) {
    LogCapture log;
    BuiltObject before("OBJECTFIT(1, 2); VERTEX3F(3, 3, 3);");
    // With no vertex yet, OBJECTFIT changes nothing and logs nothing, so the later vertex keeps x
    // = 3.
    EXPECT_EQ(before.object.vertices[0].position[0], 3.0f);
    EXPECT_EQ(log.text(), "");
    // A flat object cannot be fitted along its flat axis: it is only centred.
    BuiltObject flat("VERTEX3F(0, 5, 0); VERTEX3F(2, 5, 4); OBJECTFIT(1, 2);");
    // Box x 0..2, y 5..5, z 0..4 has centre (1, 5, 2). Centring alone gives x -1..1, y 0..0 and z
    // -2..2, because the zero extent along y leaves no factor.
    EXPECT_EQ(boundsText(flat.object), "x -1..1 y 0..0 z -2..2");
    EXPECT_EQ(log.text(), "OBJECTFIT: the object has no extent along axis 1\n");
}

TEST(ObjectTest, TheEndFreezesTheArraysAndComputesTheBounds) {
    BuiltObject built(
        "BEGIN(TRIANGLES); VERTEX3F(-1, 2, 0.5); VERTEX3F(3, -4, 0); VERTEX3F(0, 0, 7); END();");
    const CObject& o = built.object;
    EXPECT_TRUE(o.IsFrozen());
    EXPECT_EQ(boundsText(o), "x -1..3 y -4..2 z 0..7");
    // The grow counters drop to 0 once the arrays are frozen, while growVertices.data stays
    // non-null.
    EXPECT_EQ(o.growVertices.count, 0u);
    EXPECT_EQ(o.growIndices.count, 0u);
    EXPECT_EQ(o.growGroups.count, 0u);
    EXPECT_NE(o.growVertices.data, nullptr);
}

// One bounds case: the block, the expected box text and whether the object should be flagged as
// unbounded.
struct BoundsCase {
    const char* block;
    const char* bounds;
    bool unbounded;
};

// The box holds what the object draws: four components are the point x/w, y/w, z/w, and at or
// behind w = 0 no box holds it. Three components are drawn with w = 1, whatever OBJECTFIT made
// of w.
TEST(ObjectTest, TheBoxHoldsThePointsAsTheyAreDrawn) {
    // In the first case, (0.1, 0.1, -0.4) over w 0.1 gives (1, 1, -4), and (0.3, -0.2, -0.8) over
    // 0.1 gives (3, -2, -8). A single w of 0 or less marks the object unbounded and zeroes the
    // box. In the last case OBJECTFIT halves x and w, but the positions are three-component, so x
    // reads -1..1 and not -2..2.
    const BoundsCase cases[] = {
        {"VERTEX4F(0.1, 0.1, -0.4, 0.1); VERTEX4F(0.3, -0.2, -0.8, 0.1);",
         "x 1..3 y -2..1 z -8..-4", false},
        {"VERTEX4F(1, 2, 3, 1); VERTEX4F(2, 4, 6, 2); VERTEX4F(-4, 0, 0, 4);",
         "x -1..1 y 0..2 z 0..3", false},
        {"VERTEX4F(1, 2, 3, 1); VERTEX4F(1, 1, 1, 0);", "x 0..0 y 0..0 z 0..0", true},
        {"VERTEX4F(1, 2, 3, -1); VERTEX4F(1, 1, 1, 1);", "x 0..0 y 0..0 z 0..0", true},
        // The first vertex's three components make the object carry four with w 1.
        {"VERTEX3F(1, 2, 3); VERTEX4F(4, 4, 4, 2);", "x 1..2 y 2..2 z 2..3", false},
        {"VERTEX3F(-1, 0, 0); VERTEX3F(3, 0, 0); OBJECTFIT(0, 2);", "x -1..1 y 0..0 z 0..0", false},
    };
    for (const BoundsCase& c : cases) {
        BuiltObject built(c.block);
        EXPECT_EQ(boundsText(built.object), c.bounds) << c.block;
        EXPECT_EQ(built.object.unbounded, c.unbounded) << c.block;
        // The tessellating copy carries the unbounded flag over from its source.
        const CObject copy(&built.object);
        EXPECT_EQ(copy.unbounded, c.unbounded) << c.block;
    }
}

TEST(ObjectTest, AnObjectWithoutVerticesHasAnEmptyBox) {
    CObject object;
    // minX is set first to show that ending with no vertices resets the box to zeros instead of
    // keeping the old value.
    object.minX = 5.0f;
    object.EndDefinition();
    EXPECT_TRUE(object.IsFrozen());
    EXPECT_EQ(object.vertexCount, 0);
    EXPECT_EQ(boundsText(object), "x 0..0 y 0..0 z 0..0");
}

TEST(ObjectTest, WhatComesAfterTheEndIsNotPartOfTheObject) {
    BuiltObject built(std::string("BEGIN(TRIANGLES);") + kTriangle + "END();");
    // None of these statements reaches the frozen object: not the vertices, indices, group, marker
    // or fit. Vertex 1 still has x = 1, so OBJECTFIT did not scale it.
    runScript(built.object,
              "VERTEX3F(5, 5, 5); BEGIN(TRIANGLES); VERTEX3F(1, 1, 1); END(); TRIANGLE(0, 0, 0);"
              "USEMATERIAL(\"late\"); OBJECTFIT(5, 10);");
    // A second EndDefinition on a frozen object leaves it as it was.
    built.object.EndDefinition();
    EXPECT_EQ(built.object.vertexCount, 3);
    EXPECT_EQ(groupsText(built.object), "10:0+3");
    EXPECT_EQ(indicesText(built.object), "0 1 2");
    EXPECT_EQ(built.object.vertices[1].position[0], 1.0f);
}

TEST(ObjectTest, IndicesThatNameNoVertexBecomeVertexZero) {
    LogCapture log;
    BuiltObject built(std::string(kTriangle) + "TRIANGLE(0, 3, 1); TRIANGLELIST(2, -1, 7);");
    // TRIANGLE(0, 3, 1) has 3 out of range for three vertices, and TRIANGLELIST(2, -1, 7) has -1
    // and 7. Each becomes 0, which gives "0 0 1 2 0 0". One log line reports the first bad index
    // and the total of 3.
    EXPECT_EQ(indicesText(built.object), "0 0 1 2 0 0");
    EXPECT_EQ(log.text(),
              "OBJECT : TRIANGLE index 3 names none of its 3 vertices (3 such indices)\n");
}

// The line names the command that gave the first bad index, and shows it as the script gave it.
TEST(ObjectTest, BadIndexLineNamesItsCommandAndSignedValue) {
    LogCapture log;
    BuiltObject built(std::string(kTriangle) +
                      "TRIANGLE(0, 1, 2); TRIANGLEFAN(0, 1, 2); TRIANGLELIST(2, -1, 7);");
    // TRIANGLE and TRIANGLEFAN are in range here, so the first bad index is TRIANGLELIST's -1, and
    // 7 makes the count 2.
    EXPECT_EQ(log.text(),
              "OBJECT : TRIANGLELIST index -1 names none of its 3 vertices (2 such indices)\n");
}

TEST(ObjectTest, IndicesWithoutAnyVertexDrawNothing) {
    LogCapture log;
    BuiltObject built("TRIANGLE(0, 1, 2); USEMATERIAL(\"m\"); TRIANGLESTRIP(1, 2, 3);");
    // With no vertices every index is out of range and none is stored. The groups are still made
    // with count 0, and the marker between them stays.
    EXPECT_EQ(groupsText(built.object), "10:0+0 [m] 8:0+0");
    EXPECT_EQ(built.object.indexCount, 0);
    EXPECT_NE(log.text(), "");
}

TEST(ObjectTest, ACommandThatMakesAGroupClosesTheOpenOne) {
    struct Case {
        std::string block;
        const char* groups;
        const char* indices;
    };
    const std::string tri = kTriangle;
    // In the first case TRIANGLE closes the open BEGIN(TRIANGLES) group, and since the types match
    // it extends that group to 10:0+6. The later VERTEX3F gets no index and END does nothing.
    // USEMATERIAL and TRIANGLESTRIP close the open group in the same way.
    const Case cases[] = {
        {"BEGIN(TRIANGLES);" + tri + "TRIANGLE(2, 1, 0); VERTEX3F(1, 1, 1); END();", "10:0+6",
         "0 1 2 2 1 0"},
        {"BEGIN(TRIANGLE_STRIP);" + tri + "USEMATERIAL(\"m\"); VERTEX3F(1, 1, 1); END();",
         "8:0+3 [m]", "0 1 2"},
        {"BEGIN(TRIANGLE_FAN);" + tri + "TRIANGLESTRIP(0, 1, 2); END();", "9:0+3 8:3+3",
         "0 1 2 0 1 2"},
    };
    for (const Case& c : cases) {
        BuiltObject built(c.block);
        EXPECT_EQ(groupsText(built.object), c.groups) << c.block;
        EXPECT_EQ(indicesText(built.object), c.indices) << c.block;
    }
}

TEST(ObjectTest, AReopenedTriangleGroupKeepsItsEarlierTriangles) {
    const std::string tri = kTriangle;
    struct Case {
        std::string block;
        const char* groups;
    };
    // In the second case, the strip's vertex gets index 3, and BEGIN(0) then gives up the strip.
    // Index 3 stays in the list, so TRIANGLE starts 10:4+3 rather than extending 10:0+3.
    const Case cases[] = {
        // A second BEGIN while the reopened group is open gives it back as it was; the index
        // the given-up BEGIN left behind it keeps the next triangles out of that group.
        {"BEGIN(TRIANGLES);" + tri +
             "END(); BEGIN(TRIANGLES); VERTEX3F(0, 0, 0);"
             "BEGIN(TRIANGLES);" +
             tri + "END();",
         "10:0+3 10:4+3"},
        {"BEGIN(TRIANGLES);" + tri +
             "END(); BEGIN(TRIANGLE_STRIP); VERTEX3F(0, 0, 0);"
             "BEGIN(0); TRIANGLE(0, 1, 2);",
         "10:0+3 10:4+3"},
        // The block ends with the reopened group still open.
        {"BEGIN(TRIANGLES);" + tri + "END(); BEGIN(TRIANGLES);" + tri, "10:0+3"},
        // A new group left open is not part of the object.
        {"BEGIN(TRIANGLES);" + tri + "END(); BEGIN(TRIANGLE_STRIP);" + tri, "10:0+3"},
    };
    for (const Case& c : cases) {
        BuiltObject built(c.block);
        EXPECT_EQ(groupsText(built.object), c.groups) << c.block;
    }
}

TEST(ObjectTest, MarkerNamesAreCopiesOwnedByTheObject) {
    std::unique_ptr<CStatement> statement = makeStatement(CMD_USEMATERIAL, {"shiny"});
    CObject object;
    // The statement is destroyed before EndDefinition, so the name read afterwards has to be the
    // object's own copy.
    object.UseMaterial(statement.get());
    statement.reset();
    object.EndDefinition();
    ASSERT_EQ(object.groupCount, 1);
    EXPECT_STREQ(object.groups[0].material, "shiny");
    // lastType reads 0 after a marker, which matches the earlier case where a TRIANGLE after
    // USEMATERIAL starts its own group.
    EXPECT_EQ(object.lastType, 0);
}

TEST(ObjectTest, ClearGeometryEmptiesTheObjectForANewRecording) {
    BuiltObject built(std::string("TEXCOORD2F(2, 0, 0); USEMATERIAL(\"m\"); BEGIN(TRIANGLES);") +
                      kTriangle + "END();");
    CObject& o = built.object;
    // ClearGeometry unfreezes the object and resets counts, sizes and texture sets. The recording
    // that follows shows no trace of the first, down to its bounds.
    o.ClearGeometry();
    EXPECT_FALSE(o.IsFrozen());
    EXPECT_EQ(o.vertices, nullptr);
    EXPECT_EQ(o.groups, nullptr);
    EXPECT_EQ(o.vertexCount + o.indexCount + o.groupCount, 0);
    EXPECT_EQ(o.positionSize, 0);
    EXPECT_EQ(o.highestTextureSet, -1);
    EXPECT_EQ(o.texCoordSizes[2], 0);
    runScript(o, "BEGIN(TRIANGLES); VERTEX2F(1, 1); VERTEX2F(2, 2); VERTEX2F(3, 3); END();");
    o.EndDefinition();
    EXPECT_EQ(groupsText(o), "10:0+3");
    EXPECT_EQ(o.positionSize, 2);
    // VERTEX2F gives z = 0, so z spans 0..0.
    EXPECT_EQ(boundsText(o), "x 1..3 y 1..3 z 0..0");
}

// ---- The tessellating copy ----

TEST(TessellationTest, ASingleTriangleBecomesFour) {
    // Copying from a frozen source splits each triangle into four by adding one midpoint vertex
    // per edge. The copy comes out already frozen.
    BuiltObject source(std::string("BEGIN(TRIANGLES);") + kTriangle + "END();");
    CObject copy(&source.object);
    EXPECT_TRUE(copy.IsFrozen());
    EXPECT_EQ(copy.vertexCount, 6);
    EXPECT_EQ(copy.indexCount, 12);
    EXPECT_EQ(groupsText(copy), "10:0+12");
    // Edges (0,1), (1,2), (2,0) become vertices 3, 4 and 5.
    EXPECT_EQ(indicesText(copy), "0 3 5 3 1 4 3 4 5 5 4 2");
    // The three source vertices come first, then the midpoints of (0,0)-(1,0), (1,0)-(0,1) and
    // (0,1)-(0,0) in edge order.
    const float wanted[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(copy.vertices[v].position[0], wanted[v][0]) << v;
        EXPECT_EQ(copy.vertices[v].position[1], wanted[v][1]) << v;
        EXPECT_EQ(copy.vertices[v].position[3], 1.0f) << v;
    }
    // The midpoints lie inside the source's box, so the copy's bounds equal the source's.
    EXPECT_EQ(boundsText(copy), boundsText(source.object));
}

TEST(TessellationTest, TrianglesSharingAnEdgeShareItsMidpoint) {
    BuiltObject source(std::string(kTriangle) +
                       "VERTEX3F(1, 1, 0); TRIANGLE(0, 1, 2); TRIANGLE(1, 3, 2);");
    CObject copy(&source.object);
    // The two triangles share edge (1, 2), which leaves five distinct edges. That gives 4 + 5 = 9
    // vertices and 2 × 4 × 3 = 24 indices.
    EXPECT_EQ(copy.vertexCount, 9);
    EXPECT_EQ(copy.indexCount, 24);
    EXPECT_EQ(groupsText(copy), "10:0+24");
}

TEST(TessellationTest, MidpointsAverageEveryAttribute) {
    BuiltObject source(
        "BEGIN(TRIANGLES); NORMAL3F(1, 0, 0); COLOR4F(0, 0, 0, 0); SPECULAR3F(1, 1, 1);"
        "FOGCOORD(2); TEXCOORD4F(7, 4, 4, 4, 4); VERTEX4F(0, 0, 0, 2);"
        "NORMAL3F(0, 1, 0); COLOR4F(1, 1, 1, 1); SPECULAR3F(0, 0, 0); FOGCOORD(0);"
        "TEXCOORD4F(7, 0, 0, 0, 0); VERTEX4F(2, 0, 0, 4); VERTEX4F(0, 2, 0, 4); END();");
    CObject copy(&source.object);
    ASSERT_EQ(copy.vertexCount, 6);
    // Vertex 0 (0, 0, 0, 2) and vertex 1 (2, 0, 0, 4) average to (1, 0, 0, 3). The homogeneous
    // components are averaged as they are, with no division by w.
    const ObjectVertex& m = copy.vertices[3];  // the midpoint of vertices 0 and 1
    EXPECT_EQ(std::vector<float>(m.position, m.position + 4), std::vector<float>({1, 0, 0, 3}));
    EXPECT_EQ(std::vector<float>(m.normal, m.normal + 3),
              std::vector<float>({0.5f, 0.5f, 0}));  // not renormalised
    EXPECT_EQ(std::vector<float>(m.color, m.color + 4),
              std::vector<float>({0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(std::vector<float>(m.specular, m.specular + 3),
              std::vector<float>({0.5f, 0.5f, 0.5f}));
    // Fog (2 + 0) / 2 = 1, and texture set 7 gives (4 + 0) / 2 = 2 for each component.
    EXPECT_EQ(m.fog, 1.0f);
    EXPECT_EQ(std::vector<float>(m.texCoords[7], m.texCoords[7] + 4),
              std::vector<float>({2, 2, 2, 2}));
    EXPECT_EQ(copy.positionSize, 4);
    EXPECT_EQ(copy.normalSize, 3);
    EXPECT_EQ(copy.colorSize, 4);
    EXPECT_EQ(copy.specularSize, 3);
    EXPECT_EQ(copy.fogSize, 1);
    EXPECT_EQ(copy.highestTextureSet, 7);
    EXPECT_EQ(copy.texCoordSizes[7], 4);
}

TEST(TessellationTest, OnlyTriangleGroupsAndMarkersAreKept) {
    BuiltObject source(std::string(kTriangle) +
                       "TRIANGLESTRIP(0, 1, 2); USEMATERIAL(\"m\"); TRIANGLE(0, 1, 2);"
                       "TRIANGLEFAN(2, 1, 0); BEGIN(LINES); VERTEX3F(3, 3, 3); END();");
    CObject copy(&source.object);
    // The strip, the fan and the LINES block are dropped. The one TRIANGLE becomes four triangles,
    // or 12 indices.
    EXPECT_EQ(groupsText(copy), "[m] 10:0+12");
    EXPECT_EQ(copy.vertexCount, 7);  // all four source vertices stay, then three midpoints
    ASSERT_EQ(copy.groupCount, 2);
    // The marker's name is the copy's own.
    EXPECT_NE(copy.groups[0].material, source.object.groups[1].material);
    EXPECT_EQ(copy.groups[0].first, 0);
    EXPECT_EQ(copy.groups[0].count, 0);
}

// TRIANGLELIST(0, 1, 2, 2) makes a group of 4 indices, of which only the first three form a whole
// triangle. The copy therefore has 12 indices, and the leftover index is not carried over.
TEST(TessellationTest, OnlyWholeTrianglesAreSplit) {
    BuiltObject source(std::string(kTriangle) + "TRIANGLELIST(0, 1, 2, 2);");
    ASSERT_EQ(groupsText(source.object), "10:0+4");
    CObject copy(&source.object);
    EXPECT_EQ(copy.indexCount, 12);
    EXPECT_EQ(groupsText(copy), "10:0+12");
}

TEST(TessellationTest, ACopyOfACopySplitsAgain) {
    BuiltObject source(std::string("BEGIN(TRIANGLES);") + kTriangle + "END();");
    CObject once(&source.object);
    CObject twice(&once);
    // One triangle becomes four and then sixteen: 16 × 3 = 48 indices.
    EXPECT_EQ(twice.indexCount, 48);
    EXPECT_EQ(twice.vertexCount, 15);  // 6 vertices and 9 distinct edges
}

TEST(TessellationTest, AnUnfrozenSourceGivesAnEmptyCopy) {
    LogCapture log;
    CObject source;
    runScript(source, std::string("BEGIN(TRIANGLES);") + kTriangle + "END();");
    // Copying an unfrozen source logs once and gives a frozen object with nothing in it.
    CObject copy(&source);
    EXPECT_TRUE(copy.IsFrozen());
    EXPECT_EQ(copy.vertexCount + copy.indexCount + copy.groupCount, 0);
    EXPECT_EQ(log.text(), "an object is tessellated before its definition has ended\n");
}

}  // namespace
