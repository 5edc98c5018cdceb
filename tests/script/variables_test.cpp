/*
 * Tests script variables. A new CParser starts out holding ten predefined variables. Lookup must
 * find the first of each name among thousands of declarations. setvar and setvar_int, together
 * with the typed getters and setters of CVariable, must convert text by the variable's type and
 * leave out-of-range indices and wrong-typed calls without effect. SetvarTest parses one
 * declaration list before each test and looks variables up by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/expression.h"
#include "tests/script/script_test_support.h"

namespace {

TEST(Variables, PredefinedVariablesComeFirstInTheirOrder) {
    CParser parser;
    const char* const names[] = {
        "vntBACKEND",
        "vntPSVERSION",
        "vntVSVERSION",
        "vntARB_FRAGMENT_PROGRAM",
        "vntARB_VERTEX_PROGRAM",
        "vntZEX_FRAGMENT_SHADER",
        "vntEXT_VERTEX_SHADER",
        "vntNV_FRAGMENT_PROGRAM",
        "vntNV_VERTEX_PROGRAM",
        "vntRENDERER",
    };
    // The counter and the list length must agree.
    ASSERT_EQ(parser.variableCount, 10);
    ASSERT_EQ(parser.variables.count, 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(parser.variables.data[i]->name, names[i]);
        // The first nine are ints and the last one, vntRENDERER, is text.
        EXPECT_EQ(parser.variables.data[i]->type, i < 9 ? kVarInt : kVarText);
        EXPECT_EQ(parser.variables.data[i]->count, 0);
    }
    EXPECT_EQ(parser.line, 1);
    EXPECT_STREQ(parser.fileName, "");
    // Lookup ignores case and returns the list index.
    EXPECT_EQ(parser.findvar("VNTrenderer"), 9);
}

TEST(Variables, LookupsFindTheFirstOfEachNameAmongMany) {
    std::string script = "INT ";
    // Builds "INT v0, v1, ..., v2999" as one declaration of 3000 names.
    for (int i = 0; i < 3000; ++i) script += (i ? ", v" : "v") + std::to_string(i);
    // V7 repeats v7 and vntBackend repeats a predefined name ignoring case; both are still added,
    // giving 10 + 3000 + 2.
    script += "; FLOAT V7; STRING vntBackend;";
    ParseOutcome outcome = parseScript(script);
    ASSERT_EQ(outcome.result, 0) << outcome.log;
    CParser& parser = *outcome.parser;
    ASSERT_EQ(parser.variableCount, 10 + 3000 + 2);
    for (int i = 0; i < 3000; i += 7) {
        std::string name = "V" + std::to_string(i);
        // The ten predefined variables come first, so V21 sits at 31.
        EXPECT_EQ(parser.findvar(name.c_str()), 10 + i) << name;
    }
    EXPECT_EQ(parser.variable("v7")->type, kVarInt);  // the INT before the FLOAT
    EXPECT_EQ(parser.findvar("VNTBACKEND"), 0);
    EXPECT_EQ(parser.findvar("v3000"), -1);
    EXPECT_EQ(parser.findvar(""), -1);
}

class SetvarTest : public ::testing::Test {
protected:
    void SetUp() override {
        CParser* created = nullptr;
        // The trailing INT vntBACKEND duplicates a predefined name; the parse result is not
        // checked.
        vnt_parse(&created, "INT i, ia[3]; FLOAT f, fa[2]; STRING s, sa[2]; INT vntBACKEND;");
        parser.reset(created);
    }
    CVariable* v(const char* name) { return parser->variable(name); }
    std::unique_ptr<CParser> parser;
};

TEST_F(SetvarTest, ConvertsByTheVariablesType) {
    struct Case {
        const char* name;
        const char* text;
        int index;
        const char* reads;  // the element read back as text
    };
    // Text converts by type: "12abc" reads 12, "abc" reads 0 and an overflowing int reads
    // 2147483647. Floats read back through std::to_string, which gives six decimals, so 2.5e1
    // reads "25.000000". Upper-case "I" and "S" show that setvar looks names up ignoring case.
    const Case cases[] = {
        {"i", "12abc", 0, "12"},
        {"i", "abc", 0, "0"},
        {"I", " -7", 0, "-7"},
        {"i", "99999999999", 0, "2147483647"},
        {"f", "2.5e1", 0, "25.000000"},
        {"f", "x", 0, "0.000000"},
        {"s", "text", 0, "text"},
        {"S", "", 0, ""},
        {"ia", "4", 2, "4"},
        {"fa", "0.5", 1, "0.500000"},
        {"sa", "b", 1, "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setvar(parser.get(), c.name, c.text, c.index), 0) << c.name;
        CVariable* variable = v(c.name);
        std::string read = variable->type == kVarText ? variable->GetText(c.index)
                           : variable->type == kVarInt
                               ? std::to_string(variable->GetInt(c.index))
                               : std::to_string(variable->GetFloat(c.index));
        EXPECT_EQ(read, c.reads) << c.name << " = " << c.text;
    }
    // An unknown name or a null parser returns 1, and success returns 0.
    EXPECT_EQ(setvar(parser.get(), "nothing", "1", 0), 1);
    EXPECT_EQ(setvar_int(parser.get(), "nothing", 1, 0), 1);
    EXPECT_EQ(setvar(nullptr, "i", "1", 0), 1);
}

TEST_F(SetvarTest, UnsetScalarsReadZeroAndIndicesOutsideAreIgnored) {
    EXPECT_STREQ(v("s")->GetText(0), "");
    EXPECT_EQ(v("i")->GetInt(0), 0);
    EXPECT_EQ(v("f")->GetFloat(0), 0.0);
    EXPECT_STREQ(v("sa")->GetText(0), "");

    setvar(parser.get(), "i", "1", 0);
    setvar(parser.get(), "i", "2", 1);  // a scalar takes index 0 only
    setvar(parser.get(), "i", "3", -1);
    EXPECT_EQ(v("i")->GetInt(0), 1);
    setvar(parser.get(), "ia", "5", 3);  // one past the end
    setvar(parser.get(), "ia", "5", -1);
    // Neither out-of-range write reached any element.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v("ia")->value.ints[k], 0);
    setvar(parser.get(), "sa", "x", 2);
    // Unset text elements stay null, though GetText reads them as "".
    EXPECT_EQ(v("sa")->value.texts[0], nullptr);
    EXPECT_EQ(v("sa")->value.texts[1], nullptr);
}

TEST_F(SetvarTest, SetvarIntReachesOnlyIntVariables) {
    // A non-int variable returns 0, as a found name does, yet its value is unchanged.
    EXPECT_EQ(setvar_int(parser.get(), "f", 3, 0), 0);
    EXPECT_EQ(setvar_int(parser.get(), "s", 3, 0), 0);
    EXPECT_EQ(v("f")->GetFloat(0), 0.0);
    EXPECT_STREQ(v("s")->GetText(0), "");
    EXPECT_EQ(setvar_int(parser.get(), "ia", 3, 1), 0);
    EXPECT_EQ(v("ia")->GetInt(1), 3);
}

TEST_F(SetvarTest, TheFirstOfTwoEqualNamesWins) {
    // The lower-case name reaches the predefined variable at index 0; the later declaration stays
    // 0.
    setvar_int(parser.get(), "vntbackend", 107, 0);
    EXPECT_EQ(parser->variables.data[0]->GetInt(0), 107);
    CVariable* declared = parser->variables.data[parser->variables.count - 1];
    EXPECT_STREQ(declared->name, "vntBACKEND");
    EXPECT_EQ(declared->GetInt(0), 0);
}

TEST_F(SetvarTest, ATextSetFromItselfKeepsItsText) {
    CVariable* s = v("s");
    s->SetText("kept", 0);
    // The setter is handed the very pointer it holds, and the text must survive.
    s->SetText(s->GetText(0), 0);
    EXPECT_STREQ(s->GetText(0), "kept");
    CVariable* sa = v("sa");
    sa->SetText("element", 1);
    sa->SetText(sa->GetText(1), 1);
    EXPECT_STREQ(sa->GetText(1), "element");
}

TEST_F(SetvarTest, GettersOfTheWrongTypeReadZero) {
    setvar(parser.get(), "ia", "3", 0);
    setvar(parser.get(), "fa", "1.5", 0);
    setvar(parser.get(), "sa", "x", 0);
    for (const char* name : {"i", "ia", "f", "fa", "s", "sa"}) {
        CVariable* variable = v(name);
        // Each variable is read only through the two getters that do not match its type.
        const char* text = variable->type == kVarText ? "" : variable->GetText(0);
        int whole = variable->type == kVarInt ? 0 : variable->GetInt(0);
        double real = variable->type == kVarFloat ? 0.0 : variable->GetFloat(0);
        EXPECT_STREQ(text, "") << name;
        EXPECT_EQ(whole, 0) << name;
        EXPECT_EQ(real, 0.0) << name;
    }
}

TEST_F(SetvarTest, SettersOfTheWrongTypeChangeNothing) {
    v("i")->SetFloat(2.5, 0);
    v("i")->SetText("9", 0);
    v("f")->SetInt(3, 0);
    v("s")->SetInt(3, 0);
    EXPECT_EQ(v("i")->GetInt(0), 0);
    EXPECT_EQ(v("f")->GetFloat(0), 0.0);
    // The wrong-typed setters left the text pointer unset.
    EXPECT_EQ(v("s")->value.s, nullptr);
}

}  // namespace
