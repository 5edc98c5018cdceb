// The -D definitions of the command line's second pass reach the parsed script's variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/startup.h"
#include "tests/script/script_test_support.h"

namespace {

TEST(Definitions, SetDeclaredVariablesByTheirTypeAndSkipTheRest) {
    ParseOutcome outcome = parseScript("INT count, list[2]; FLOAT scale; STRING name;");
    ASSERT_EQ(outcome.result, 0) << outcome.log;
    // Covers both -D forms, joined and split over two arguments, a name differing in case, an
    // array, an undeclared name and a definition without "=".
    std::vector<std::string> arguments = {
        "vantor.exe", "-Dcount=5",   "-D",         "scale=0.25", "-DNAME=a=b",
        "-Dlist=7",   "-Dmissing=1", "-Dnoequals", "script.vnt",
    };
    std::vector<char*> list;
    for (std::string& argument : arguments) list.push_back(argument.data());
    // The argv-style array ends in a null pointer after the last argument.
    list.push_back(nullptr);
    // parseOptions also changes the process-wide startup state, so the state is saved and restored
    // to keep other tests unaffected.
    StartupState saved = startupState();
    parseOptions(outcome.parser.get(), int(arguments.size()), list.data());
    startupState() = saved;

    CParser& parser = *outcome.parser;
    EXPECT_EQ(parser.variable("count")->GetInt(0), 5);
    EXPECT_EQ(parser.variable("scale")->GetFloat(0), 0.25);
    EXPECT_STREQ(parser.variable("name")->GetText(0), "a=b");  // split at the first "="
    EXPECT_EQ(parser.variable("list")->GetInt(0), 7);          // element 0 of an array
    EXPECT_EQ(parser.variable("list")->GetInt(1), 0);
    // An undeclared name adds no variable.
    EXPECT_EQ(parser.variable("missing"), nullptr);
}

}  // namespace
