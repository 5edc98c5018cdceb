// The character level of the ARB program parser: line breaks and push-back, blanks and
// comments, words and keywords, numbers, keyword lookup.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shadercomp/arb_program_parser.h"

namespace {

// Builds a parser over the string's bytes with an explicit length, so bytes such as 0xFF reach the
// parser as written and no terminating zero is counted. Each call gives a fresh parser, so cases
// in a loop never share position or line state.
std::unique_ptr<ArbProgramParser> parserFor(const std::string& text) {
    return std::make_unique<ArbProgramParser>(text.data(), static_cast<unsigned>(text.size()));
}

// A reader's heap text as a string ("<null>" for none), freed.
std::string taken(char* text) {
    // Reader results are heap strings the caller owns. Mapping a null return to "<null>" lets an
    // expected "no token" be compared as an ordinary string, and freeing here keeps every reader
    // call in these tests from leaking.
    std::string result = text ? text : "<null>";
    free(text);
    return result;
}

// CR LF, LF alone and CR alone must each come back from getChar as one 13 and raise line by
// exactly one, so the three line-break conventions count lines the same way.
TEST(ArbLexer, EveryLineBreakReadsAsOneCharacter13) {
    for (const char* text : {"a\r\nb", "a\nb", "a\rb"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        auto parser = parserFor(text);
        EXPECT_EQ(parser->getChar(), 'a');
        EXPECT_EQ(parser->getChar(), 13);
        EXPECT_EQ(parser->line, 1u);
        // Pushing back the merged break must also undo the line count. For "a\r\nb" the next reads
        // give 13 and then 'b', so the push stepped back over both bytes as one character.
        parser->ungetChar();
        EXPECT_EQ(parser->line, 0u);
        EXPECT_EQ(parser->getChar(), 13);
        EXPECT_EQ(parser->getChar(), 'b');
        EXPECT_EQ(parser->line, 1u);
        EXPECT_EQ(parser->getChar(), -1);
    }
}

// Position stays at the length (2 for "ab") however many -1 reads happen. A push that follows an
// end read only undoes that end read: here three -1 reads and four pushes leave exactly one real
// step back, onto 'b'.
TEST(ArbLexer, EndOfTextReadsForEverAndPushingItBackKeepsThePlace) {
    auto parser = parserFor("ab");
    parser->getChar();
    parser->getChar();
    EXPECT_EQ(parser->getChar(), -1);
    EXPECT_EQ(parser->getChar(), -1);
    EXPECT_EQ(parser->position, 2u);
    parser->ungetChar();
    parser->ungetChar();
    EXPECT_EQ(parser->getChar(), -1);
    parser->ungetChar();
    parser->ungetChar();  // now over the 'b'
    EXPECT_EQ(parser->getChar(), 'b');
}

// A push before anything was read must stop at position 0 rather than wrap the unsigned position,
// so the first byte is still read next.
TEST(ArbLexer, PushBackAtTheStartDoesNothing) {
    auto parser = parserFor("x");
    parser->ungetChar();
    EXPECT_EQ(parser->position, 0u);
    EXPECT_EQ(parser->getChar(), 'x');
}

// A null text with a nonzero length is treated as empty. length becomes 0, so getChar and peekChar
// report the end instead of reading through the pointer.
TEST(ArbLexer, EmptyAndNullTextsReadAsTheEnd) {
    ArbProgramParser empty("", 0);
    EXPECT_EQ(empty.getChar(), -1);
    ArbProgramParser none(nullptr, 5);
    EXPECT_EQ(none.length, 0u);
    EXPECT_EQ(none.getChar(), -1);
    EXPECT_EQ(none.peekChar(0), -1);
}

// Changing buffer[0] after construction does not show in the word read, so the parser works on its
// own copy. The length 3 ends the word at 'C' even though 'D' follows in memory.
TEST(ArbLexer, TheTextIsCopiedAndNoTerminatingZeroIsRead) {
    // The parser sees exactly length bytes: "ABC" without the 'D' after it.
    char buffer[] = {'A', 'B', 'C', 'D'};
    ArbProgramParser parser(buffer, 3);
    buffer[0] = 'Z';
    EXPECT_EQ(taken(parser.readWord()), "ABC");
}

// peekChar takes an offset from the current position and never moves it. Offsets below 0 or at or
// past the length give -1. The byte 0xFF also gives -1, so through peekChar it cannot be told
// apart from the end.
TEST(ArbLexer, PeekReadsRawBytesAndNothingOutsideTheText) {
    auto parser = parserFor("ab\xFF");
    EXPECT_EQ(parser->peekChar(0), 'a');
    EXPECT_EQ(parser->peekChar(2), -1);  // 0xFF as a signed byte
    EXPECT_EQ(parser->peekChar(3), -1);
    EXPECT_EQ(parser->peekChar(-1), -1);
    EXPECT_EQ(parser->position, 0u);
}

// Because 0xFF reads as -1, a program containing it acts as if the text stopped there. After
// "!!ARBfp1.0 " the parser finds no keyword and reports "Expected keyword.", though " END"
// follows.
TEST(ArbLexer, ByteFFReadsAsTheEnd) {
    auto parser = parserFor("\xFFx");
    EXPECT_EQ(parser->getChar(), -1);
    ArbProgramParser program("!!ARBfp1.0 \xFF END", 16);
    EXPECT_EQ(program.parse(), 1);
    EXPECT_STREQ(program.message, "Expected keyword.");
}

// Blanks are skipped, then a '#' or "//" comment through its line break. A single '/' not followed
// by another '/' is consumed and dropped, and skipping then stops at whatever comes next, here a
// blank.
TEST(ArbLexer, CommentsRunToTheEndOfTheLineAndALoneSlashIsDropped) {
    struct Case {
        const char* text;
        int next;
    };
    const Case cases[] = {
        {"  \t# comment\r\n b", 'b'},
        {"// comment\nb", 'b'},
        {"/ b", ' '},  // the lone '/' is gone; skipping stopped at the blank after it
        {"a", 'a'},
        {"# only a comment", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        auto parser = parserFor(c.text);
        parser->skipBlanks();
        EXPECT_EQ(parser->getChar(), c.next);
    }
    // In "a / b" two skipBlanks calls are needed. The first eats the blank and the lone '/',
    // stopping at the blank before 'b'. The second eats that blank, so readWord sees 'b'.
    auto parser = parserFor("a / b");
    EXPECT_EQ(taken(parser->readWord()), "a");
    parser->skipBlanks();
    parser->skipBlanks();
    EXPECT_EQ(taken(parser->readWord()), "b");
}

// Shows where the three readers differ. An identifier may not start with a digit ("0abc" gives
// null), but a word may. Only readKeyword accepts the header "!!ARBfp1.0" with its '!' and '.',
// and it stops at '$' in "_a$1". A '!' stays inside "a!b" but ends the keyword in "ab!c". The
// label flag is 1 when ':' follows, even when no keyword precedes it.
TEST(ArbLexer, IdentifiersWordsAndKeywords) {
    struct Case {
        const char* text;
        std::string identifier;
        std::string word;
        std::string keyword;
        int labelFlag;
    };
    const Case cases[] = {
        {"0abc", "<null>", "0abc", "<null>", 0},
        {"_a$1 x", "_a$1", "_a$1", "_a", 0},
        {"!!ARBfp1.0 END", "<null>", "<null>", "!!ARBfp1.0", 0},
        {"MOV_SAT r0", "MOV_SAT", "MOV_SAT", "MOV_SAT", 0},
        {"DP3 r0", "DP3", "DP3", "DP3", 0},
        {"loop2: MOV", "loop2", "loop2", "loop2", 1},
        {": MOV", "<null>", "<null>", "<null>", 1},
        {"a!b", "a", "a", "a!b", 0},
        {"ab!c", "ab", "ab", "ab", 0},
        {"", "<null>", "<null>", "<null>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(taken(parserFor(c.text)->readIdentifier()), c.identifier);
        EXPECT_EQ(taken(parserFor(c.text)->readWord()), c.word);
        // The flag starts at -1, so the check proves readKeyword writes it on every path,
        // including the empty text and a null result.
        int labelFlag = -1;
        EXPECT_EQ(taken(parserFor(c.text)->readKeyword(&labelFlag)), c.keyword);
        EXPECT_EQ(labelFlag, c.labelFlag);
    }
}

// Each reader stops at the first character it cannot take and pushes it back, so the ',' is what
// the next getChar returns. When the word ends at the end of the text, that end is still the next
// read.
TEST(ArbLexer, ReadersPushBackTheCharacterThatEndsThem) {
    auto parser = parserFor("abc,def");
    EXPECT_EQ(taken(parser->readWord()), "abc");
    EXPECT_EQ(parser->getChar(), ',');
    int labelFlag;
    auto atEnd = parserFor("END");
    EXPECT_EQ(taken(atEnd->readKeyword(&labelFlag)), "END");
    EXPECT_EQ(atEnd->getChar(), -1);
}

// A 200000-character name must come back whole, so the readers grow their buffer instead of
// cutting words at a fixed size. The ';' after the name is left for the next read.
TEST(ArbLexer, WordsHaveNoLengthLimit) {
    std::string name(200000, 'q');
    auto parser = parserFor(name + ";");
    EXPECT_EQ(taken(parser->readIdentifier()), name);
    EXPECT_EQ(parser->getChar(), ';');
}

// expectChar reports a mismatch by returning 1 but leaves message empty. Only the named expectDot,
// expectComma and expectSemicolon write a message. Every failed expect pushes its character back,
// so the ';' survives the first check and the 'x' survives all three later ones.
TEST(ArbLexer, ExpectSeparatorsSetTheirMessages) {
    auto parser = parserFor(";x");
    EXPECT_EQ(parser->expectChar('x'), 1);
    EXPECT_STREQ(parser->message, "");
    EXPECT_EQ(parser->expectSemicolon(), 0);
    EXPECT_EQ(parser->expectDot(), 1);
    EXPECT_STREQ(parser->message, "Expected '.'");
    EXPECT_EQ(parser->expectComma(), 1);
    EXPECT_STREQ(parser->message, "Expected ','");
    EXPECT_EQ(parser->expectSemicolon(), 1);
    EXPECT_STREQ(parser->message, "Expected ';'");
    EXPECT_EQ(parser->getChar(), 'x');  // each failure pushed the 'x' back
}

// After reading 'a', the line break and 'b', line is 1 and position is 3. error stores both
// alongside the printf-style message. A 3000-character message is cut to kMessageSize - 1
// characters so that it fits with its terminating zero.
TEST(ArbLexer, ErrorRecordsWhereItWasRaised) {
    auto parser = parserFor("a\nbc");
    parser->getChar();
    parser->getChar();
    parser->getChar();
    parser->error("at %d", 3);
    EXPECT_STREQ(parser->message, "at 3");
    EXPECT_EQ(parser->errorLine, 1u);
    EXPECT_EQ(parser->errorPosition, 3u);
    std::string longText(3000, 'm');
    parser->error("%s", longText.c_str());
    EXPECT_EQ(strlen(parser->message), ArbProgramParser::kMessageSize - 1);
}

// isNumberStart only looks ahead. It returns 0 for a digit, or for a sign followed by a digit;
// ".5" is not a start here although readFloat accepts it. Position stays 0 in every case, and the
// first character is still the next read.
TEST(ArbLexer, NumberStartConsumesNothing) {
    struct Case {
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"7", 0}, {"-7", 0}, {"+7", 0}, {"-x", 1}, {".5", 1}, {"x", 1}, {"-", 1}, {"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parser = parserFor(c.text);
        EXPECT_EQ(parser->isNumberStart(), c.result);
        EXPECT_EQ(parser->position, 0u);
        EXPECT_EQ(parser->getChar(), c.text[0] ? c.text[0] : -1);
    }
}

// readInteger accepts unsigned decimal digits only and fails with "Integer too large" once the
// value passes 4294967295. For "-1" the '-' is consumed before the failure, so '1' is read next.
// value still equals its starting 0 after each failure.
TEST(ArbLexer, Integers) {
    struct Case {
        const char* text;
        int result;
        unsigned value;
        const char* message;
        int next;
    };
    const Case cases[] = {
        {"0", 0, 0, "", -1},
        {"42]", 0, 42, "", ']'},
        {"4294967295", 0, 4294967295u, "", -1},
        {"4294967296", 1, 0, "Integer too large", -1},
        {"99999999999999999999", 1, 0, "Integer too large", -1},
        {"-1", 1, 0, "Expected integer", '1'},  // the '-' stays consumed
        {"x", 1, 0, "Expected integer", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parser = parserFor(c.text);
        unsigned value = 0;
        EXPECT_EQ(parser->readInteger(&value), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_STREQ(parser->message, c.message);
        // A failing case with no stated next character is not checked, because these cases do not
        // say how many digits an overflow consumed.
        if (c.result == 0 || c.next != -1) {
            EXPECT_EQ(parser->getChar(), c.next);
        }
    }
}

// readFloat accepts a leading '-' but not '+'. It allows a missing integer part (".25") or missing
// fraction digits ("7."), and an exponent after 'e' or 'E' with an optional '-'. Example: "2.5E-1"
// is 2.5 × 10^-1 = 0.25. A bare "." or "-." gets the lower-case "expected floating point number".
// "1e+2" and "1e" fail inside the exponent with readInteger's "Expected integer".
TEST(ArbLexer, FloatingPointNumbers) {
    struct Case {
        const char* text;
        int result;
        double value;
        const char* message;
    };
    const Case cases[] = {
        {"1.5e2", 0, 150.0, ""},
        {"2.5E-1", 0, 0.25, ""},
        {"-3", 0, -3.0, ""},
        {".25", 0, 0.25, ""},
        {"7.", 0, 7.0, ""},
        {"0.5", 0, 0.5, ""},
        {"1e0", 0, 1.0, ""},
        {".", 1, 0.0, "expected floating point number"},
        {"-.", 1, 0.0, "expected floating point number"},
        {"+1", 1, 0.0, "Expected number"},
        {"x", 1, 0.0, "Expected number"},
        {"", 1, 0.0, "Expected number"},
        {"1e+2", 1, 0.0, "Expected integer"},
        {"1e", 1, 0.0, "Expected integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parser = parserFor(c.text);
        double value = 0.0;
        EXPECT_EQ(parser->readFloat(&value), c.result);
        // Only successful reads compare value; a failed read's value is left unchecked.
        if (c.result == 0) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
        EXPECT_STREQ(parser->message, c.message);
    }
}

// readFloat must return the double nearest the decimal text, and the float cast gives what a
// literal keeps. For example, 9007199254740993 is 2^53 + 1, which a double cannot hold; it ties
// between 2^53 and 2^53 + 2, and rounding to even gives 2^53.
TEST(ArbLexer, FloatsAreCorrectlyRounded) {
    struct Case {
        const char* text;
        double value;  // the double nearest the text
        float stored;  // and the float a literal keeps
    };
    const Case cases[] = {
        // Exactly halfway between two floats: ties to the even one, 58399997952.
        {"0.584e11", 58400000000.0, 58399997952.0f},
        {"0.1", 0.1, 0.1f},
        {"123456789e-17", 1.23456789e-9, 1.23456789e-9f},
        {"3.4028234e38", 3.4028234e38, 3.4028234e38f},
        {"2.2250738585072014e-308", 2.2250738585072014e-308, 0.0f},
        {"9007199254740993", 9007199254740992.0, 9007199254740992.0f},
    };
    for (const Case& c : cases) {
        double value = 0;
        ASSERT_EQ(parserFor(c.text)->readFloat(&value), 0) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(static_cast<float>(value), c.stored) << c.text;
    }
}

// After "1.5" the ',' is pushed back. The second read turns "2e3" into 2 × 10^3 = 2000 and stops
// before '}'.
TEST(ArbLexer, FloatPushesBackTheCharacterAfterIt) {
    auto parser = parserFor("1.5,2e3}");
    double value;
    ASSERT_EQ(parser->readFloat(&value), 0);
    EXPECT_EQ(parser->getChar(), ',');
    ASSERT_EQ(parser->readFloat(&value), 0);
    EXPECT_DOUBLE_EQ(value, 2000.0);
    EXPECT_EQ(parser->getChar(), '}');
}

// An exponent of 4294967295 is still within readInteger's limit, so these texts reach the
// conversion. Overflow must give a value above 1e308 and underflow exactly 0. The text 1 followed
// by 400 zeros and a 1 means 1 + 10^-401, which rounds to 1.0. "0." + 30 zeros + "25" is 25 ×
// 10^-32 = 2.5e-31.
TEST(ArbLexer, ExtremeNumbersStayBoundedAndSensible) {
    double value = -1.0;
    // A huge exponent settles at infinity or zero without billions of steps.
    ASSERT_EQ(parserFor("1e4294967295")->readFloat(&value), 0);
    EXPECT_TRUE(value > 1e308);
    ASSERT_EQ(parserFor("1e-4294967295")->readFloat(&value), 0);
    EXPECT_EQ(value, 0.0);
    // A long fraction keeps its value instead of turning into infinity times zero.
    std::string longFraction = "1." + std::string(400, '0') + "1";
    ASSERT_EQ(parserFor(longFraction)->readFloat(&value), 0);
    EXPECT_DOUBLE_EQ(value, 1.0);
    std::string tiny = "0." + std::string(30, '0') + "25";
    ASSERT_EQ(parserFor(tiny)->readFloat(&value), 0);
    EXPECT_NEAR(value, 2.5e-31, 1e-45);
}

// lookupKeyword returns a table index or -1. Headers and statements such as TEMP and END must
// match case exactly, while opcode names match in lower case too ("mov_sat", "xpd_sat"). Mask 0
// finds headers and TEMP but not ABS. The mask decides which opcodes exist: ADDRESS and ARL are
// found with 1 and 5 only, JMP with 5 and 10, TEX with 2, 5 and 10, and KIL with 10 but not 1.
TEST(ArbLexer, KeywordLookupHonoursCaseAndKindMasks) {
    struct Case {
        const char* word;
        unsigned mask;
        int id;
    };
    const Case cases[] = {
        {"!!ARBfp1.0", 0, 0},  {"!!ARBvp1.X", 0, 3}, {"TEMP", 0, 11},    {"TEMP", 2, 11},
        {"END", 2, 7},         {"end", 2, -1},  // statements are case-sensitive
        {"!!arbfp1.0", 0, -1}, {"mov_sat", 2, 57},   {"MOV_SAT", 1, -1}, {"RPC_SAT", 2, -1},
        {"ABS", 0, -1},  // opcodes are not known before the header
        {"ABS", 1, 12},        {"xpd_sat", 10, 85},  {"ADDRESS", 1, 6},  {"ADDRESS", 5, 6},
        {"ADDRESS", 2, -1},    {"ADDRESS", 10, -1},  {"ARL", 1, 16},     {"ARL", 5, 16},
        {"ARL", 2, -1},        {"ARL", 10, -1},      {"JMP", 5, 35},     {"JMP", 10, 35},
        {"JMP", 1, -1},        {"JMP", 2, -1},       {"TEX", 2, 78},     {"TEX", 5, 78},
        {"TEX", 10, 78},       {"TEX", 1, -1},       {"KIL", 1, -1},     {"KIL", 10, 42},
    };
    ArbProgramParser parser("", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " mask " << c.mask);
        EXPECT_EQ(parser.lookupKeyword(c.word, c.mask), c.id);
    }
}

// Walks the rows from kArbFirstOpcodeKeyword to kArbKeywordCount. Each base row must carry an
// opcode one above the previous base row, starting at 1. Each _SAT row must sit right after its
// base, with the same opcode and operand count and kind mask 2. Every row has 1 to 4 operands. The
// table holds 43 base rows and 31 saturated ones and ends with a null name.
TEST(ArbKeywordTable, HoldsEveryOpcodeOnceAndItsSaturatedRowRightAfter) {
    int baseRows = 0, saturatedRows = 0;
    unsigned lastOpcode = 0;
    for (int id = kArbFirstOpcodeKeyword; id < kArbKeywordCount; ++id) {
        const ArbKeyword& row = ArbKeywordTable[id];
        SCOPED_TRACE(row.name);
        if (row.saturate) {
            ++saturatedRows;
            const ArbKeyword& base = ArbKeywordTable[id - 1];
            EXPECT_EQ(std::string(row.name), std::string(base.name) + "_SAT");
            EXPECT_EQ(row.opcode, base.opcode);
            EXPECT_EQ(row.operandCount, base.operandCount);
            EXPECT_EQ(row.kindMask, 2u);
        } else {
            ++baseRows;
            EXPECT_EQ(row.opcode, lastOpcode + 1);
            lastOpcode = row.opcode;
        }
        EXPECT_GE(row.operandCount, 1u);
        EXPECT_LE(row.operandCount, 4u);
    }
    EXPECT_EQ(baseRows, 43);
    EXPECT_EQ(saturatedRows, 31);
    EXPECT_EQ(ArbKeywordTable[kArbKeywordCount].name, nullptr);
}

}  // namespace
