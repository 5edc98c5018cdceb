// The table of picture differences read, the dumps a run keeps, and the comparison of two runs'
// dumps under the table, without Wine: against TGA files made here, and the corpus's own table.
#include "tests/e2e/corpus_agreement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using corpus::DifferenceRow;

TEST(PictureDifferences, RowsAreReadWithTheirKindArgumentsAndReason) {
    const corpus::DifferenceTable table = corpus::readDifferences(
        "# script dump kind reason\n"
        "\n"
        "text   text.tga  mask 0 0 640 16   the glyphs differ by design\r\n"
        "lines  *         skip              only one renderer draws lines # a hash stays\n"
        "  open: fog fog_near.tga tolerance 12 fog computed per vertex on one\n"
        "open:cull * mask 10 20 30 40 culling left behind\n"
        "text * text 100 50 60 30 110 60 20 8 the fonts differ\n");
    // The message after << is only built when the assertion fails, so errors[0] is read only when
    // the error list is not empty.
    ASSERT_TRUE(table.errors.empty()) << table.errors[0];
    ASSERT_EQ(table.rows.size(), 5u);
    const DifferenceRow& text = table.rows[0];
    EXPECT_EQ(text.line, 3);
    EXPECT_FALSE(text.open);
    EXPECT_EQ(text.script, "text");
    EXPECT_EQ(text.dump, "text.tga");
    EXPECT_EQ(text.kind, DifferenceRow::Mask);
    EXPECT_EQ(text.region.width, 640);
    EXPECT_EQ(text.region.height, 16);
    // The row ended in "\r\n", yet the reason holds no '\r', so the reader drops the carriage
    // return of Windows line ends.
    EXPECT_EQ(text.reason, "the glyphs differ by design");
    EXPECT_EQ(table.rows[1].kind, DifferenceRow::Skip);
    // Only a line that starts with '#' is a comment: a '#' later in a row is part of the reason.
    EXPECT_EQ(table.rows[1].reason, "only one renderer draws lines # a hash stays");
    EXPECT_TRUE(table.rows[2].open);
    EXPECT_EQ(table.rows[2].kind, DifferenceRow::Tolerance);
    EXPECT_EQ(table.rows[2].tolerance, 12);
    EXPECT_TRUE(table.rows[3].open);
    EXPECT_EQ(table.rows[3].script, "cull");
    EXPECT_EQ(table.rows[3].region.x, 10);
    EXPECT_EQ(table.rows[3].region.y, 20);
    // covers matches the script name whole, not as a prefix, and "*" takes any dump of that
    // script.
    EXPECT_TRUE(table.rows[3].covers("cull", "any.tga"));
    EXPECT_FALSE(table.rows[3].covers("culling", "any.tga"));
    EXPECT_TRUE(text.covers("text", "text.tga"));
    EXPECT_FALSE(text.covers("text", "text_2.tga"));
    // A text row takes eight numbers, the region (x 100, y 50, 60 by 30) and then the core (x 110,
    // y 60, 20 by 8), which lies inside it: 110 to 130 is within 100 to 160, and 60 to 68 is
    // within 50 to 80.
    const DifferenceRow& glyphs = table.rows[4];
    EXPECT_EQ(glyphs.kind, DifferenceRow::Text);
    EXPECT_EQ(glyphs.region.x, 100);
    EXPECT_EQ(glyphs.region.height, 30);
    EXPECT_EQ(glyphs.core.x, 110);
    EXPECT_EQ(glyphs.core.y, 60);
    EXPECT_EQ(glyphs.core.width, 20);
    EXPECT_EQ(glyphs.core.height, 8);
    EXPECT_EQ(glyphs.reason, "the fonts differ");
}

