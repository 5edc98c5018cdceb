/*
 * Tests the parser's lexical readers one at a time on a bare CParser: skipwhite, getid, getstring,
 * getany, getint and expectchar. Each case checks the result code, the value read and where pos
 * stopped. Where it matters, a case also checks the line counter and the logged messages.
 * Throughout, 0 means success and 1 failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/script/script_test_support.h"

namespace {

TEST(Skipwhite, SkipsBlanksAndCommentsCountingLineFeeds) {
    struct Case {
        const char* text;
        const char* rest;
        int lines;
    };
    // Only a line feed counts as a line, so "\r\n" is one line. A lone "/" or "/ *" starts no
    // comment and stays in place, and skipwhite stops at the first other character, leaving blanks
    // after it untouched.
    const Case cases[] = {
        {"  \t\r\n x", "x", 1},
        {"// comment at the very end", "", 0},
        {"// c\r\n\r\nx", "x", 2},
        {"// c\na*b", "a*b", 1},  // the asterisk after a name starts no comment
        {"/* a\nb\nc */x", "x", 2},
        {"/* a *//* b */ x", "x", 0},
        {"// a\n  // b\n y", "y", 2},
        {"/x", "/x", 0},
        {"/ * x", "/ * x", 0},
        {"/**/", "", 0},
        {"x  ", "x  ", 0},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        CParser parser;
        const char* pos = c.text;
        parser.skipwhite(pos);
        EXPECT_STREQ(pos, c.rest) << c.text;
        EXPECT_EQ(parser.line, 1 + c.lines) << c.text;
        EXPECT_EQ(capture.text(), "") << c.text;
    }
}

TEST(Skipwhite, UnterminatedBlockCommentStopsAtTheEndWithItsMessage) {
    for (const char* text : {"/* never closed\n\n", "/* ends in a star *", "/*"}) {
        LogCapture capture;
        CParser parser;
        const char* pos = text;
        parser.skipwhite(pos);
        // pos must stop on the terminating zero, and the message names the line reached, which
        // depends on the line feeds inside the comment.
        EXPECT_EQ(*pos, '\0') << text;
        int lines = parser.line;
        EXPECT_EQ(capture.text(),
                  "line :" + std::to_string(lines) + ", skipwhite: EOF in comment\n");
    }
    // Through the whole parser, the line is the one where the text ended.
    ParseOutcome outcome = parseScript("PRESENT();\n/* a\nb");
    EXPECT_EQ(outcome.log, "line :3, skipwhite: EOF in comment\n");
}

TEST(Getid, LengthsAndCharacters) {
    struct Case {
        std::string text;
        int result;
        std::string id;
        std::string rest;
    };
    // A name starts with a letter or an underscore and may hold up to the given size, 255 here:
    // 255 letters pass, while 256 fail and leave pos unmoved. An empty text gives an empty name
    // with success, and a leading digit or a non-ASCII byte fails.
    const Case cases[] = {
        {"ab_9+c", 0, "ab_9", "+c"},
        {"_x", 0, "_x", ""},
        {"", 0, "", ""},
        {"1abc", 1, "", "1abc"},
        {"\xe9t\xe9", 1, "", "\xe9t\xe9"},  // only ASCII letters count
        {std::string(255, 'a') + "(", 0, std::string(255, 'a'), "("},
        {std::string(256, 'a'), 1, "", std::string(256, 'a')},
    };
    for (const Case& c : cases) {
        CParser parser;
        char buffer[256] = "";
        const char* pos = c.text.c_str();
        EXPECT_EQ(parser.getid(buffer, 255, pos), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(buffer, c.id);
        }
        EXPECT_EQ(pos, c.rest) << c.text;
    }
}

TEST(Getstring, EscapesQuotesAndFailures) {
    struct Case {
        const char* text;
        int size;
        int result;
        const char* value;
        const char* rest;
    };
    // Backslash-n gives a line feed, while any other escaped character stands for itself (\t gives
    // t). A doubled quote gives one quote. With size 4, two characters are accepted and three are
    // refused.
    const Case cases[] = {
        {"\"a\\nb\";", 4096, 0, "a\nb", ";"},
        {"\"\\t\"", 4096, 0, "t", ""},
        {"\"a\"\"b\" x", 4096, 0, "a\"b", " x"},
        {"\"\\\\\"", 4096, 0, "\\", ""},
        {"\"\\\"\"", 4096, 0, "\"", ""},
        {"\"\"", 4096, 0, "", ""},
        {"\"two\nlines\"", 4096, 0, "two\nlines", ""},
        {"\"abc", 4096, 1, nullptr, nullptr},
        {"\"abc\\", 4096, 1, nullptr, nullptr},  // a backslash before the end reads no further
        {"\"abc\\\"", 4096, 1, nullptr, nullptr},
        {"\"ab\"", 4, 0, "ab", ""},
        {"\"abc\"", 4, 1, nullptr, nullptr},  // would fill the buffer
    };
    for (const Case& c : cases) {
        CParser parser;
        char buffer[4096];
        const char* pos = c.text;
        EXPECT_EQ(parser.getstring(buffer, c.size, pos), c.result) << c.text;
        if (c.result != 0)
            continue;
        EXPECT_STREQ(buffer, c.value) << c.text;
        EXPECT_STREQ(pos, c.rest) << c.text;
        EXPECT_EQ(parser.line, 1) << "line feeds in a literal are no lines: " << c.text;
    }
}

