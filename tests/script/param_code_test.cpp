// The typed steps that the accessors run against the tree walker (Evaluate): random expressions
// over every operator, literal kind and variable type, each parsed twice, one tree read through a
// statement and the other walked, with every node of the two trees compared afterwards.
#include "script/param_code.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runner/assign.h"
#include "script/commands.h"
#include "script/expression.h"
#include "tests/script/script_test_support.h"

namespace {

// A node's kind and value, exact to the bit for floats (NaN included).
std::string describe(const CParam* node) {
    char text[64];
    switch (node->kind) {
        case kParamInt:
            snprintf(text, sizeof text, "int %d", node->value.i);
            return text;
        case kParamFloat:
            snprintf(text, sizeof text, "float %a", node->value.f);
            return text;
        case kParamText:
            return std::string("text \"") + (node->value.s ? node->value.s : "(null)") + "\"";
        case kParamVariable:
            return std::string("variable ") + node->value.var->name;
        default:
            snprintf(text, sizeof text, "kind %d", node->kind);
            return text;
    }
}

// Both trees node by node, in the same shape; the first difference, or "".
std::string firstDifference(const CParam* a, const CParam* b) {
    if (a == nullptr || b == nullptr)
        return a == b ? "" : "shapes differ";
    if (a->op != b->op)
        return "operators differ";
    if (describe(a) != describe(b))
        return "op " + std::to_string(a->op) + ": " + describe(a) + " against " + describe(b);
    std::string below = firstDifference(a->right, b->right);
    return below.empty() ? firstDifference(a->left, b->left) : below;
}

// Random expression texts; every literal kind, every variable type, all operators and functions.
class ExpressionMaker {
public:
    explicit ExpressionMaker(unsigned seed) : random(seed) {}

    std::string expression(int depth) {
        if (depth <= 0 || chance(4))
            return operand();
        static const char* const kBinary[] = {"|",  "&", "==", "!=", "<", "<=", ">",
                                              ">=", "^", "+",  "-",  "*", "/",  "%"};
        static const char* const kFunctions[] = {"sin", "cos", "tan", "sqr", "log",
                                                 "exp", "abs", "int", "flt", "str"};
        static const char* const kArrays[] = {"arr", "farr", "names", "i"};
        switch (pick(6)) {
            case 0:
            case 1:
                return expression(depth - 1) + " " + kBinary[pick(14)] + " " +
                       expression(depth - 1);
            case 2:
                return std::string(chance(2) ? "-" : "!") + " " + expression(depth - 1);
            case 3:
                return std::string(kFunctions[pick(10)]) + "(" + expression(depth - 1) + ")";
            case 4:
                return "(" + expression(depth - 1) + ")";
            default:
                return std::string(kArrays[pick(4)]) + "[" + expression(depth - 1) + "]";
        }
    }

private:
    std::string operand() {
        static const char* const kOperands[] = {
            // ints, among them the ends of the range and literals that wrap
            "0", "1", "2", "3", "7", "-1", "65536", "2147483647", "2147483648", "4294967295",
            // floats, among them values beyond the int range
            "0.0", "0.5", "2.5", "0.3", "1000000.125", "3000000000.5", ".",
            // texts
            "\"12\"", "\"abc\"", "\"\"", "\"-3.5\"", "\"2147483648\"",
            // variables of each type, scalars and arrays read as element 0
            "i", "j", "zero", "big", "small", "arr", "f", "g", "fzero", "huge", "farr", "s", "num",
            "names", "unset"};
        return kOperands[pick(sizeof kOperands / sizeof kOperands[0])];
    }
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    bool chance(int oneIn) { return pick(oneIn) == 0; }

