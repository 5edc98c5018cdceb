// The corpus's expectation files read and checked without Wine: which lines hold for which
// renderer, how lines are split, and what each check accepts and refuses, against logs and TGA
// files made here.
#include "tests/e2e/corpus_expectations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/support/temp_folder.h"

namespace {

using corpus::Check;
using corpus::Renderer;

// GL gets the shared exit code, its own log line and the unprefixed log; DX9 gets its own log and
// the args line, whose leading blanks and prefix are taken off.
TEST(CorpusExpectations, RendererPrefixesKeepTheirLinesForThatRendererOnly) {
    const std::string text =
        "# a comment\n"
        "exit 3\r\n"
        "GL: log on OpenGL\n"
        "DX9: log on Direct3D 9\n"
        "  DX9:   args -M REF\n"
        "log  both, with two blanks before it\n";
    // The CRLF on the exit line is stripped before readInt sees "3".
    const corpus::CaseExpectations gl = corpus::readExpectations(text, Renderer::OpenGL);
    const corpus::CaseExpectations dx = corpus::readExpectations(text, Renderer::Direct3D9);
    EXPECT_TRUE(gl.errors.empty());
    EXPECT_TRUE(dx.errors.empty());
    EXPECT_EQ(gl.exitCode, 3);
    ASSERT_EQ(gl.checks.size(), 2u);
    EXPECT_EQ(gl.checks[0].text, "on OpenGL");
    // The blanks between the word and the text are dropped, while the text keeps its own.
    EXPECT_EQ(gl.checks[1].text, "both, with two blanks before it");
    EXPECT_TRUE(gl.arguments.empty());
    ASSERT_EQ(dx.checks.size(), 2u);
    EXPECT_EQ(dx.checks[0].text, "on Direct3D 9");
    EXPECT_EQ(dx.checks[0].line, 4);
    EXPECT_EQ(dx.arguments, (std::vector<std::string>{"-M", "REF"}));
}

TEST(CorpusExpectations, LinesAreReadIntoTheirChecks) {
    const corpus::CaseExpectations read = corpus::readExpectations(
        "probe a.tga 10 20 1 2 3\n"
        "probe b.tga 1 2 3 4 5 9  # a comment behind numbers\n"
        "size a.tga 640 480\n"
        "nofile c.tga\n"
        "logcrc a.tga crc of a\n"
        "helper close_window \"Vantor DX9: a name\" 30\n"
        "timeout 12\n"
        "log a # stays in the text\n",
        Renderer::OpenGL);
    ASSERT_TRUE(read.errors.empty()) << read.errors[0];
    // Six checks: helper and timeout set fields of the case instead of adding checks.
    ASSERT_EQ(read.checks.size(), 6u);
    EXPECT_EQ(read.checks[0].kind, Check::Probe);
    EXPECT_EQ(read.checks[0].file, "a.tga");
    // Without a seventh word the default tolerance stays; the second probe's comment is cut off
    // before its words are counted.
    EXPECT_EQ(read.checks[0].tolerance, 2);
    EXPECT_EQ(read.checks[1].tolerance, 9);
    EXPECT_EQ(read.checks[2].kind, Check::Size);
    EXPECT_EQ(read.checks[3].kind, Check::NoFile);
    EXPECT_EQ(read.checks[4].kind, Check::LogCrc);
    EXPECT_EQ(read.checks[4].text, "crc of a");
    // A # in a text directive is part of the text.
    EXPECT_EQ(read.checks[5].text, "a # stays in the text");
    EXPECT_EQ(read.helper, (std::vector<std::string>{"close_window", "Vantor DX9: a name", "30"}));
    EXPECT_EQ(read.timeoutSeconds, 12);
}

TEST(CorpusExpectations, MalformedLinesAreErrorsThatNameTheirLine) {
    const char* const lines[] = {
        "probe a.tga 10 20 1 2\n",
        "probe a.tga x 20 1 2 3\n",
        "size a.tga 640\n",
        "exit\n",
        "timeout 0\n",
        "log\n",
        "logcrc a.tga\n",
        "frobnicate 1\n",
        "helper\n",
    };
    for (const char* line : lines) {
        const corpus::CaseExpectations read =
            corpus::readExpectations(std::string("\n") + line, Renderer::Direct3D9);
        ASSERT_EQ(read.errors.size(), 1u) << line;
        EXPECT_EQ(read.errors[0].rfind("line 2 ", 0), 0u) << read.errors[0];
        // A refused line adds no check: five numbers, a non-number, a missing height, timeout 0
        // and text directives without text all end up here.
        EXPECT_TRUE(read.checks.empty()) << line;
    }
}

TEST(CorpusExpectations, KnownDifferencesAreFoundByNameAndRenderer) {
    const std::string list =
        "# name renderer reason\n"
        "texture GL textures not built yet\n"
        "textures DX9 another script\n"
        "lights OpenGL   lights not built yet  \n"
        "bare D3D9\n";
    // "texture" matches only its own word, not "textures", and only for GL.
    EXPECT_EQ(corpus::knownDifference(list, "texture", Renderer::OpenGL), "textures not built yet");
    EXPECT_EQ(corpus::knownDifference(list, "texture", Renderer::Direct3D9), "");
    EXPECT_EQ(corpus::knownDifference(list, "lights", Renderer::OpenGL), "lights not built yet");
    EXPECT_EQ(corpus::knownDifference(list, "bare", Renderer::Direct3D9), "(no reason given)");
    // The comment line's first word is "#", but comment lines are skipped before any name is
    // compared.
    EXPECT_EQ(corpus::knownDifference(list, "#", Renderer::OpenGL), "");
}

// Exit 0 and a log present, so only the checks under test can fail.
corpus::RunResult runWithLog(const std::string& log, const std::string& folder = "") {
    corpus::RunResult run;
    run.exitCode = 0;
    run.hasLog = true;
    run.log = log;
    run.folder = folder;
    return run;
}

// Reads for OpenGL, so unprefixed lines and GL: lines apply.
std::vector<std::string> check(const std::string& expect, const corpus::RunResult& run) {
    return corpus::checkRun(corpus::readExpectations(expect, Renderer::OpenGL), run);
}

TEST(CorpusExpectations, LogLinesMatchWholeByPrefixAndInOrder) {
    const corpus::RunResult run = runWithLog("first\r\nsecond line\r\nthird\r\n");
    // log and logprefix search from the top, so the expectations may go back to earlier lines;
    // each next follows its own chain start.
    EXPECT_TRUE(check("log second line\nnext third\nlog first\nnext second line\n"
                      "logprefix sec\nnext third\nnolog fourth\n",
                      run)
                    .empty());
    // log needs the whole line: "second" is only a prefix of "second line".
    EXPECT_EQ(check("log second\n", run).size(), 1u);
    // nolog matches substrings, so "ond li" inside "second line" fails.
    EXPECT_EQ(check("nolog ond li\n", run).size(), 1u);
    // Order and adjacency: third comes right after second, not after first.
    const std::vector<std::string> failures = check("log first\nnext third\nnext more\n", run);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("after \"first\", got \"second line\""), std::string::npos)
        << failures[0];
    // A chain whose start is missing fails once.
    EXPECT_EQ(check("log zeroth\nnext first\nnext second line\n", run).size(), 1u);
    // A next with nothing before it fails once.
    EXPECT_EQ(check("next first\n", run).size(), 1u);
    // third is the last line, so next meets the end of the log.
    EXPECT_EQ(check("log third\nnext anything\n", run).size(), 1u);
}

