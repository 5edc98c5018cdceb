/*
 * Parses whole scripts through the shared helpers (parseScript, statementText, LogCapture) and
 * compares what comes out with expected values: the printed statement tree, the logged error
 * lines, the result code, the declared variables and the line kept by each statement. LogCapture
 * both collects the log and owns a folder, so a case writes its include files there before
 * parsing. expectMalformed and expectIncludeCase are the common path for error cases: write the
 * files, parse, then check log, statements and result together. The tests also cover include
 * limits, nested block limits, a replaceable include reader, and operand leaves shared between
 * trees.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/expression.h"
#include "tests/script/script_test_support.h"

namespace {

// Every script here must parse with result 0 and an empty log. Its statements then print in the
// compact form: operators as prefix lists, a unary minus as neg, keywords in any case as upper
// case, bare words such as SPOT as numbers, and FOR split into its variable, start, condition,
// step variable and step expression.
TEST(Parser, StatementTreesOfWholeScripts) {
    struct Case {
        const char* script;
        const char* statements;
    };
    // Declarations leave no statement of their own. An empty FUNCTION body prints without braces,
    // ELSE prints with empty parentheses, and comments and blank text produce nothing at all.
    const Case cases[] = {
        {"FUNCTION(\"main\") { CLEAR(0,0,0); }", "FUNCTION(\"main\"){CLEAR(0,0,0)}"},
        {"INT x; IF(x){PRESENT();} ELSE{SWAP();}", "IF(x){PRESENT()} ELSE(){SWAP()}"},
        {"TRIANGLEFAN(0,1,2,3,4);", "TRIANGLEFAN(0,1,2,3,4)"},
        {"TEXFILE(\"a.tga\");", "TEXFILE(\"a.tga\")"},
        {"INT i; FOREACH(i, 1, 2, 3) { PRESENT(); }", "FOREACH(i,1,2,3){PRESENT()}"},
        {"INT i; FOR(i=0; i<10; i=i+1) { PRESENT(); }", "FOR(i,0,(< i 10),i,(+ i 1)){PRESENT()}"},
        {"INT x[3]; x[2] = 5;", "=(([] x 2),5)"},
        {"INT x[3]; x [ 1 + 1 ] = x[0] * 2;", "=(([] x (+ 1 1)),(* ([] x 0) 2))"},
        {"STRING s; s = \"a\" + s;", "=(s,(+ \"a\" s))"},
        {"LIGHT(0) { LIGHTTYPE(SPOT); LIGHTPOSITION3F(0, 1.5, -2); }",
         "LIGHT(0){LIGHTTYPE(81) LIGHTPOSITION3F(0,1.5,(neg 2))}"},
        {"INT c; IMAGECRC32(c);", "IMAGECRC32(c)"},
        {"INT a[4]; IMAGECRC32(a[3]);", "IMAGECRC32(([] a 3))"},
        {"FLOAT v; CONTROLSLIDER(\"v\", v, 0, 1);", "CONTROLSLIDER(\"v\",v,0,1)"},
        {"FLOAT a,b,c,d; GETARCBALLROTATION(a,b,c,d);", "GETARCBALLROTATION(a,b,c,d)"},
        {"BUFFER2D(1, 2, 3) { PRESENT(); }", "BUFFER2D(1,2,3){PRESENT()}"},
        {"FUNCTION(\"empty\") {}", "FUNCTION(\"empty\")"},
        {"FUNCTION(\"main\") { WHILE(1) { IF(1) { BREAK(0); } } CALL(\"f\"); }",
         "FUNCTION(\"main\"){WHILE(1){IF(1){BREAK(0)}} CALL(\"f\")}"},
        {"present(); Present ( ) ;PRESENT();", "PRESENT() PRESENT() PRESENT()"},
        {"FUNCTION(\"main\") { INT k; k = 1; } k = 2;", "FUNCTION(\"main\"){=(k,1)} =(k,2)"},
        {"// comment\n/* block */ KEY(); // tail", "KEY()"},
        {"", ""},
        {"   \n\t ", ""},
        {"texture(\"t\") { texsize(TEXTURE, 2); }", "TEXTURE(\"t\"){TEXSIZE(94,2)}"},
        {"INT n; n = int(2.5) + int;", "=(n,(+ (int 2.5) 138))"},
    };
    // EXPECT rather than ASSERT, so one bad case still lets the remaining cases report their
    // results.
    for (const Case& c : cases) {
        ParseOutcome outcome = parseScript(c.script);
        EXPECT_EQ(outcome.result, 0) << c.script;
        EXPECT_EQ(outcome.log, "") << c.script;
        EXPECT_EQ(statementText(outcome.parser->firstStatement), c.statements) << c.script;
    }
}

