// Parse errors of a script seen from outside: vantor.exe logs them beside the script, with the
// include's name and lines, runs what parsed and ends normally.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

TEST(ScriptE2E, ParseErrorsAreLoggedInTheScriptsFolderAndTheRunEndsWithZero) {
    TempFolder folder;
    fs::create_directories(folder.file("scripts"));
    // The include is found beside the script: its folder is the current one while it parses.
    folder.write("scripts/defs.vnti", "INT other;\nFLOAT f;\nf = 1 *;\n");
    folder.write("scripts/script.vnt",
                 "INT count;\n"
                 "FUNCTION(\"main\") {\n"
                 "    LOG(\"count \" + str(count) + \"\\n\");\n"
                 "}\n"
                 "INCLUDE \"defs.vnti\"\n");
    folder.write("scripts/second.vnt",
                 "INT count;\n"
                 "INCLUDE \"ok.vnti\"\n"
                 "FUNCTION(\"main\") { }\n"
                 "CLEAR(,1,2);\n");
    folder.write("scripts/ok.vnti", "INT other;\n\n\n");

    e2e::VantorRun run = e2e::runVantor(folder, "scripts/script.vnt", {"-Dcount=5"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    ASSERT_TRUE(run.hasLog);
    std::string lines = e2e::logLines(run.log);
    EXPECT_NE(lines.find("line defs.vnti:3, getexp: operand missing at end of expression\n"
                         "line defs.vnti:3, parse: getexp error\n"),
              std::string::npos)
        << lines;
    // What parsed before the error runs, with the definition of the command line in place.
    EXPECT_NE(lines.find("count 5\n"), std::string::npos) << lines;
    EXPECT_FALSE(folder.exists("vantor.log"));

    // Lines after an include count on in the including script.
    run = e2e::runVantor(folder, "scripts/second.vnt", {"-D", "count=5"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    lines = e2e::logLines(run.log);
    EXPECT_NE(lines.find("line :4, getexp: empty expression\n"
                         "line :4, getparams: error getting expression\n"),
              std::string::npos)
        << lines;
}

}  // namespace