TEST(CorpusExpectations, ExitCodeAndMissingLogAreReported) {
    corpus::RunResult run = runWithLog("");
    run.exitCode = 124;
    run.hasLog = false;
    std::vector<std::string> failures = check("log x\n", run);
    // Three failures: the exit code, the missing log, and the log x check, which finds no lines.
    ASSERT_EQ(failures.size(), 3u);
    // 60 s is the default timeout, since no timeout line was given.
    EXPECT_EQ(failures[0], "exit code 124 (it did not end within 60 s), wanted 0");
    EXPECT_EQ(failures[1], "no vantor.log was written beside the script");
    // Without the output checks only the exit code counts.
    failures = corpus::checkRun(corpus::readExpectations("log x\n", Renderer::OpenGL), run, false);
    EXPECT_EQ(failures.size(), 1u);
    run.exitCode = 0;
    // With the exit code right and output checks off, nothing fails even though the log is
    // missing.
    EXPECT_TRUE(corpus::checkRun(corpus::readExpectations("log x\n", Renderer::OpenGL), run, false)
                    .empty());
}

// A 4 x 2 dump as the renderers write it (B, G, R, A, bottom row first): the top row red and
// green, the bottom row blue and white, two pixels each.
void writeDump(const TempFolder& folder, const char* name) {
    // Rows are 16 bytes each: bytes 0 to 15 hold the bottom row, 16 to 31 the top; x / 2 picks the
    // colour of each pixel pair.
    Picture picture(4, 2);
    const unsigned char bottom[2][4] = {{255, 0, 0, 255}, {255, 255, 255, 255}};
    const unsigned char top[2][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c) {
            picture.pixels[x * 4 + c] = bottom[x / 2][c];
            picture.pixels[16 + x * 4 + c] = top[x / 2][c];
        }
    ASSERT_TRUE(savePictureTga(picture, folder.file(name).c_str()));
}