TEST(Parser, StatementsKeepTheLineOfTheirFirstWord) {
    ParseOutcome outcome = parseScript(
        "PRESENT();\n\n  SWAP(\n);\n/* two\nlines */ FUNCTION(\"f\")\n{\n  KEY();\n}\n");
    const CStatement* s = outcome.parser->firstStatement;
    ASSERT_EQ(statementText(s), "PRESENT() SWAP() FUNCTION(\"f\"){KEY()}");
    EXPECT_EQ(s->line, 1);
    EXPECT_EQ(s->next->line, 3);
    EXPECT_EQ(s->next->next->line, 6);
    EXPECT_EQ(s->next->next->body->line, 8);
    EXPECT_EQ(outcome.parser->line, 10);
}

// The count is expected to be ten variables beyond the five declared here. An array's count is its
// size and a scalar's is 0.
TEST(Parser, DeclarationsMakeVariablesAndNoStatements) {
    ParseOutcome outcome = parseScript("INT a, b[4]; FLOAT c; STRING d[1], e;");
    ASSERT_EQ(outcome.result, 0) << outcome.log;
    CParser& parser = *outcome.parser;
    EXPECT_EQ(parser.firstStatement, nullptr);
    EXPECT_EQ(parser.variableCount, 10 + 5);
    struct Case {
        const char* name;
        int type;
        int count;
    };
    const Case cases[] = {
        {"a", kVarInt, 0},   {"b", kVarInt, 4},
        {"c", kVarFloat, 0}, {"d", kVarText, 1},  // a size of 1 is an array too
        {"e", kVarText, 0},
    };
    for (const Case& c : cases) {
        CVariable* variable = parser.variable(c.name);
        ASSERT_NE(variable, nullptr) << c.name;
        EXPECT_EQ(variable->type, c.type) << c.name;
        EXPECT_EQ(variable->count, c.count) << c.name;
    }
}

// What a malformed script logs, and what it leaves parsed.
struct MalformedCase {
    // The script to parse, which for include cases names the file that is included first.
    const char* script;
    // The full expected log. Each error logs one line per routine that gave up, from the innermost
    // outward, and each line is prefixed by the file name (empty for the main script) and that
    // file's line.
    const char* log;
    // Statements that stay parsed before the error, in statementText form.
    const char* statements;
    // The parse result. It can be 0 even when errors were logged, as the unclosed FUNCTION case
    // shows.
    int result;
};

// Takes the capture from the caller so that include files written into its folder are the ones the
// parse sees.
void expectMalformed(const MalformedCase& c, LogCapture& capture) {
    ParseOutcome outcome = parseScript(c.script, capture);
    EXPECT_EQ(outcome.log, c.log) << c.script;
    EXPECT_EQ(statementText(outcome.parser->firstStatement), c.statements) << c.script;
    EXPECT_EQ(outcome.result, c.result) << c.script;
}