TEST(PictureDifferences, MalformedRowsAreErrorsThatNameTheirLine) {
    const char* const rows[] = {
        "text text.tga\n",                          // no kind
        "text text.tga mask 0 0 640 the glyphs\n",  // a mask of three numbers
        "text text.tga mask 0 0 -1 16 negative\n",
        "text text.tga tolerance many fog\n",
        "text text.tga blur 2 fog\n",       // no such kind
        "text text.tga skip\n",             // no reason
        "text text.tga mask 0 0 640 16\n",  // no reason
        "open: text\n",
        "text text.tga text 0 0 64 16 4 4 8 the glyphs\n",       // a core of three numbers
        "text text.tga text 10 10 64 16 4 12 8 4 the glyphs\n",  // a core outside the region
    };
    for (const char* row : rows) {
        const corpus::DifferenceTable table = corpus::readDifferences(std::string("#\n") + row);
        ASSERT_EQ(table.errors.size(), 1u) << row;
        EXPECT_EQ(table.errors[0].rfind("line 2 ", 0), 0u) << table.errors[0];
        EXPECT_TRUE(table.rows.empty()) << row;
    }
}

// A 32 x 32 dump as the renderers write it, one colour with a square of another from (8, 8) to
// (24, 24) (B, G, R, A, bottom row first: the square is symmetric, so the order does not
// matter here).
void writeDump(const std::string& path, const unsigned char (&background)[4],
               const unsigned char (&square)[4]) {
    // The parent folders are made here, so a dump can be written under "sub/" and the like.
    fs::create_directories(fs::path(path).parent_path());
    Picture picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The square covers x and y from 8 to 23: 16 by 16 pixels, the same distance from each
            // edge.
            const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            for (int c = 0; c < 4; ++c)
                picture.pixels[(y * 32 + x) * 4 + c] = inside ? square[c] : background[c];
        }
    ASSERT_TRUE(savePictureTga(picture, path.c_str()));
}

// The bytes are in B, G, R, A order, so red is the third byte.
const unsigned char kBlack[4] = {0, 0, 0, 255};
const unsigned char kRed[4] = {0, 0, 255, 255};
// This colour is 5 below kRed in red, within the default tolerance, and its alpha of 0 makes no
// difference.
const unsigned char kNearRed[4] = {0, 0, 250, 0};    // alpha 0: alpha is never compared
// 255 - 240 = 15: this fails under the default tolerance and passes under a row's tolerance of 16,
// but not under one of 14.
const unsigned char kPaleRed[4] = {0, 0, 240, 255};  // beyond the default tolerance of 8
const unsigned char kBlue[4] = {255, 0, 0, 255};

TEST(KeptDumps, TheRunsTgaFilesAreMovedAndTheCorpusFilesStay) {
    TempFolder folder;
    const std::string corpusFolder = folder.file("corpus");
    const std::string run = folder.file("run");
    const std::string kept = folder.file("kept");
    writeDump(corpusFolder + "/texture.tga", kBlack, kRed);
    writeDump(run + "/texture.tga", kBlack, kRed);  // the copy of the corpus
    writeDump(run + "/frame.TGA", kBlack, kRed);
    writeDump(run + "/sub/frame_2.tga", kBlack, kBlue);
    folder.write("run/vantor.log", "log\n");
    writeDump(kept + "/stale.tga", kBlack, kBlack);  // of the run before

    EXPECT_EQ(corpus::keepDumps(run, corpusFolder, kept), 2);
    EXPECT_TRUE(fs::exists(kept + "/frame.TGA"));
    EXPECT_TRUE(fs::exists(kept + "/sub/frame_2.tga"));
    EXPECT_FALSE(fs::exists(kept + "/texture.tga"));
    EXPECT_FALSE(fs::exists(kept + "/vantor.log"));
    EXPECT_FALSE(fs::exists(kept + "/stale.tga"));
    EXPECT_FALSE(fs::exists(run + "/frame.TGA"));
}