    std::mt19937 random;
};

class ParamCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        CParser* created = nullptr;
        ASSERT_EQ(vnt_parse(&created,
                            "INT i, j, zero, big, small, arr[3]; FLOAT f, g, fzero, huge, "
                            "farr[2]; STRING s, num, names[2], unset; INT ti, tarr[2]; "
                            "FLOAT tf; STRING ts;"),
                  0);
        parser.reset(created);
        setValues(0);
    }

    // Two sets of variable values; the second has NaN, infinity and the int range's ends where
    // the first has ordinary numbers.
    void setValues(int set) {
        CParser* p = parser.get();
        const bool second = set == 1;
        setvar_int(p, "i", second ? INT_MIN : 5, 0);
        setvar_int(p, "j", second ? -1 : -7, 0);
        setvar_int(p, "big", INT_MAX, 0);
        setvar_int(p, "small", INT_MIN, 0);
        for (int e = 0; e < 3; ++e) setvar_int(p, "arr", second ? -e : 10 + e, e);
        p->variable("f")->SetFloat(second ? NAN : 2.5, 0);
        p->variable("g")->SetFloat(second ? -INFINITY : -0.75, 0);
        p->variable("huge")->SetFloat(second ? -1e300 : 1e300, 0);
        p->variable("farr")->SetFloat(second ? NAN : 0.25, 0);
        p->variable("farr")->SetFloat(-2.5, 1);
        setvar(p, "s", second ? "" : "abc", 0);
        setvar(p, "num", second ? "-2147483649" : "42.75", 0);
        setvar(p, "names", "first", 0);
        setvar(p, "names", "second", 1);
    }

    CParam* tree(const std::string& text) {
        std::string terminated = text + ";";
        const char* pos = terminated.c_str();
        CParam* made = nullptr;
        if (parser->getexp(made, pos, ";") != 0)
            return nullptr;
        return made;
    }

    // The expression read through a statement and walked by Evaluate, twice with each set of
    // values; every node compared. Gives whether the statement ran it as steps.
    bool expectSameResults(const std::string& text) {
        CStatement statement(CMD_LOG);
        CParam* read = tree(text);
        std::unique_ptr<CParam> walked(tree(text));
        if (read == nullptr || walked == nullptr) {
            delete read;
            ADD_FAILURE() << "does not parse: " << text;
            return false;
        }
        statement.AppendParam(read);
        for (int round = 0; round < 4; ++round) {
            setValues(round % 2);
            CParam* root = EvaluateParam(&statement, 0);
            Evaluate(walked.get());
            EXPECT_EQ(root, read) << text;
            EXPECT_EQ(firstDifference(read, walked.get()), "")
                << text << " (round " << round << ")";
            EXPECT_EQ(read->AsInt(), walked->AsInt()) << text;
            EXPECT_EQ(std::string(read->AsText()), walked->AsText()) << text;
        }
        return paramRunsAsSteps(&statement, 0);
    }

    // Element 0 of a variable, exact to the bit; a sentinel goes in first so that an assignment
    // that stores nothing shows.
    static std::string valueOf(const CVariable* variable) {
        char number[64];
        if (variable->type == kVarText)
            return variable->GetText(0);
        snprintf(number, sizeof number, "%d %a", variable->GetInt(0), variable->GetFloat(0));
        return number;
    }
    static void putSentinel(CVariable* variable) {
        variable->SetInt(12345, 0);
        variable->SetFloat(-1.5, 0);
        variable->SetText("sentinel", 0);
    }

    // Assigning the expression to each kind of variable as the interpreter does (the typed
    // steps' assignment, then the general one when that declines) and by the general one alone,
    // against the tree walker's value stored by the variable's setter.
    void expectSameAssignments(const std::string& text) {
        static const char* const kTargets[] = {"ti", "tf", "ts", "tarr"};
        for (const char* name : kTargets) {
            CVariable* target = parser->variable(name);
            CStatement statement(CMD_ASSIGN);
            statement.AppendParam(new CParam(target));
            CParam* value = tree(text);
            std::unique_ptr<CParam> walked(tree(text));
            ASSERT_NE(value, nullptr) << text;
            statement.AppendParam(value);
            for (int round = 0; round < 2; ++round) {
                setValues(round);
                putSentinel(target);
                Evaluate(walked.get());
                switch (target->type) {
                    case kVarInt:
                        target->SetInt(walked->AsInt(), 0);
                        break;
                    case kVarFloat:
                        target->SetFloat(walked->AsFloat(), 0);
                        break;
                    default:
                        target->SetText(walked->AsText(), 0);
                        break;
                }
                const std::string expected = valueOf(target);
                putSentinel(target);
                if (!assignNumberParam(&statement, 0, 1))
                    assignStatementParam(&statement, 0, 1);
                EXPECT_EQ(valueOf(target), expected)
                    << name << " = " << text << " (round " << round << ")";
                putSentinel(target);
                assignStatementParam(&statement, 0, 1);
                EXPECT_EQ(valueOf(target), expected)
                    << name << " = " << text << " by the general assignment";
            }
        }
    }

    LogCapture capture;
    std::unique_ptr<CParser> parser;
};