TEST(Parser, MalformedScriptsLogTheirErrors) {
    // Kept as a named string because the cases array holds only its c_str pointer, which must stay
    // valid until the loop ends.
    const std::string longWord = std::string(300, 'P') + "();";
    const MalformedCase cases[] = {
        {"PRESENT();\nTRIANGLEFAN(0,1);\nSWAP();",
         "line :2, getexp: expected end of expression\n"
         "line :2, getparams: error getting expression\n",
         "PRESENT()", 1},
        {"INT d[0];",
         "line :1, decvar: illegal array size\nline :1, parse: error declaring variable\n", "", 1},
        {"INT d[-3];",
         "line :1, decvar: illegal array size\nline :1, parse: error declaring variable\n", "", 1},
        {"INT d[];",
         "line :1, decvar: illegal array size\nline :1, parse: error declaring variable\n", "", 1},
        {"INT d[99999999];",
         "line :1, decvar: array size too large\nline :1, parse: error declaring variable\n", "",
         1},
        {"INT a[x];",
         "line :1, getint: expected integer value\nline :1, decvar: cannot get array size\n"
         "line :1, parse: error declaring variable\n",
         "", 1},
        {"INT a[2;", "line :1, decvar: expected ]\nline :1, parse: error declaring variable\n", "",
         1},
        {"INT a,;",
         "line :1, decvar: error getting variable name\n"
         "line :1, parse: error declaring variable\n",
         "", 1},
        {"INT",
         "line :1, decvar: error getting variable name\n"
         "line :1, parse: error declaring variable\n",
         "", 1},
        {"INT a b;", "line :1, decvar: expected ;\nline :1, parse: error declaring variable\n", "",
         1},
        {"y = 1;", "line :1, parse: unknown token\n", "", 1},
        {"FUNCTION(\"m\") { PRESENT(); };", "line :1, parse: error getting token\n",
         "FUNCTION(\"m\"){PRESENT()}", 1},
        {"};", "line :1, parse: error getting token\n", "", 1},
        {";", "line :1, parse: error getting token\n", "", 1},
        {longWord.c_str(), "line :1, parse: error getting token\n", "", 1},
        {"CLEAR(,1,2);",
         "line :1, getexp: empty expression\nline :1, getparams: error getting expression\n", "",
         1},
        {"CLEAR(1,,2);",
         "line :1, getexp: empty expression\nline :1, getparams: error getting expression\n", "",
         1},
        {"TEXFILE();",
         "line :1, getexp: empty expression\nline :1, getparams: error getting expression\n", "",
         1},
        {"PRESENT()", "line :1, getparams: expected \";\"\n", "", 1},
        {"PRESENT;", "line :1, getparams: expected \"(\"\n", "", 1},
        {"PRESENT(1);", "line :1, getparams: expected \")\"\n", "", 1},
        {"CLEAR(1 *, 2, 3);",
         "line :1, getexp: operand missing at end of expression\n"
         "line :1, getparams: error getting expression\n",
         "", 1},
        {"INT a; a 1;", "line :1, parse: expected =\n", "", 1},
        {"INT a; a == 1;", "line :1, getop: expected = \nline :1, parse: getexp error\n", "", 1},
        {"INT a; a = ;", "line :1, getexp: empty expression\nline :1, parse: getexp error\n", "",
         1},
        {"INT a; a = 1",
         "line :1, getexp: expected end of expression\nline :1, parse: getexp error\n", "", 1},
        {"INT a; a[] = 2;",
         "line :1, getexp: empty expression\nline :1, parse: getexp error for index\n", "", 1},
        {"INT a; a[1 = 2;", "line :1, getop: expected = \nline :1, parse: getexp error for index\n",
         "", 1},
        {"IMAGECRC32(3);",
         "line :1, getlval: error getting token\nline :1, getparams: error getting lvalue\n", "",
         1},
        {"IMAGECRC32(q);",
         "line :1, getlval: cannot find variable\nline :1, getparams: error getting lvalue\n", "",
         1},
        {"INT q; IMAGECRC32(q[1);",
         "line :1, getexp: expected end of expression\n"
         "line :1, getlval: getexp error for index\n"
         "line :1, getparams: error getting lvalue\n",
         "", 1},
        {"INT q; FOR(q=0; q<1; 3=q) {}",
         "line :1, getlval: error getting token\nline :1, getparams: error getting lvalue\n", "",
         1},
        {"FUNCTION(\"m\") PRESENT();", "line :1, getparams: expected {\n", "", 1},
        {"INCLUDE x", "line :1, parse: expected \"\n", "", 1},
        {"INCLUDE \"never", "line :1, parse: error getting include file name\n", "", 1},
        {"PRESENT();\nINCLUDE \"missing.vnti\"\nSWAP();",
         "line missing.vnti:1, parse: cannot open include file\n", "PRESENT()", 1},
        {"CLEAR(1, 2, \"\\",
         "line :1, getany: error getting string\n"
         "line :1, getparams: error getting expression\n",
         "", 1},
        // A failed block leaves its statement without a body; the enclosing level goes on where
        // the block stopped and usually fails soon after.
        {"FUNCTION(\"main\") {\n PRESENT();\n BOGUS();\n}\nSWAP();",
         "line :3, parse: unknown token\nline :3, parse: error getting token\n",
         "FUNCTION(\"main\")", 1},
        {"SWAP(); FUNCTION(\"main\") { PRESENT();", "line :1, parse: unknown token\n",
         "SWAP() FUNCTION(\"main\")", 0},
        {"FUNCTION(\"main\") { IF(1) { BOGUS(); } PRESENT(); }",
         "line :1, parse: unknown token\nline :1, parse: error getting token\n"
         "line :1, parse: error getting token\n",
         "FUNCTION(\"main\")", 1},
    };
    // A fresh capture for each case, so no log or written file carries over into the next one.
    for (const MalformedCase& c : cases) {
        LogCapture capture;
        expectMalformed(c, capture);
    }
}