TEST(Getany, Numbers) {
    struct Case {
        const char* text;
        int kind;
        double value;
        const char* rest;
    };
    // Digits with a point make a float, and either side of the point may be empty. Without a point
    // the number is an int that wraps modulo 2^32, so 4294967295 reads as -1. No exponent is read.
    const Case cases[] = {
        {"12.5", kParamFloat, 12.5, ""},
        {"12.", kParamFloat, 12.0, ""},
        {".5)", kParamFloat, 0.5, ")"},
        {".", kParamFloat, 0.0, ""},
        {"007", kParamInt, 7, ""},
        {"4294967297", kParamInt, 1, ""},  // 2^32 + 1, taken modulo 2^32
        {"4294967295", kParamInt, -1, ""},
        {"  42 ;", kParamInt, 42, " ;"},
        {"1e5", kParamInt, 1, "e5"},  // no exponent form
    };
    for (const Case& c : cases) {
        CParser parser;
        const char* pos = c.text;
        CParam* node = nullptr;
        ASSERT_EQ(parser.getany(node, pos), 0) << c.text;
        EXPECT_EQ(node->kind, c.kind) << c.text;
        EXPECT_EQ(node->AsFloat(), c.value) << c.text;
        EXPECT_STREQ(pos, c.rest) << c.text;
        delete node;
    }
}

TEST(Getany, FractionDigitsAddUpByTenths) {
    CParser parser;
    const char* pos = "0.3";
    CParam* node = nullptr;
    ASSERT_EQ(parser.getany(node, pos), 0);
    // The fraction is summed as 3 * 0.1, which differs from the double nearest to 0.3; the test
    // pins that exact summing.
    EXPECT_EQ(node->value.f, 3 * 0.1);
    EXPECT_NE(node->value.f, 0.3);
    delete node;
}

TEST(Getany, IdentifiersStringsAndTheirErrors) {
    LogCapture capture;
    CParser parser;
    parser.addvar(kVarInt, "count", 0);
    parser.addvar(kVarInt, "triangles", 0);  // a constant of that name wins
    CParam* node = nullptr;

    // Names match regardless of case, so COUNT finds the variable count.
    const char* pos = "COUNT";
    ASSERT_EQ(parser.getany(node, pos), 0);
    EXPECT_EQ(node->kind, kParamVariable);
    EXPECT_STREQ(node->value.var->name, "count");
    delete node;

    pos = "Triangles";
    ASSERT_EQ(parser.getany(node, pos), 0);
    EXPECT_EQ(node->kind, kParamInt);
    EXPECT_EQ(node->value.i, 10);
    delete node;

    pos = "\"te\"\"xt\"";
    ASSERT_EQ(parser.getany(node, pos), 0);
    EXPECT_EQ(node->kind, kParamText);
    EXPECT_STREQ(node->value.s, "te\"xt");
    delete node;

    // Failures log in order: an unknown name, which leaves pos after the name; an unclosed string;
    // and a 300-character name too long for an identifier.
    pos = "nothing + 1";
    EXPECT_EQ(parser.getany(node, pos), 1);
    EXPECT_STREQ(pos, " + 1");
    pos = "\"open";
    EXPECT_EQ(parser.getany(node, pos), 1);
    std::string longName(300, 'x');
    pos = longName.c_str();
    EXPECT_EQ(parser.getany(node, pos), 1);
    EXPECT_EQ(capture.text(),
              "line :1, getanyid: unknown identifier\n"
              "line :1, getany: error getting string\n"
              "line :1, getanyid: error getting identifier\n");
}

TEST(Getint, SignsDigitsAndErrors) {
    LogCapture capture;
    CParser parser;
    struct Case {
        const char* text;
        int result;
        int value;
    };
    // getint skips blanks, reads an optional minus sign and digits that wrap modulo 2^32, and
    // succeeds with 0 when no digits come (']' or the end of the text). Only x fails, and it logs
    // the single message checked below.
    const Case cases[] = {
        {" -12]", 0, -12}, {"7", 0, 7}, {"]", 0, 0}, {"", 0, 0}, {"4294967297", 0, 1}, {"x", 1, 0},
    };
    for (const Case& c : cases) {
        const char* pos = c.text;
        // Starting from 99 shows that even zero results are written.
        int value = 99;
        EXPECT_EQ(parser.getint(value, pos), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(capture.text(), "line :1, getint: expected integer value\n");
}

TEST(Expectchar, ConsumesOnlyACharacterOfTheSet) {
    CParser parser;
    const char* text = " \n ;x";
    const char* pos = text;
    // Blanks and line feeds are skipped and counted first, then one character of the set is
    // consumed.
    EXPECT_EQ(parser.expectchar(pos, ",;"), 0);
    EXPECT_STREQ(pos, "x");
    EXPECT_EQ(parser.line, 2);
    EXPECT_EQ(parser.expectchar(pos, ";"), 1);
    EXPECT_STREQ(pos, "x");
    // An empty set matches nothing, and a failure leaves pos where it was.
    EXPECT_EQ(parser.expectchar(pos, ""), 1);
    pos = "";
    EXPECT_EQ(parser.expectchar(pos, ";"), 1);  // the end of the text is in no set
    EXPECT_STREQ(pos, "");
}

}  // namespace