TEST(CorpusExpectations, ProbesCountFromTheTopLeftWithTheirTolerance) {
    TempFolder folder;
    writeDump(folder, "dump.tga");
    const corpus::RunResult run = runWithLog("", folder.path());
    // Probe (0, 0) is the top-left red pixel although the dump stores the bottom row first; the
    // white probe passes because 255 - 253 = 2 equals the default tolerance.
    EXPECT_TRUE(check("size dump.tga 4 2\n"
                      "probe dump.tga 0 0 255 0 0 0\n"
                      "probe dump.tga 3 0 0 255 0 0\n"
                      "probe dump.tga 1 1 0 0 255 0\n"
                      "probe dump.tga 2 1 253 253 253\n"
                      "nofile other.tga\n",
                      run)
                    .empty());
    const std::vector<std::string> failures = check(
        "probe dump.tga 0 1 255 0 0\nprobe dump.tga 2 1 252 255 255\nprobe dump.tga 4 0 0 0 0\n"
        "probe missing.tga 0 0 0 0 0\nsize dump.tga 2 4\nnofile dump.tga\n",
        run);
    // Each line fails once, in file order: wrong colour, 255 - 252 = 3 over tolerance, x = 4
    // outside, missing file, swapped size, and a dump.tga that exists.
    ASSERT_EQ(failures.size(), 6u);
    EXPECT_EQ(failures[0],
              "line 1: dump.tga pixel (0, 1) is (0, 0, 255), wanted (255, 0, 0) within 2");
    EXPECT_NE(failures[2].find("outside dump.tga (4 x 2)"), std::string::npos) << failures[2];
    EXPECT_EQ(failures[3], "line 4: no file missing.tga was written");
    EXPECT_EQ(failures[4], "line 5: dump.tga is 4 x 2, wanted 2 x 4");
}

TEST(CorpusExpectations, LogCrcIsTheSignedCrcOfThePixelsInFileOrder) {
    TempFolder folder;
    writeDump(folder, "dump.tga");
    const std::string file = folder.read("dump.tga");
    // Offset 18 agrees with checkRun's start only when the saved header's ID length byte is 0; the
    // CRC is printed as int32_t, as the log would carry it.
    const int32_t crc = int32_t(crc32(file.data() + 18, file.size() - 18));
    const corpus::RunResult run =
        runWithLog("crc of it " + std::to_string(crc) + "\r\n", folder.path());
    EXPECT_TRUE(check("logcrc dump.tga crc of it\n", run).empty());
    // The log line must equal the text plus the CRC, so the shorter text "crc" does not match.
    EXPECT_EQ(check("logcrc dump.tga crc\n", run).size(), 1u);
}

}  // namespace
