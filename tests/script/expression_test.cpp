/*
 * Tests the expression reader and the evaluator. Each case text is parsed by getexp into a CParam
 * tree, Evaluate computes that tree in place, and AsInt, AsFloat and AsText check the result's
 * type and value. A fixture parser declares int, float and text variables, both scalars and
 * arrays, and setvar fills them so expressions can read them. The tests cover precedence, type
 * promotion, built-in functions, indexing, int wrap-around, float-to-int clamping, number
 * formatting, re-evaluation, tree shapes, error messages and size limits. The last tests read a
 * parsed statement's parameters through the GetParam accessors.
 */
#include "script/expression.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "tests/script/script_test_support.h"

namespace {

// A parser with a few variables, in which expressions are read and evaluated.
class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CParser* created = nullptr;
        vnt_parse(&created,
                  "INT i, arr[3], big, small; FLOAT f, farr[2]; STRING s, names[2], unset;");
        // vnt_parse hands back the new parser through created, and the unique_ptr takes ownership
        // so the parser is freed after each test.
        parser.reset(created);
        setvar(parser.get(), "i", "5", 0);
        setvar(parser.get(), "arr", "10", 0);
        setvar(parser.get(), "arr", "11", 1);
        setvar(parser.get(), "arr", "12", 2);
        // big and small are INT_MAX and INT_MIN, the edges that the wrap-around tests step across;
        // unset and element 0 of farr and names are never set, so they read as zero or empty text.
        setvar(parser.get(), "big", "2147483647", 0);
        setvar(parser.get(), "small", "-2147483648", 0);
        setvar(parser.get(), "f", "2.5", 0);
        setvar(parser.get(), "farr", "0.25", 1);
        setvar(parser.get(), "s", "abc", 0);
        setvar(parser.get(), "names", "second", 1);
    }

    // The tree of an expression ended by ";", or null after a parse error.
    CParam* read(const std::string& text) {
        // getexp stops at a character of its end set, so the appended ";" ends every expression,
        // and the later check that pos rests on it shows the whole text was consumed.
        std::string terminated = text + ";";
        const char* pos = terminated.c_str();
        CParam* tree = nullptr;
        // On a parse error no tree is kept and the caller gets null, leaving only the logged
        // message.
        if (parser->getexp(tree, pos, ";") != 0)
            return nullptr;
        EXPECT_EQ(*pos, ';') << text;
        // trees owns every successful tree, so each is deleted with the fixture while callers hold
        // plain pointers.
        trees.emplace_back(tree);
        return tree;
    }

    // Gathers the log for the whole test, so a test can check that well-formed expressions logged
    // nothing.
    LogCapture capture;
    std::unique_ptr<CParser> parser;
    std::vector<std::unique_ptr<CParam>> trees;
};

// One expected result: the kind the evaluated root must report, plus either a number or a text.
struct ValueCase {
    const char* expression;
    int kind;
    double number;     // for ints and floats
    const char* text;  // for texts
};

// Numbers of both kinds are compared as doubles through AsFloat, so an int case such as 7 is
// checked as 7.0.
void expectValue(CParam* tree, const ValueCase& c) {
    // ASSERT returns only from this helper, so a failed parse skips this case's value checks while
    // the caller's loop goes on.
    ASSERT_NE(tree, nullptr) << c.expression;
    Evaluate(tree);
    EXPECT_EQ(tree->EffectiveType(), c.kind) << c.expression;
    if (c.kind == kParamText)
        EXPECT_STREQ(tree->AsText(), c.text) << c.expression;
    else
        EXPECT_EQ(tree->AsFloat(), c.number) << c.expression;
}