TEST_F(ParamCodeTest, RandomExpressionsGiveTheTreeWalkersResultsInEveryNode) {
    ExpressionMaker maker(20240611);
    int asSteps = 0;
    const int count = 20000;
    for (int n = 0; n < count; ++n) {
        const std::string text = maker.expression(1 + n % 5);
        if (expectSameResults(text))
            ++asSteps;
        if (n % 10 == 0)
            expectSameAssignments(text);
        if (HasFailure())
            break;
    }
    // The numeric shapes must really run as steps, or the comparison proves nothing.
    EXPECT_GT(asSteps, count / 5);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(ParamCodeTest, EdgesOfTheArithmeticGiveTheTreeWalkersResults) {
    const char* const cases[] = {
        "7 / 0",
        "7 % 0",
        "7.5 / 0",
        "7.5 % 0.0",
        "small / -1",
        "small % -1",
        "small * -1",
        "big + 1",
        "small - 1",
        "- small",
        "abs(small)",
        "big * big",
        "-7 / 2",
        "-7 % 2",
        "7.5 % -2",
        "huge + 0",
        "int(huge)",
        "int(-huge)",
        "int(f)",
        "!f",
        "f | 1",
        "huge & 3",
        "arr[-1]",
        "arr[3]",
        "arr[2]",
        "arr[1.9]",
        "arr[huge]",
        "farr[1]",
        "farr[i]",
        "i[7]",
        "f == f",
        "f != f",
        "f < 1",
        "f >= f",
        "g < f",
        "(-8) ^ 0.5",
        "0 ^ -1",
        "log(0)",
        "sqr(-1)",
        "exp(1000) - exp(1000)",
        "sin(g) * cos(g) + tan(0.5)",
        "flt(i) / 3",
        "(i + 2) * (j - 3) % 4",
        "-(-(f))",
        "abs(g)",
        "abs(j)",
        "int(-2.9)",
    };
    for (const char* text : cases) {
        expectSameResults(text);
        expectSameAssignments(text);
    }
    EXPECT_EQ(capture.text(), "");
}

TEST_F(ParamCodeTest, DivisionByEveryKindOfIntLiteralGivesTheTreeWalkersResults) {
    // Literal divisors run on a precomputed reciprocal: both signs (2147483648 and 4294967294
    // are the literals that wrap to INT_MIN and -2), powers of two, the int range's end, and
    // the literals that keep the plain rules (0, 1 and 4294967295, which is -1).
    const char* const divisors[] = {"2",   "3",     "7",          "10",         "16",
                                    "641", "65536", "2147483647", "2147483648", "4294967294",
                                    "0",   "1",     "4294967295"};
    std::mt19937 random(7);
    std::vector<int> dividends = {0,  1,       -1,      2,           -2,          6,     -7,
                                  13, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 65535, -65536};
    for (int n = 0; n < 200; ++n) dividends.push_back(int(random()));
    for (const char* divisor : divisors) {
        for (const char* op : {" / ", " % "}) {
            const std::string text = std::string("i") + op + divisor;
            CStatement statement(CMD_LOG);
            statement.AppendParam(tree(text));
            std::unique_ptr<CParam> walked(tree(text));
            for (int dividend : dividends) {
                parser->variable("i")->SetInt(dividend, 0);
                Evaluate(walked.get());
                ASSERT_EQ(GetParamInt(&statement, 0), walked->AsInt()) << dividend << op << divisor;
            }
        }
    }
}

TEST_F(ParamCodeTest, NumbersRunAsStepsAndTextsGoToTheTreeWalker) {
    struct Case {
        const char* expression;
        bool steps;
    };
    const Case cases[] = {
        {"i + 1", true},      {"j + i * 2 % 7", true}, {"f * 0.5 + sin(g)", true},
        {"arr[i % 3]", true}, {"i < 10", true},        {"s + 1", false},
        {"str(i)", false},    {"1 + \"2\"", false},    {"names[1]", false},
        {"7", false},  // a leaf needs no evaluation
    };
    for (const Case& c : cases) {
        CParam* read = tree(c.expression);
        ASSERT_NE(read, nullptr) << c.expression;
        CStatement statement(CMD_LOG);
        statement.AppendParam(read);
        EXPECT_EQ(paramRunsAsSteps(&statement, 0), c.steps) << c.expression;
    }
}

TEST_F(ParamCodeTest, ParametersAppendedAfterAReadAreReadToo) {
    CStatement statement(CMD_LOG);
    statement.AppendParam(tree("i + 1"));
    EXPECT_EQ(GetParamInt(&statement, 0), 6);
    EXPECT_EQ(GetParamInt(&statement, 1), 0);
    statement.AppendParam(tree("i * 3"));
    statement.AppendParam(tree("f * 2"));
    EXPECT_EQ(GetParamInt(&statement, 0), 6);
    EXPECT_EQ(GetParamInt(&statement, 1), 15);
    EXPECT_EQ(GetParamFloat(&statement, 2), 5.0);
    EXPECT_EQ(EvaluateParam(&statement, 3), nullptr);
    EXPECT_EQ(EvaluateParam(&statement, -1), nullptr);
    EXPECT_EQ(EvaluateParam(nullptr, 0), nullptr);
}

}  // namespace