TEST(Parser, IncludesSpliceTheirStatementsAndReportTheirOwnLines) {
    LogCapture capture;
    capture.folder().write("inc.vnti", "INT v;\nCLEAR(0,0,0);\n\nFLIP();\n");
    ParseOutcome outcome =
        parseScript("PRESENT();\nINCLUDE \"inc.vnti\"\nSWAP(); v = 2;\n\nBOGUS;", capture);
    EXPECT_EQ(statementText(outcome.parser->firstStatement),
              "PRESENT() CLEAR(0,0,0) FLIP() SWAP() =(v,2)");
    EXPECT_EQ(outcome.parser->firstStatement->next->line, 2);  // counted in the include
    EXPECT_EQ(outcome.log, "line :5, parse: unknown token\n");
    EXPECT_EQ(outcome.result, 1);
}

// A malformed case with up to two include files written beside the script.
struct IncludeCase {
    // Pairs of file name and text. A null name marks an unused slot, which expectIncludeCase
    // skips.
    const char* files[2][2];
    MalformedCase expected;
};

// Writes the named files into the capture's folder before handing the case to expectMalformed.
void expectIncludeCase(const IncludeCase& c) {
    LogCapture capture;
    for (const auto& file : c.files) {
        if (file[0] != nullptr)
            capture.folder().write(file[0], file[1]);
    }
    expectMalformed(c.expected, capture);
}

TEST(Parser, ErrorsInsideIncludesCarryTheIncludeName) {
    const IncludeCase cases[] = {
        {{{"inc.vnti", "PRESENT();\n\nNOPE();"}, {nullptr, nullptr}},
         {"INCLUDE \"inc.vnti\" SWAP();", "line inc.vnti:3, parse: unknown token\n", "PRESENT()",
          1}},
        {{{"a.vnti", "KEY();\nINCLUDE \"b.vnti\"\nKEY();\nCLEAR(1);"}, {"b.vnti", "\nFLIP();"}},
         {"INCLUDE \"a.vnti\"\nSWAP();",
          "line a.vnti:4, getexp: expected end of expression\n"
          "line a.vnti:4, getparams: error getting expression\n",
          "KEY() FLIP() KEY()", 1}},
        {{{"a.vnti", "INCLUDE \"b.vnti\""}, {"b.vnti", "\n\nFLIP(;"}},
         {"INCLUDE \"a.vnti\"", "line b.vnti:3, getparams: expected \")\"\n", "", 1}},
        // Inside braces an include is a nested block and must close it.
        {{{"body.vnti", "PRESENT(); }"}, {nullptr, nullptr}},
         {"FUNCTION(\"main\") { INCLUDE \"body.vnti\"\nSWAP(); }", "",
          "FUNCTION(\"main\"){PRESENT() SWAP()}", 0}},
        {{{"body.vnti", "PRESENT();"}, {nullptr, nullptr}},
         {"FUNCTION(\"main\") { INCLUDE \"body.vnti\" }",
          "line body.vnti:1, parse: unknown token\nline :1, parse: error getting token\n",
          "FUNCTION(\"main\")", 1}},
    };
    for (const IncludeCase& c : cases) expectIncludeCase(c);
}