TEST_F(ExpressionTest, PrecedenceAssociativityAndUnaryOperators) {
    // Power is left-associative and gives a float: 2^3^2 is (2^3)^2 = 64, not 512. Unary minus
    // binds tighter than power, so -2^2 is 4. Comparisons chain left to right: 2 < 3 < 2 is (1) <
    // 2 = 1. In 6 & 3 + 1 the sum is taken first, giving 6 & 4 = 4.
    const ValueCase cases[] = {
        {"1 + 2 * 3", kParamInt, 7, nullptr},
        {"2 * 3 + 1", kParamInt, 7, nullptr},
        {"10 - 4 - 3", kParamInt, 3, nullptr},
        {"2^3^2", kParamFloat, 64, nullptr},
        {"2*3^2", kParamFloat, 36, nullptr},
        {"-2^2", kParamFloat, 4, nullptr},
        {"!0 == 1", kParamInt, 1, nullptr},
        {"(1 + 2) * 3", kParamInt, 9, nullptr},
        {"1 + 2 == 3", kParamInt, 1, nullptr},
        {"1 | 2 == 2", kParamInt, 1, nullptr},  // | binds loosest
        {"3 | 4", kParamInt, 7, nullptr},
        {"1 & 2", kParamInt, 0, nullptr},
        {"6 & 3 + 1", kParamInt, 4, nullptr},
        {"2 < 3 < 2", kParamInt, 1, nullptr},
        {"- - 3", kParamInt, 3, nullptr},
        {"1 - -3", kParamInt, 4, nullptr},
        {"+5", kParamInt, 5, nullptr},
        {"!!7", kParamInt, 1, nullptr},
        {"!2.5", kParamInt, 0, nullptr},
        {"-i * 2", kParamInt, -10, nullptr},
        {"i % 3 * 2", kParamInt, 4, nullptr},
        {"8 / 2 / 2", kParamInt, 2, nullptr},
        // "^" has the precedence of "*": ((2 ^ 0.5) * 2) ^ 0.5
        {"2 ^ 0.5 * 2 ^ 0.5", kParamFloat, std::pow(std::pow(2, 0.5) * 2, 0.5), nullptr},
    };
    for (const ValueCase& c : cases) expectValue(read(c.expression), c);
    // None of the well-formed expressions may log anything.
    EXPECT_EQ(capture.text(), "");
}

TEST_F(ExpressionTest, TypesConversionsAndDivisionByZero) {
    // Int division and remainder truncate toward zero (-7 / 2 = -3, -7 % 2 = -1), and dividing by
    // zero gives 0 of the operand type. A float on either side makes a float. With a number and a
    // text, the left operand decides: 1 + "2" is int 3, while "1" + 2.5 concatenates the number
    // written with six decimals. Text under -, *, / or unary minus gives empty text. Text
    // comparisons give int, and | and & act bitwise, truncating floats (2 | 1.9 = 3).
    const ValueCase cases[] = {
        {"7 / 2", kParamInt, 3, nullptr},
        {"-7 / 2", kParamInt, -3, nullptr},
        {"-7 % 2", kParamInt, -1, nullptr},
        {"7.0 / 2", kParamFloat, 3.5, nullptr},
        {"7 / 0", kParamInt, 0, nullptr},
        {"7 % 0", kParamInt, 0, nullptr},
        {"7.0 / 0", kParamFloat, 0.0, nullptr},
        {"7.5 % 0.0", kParamFloat, 0.0, nullptr},
        {"7.5 % 2", kParamFloat, 1.5, nullptr},
        {"1 + 2.5", kParamFloat, 3.5, nullptr},
        {"2.5 + 1", kParamFloat, 3.5, nullptr},
        {"1 + \"2\"", kParamInt, 3, nullptr},
        {"2.5 + \"1.5\"", kParamFloat, 4.0, nullptr},
        {"\"a\" + 1", kParamText, 0, "a1"},
        {"\"1\" + 2.5", kParamText, 0, "12.500000"},
        {"\"a\" + \"b\" + s", kParamText, 0, "ababc"},
        {"\"a\" - 1", kParamText, 0, ""},
        {"\"a\" * 2", kParamText, 0, ""},
        {"\"a\" / 2", kParamText, 0, ""},
        {"\"abc\" < \"abd\"", kParamInt, 1, nullptr},
        {"\"b\" == \"b\"", kParamInt, 1, nullptr},
        {"\"b\" != \"b\"", kParamInt, 0, nullptr},
        {"\"b\" >= \"a\"", kParamInt, 1, nullptr},
        {"s == \"abc\"", kParamInt, 1, nullptr},
        {"2.5 > 2", kParamInt, 1, nullptr},
        {"2 >= 2.5", kParamInt, 0, nullptr},
        {"3 <= 3", kParamInt, 1, nullptr},
        {"f * 2", kParamFloat, 5.0, nullptr},
        {"i + f", kParamFloat, 7.5, nullptr},
        {"-s", kParamText, 0, ""},
        {"-f", kParamFloat, -2.5, nullptr},
        {"2 | 1.9", kParamInt, 3, nullptr},
        {"\"6\" & 3", kParamInt, 2, nullptr},
    };
    for (const ValueCase& c : cases) expectValue(read(c.expression), c);
}

