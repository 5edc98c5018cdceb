/*
 * Checks the command and constant tables. Each table ends with a row whose name is null. Command
 * rows must sit at the index equal to their id, findcommand and findconst must ignore case but
 * otherwise need the exact word, and the signatures must cover each shape of statement. The tests
 * walk the raw tables directly, and they also go through the lookup functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/commands.h"

namespace {

TEST(CommandTable, EveryRowSitsAtItsIdAndTheTableEndsWithANullRow) {
    int rows = 0;
    // Counting up to the null-named row; each id must equal its index, so commandTable can be
    // indexed by id.
    for (; commandTable[rows].name != nullptr; ++rows)
        EXPECT_EQ(commandTable[rows].id, rows) << commandTable[rows].name;
    EXPECT_EQ(rows, CMD_COUNT);
    // An assignment id and a negative id both have no row.
    EXPECT_EQ(commandRow(CMD_ASSIGN), nullptr);
    EXPECT_EQ(commandRow(-1), nullptr);
}

TEST(CommandTable, LookupsIgnoreCaseAndFindEveryRow) {
    struct Case {
        const char* word;
        int id;
    };
    // Trailing space, plural, empty word and "assign" all give -1, so matching is on the whole
    // word only.
    const Case cases[] = {
        {"present", CMD_PRESENT}, {"Present", CMD_PRESENT},
        {"PRESENT", CMD_PRESENT}, {"include", CMD_INCLUDE},
        {"texture", CMD_TEXTURE}, {"FOGCOORD", CMD_FOGCOORD},
        {"float", CMD_FLOAT},     {"Int", CMD_INT},
        {"blend", CMD_BLEND},     {"getarcballrotation", 193},
        {"presents", -1},         {"", -1},
        {"PRESENT ", -1},         {"assign", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(findcommand(c.word), c.id) << c.word;
    // Each row's own name must map back to its id, which fails if two rows share a name ignoring
    // case.
    for (int id = 0; id < CMD_COUNT; ++id) EXPECT_EQ(findcommand(commandTable[id].name), id);
}

TEST(CommandTable, SignaturesOfEachShape) {
    struct Case {
        int id;
        const char* signature;
    };
    const Case cases[] = {
        {CMD_INCLUDE, ""},
        {CMD_STRING, ""},
        {CMD_PRESENT, "();"},
        {CMD_LIGHT, "(e){"},  // a light is defined by a block of light statements
        {CMD_IMAGECRC32, "(l);"},
        {CMD_CLEAR, "(e,e,e);"},
        {CMD_LOADMATRIX, "(e,e,e,e,e,e,e,e,e,e,e,e,e,e,e,e);"},
        {CMD_MATRIXLOAD, "(e,e,e,e,e,e,e,e,e,e,e,e,e,e,e,e,e);"},
        {CMD_TRIANGLEFAN, "(e,e,e.;"},
        {CMD_CONTROLSLIDER, "(e,l,e,e);"},
        {CMD_ELSE, "{"},
        {CMD_FOR, "(l=e;e;l=e){"},
        {CMD_FOREACH, "(l,e.{"},
        {CMD_BUFFER2D, "(e,e,e){"},
    };
    // Every id here must have a row; a null row would be dereferenced.
    for (const Case& c : cases)
        EXPECT_STREQ(commandRow(c.id)->signature, c.signature) << commandRow(c.id)->name;
}

TEST(ConstantTable, ValuesAliasesAndCase) {
    struct Case {
        const char* word;
        int value;
    };
    // Several names can share a value: ZERO, NONE, DISABLE, false and TEX0 all read 0.
    const Case cases[] = {
        {"ZERO", 0},         {"triangles", 10}, {"TRIANGLES", 10}, {"Blend", 72}, {"TEXTURE", 94},
        {"fogcoord", 136},   {"FLOAT", 137},    {"int", 138},      {"GL", 107},   {"DX9", 109},
        {"UBERBUFFER", 140}, {"TEXTURE0", 126}, {"NONE", 0},       {"ENABLE", 1}, {"DISABLE", 0},
        {"TRUE", 1},         {"false", 0},      {"TEX0", 0},       {"TEX7", 7},
    };
    for (const Case& c : cases) {
        const ConstantRow* row = findconst(c.word);
        ASSERT_NE(row, nullptr) << c.word;
        EXPECT_EQ(row->value, c.value) << c.word;
    }
    // TEX0 through TEX7 exist but TEX8 does not.
    EXPECT_EQ(findconst("TEX8"), nullptr);
    EXPECT_EQ(findconst(""), nullptr);
    EXPECT_EQ(findconst("main"), nullptr);
}

TEST(ConstantTable, FirstRowsCountUpAndTheTableHasAllRows) {
    int rows = 0;
    for (; constantTable[rows].name != nullptr; ++rows) {
        // Only the first 141 rows must count up with their index; later rows may repeat values as
        // aliases.
        if (rows < 141) {
            EXPECT_EQ(constantTable[rows].value, rows) << constantTable[rows].name;
        }
        // A repeated name must carry the same value wherever it appears, since findconst returns
        // one row for it.
        EXPECT_EQ(findconst(constantTable[rows].name)->value, constantTable[rows].value);
    }
    EXPECT_EQ(rows, kConstantCount);
}

}  // namespace