// A.vnti is taken as a.vnti, so the self-include is found regardless of letter case. A cycle
// through b.vnti is caught too, as is the case where main.vnt includes itself.
TEST(Parser, IncludeCyclesAndDeepChainsStopWithAnError) {
    const IncludeCase cases[] = {
        {{{"a.vnti", "KEY();\nINCLUDE \"A.vnti\""}, {nullptr, nullptr}},
         {"INCLUDE \"a.vnti\"", "line a.vnti:2, parse: include file includes itself\n", "KEY()",
          1}},
        {{{"a.vnti", "INCLUDE \"b.vnti\""}, {"b.vnti", "FLIP(); INCLUDE \"a.vnti\""}},
         {"INCLUDE \"a.vnti\"", "line b.vnti:1, parse: include file includes itself\n", "FLIP()",
          1}},
        {{{"main.vnt", "INCLUDE \"main.vnt\""}, {nullptr, nullptr}},
         {"INCLUDE \"main.vnt\"", "line main.vnt:1, parse: include file includes itself\n", "", 1}},
    };
    for (const IncludeCase& c : cases) expectIncludeCase(c);

    LogCapture capture;
    // A chain of 50 files, each including the next. The refusal is expected from f31, so the chain
    // stops 32 files deep, well before the end.
    for (int i = 0; i < 50; ++i) {
        capture.folder().write("f" + std::to_string(i) + ".vnti",
                               "INCLUDE \"f" + std::to_string(i + 1) + ".vnti\"");
    }
    ParseOutcome outcome = parseScript("INCLUDE \"f0.vnti\"", capture);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.log, "line f31.vnti:1, parse: include files nested too deeply\n");
}

// Includes that fan out: every file includes the next one twice, so the work doubles at each
// level while the depth stays far below its limit.
TEST(Parser, IncludeFanOutIsBoundedInFilesAndBytes) {
    struct Case {
        const char* name;
        int levels;
        // The same number of blank bytes goes in front of every file.
        size_t padding;  // blank bytes in each file
        const char* wanted;
    };
    // With 31 levels that each include the next file twice, 2^31 leaf includes would be needed, so
    // the count of files must stop it. With 3 levels of 40 MiB each (size_t(40) << 20 bytes), 1 +
    // 2 + 4 + 8 = 15 reads would come to 600 MiB, so the byte total stops it instead.
    const Case cases[] = {
        {"31 doubling levels", 31, 0, "parse: too many include files\n"},
        {"few files, many bytes", 3, size_t(40) << 20, "parse: include files too large in all\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        const std::string blank(c.padding, ' ');
        for (int i = 0; i < c.levels; ++i) {
            const std::string next = "f" + std::to_string(i + 1) + ".vnti";
            capture.folder().write("f" + std::to_string(i) + ".vnti",
                                   blank + "INCLUDE \"" + next + "\"\nINCLUDE \"" + next + "\"\n");
        }
        capture.folder().write("f" + std::to_string(c.levels) + ".vnti", blank + "KEY();\n");
        ParseOutcome outcome = parseScript("INCLUDE \"f0.vnti\"", capture);
        EXPECT_EQ(outcome.result, 1);
        // The message is searched for anywhere in the log, and only the first 400 characters are
        // printed on failure.
        EXPECT_NE(outcome.log.find(c.wanted), std::string::npos) << outcome.log.substr(0, 400);
        // One refusal, not one per remaining include.
        EXPECT_EQ(outcome.log.find("\n"), outcome.log.size() - 1) << outcome.log.substr(0, 400);
    }
}

// 5000 nested IF blocks that never close. The test checks only that the parse ends and logs the
// depth refusal, not the result or the tree.
TEST(Parser, DeeplyNestedBlocksAreRefusedNotOverflowed) {
    std::string script;
    for (int i = 0; i < 5000; ++i) script += "IF(1){";
    // Each level that fails leaves its statement without a body and the level around it goes
    // on; what matters is that the parse ends and says why.
    ParseOutcome outcome = parseScript(script);
    EXPECT_NE(outcome.log.find("getparams: blocks nested too deeply\n"), std::string::npos)
        << outcome.log.substr(0, 400);

    // 90 nested levels, closed properly, must still parse, so the nesting limit lies above 90.
    std::string fine;
    for (int i = 0; i < 90; ++i) fine += "IF(1){";
    fine += "PRESENT();";
    for (int i = 0; i < 90; ++i) fine += "}";
    outcome = parseScript(fine);
    EXPECT_EQ(outcome.result, 0) << outcome.log;
}

// A null script text parses like an empty one. The parser is still created, and the caller deletes
// it here.
TEST(Parser, NullTextIsAnEmptyScript) {
    CParser* parser = nullptr;
    EXPECT_EQ(vnt_parse(&parser, nullptr), 0);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->firstStatement, nullptr);
    delete parser;
}