TEST_F(ExpressionTest, BuiltInFunctions) {
    // sqr and log give 0.0 outside their domain. Function names ignore case and may have blanks
    // before the bracket. int truncates toward zero and reads the leading digits of a text
    // ("12abc" gives 12). abs keeps its argument's type, returns text unchanged, and leaves
    // INT_MIN as INT_MIN. A name without a bracket reads as the built-in constant of that name.
    const ValueCase cases[] = {
        {"sqr(-4)", kParamFloat, 0.0, nullptr},
        {"sqr(16)", kParamFloat, 4.0, nullptr},
        {"log(0)", kParamFloat, 0.0, nullptr},
        {"log(-1)", kParamFloat, 0.0, nullptr},
        {"log(1)", kParamFloat, 0.0, nullptr},
        {"exp(0)", kParamFloat, 1.0, nullptr},
        {"sin(0)", kParamFloat, 0.0, nullptr},
        {"cos(0)", kParamFloat, 1.0, nullptr},
        {"tan(0)", kParamFloat, 0.0, nullptr},
        {"int(2.9)", kParamInt, 2, nullptr},
        {"int(-2.9)", kParamInt, -2, nullptr},
        {"INT(\"12abc\")", kParamInt, 12, nullptr},
        {"str(5)", kParamText, 0, "5"},
        {"str(0.5)", kParamText, 0, "0.500000"},
        {"Str (i)", kParamText, 0, "5"},
        {"flt(5)", kParamFloat, 5.0, nullptr},
        {"flt(\"2.5e1\")", kParamFloat, 25.0, nullptr},
        {"abs(-3)", kParamInt, 3, nullptr},
        {"abs(-2.5)", kParamFloat, 2.5, nullptr},
        {"abs(\"-x\")", kParamText, 0, "-x"},
        {"abs(small)", kParamInt, INT_MIN, nullptr},
        {"str(abs(-1) + 1)", kParamText, 0, "2"},
        {"int(7 / 2.0) * 2", kParamInt, 6, nullptr},
        {"int + 1", kParamInt, 139, nullptr},  // without a bracket: the constant INT
        {"TEXTURE + FOGCOORD + FLOAT + BLEND", kParamInt, 94 + 136 + 137 + 72, nullptr},
    };
    for (const ValueCase& c : cases) expectValue(read(c.expression), c);
}

TEST_F(ExpressionTest, VariablesAndIndexing) {
    // Indexes out of range, negative ones too, read as zero or empty text rather than failing.
    // With i = 5, arr[i - 4] reads element 1, which is 11.
    const ValueCase cases[] = {
        {"i", kParamInt, 5, nullptr},
        {"arr", kParamInt, 10, nullptr},  // an array read whole is its element 0
        {"arr[2]", kParamInt, 12, nullptr},
        {"arr[i - 4]", kParamInt, 11, nullptr},
        {"arr[3]", kParamInt, 0, nullptr},
        {"arr[-1]", kParamInt, 0, nullptr},
        {"i[7]", kParamInt, 5, nullptr},  // any index on a scalar reads the scalar
        {"farr[1]", kParamFloat, 0.25, nullptr},
        {"farr[2]", kParamFloat, 0.0, nullptr},
        {"names[1]", kParamText, 0, "second"},
        {"names[0]", kParamText, 0, ""},
        {"names[5]", kParamText, 0, ""},
        {"unset", kParamText, 0, ""},
        {"unset + \"x\"", kParamText, 0, "x"},
        {"arr[1] * arr[2]", kParamInt, 132, nullptr},
        {"(s)", kParamText, 0, "abc"},
        {"(f)", kParamFloat, 2.5, nullptr},
    };
    for (const ValueCase& c : cases) expectValue(read(c.expression), c);
}

TEST_F(ExpressionTest, IntArithmeticWrapsAndNeverTraps) {
    // Int results wrap modulo 2^32: INT_MAX + 1 is INT_MIN, INT_MAX * 2 is -2 and 65536 * 65536 =
    // 2^32 is 0. INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0, where plain C++ division
    // would be undefined.
    const ValueCase cases[] = {
        {"big + 1", kParamInt, INT_MIN, nullptr},    {"small - 1", kParamInt, INT_MAX, nullptr},
        {"big * 2", kParamInt, -2, nullptr},         {"-small", kParamInt, INT_MIN, nullptr},
        {"small / -1", kParamInt, INT_MIN, nullptr}, {"small % -1", kParamInt, 0, nullptr},
        {"small / 0", kParamInt, 0, nullptr},        {"65536 * 65536", kParamInt, 0, nullptr},
    };
    for (const ValueCase& c : cases) expectValue(read(c.expression), c);
}