// Two kept folders, GL and DX9, and the comparison of what they hold under a table.
class KeptDumpComparison : public ::testing::Test {
protected:
    // Both kept folders lie in one temp folder, and compare always names the script "script", so
    // rows for any other script must be ignored.
    std::string gl(const std::string& name) const { return folder_.file("GL/" + name); }
    std::string dx(const std::string& name) const { return folder_.file("DX9/" + name); }
    corpus::AgreementReport compare(const std::string& table) const {
        return corpus::compareKeptDumps(corpus::readDifferences(table), "script",
                                        folder_.file("GL"), folder_.file("DX9"));
    }
    // Whether a note holds the text.
    static bool noted(const corpus::AgreementReport& report, const std::string& text) {
        for (const std::string& note : report.notes)
            if (note.find(text) != std::string::npos)
                return true;
        return false;
    }

    TempFolder folder_;
};

// same.tga agrees: its red differs by 5 and only its alpha differs beyond that. sub/other.tga has
// a red square against a blue one. Both count as compared, and the one failure starts with the
// dump's relative name and holds the DX9 path.
TEST_F(KeptDumpComparison, EqualDumpsAgreeAndAColourDifferenceFailsWithBothPaths) {
    writeDump(gl("same.tga"), kBlack, kRed);
    writeDump(dx("same.tga"), kBlack, kNearRed);
    writeDump(gl("sub/other.tga"), kBlack, kRed);
    writeDump(dx("sub/other.tga"), kBlack, kBlue);
    const corpus::AgreementReport report = compare("");
    EXPECT_EQ(report.compared, 2);
    ASSERT_EQ(report.failures.size(), 1u);
    const std::string& failure = report.failures[0];
    EXPECT_EQ(failure.rfind("sub/other.tga: 100 of ", 0), 0u) << failure;
    EXPECT_NE(failure.find(dx("sub/other.tga")), std::string::npos) << failure;
}

TEST_F(KeptDumpComparison, RowsOfTheScriptMaskWidenOrSkipAndSayWhenTheyAreNeededNoMore) {
    writeDump(gl("masked.tga"), kBlack, kRed);
    writeDump(dx("masked.tga"), kBlack, kBlue);
    writeDump(gl("loose.tga"), kBlack, kRed);
    writeDump(dx("loose.tga"), kBlack, kPaleRed);
    writeDump(gl("skipped.tga"), kBlack, kRed);
    writeDump(dx("skipped.tga"), kBlack, kBlue);
    writeDump(gl("fixed.tga"), kBlack, kRed);
    writeDump(dx("fixed.tga"), kBlack, kRed);
    const std::string rows =
        "script masked.tga mask 6 6 20 20 text\n"
        "other  masked.tga skip another script's row\n"
        "script loose.tga tolerance 16 rounding\n"
        "script skipped.tga skip one renderer only\n"
        "open: script fixed.tga mask 0 0 32 32 a fault now fixed\n"
        "script gone.tga skip a dump no longer written\n";
    const corpus::AgreementReport report = compare(rows);
    EXPECT_TRUE(report.failures.empty()) << report.failures[0];
    EXPECT_EQ(report.compared, 3);
    EXPECT_TRUE(noted(report, "skipped.tga is not compared: one renderer only")) << rows;
    EXPECT_TRUE(noted(report, "fixed.tga agrees without the row at line 5 (open: a fault"));
    EXPECT_TRUE(noted(report, "line 6 (a dump no longer written) covers no dump"));
    EXPECT_FALSE(noted(report, "masked.tga agrees without"));
    EXPECT_FALSE(noted(report, "line 2"));
    // Without the table both the mask and the skip are disagreements, but not the tolerance.
    EXPECT_EQ(compare("").failures.size(), 3u);
    // A tolerance of 14 is below the difference of 15, so loose.tga fails along with masked.tga
    // and skipped.tga.
    EXPECT_EQ(compare("script loose.tga tolerance 14 rounding\n").failures.size(), 3u);
}