// The reader receives the include name and returns malloc'd text. It is reset to nullptr right
// after the parse so that later tests read real files again.
TEST(Parser, AnIncludeReaderCanStandInForTheFiles) {
    setIncludeReader([](const char* name) -> char* {
        std::string text = std::string("LOG(\"") + name + "\");";
        char* copy = static_cast<char*>(malloc(text.size() + 1));
        memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    });
    ParseOutcome outcome = parseScript("INCLUDE \"x.vnti\"");
    setIncludeReader(nullptr);
    EXPECT_EQ(statementText(outcome.parser->firstStatement), "LOG(\"x.vnti\")");
}

}  // namespace

// Operands below operators are one node per kind and value for the whole parse; what each tree
// reads must not change, also after other trees that point to the same leaves are destroyed.
TEST(Parser, SharedOperandsReadAsTheirOwn) {
    // The broken function's empty last argument logs an error, but main above it stays parsed and
    // can be read.
    ParseOutcome outcome = parseScript(
        "INT x, a[3]; STRING s;\n"
        "FUNCTION(\"main\") {\n"
        "    x = x + 1;\n"
        "    x = x * 1 + 1;\n"
        "    LOG(\"a\" + x);\n"
        "    LOG(\"a\" + 1.5 + \"A\");\n"
        "    LOG(1);\n"
        "    VERTEX2F(x + 1, 0.0 - -0.0);\n"
        "    a[x] = a[1] + 1;\n"
        "}\n"
        "FUNCTION(\"broken\") { CLEARCOLOR(x + 1, \"a\" + x, 1.5 * x, ); }\n");
    EXPECT_NE(outcome.log.find("getparams: error getting expression"), std::string::npos);
    CStatement* main = outcome.parser->firstStatement->body;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(statementText(main),
              "=(x,(+ x 1)) =(x,(+ (* x 1) 1)) LOG((+ \"a\" x)) LOG((+ (+ \"a\" 1.5) \"A\")) "
              "LOG(1) VERTEX2F((+ x 1),(- 0 (neg 0))) =(([] a x),(+ ([] a 1) 1))");
    CStatement* second = main->next;
    CStatement* log = second->next;
    CStatement* rootOne = log->next->next;
    // The literal 1 in x + 1 and in x * 1 + 1 is the same node, and so is the x leaf.
    EXPECT_EQ(GetParam(main, 1)->right, GetParam(second, 1)->right);
    EXPECT_EQ(GetParam(main, 1)->left, GetParam(second, 1)->left->left);
    EXPECT_NE(GetParam(rootOne, 0), GetParam(main, 1)->right);  // a root links the next one
    CStatement* element = rootOne->next->next;
    // In a[x] = a[1] + 1 the array leaf is shared between the assigned element and the element
    // that is read. The index x is the same node as main's x.
    EXPECT_EQ(GetParam(element, 0)->left, GetParam(element, 1)->left->left);
    EXPECT_EQ(GetParam(element, 0)->right, GetParam(main, 1)->left);

    CVariable* x = outcome.parser->variable("x");
    // Values are read fresh on every call. After x changes, the same tree gives the new text, and
    // x + 1 in VERTEX2F gives 123456789 + 1 = 123456790.
    x->SetInt(7, 0);
    EXPECT_STREQ(GetParamText(log, 0), "a7");
    x->SetInt(123456789, 0);
    EXPECT_STREQ(GetParamText(log, 0), "a123456789");
    // Floats joined into text show six decimals, so 1.5 becomes 1.500000.
    EXPECT_STREQ(GetParamText(log->next, 0), "a1.500000A");
    EXPECT_EQ(GetParamInt(rootOne, 0), 1);
    EXPECT_EQ(GetParamInt(rootOne->next, 0), 123456790);
    // 0.0 - -0.0 reads as 0.0.
    EXPECT_EQ(GetParamFloat(rootOne->next, 1), 0.0);
}