TEST_F(ExpressionTest, FloatToIntConversionsOutOfRangeAreDefined) {
    // Float-to-int conversion clamps to the int range, infinity included, and turns NaN into 0.
    // Text too large for an int clamps the same way. Because exp(1000) is infinite, multiplying it
    // by 0 gives NaN, and NaN compares unequal even to itself.
    const ValueCase cases[] = {
        {"int(10^30)", kParamInt, INT_MAX, nullptr},
        {"int(-(10^30))", kParamInt, INT_MIN, nullptr},
        {"int(2147483647.9)", kParamInt, INT_MAX, nullptr},
        {"int(-2147483648.9)", kParamInt, INT_MIN, nullptr},
        {"int(sqr(-1) + log(0))", kParamInt, 0, nullptr},
        {"int(exp(1000))", kParamInt, INT_MAX, nullptr},  // inf
        {"int(exp(1000) * 0)", kParamInt, 0, nullptr},    // NaN
        {"int(\"99999999999\")", kParamInt, INT_MAX, nullptr},
        {"int(\"-99999999999\")", kParamInt, INT_MIN, nullptr},
        {"1 + 10^30 * 0 + exp(1000) * 0 == 1", kParamInt, 0, nullptr},  // NaN equals nothing
        {"exp(1000) * 0 != exp(1000) * 0", kParamInt, 1, nullptr},
    };
    for (const ValueCase& c : cases) expectValue(read(c.expression), c);
}

TEST_F(ExpressionTest, NumberToTextNeverOverflows) {
    // Text from large floats must fit in full. 10^30 prints all 31 integer digits plus six
    // decimals, and -(10^300) prints more than 300 characters.
    const ValueCase cases[] = {
        {"str(10^30)", kParamText, 0, "1000000000000000019884624838656.000000"},
        {"str(-(10^300))", kParamText, 0, nullptr},
        {"str(small)", kParamText, 0, "-2147483648"},
        {"\"\" + 10^30", kParamText, 0, "1000000000000000019884624838656.000000"},
    };
    // Holds the sign, the 301 integer digits, the point and the six decimals of -(10^300).
    char expected[400];
    // The platform's pow at run time, as the evaluator calls it (not folded by the compiler).
    volatile double base = 10.0, exponent = 300.0;
    snprintf(expected, sizeof expected, "%f", -std::pow(double(base), double(exponent)));
    // c is a copy, so the null text of the 10^300 case can be replaced by the computed string.
    for (ValueCase c : cases) {
        if (c.text == nullptr)
            c.text = expected;
        expectValue(read(c.expression), c);
    }
    // The same node read as text again, and after a shorter value.
    CParam* tree = read("10^30");
    Evaluate(tree);
    EXPECT_STREQ(tree->AsText(), "1000000000000000019884624838656.000000");
    EXPECT_STREQ(tree->AsText(), "1000000000000000019884624838656.000000");
    CParam* small = read("f");
    EXPECT_STREQ(small->AsText(), "2.500000");
}

TEST_F(ExpressionTest, EvaluatingAgainSeesNewVariableValues) {
    // Each Evaluate reads the variables afresh: after i = -1 and s = "x", the same tree gives "x"
    // + str(-2) = "x-2".
    CParam* tree = read("s + str(i * 2)");
    Evaluate(tree);
    EXPECT_STREQ(tree->AsText(), "abc10");
    setvar(parser.get(), "i", "-1", 0);
    setvar(parser.get(), "s", "x", 0);
    Evaluate(tree);
    EXPECT_STREQ(tree->AsText(), "x-2");
    // Evaluating turns the root's kind into an int result, yet op must survive so that the next
    // Evaluate multiplies again; with i = 2 this gives 4.
    CParam* flip = read("i * 2");
    Evaluate(flip);
    EXPECT_EQ(flip->kind, kParamInt);
    setvar(parser.get(), "i", "2", 0);
    Evaluate(flip);
    EXPECT_EQ(flip->AsInt(), 4);
    EXPECT_STREQ(flip->AsText(), "4");
    EXPECT_EQ(flip->op, kOpMultiply) << "the operator stays for the next evaluation";
}

