/*
 * Checks the name tables that turn scene matrix and modifier words into codes and back, and
 * MatrixTrackTable, which binds formal names to a matrix code and a modifier code. Lookups go
 * through the lookup helper, which seeds its outputs so a test can see what LookupTrackMatrix
 * writes. A table answers from its scene bindings before its built-in names, so the order of
 * AddTrackMatrix calls matters.
 */
#include "viewer/mlMatrix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MatrixNamesTest, SceneWordsCodesAndRunnerWords) {
    struct Row {
        const char* sceneWord;
        int code;
        const char* runnerWord;
    };
    const Row rows[] = {
        {"MODEL_VIEW_PROJECTION", 0, "MODELVIEW_PROJECTION"},
        {"MODEL_VIEW", 1, "MODELVIEW"},
        {"PROJECTION", 2, "PROJECTION"},
        {"MODEL", 3, "MODELVIEW"},
    };
    // The scene words MODEL and MODEL_VIEW both come back as the runner word MODELVIEW, so
    // MatrixWord of MatrixCode does not always return the scene word.
    for (const Row& row : rows) {
        EXPECT_EQ(MatrixCode(row.sceneWord), row.code) << row.sceneWord;
        EXPECT_EQ(MatrixWord(row.code), row.runnerWord) << row.code;
    }
    // Scene words match only exactly and in upper case, and a runner word such as MODELVIEW is not
    // a scene word.
    for (const char* word : {"model_view", "MODELVIEW", "", "TEXTURE"})
        EXPECT_EQ(MatrixCode(word), -1) << word;
    EXPECT_EQ(MatrixWord(-1), "");
    EXPECT_EQ(MatrixWord(4), "");
}

TEST(MatrixNamesTest, ModifierWordsAreTheSameBothWays) {
    const char* const words[] = {"NONE", "TRANSPOSE", "INVERSE", "INVERSE_TRANSPOSE"};
    for (int code = 0; code < 4; ++code) {
        EXPECT_EQ(ModifierCode(words[code]), code) << words[code];
        EXPECT_EQ(ModifierWord(code), words[code]) << code;
    }
    EXPECT_EQ(ModifierCode("none"), -1);
    EXPECT_EQ(ModifierWord(-1), "");
}

struct Lookup {
    int matrix;
    int modifier;
    bool result;
};

Lookup lookup(const MatrixTrackTable& table, const std::string& name) {
    // Neither table gives 7, so a test can tell an untouched output from a written one.
    Lookup found{7, 7, false};
    found.result = table.LookupTrackMatrix(name, found.matrix, found.modifier);
    return found;
}

TEST(MatrixTrackTableTest, BuiltInNamesAnswerAnEmptyTable) {
    struct Row {
        const char* name;
        int matrix;
        int modifier;
    };
    // Lookup reports true even for a name it does not know, such as lower-case normal, and writes
    // -1 to both outputs.
    const Row rows[] = {
        {"WorldViewProjection", 0, 0},
        {"Projection", 2, 0},
        {"WorldView", 1, 0},
        {"Normal", 1, 3},
        {"normal", -1, -1},
        {"mvp", -1, -1},
    };
    MatrixTrackTable table;
    for (const Row& row : rows) {
        Lookup found = lookup(table, row.name);
        EXPECT_TRUE(found.result) << row.name;
        EXPECT_EQ(found.matrix, row.matrix) << row.name;
        EXPECT_EQ(found.modifier, row.modifier) << row.name;
    }
}

TEST(MatrixTrackTableTest, SceneBindingsComeFirstAndTheFirstOfANameWins) {
    MatrixTrackTable table;
    table.AddTrackMatrix("mvpIT", MATRIX_MODEL_VIEW_PROJECTION, MODIFIER_INVERSE_TRANSPOSE);
    table.AddTrackMatrix("Normal", MATRIX_PROJECTION, MODIFIER_TRANSPOSE);
    // The second mvpIT is still stored, as Count is 3, but lookups keep finding the first; Normal
    // here hides the built-in Normal with its 1 and 3.
    table.AddTrackMatrix("mvpIT", MATRIX_MODEL, MODIFIER_NONE);
    Lookup mvp = lookup(table, "mvpIT");
    EXPECT_EQ(mvp.matrix, 0);
    EXPECT_EQ(mvp.modifier, 3);
    EXPECT_EQ(MatrixWord(mvp.matrix), "MODELVIEW_PROJECTION");
    EXPECT_EQ(ModifierWord(mvp.modifier), "INVERSE_TRANSPOSE");
    Lookup normal = lookup(table, "Normal");
    EXPECT_EQ(normal.matrix, 2);
    EXPECT_EQ(normal.modifier, 1);
    EXPECT_EQ(table.Count(), 3);
}

TEST(MatrixTrackTableTest, HoldsMoreThanFiveBindingsAndInitEmptiesIt) {
    MatrixTrackTable table;
    // Index 6 gives matrix 6 % 4 = 2 and modifier 3 - 2 = 1, as checked below.
    for (int index = 0; index < 7; ++index)
        table.AddTrackMatrix("m" + std::to_string(index), index % 4, 3 - index % 4);
    EXPECT_EQ(table.Count(), 7);
    Lookup last = lookup(table, "m6");
    EXPECT_EQ(last.matrix, 2);
    EXPECT_EQ(last.modifier, 1);
    table.Init();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(lookup(table, "m6").matrix, -1);
}

}  // namespace