// Text printed one pixel apart: a solid block in a 48 x 48 dump, its size the font's, compared
// only in its core.
void writeBlock(const std::string& path, int from, int to, const unsigned char (&colour)[4]) {
    fs::create_directories(fs::path(path).parent_path());
    Picture picture(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= from && x < to && y >= from && y < to;
            for (int c = 0; c < 4; ++c)
                picture.pixels[(y * 48 + x) * 4 + c] = inside ? colour[c] : kBlack[c];
        }
    ASSERT_TRUE(savePictureTga(picture, path.c_str()));
}

// The GL block spans 16 to 32 and the DX9 block spans 8 to 40. The core, 20 to 28, is red inside
// both, while the region, 4 to 44, holds both blocks whole. Without the table the two pictures
// differ, and with it they agree.
TEST_F(KeptDumpComparison, TextIsComparedInItsCoreOnly) {
    writeBlock(gl("text.tga"), 16, 32, kRed);
    writeBlock(dx("text.tga"), 8, 40, kRed);  // a wider font
    const std::string text = "script text.tga text 4 4 40 40 20 20 8 8 the fonts differ\n";
    EXPECT_EQ(compare("").failures.size(), 1u);
    EXPECT_TRUE(compare(text).failures.empty()) << compare(text).failures[0];
    // A core that differs (text missing, or in another colour) is a disagreement, which an open
    // mask of the core hides until the pictures agree again.
    writeBlock(dx("text.tga"), 8, 40, kBlue);
    EXPECT_EQ(compare(text).failures.size(), 1u);
    // The open mask is row 2 of this table, after the text row.
    const std::string open = text + "open: script text.tga mask 20 20 8 8 text missing\n";
    EXPECT_TRUE(compare(open).failures.empty());
    writeBlock(dx("text.tga"), 8, 40, kRed);
    EXPECT_TRUE(noted(compare(open), "agrees without the row at line 2 (open: text missing)"));
}

TEST_F(KeptDumpComparison, ADumpOneRunAloneWroteFailsUnlessSkippedAndTableErrorsFail) {
    writeDump(gl("only_gl.tga"), kBlack, kRed);
    writeDump(dx("only_dx9.tga"), kBlack, kRed);
    corpus::AgreementReport report = compare("");
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[0], "only_dx9.tga was written on DX9 only");
    EXPECT_EQ(report.failures[1], "only_gl.tga was written on GL only");
    report = compare("script * skip the design lets one renderer alone dump\nbad row\n");
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].rfind("line 2 ", 0), 0u) << report.failures[0];
    EXPECT_TRUE(noted(report, "only_gl.tga was written on GL only, and is not compared"));
}

// The 16 by 16 picture is saved with its pixels left as constructed. Only the size matters here:
// it is reported as a difference, and no pixels are compared.
TEST_F(KeptDumpComparison, PicturesOfDifferentSizesDisagree) {
    writeDump(gl("frame.tga"), kBlack, kRed);
    Picture small(16, 16);
    fs::create_directories(folder_.file("DX9"));
    ASSERT_TRUE(savePictureTga(small, dx("frame.tga").c_str()));
    const corpus::AgreementReport report = compare("");
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(report.failures[0].find("differ in size"), std::string::npos) << report.failures[0];
}

// The corpus's own table: every row reads, and names a script of the corpus.
TEST(PictureDifferences, TheCorpusTableReadsAndNamesOnlyItsScripts) {
    // Each table error is reported as a failure, and each row's script must have a .vnt file in
    // the corpus folder.
    const std::string corpusFolder = e2e::sourcePath("tests/e2e/corpus");
    const corpus::DifferenceTable table =
        corpus::readDifferences(e2e::readFile(corpusFolder + "/picture_differences.txt"));
    for (const std::string& error : table.errors) ADD_FAILURE() << error;
    for (const DifferenceRow& row : table.rows)
        EXPECT_TRUE(fs::exists(corpusFolder + "/" + row.script + ".vnt"))
            << "line " << row.line << " names " << row.script << ", no script of the corpus";
}

}  // namespace