TEST_F(ExpressionTest, TreesHaveTheirShape) {
    struct Case {
        const char* expression;
        const char* tree;
    };
    // treeText writes a tree in prefix form: neg for unary minus, () for a bracketed group and []
    // for an index. Unary plus adds no node, and !a fails because a is not declared. In the mixed
    // case, | and & share the lowest level and group left, below ==, then + and *.
    const Case cases[] = {
        {"1 + 2 * 3", "(+ 1 (* 2 3))"},
        {"10 - 4 - 3", "(- (- 10 4) 3)"},
        {"2^3^2", "(^ (^ 2 3) 2)"},
        {"-2^2", "(^ (neg 2) 2)"},
        {"!a", nullptr},
        {"-(i)", "(neg (() i))"},
        {"arr[i + 1]", "([] arr (+ i 1))"},
        {"sin(f) * 2", "(* (sin f) 2)"},
        {"1 | 2 & 3 == 4 + 5 * 6", "(& (| 1 2) (== 3 (+ 4 (* 5 6))))"},
        {"+1", "1"},
    };
    for (const Case& c : cases) {
        CParam* tree = read(c.expression);
        if (c.tree == nullptr)
            EXPECT_EQ(tree, nullptr) << c.expression;
        else
            EXPECT_EQ(treeText(tree), c.tree) << c.expression;
    }
}

TEST_F(ExpressionTest, MalformedExpressionsAreParseErrors) {
    struct Case {
        const char* expression;
        const char* log;
    };
    // Messages carry the line, and each nested reader adds its own message as the failure unwinds.
    // An open bracket logs getexp and then getparen, and an unclosed index adds a third getexp
    // message.
    const Case cases[] = {
        {"1 *", "line :1, getexp: operand missing at end of expression\n"},
        {"-", "line :1, getexp: operand missing at end of expression\n"},
        {"f * +f", "line :1, addtotree: operand missing before binary operator\n"},
        {"i * +i", "line :1, addtotree: operand missing before binary operator\n"},
        {"- * 2", "line :1, addtotree: operand missing before binary operator\n"},
        {"2 * * 3", "line :1, addtotree: operand missing before binary operator\n"},
        {"", "line :1, getexp: empty expression\n"},
        {"* 2", "line :1, addtotree: trying to add binary operator to empty tree\n"},
        {"1 2", "line :1, addtotree_operand: trying to add operand and no operator found\n"},
        {"i = 2", "line :1, getop: expected = \n"},
        {"sin 2", "line :1, getanyid: unknown identifier\n"},
        {"sin", "line :1, getanyid: unknown identifier\n"},
        {"nothing", "line :1, getanyid: unknown identifier\n"},
        {"(1",
         "line :1, getexp: expected end of expression\n"
         "line :1, getparen: getexp failed\n"},
        {"1)", "line :1, getexp: expected end of expression\n"},
        {"arr[1",
         "line :1, getexp: expected end of expression\n"
         "line :1, getparen: getexp failed\n"
         "line :1, getexp: getparen on index failed\n"},
        {"str()",
         "line :1, getexp: empty expression\n"
         "line :1, getparen: getexp failed\n"},
        {"1 $ 2", "line :1, getexp: expected end of expression\n"},
        {"\"open", "line :1, getany: error getting string\n"},
    };
    for (const Case& c : cases) {
        // A capture made for each case holds only that case's messages, so each log can be
        // compared whole.
        LogCapture local;
        EXPECT_EQ(read(c.expression), nullptr) << c.expression;
        EXPECT_EQ(local.text(), c.log) << c.expression;
    }
}

TEST_F(ExpressionTest, DeepBracketsAndLongExpressionsAreRefusedNotOverflowed) {
    LogCapture local;
    // Nesting depth and tree size are bounded, so a 100000-bracket nest or a 100000-term sum is
    // refused with a message instead of exhausting the stack, while 50 brackets pass.
    std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(read(deep), nullptr);
    EXPECT_NE(local.text().find("getparen: brackets nested too deeply\n"), std::string::npos);

    std::string fine = std::string(50, '(') + "1" + std::string(50, ')');
    ASSERT_NE(read(fine), nullptr);

    std::string chain = "1";
    for (int n = 0; n < 100000; ++n) chain += "+1";
    EXPECT_EQ(read(chain), nullptr);
    EXPECT_NE(local.text().find("getexp: expression too long\n"), std::string::npos);
    std::string negations(100000, '-');
    EXPECT_EQ(read(negations + "1"), nullptr);

    // The longest expressions allowed evaluate (and are destroyed) within the stack.
    std::string longOne = "1";
    // K/2 - 1 extra "+1" terms give K/2 operands joined by K/2 - 1 plus signs, which is K - 1
    // nodes for K = kMaxExpressionNodes, and a sum of K/2.
    for (int n = 0; n < CParser::kMaxExpressionNodes / 2 - 1; ++n) longOne += "+1";
    CParam* tree = read(longOne);
    ASSERT_NE(tree, nullptr);
    Evaluate(tree);
    EXPECT_EQ(tree->AsInt(), CParser::kMaxExpressionNodes / 2);
    // A bracketed chain of kMaxSpineLength - 2 negations still parses and evaluates, while
    // kMaxSpineLength + 1 prefix operators are refused with their own message.
    std::string negated(CParser::kMaxSpineLength - 2, '-');
    CParam* deepNegation = read("(" + negated + "1) * 2");
    ASSERT_NE(deepNegation, nullptr);
    Evaluate(deepNegation);
    EXPECT_EQ(deepNegation->AsInt(), 2);
    EXPECT_EQ(read(std::string(CParser::kMaxSpineLength + 1, '!') + "1"), nullptr);
    EXPECT_NE(local.text().find("addtotree: operators nested too deeply\n"), std::string::npos);
}

TEST(ParamAccessors, ReadParametersByIndexWithZeroValuesWhenMissing) {
    LogCapture capture;
    // Parameters are read by zero-based index and converted to the asked type. Float 0.5 reads as
    // int 0, text "12" as 12, and the unset f as 0.0. Index 4 is past the last, and it, negative
    // indexes and a null statement give 0, 0.0 or empty text.
    ParseOutcome outcome = parseScript("FLOAT f; CLEARCOLOR(0.5, \"12\", 3 + 4, f);", capture);
    ASSERT_EQ(outcome.result, 0) << outcome.log;
    CStatement* statement = outcome.parser->firstStatement;
    ASSERT_NE(statement, nullptr);
    EXPECT_STREQ(GetParamText(statement, 0), "0.500000");
    EXPECT_EQ(GetParamInt(statement, 0), 0);
    EXPECT_EQ(GetParamInt(statement, 1), 12);
    EXPECT_EQ(GetParamFloat(statement, 2), 7.0);
    EXPECT_STREQ(GetParamText(statement, 2), "7");
    EXPECT_EQ(GetParamFloat(statement, 3), 0.0);
    EXPECT_EQ(GetParamInt(statement, 4), 0);
    EXPECT_EQ(GetParamFloat(statement, 4), 0.0);
    EXPECT_STREQ(GetParamText(statement, 4), "");
    EXPECT_EQ(GetParamInt(statement, -1), 0);
    EXPECT_EQ(GetParam(statement, 4), nullptr);
    // GetParam returns the tree itself, and its root still holds the + operator after the earlier
    // reads evaluated it.
    EXPECT_EQ(GetParam(statement, 2)->op, kOpAdd);
    EXPECT_EQ(GetParamInt(nullptr, 0), 0);
    EXPECT_STREQ(GetParamText(nullptr, 0), "");
}

TEST(ParamAccessors, EveryIndexOfALongParameterListReadsItsOwnParameter) {
    std::string script = "TRIANGLEFAN(0";
    for (int i = 1; i < 40; ++i) script += ", " + std::to_string(i * 10);
    ParseOutcome outcome = parseScript(script + ");");
    CStatement* statement = outcome.parser->firstStatement;
    ASSERT_NE(statement, nullptr) << outcome.log;
    ASSERT_EQ(statement->paramCount, 40);
    // Each index is checked against a walk of the next links, so no index may land on a
    // neighbouring parameter.
    const CParam* walked = statement->firstParam;
    for (int i = 0; i < 40; ++i, walked = walked->next) {
        EXPECT_EQ(GetParam(statement, i), walked) << i;
        EXPECT_EQ(GetParamInt(statement, i), i * 10) << i;
    }
    EXPECT_EQ(walked, nullptr);
    EXPECT_EQ(GetParam(statement, 40), nullptr);
}

}  // namespace
